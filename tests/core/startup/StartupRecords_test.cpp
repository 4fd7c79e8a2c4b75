/*
 * Hands small JSON texts to the StartupRecords readers and checks the three outcomes they can
 * give: a record, no record with an error text, or no record and no error for empty input.
 * Optional fields left out of the JSON read as zero or empty, while a field of the wrong type
 * refuses the whole reply. System configuration is read in two stages: the first keeps each
 * setting's value as raw JSON text, and a second reader such as ReadCdnHosts parses that text
 * later. Request records go the other way, through ToJson, and one is read back to show that both
 * directions agree.
 */
#include "core/startup/StartupRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace TesselFrameWork {
namespace {

TEST(StartupRecordsTest, VersionInfoWithoutForceAtReadsZero) {
    auto read = StartupRecords::ReadVersionInfo(
        R"({"version":"1.181.7","support_version":"1.180.0","package_link":"","resource_link":"res\/1.181.7","output_md5":"ABCDEF","extra":[1,2]})");
    // An assertion that stops the test is needed here, because the lines below dereference the
    // record, which is absent when ok() is false.
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.record->version, "1.181.7");
    EXPECT_EQ(read.record->support_version, "1.180.0");
    // The JSON spells the slash as an escape, so this also checks that texts are unescaped before
    // they are stored.
    EXPECT_EQ(read.record->resource_link, "res/1.181.7");
    EXPECT_EQ(read.record->output_md5, "ABCDEF");
    EXPECT_EQ(read.record->force_at, 0);  // a forced update
    EXPECT_EQ(read.record->branch, "");
}

TEST(StartupRecordsTest, PingReplyWithoutCodeCountsAsUsable) {
    auto read = StartupRecords::ReadServerAddress(R"({"message":"pong","timestamp":1700000000123})");
    ASSERT_TRUE(read.ok()) << read.error;
    // A missing code reads as 0, so a caller cannot tell it from a code of 0 that was sent.
    EXPECT_EQ(read.record->code, 0);
    // The value needs more than 32 bits, so a narrower field would cut it.
    EXPECT_EQ(read.record->timestamp, 1700000000123);
    auto down = StartupRecords::ReadServerAddress(R"({"code":503})");
    ASSERT_TRUE(down.ok());
    // ok() speaks only about parsing: a reply that carries 503 is still a good record, and the
    // caller must look at code itself.
    EXPECT_EQ(down.record->code, 503);
}

TEST(StartupRecordsTest, SystemConfKeepsServerOrderAndRawValues) {
    auto read = StartupRecords::ReadSystemConf(R"({
        "version_info": {"version": "1.181.3", "force_at": 1700000000},
        "sys_conf": [
            {"name": "CDN_HOSTS", "value": [{"host": ""}, {"host": "https://cdn.example.test"}]},
            {"name": "LANGUAGE_CONF", "value": {"path": "lang/v3.zip", "md5": "0f"}},
            {"name": "SENSITIVE_WORDS", "value": "a,b"},
            {"name": "PART_TYPES", "value": 7},
            {"name": "FLAG"}
        ]})");
    ASSERT_TRUE(read.ok()) << read.error;
    const auto& conf = *read.record;
    EXPECT_EQ(conf.version_info.version, "1.181.3");
    EXPECT_EQ(conf.version_info.force_at, 1700000000);
    ASSERT_EQ(conf.sys_conf.size(), 5u);
    EXPECT_EQ(conf.sys_conf[0].name, "CDN_HOSTS");
    // A value is stored as compact JSON: the spaces after the colons in the input are gone, but
    // the member order is kept.
    EXPECT_EQ(conf.sys_conf[1].value, R"({"path":"lang/v3.zip","md5":"0f"})");
    // The quotes stay part of the stored text, so a string value has to be parsed once more before
    // use. A setting without a value, as in the last entry, gives an empty text instead.
    EXPECT_EQ(conf.sys_conf[2].value, R"("a,b")");
    EXPECT_EQ(conf.sys_conf[3].value, "7");
    EXPECT_EQ(conf.sys_conf[4].value, "");
    ASSERT_NE(conf.Find("SENSITIVE_WORDS"), nullptr);
    EXPECT_EQ(conf.Find("MISSING"), nullptr);

    // Second stage: the raw text kept for the setting is parsed as a list. Find returns null for
    // unknown names, so the direct dereference relies on the name being in the input above.
    auto hosts = StartupRecords::ReadCdnHosts(conf.Find("CDN_HOSTS")->value);
    ASSERT_TRUE(hosts.has_value());
    // An entry with an empty host still counts, which is why the real host sits at index 1.
    ASSERT_EQ(hosts->size(), 2u);
    EXPECT_EQ((*hosts)[1].host, "https://cdn.example.test");
}

TEST(StartupRecordsTest, CdnHostsThatAreNotAListGiveNoList) {
    for (const char* value :
         {"", "\"https://cdn\"", "{\"host\":\"x\"}", "[\"x\"]", "[{\"host\":3}]", "[", "null"}) {
        EXPECT_FALSE(StartupRecords::ReadCdnHosts(value).has_value()) << value;
    }
    // An empty list is a valid answer with zero hosts, distinct from no list.
    EXPECT_TRUE(StartupRecords::ReadCdnHosts("[]").has_value());
}

// Malformed replies give no record and an error text; none may crash.
TEST(StartupRecordsTest, MalformedRepliesGiveNoRecord) {
    struct Case {
        const char* json;
        const char* errorPart;
    };
    // 4294967296 is 2 to the power 32, one above the largest unsigned 32-bit value, so it must be
    // refused and not wrap round to 0. Errors about a field name it in quotes, which lets the
    // table check that the right field was blamed.
    const Case cases[] = {
        {"{\"version\":", "malformed"},
        {"[1,2,3]", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {"{\"version\":1.5}", "\"version\""},
        {"{\"force_at\":\"soon\"}", "\"force_at\""},
        {"{\"force_at\":4294967296}", "\"force_at\""},
        {"{\"version\":\"1\"} trailing", "malformed"},
        {"{\"version\":\"\xff\xfe\"", "malformed"},
    };
    for (const Case& c : cases) {
        auto read = StartupRecords::ReadVersionInfo(c.json);
        EXPECT_FALSE(read.ok()) << c.json;
        EXPECT_NE(read.error.find(c.errorPart), std::string::npos) << c.json << " -> " << read.error;
    }

    // Here the outer object is sound and a nested part has the wrong shape, so one bad entry costs
    // the whole record.
    const char* confCases[] = {
        R"({"version_info":"1.0"})",
        R"({"sys_conf":{"name":"x"}})",
        R"({"sys_conf":[1]})",
        R"({"sys_conf":[{"name":5,"value":1}]})",
    };
    for (const char* json : confCases) {
        auto read = StartupRecords::ReadSystemConf(json);
        EXPECT_FALSE(read.ok()) << json;
        EXPECT_FALSE(read.error.empty()) << json;
    }

    // Digits inside quotes are not converted to a number.
    auto ping = StartupRecords::ReadServerAddress(R"({"code":"0"})");
    EXPECT_FALSE(ping.ok());
}

TEST(StartupRecordsTest, EmptyTextGivesNoRecordAndNoError) {
    auto read = StartupRecords::ReadSystemConf("");
    // Callers have to test ok() and not the error text, since an empty reply leaves both the
    // record and the error empty.
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.error.empty());
}

TEST(StartupRecordsTest, DeeplyNestedReplyIsRefusedNotFollowed) {
    // The brackets are balanced, so the text is well-formed JSON and only its depth can be the
    // ground for refusal. A parser that recursed once per level could run out of stack here.
    std::string deep = "{\"sys_conf\":[{\"name\":\"X\",\"value\":" + std::string(100000, '[') +
                       std::string(100000, ']') + "}]}";
    auto read = StartupRecords::ReadSystemConf(deep);
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.error.find("deep"), std::string::npos);
    // Brackets inside texts do not count.
    std::string quoted = "{\"version\":\"" + std::string(1000, '[') + "\"}";
    EXPECT_TRUE(StartupRecords::ReadVersionInfo(quoted).ok());
}

TEST(StartupRecordsTest, RequestRecordsWriteTheirFieldNames) {
    check_version_request request{"1.181"};
    EXPECT_EQ(request.ToJson(), R"({"branch":"1.181"})");
    auto back = StartupRecords::ReadCheckVersionRequest(request.ToJson());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.record->branch, "1.181");
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ((crash_request{3, "boom"}).ToJson(), R"({"crash_type":3,"content":"boom"})");

    auto spare = StartupRecords::ReadSpareUrls(R"({"spareUrlDatas":[{"url":"u","weight":5,"isOff":true}]})");
    ASSERT_TRUE(spare.ok());
    ASSERT_EQ(spare.record->spareUrlDatas.size(), 1u);
    EXPECT_TRUE(spare.record->spareUrlDatas[0].isOff);
    EXPECT_EQ(spare.record->spareUrlDatas[0].weight, 5);
}

}  // namespace
}  // namespace TesselFrameWork
