/*
 * Checks the statistics layer without sending anything: its packing and cipher helpers, the
 * install record it keeps on disk, and the event records it builds. The archive tests give each
 * test its own data folder and imitate restarts by resetting the static state and running initData
 * again, so whatever survives must have come from the file. The later tests skip initData and set
 * the static fields directly to try one rule at a time. StaticServer, the application, the device
 * facts and the channel are static state, so the fixture and the tests reset much of what they
 * change.
 */
#include "net/StaticServer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/util/Base64.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "support/TempDir.h"

namespace TesselFrameWork {
namespace {

// A file that can't be opened reads as an empty string, so a missing archive shows up later as a
// document that isn't an object.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A parse error isn't reported here. It stays in the returned document, so callers check
// HasParseError or the type before they read members.
rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

TEST(StaticServerPackingTest, ZipAndBase64RoundTrip) {
    const std::string packed = StaticServer::ZipFromStrToStr("{\"a\":1} é");
    EXPECT_EQ(StaticServer::Base64Unzip(packed), "{\"a\":1} ?") << "non-ASCII characters travel as '?'";
    const auto raw = Base64::Decode(packed);
    ASSERT_TRUE(raw);
    EXPECT_EQ((*raw)[0], 0x78) << "a zlib stream";

    const auto gzip = StaticServer::GZipFromStrToBytes("gzip é");
    ASSERT_GE(gzip.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(gzip[0]), 0x1F);
    EXPECT_EQ(static_cast<uint8_t>(gzip[1]), 0x8B);
    std::vector<uint8_t> out(64);
    z_stream stream{};
    // Window bits of 31 are 15 for the largest window plus 16, which makes zlib expect a gzip
    // header and trailer instead of its own.
    inflateInit2(&stream, 31);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
    stream.avail_in = static_cast<uInt>(gzip.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for the whole stream in one call, so the 64-byte buffer has to hold all the
    // output for Z_STREAM_END to come back.
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<long>(stream.total_out)), "gzip é")
        << "gzip keeps UTF-8";
    inflateEnd(&stream);
}

TEST(StaticServerPackingTest, Base64UnzipFailuresAreValidJson) {
    const std::string good = StaticServer::ZipFromStrToStr("some longer text to compress");
    // Each input breaks at a different stage. The last one drops the final 8 Base64 characters and
    // adds "AAAA", three zero bytes, so it still decodes as Base64 and fails only while inflating.
    const std::string cases[] = {
        "not base64!",                                         // outside the alphabet
        "abc",                                                 // not whole groups
        Base64::Encode(std::string("plain, not compressed")),  // not a zlib stream
        good.substr(0, good.size() - 8) + "AAAA",              // a cut stream
    };
    for (const std::string& input : cases) {
        const std::string text = StaticServer::Base64Unzip(input);
        // Finding the prefix at position 0 makes rfind a starts-with test. The exact spacing
        // counts here, not just the parsed members.
        EXPECT_EQ(text.rfind("{\"code\": 1,\"error_msg\": \"", 0), 0u) << text;
        EXPECT_NE(text.find("\",\"error_ver\":0}"), std::string::npos) << text;
        // Parsing proves that the error text inside the message is escaped well enough to leave
        // valid JSON.
        const auto doc = Parse(text);
        ASSERT_FALSE(doc.HasParseError()) << text;
        EXPECT_EQ(doc["code"].GetInt(), 1);
        EXPECT_TRUE(doc["error_msg"].IsString());
        EXPECT_EQ(doc["error_ver"].GetInt(), 0);
    }
    EXPECT_THROW(StaticServer::Base64UnzipOrThrow("###"), std::runtime_error);
}

// Uses a 32-character key both ways. Neither direction throws on a bad key: Decrypt gives back no
// text, and Encrypt returns its input when the key has the wrong length, as with the nine
// characters of "short key".
TEST(StaticServerPackingTest, AesTextCipher) {
    const std::string key(32, 'k');
    const std::string sealed = StaticServer::Encrypt("{\"installid\":12345678}", key);
    EXPECT_NE(sealed, "{\"installid\":12345678}");
    EXPECT_EQ(StaticServer::Decrypt(sealed, key), "{\"installid\":12345678}");
    EXPECT_EQ(StaticServer::Decrypt(sealed, std::string(32, 'x')), "") << "wrong key";
    EXPECT_EQ(StaticServer::Decrypt("%%%", key), "") << "not Base64";
    EXPECT_EQ(StaticServer::Encrypt("text", "short key"), "text") << "a failure gives the input";
}

// A false first argument gives the fixed timeout text. Otherwise the second argument wins over the
// third when it has text, but only up to a length limit: 150 characters pass and 201 are dropped,
// so the limit lies somewhere between.
TEST(StaticServerPackingTest, ErrorMessages) {
    EXPECT_EQ(StaticServer::GetErrorMsg(false, "", ""), "Connect TimedOut");
    EXPECT_EQ(StaticServer::GetErrorMsg(true, std::string(150, 'b'), "TimedOut"), std::string(150, 'b'));
    EXPECT_EQ(StaticServer::GetErrorMsg(true, std::string(201, 'b'), ""), "");
    EXPECT_EQ(StaticServer::GetErrorMsg(true, "", "Aborted Error"), "Aborted Error");
}

// Gives each test an empty data folder and fresh static state. Tests that need the record on disk
// call Start first, and Archive then reads the file back independently of what StaticServer holds
// in memory.
class StaticServerArchiveTest : public ::testing::Test {
  protected:
    // The data path and the key file are in place before a test can call initData, which writes
    // the archive under that path, enciphered with a key from StaticServer.
    void SetUp() override {
        Engine::Application::SetDataPath(data.Path());
        const char* source = std::getenv("TESSEL_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        KeyStore::Instance().SetOverrideFile(std::filesystem::path(source) / "content/config/keys.json");
        StaticServer::Reset();
    }
    void TearDown() override {
        StaticServer::Reset();
        KeyStore::Instance().SetOverrideFile({});
    }

    // A new process: the ids and the record are forgotten, the archive stays.
    void Start() {
        StaticServer::Reset();
        StaticServer::initData();
    }
    // Deciphers the file with the same key the archive was written with. A file that can't be
    // deciphered or parsed gives a non-object, so tests assert IsObject before reading members.
    rapidjson::Document Archive() {
        const std::string sealed = ReadFile(data.Path() / "GameArchive" / "static_data.archive");
        return Parse(StaticServer::Decrypt(sealed, StaticServer::CHA20_KEY()));
    }

    TesselTest::TempDir data;
};

TEST_F(StaticServerArchiveTest, FirstStartWritesTheRecordAndLaterStartsKeepIt) {
    Start();
    auto first = Archive();
    ASSERT_TRUE(first.IsObject());
    const int id = first["installid"].GetInt();
    // The id has eight digits, from 10000000 up to but not including 99999999.
    EXPECT_GE(id, 10000000);
    EXPECT_LT(id, 99999999);
    EXPECT_EQ(StaticServer::installId, id);
    // A first start also marks funnel step 1, so the record holds one entry in newFunnel.
    EXPECT_EQ(*StaticServer::saveJsonData, "{\"installid\":" + std::to_string(id) + ",\"newFunnel\":[1]}");
    EXPECT_TRUE(StaticServer::isNewFunnel(1));

    Start();
    EXPECT_EQ(Archive()["installid"].GetInt(), id) << "a second start keeps the id";
    EXPECT_EQ(StaticServer::installId, id);

    const auto path = data.Path() / "GameArchive" / "static_data.archive";
    // The damage differs in depth: text that can't be deciphered, then properly enciphered JSON
    // without an install id, then JSON that is an array instead of an object.
    const std::string corruptions[] = {"not base64 at all",
                                       StaticServer::Encrypt("{\"x\":1}", StaticServer::CHA20_KEY()),
                                       StaticServer::Encrypt("[1,2]", StaticServer::CHA20_KEY()), ""};
    int previous = id;
    for (const std::string& bad : corruptions) {
        // The temporary stream closes at the end of the statement, so the damaged bytes are in the
        // file before Start reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
        Start();
        const auto again = Archive();
        ASSERT_TRUE(again.IsObject()) << bad;
        // The comparison is with the id of the round before, so each damaged file must produce a
        // new id, not merely one that differs from the first.
        EXPECT_NE(again["installid"].GetInt(), previous) << "a damaged archive starts a new install: " << bad;
        EXPECT_EQ(again["newFunnel"].Size(), 1u);
        previous = again["installid"].GetInt();
    }
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        ++files;
    EXPECT_EQ(files, 1) << "no temporary file stays beside the archive";
}

// Setting step n marks the first n entries, filling gaps and lengthening the array as needed: [1]
// with step 3 becomes [1,1,1]. Entries past n stay as they are, so [0,0] with step 1 becomes
// [1,0]. A missing array is created, but step 0 changes nothing and creates none.
TEST_F(StaticServerArchiveTest, FunnelMarks) {
    const struct {
        const char* record;
        int step;
        const char* expected;
    } cases[] = {
        {"{\"installid\":1,\"newFunnel\":[]}", 3, "{\"installid\":1,\"newFunnel\":[1,1,1]}"},
        {"{\"installid\":1,\"newFunnel\":[1]}", 3, "{\"installid\":1,\"newFunnel\":[1,1,1]}"},
        {"{\"installid\":1,\"newFunnel\":[0,0]}", 1, "{\"installid\":1,\"newFunnel\":[1,0]}"},
        {"{\"installid\":1}", 2, "{\"installid\":1,\"newFunnel\":[1,1]}"},
        {"{\"installid\":1}", 0, "{\"installid\":1}"},
    };
    for (const auto& c : cases) {
        StaticServer::saveJsonData = c.record;
        StaticServer::setNewFunnel(c.step);
        EXPECT_EQ(*StaticServer::saveJsonData, c.expected) << c.record << " step " << c.step;
    }
    StaticServer::saveJsonData = "{\"installid\":1,\"newFunnel\":[1]}";
    // Steps count from 1, so step 1 reads the first entry. Step 2 lies past the end of a one-entry
    // array and step 0 before its start; both count as unmarked.
    EXPECT_TRUE(StaticServer::isNewFunnel(1));
    EXPECT_FALSE(StaticServer::isNewFunnel(2));
    EXPECT_FALSE(StaticServer::isNewFunnel(0));
    StaticServer::saveJsonData.reset();
    EXPECT_FALSE(StaticServer::isNewFunnel(1)) << "before initData";
}

TEST_F(StaticServerArchiveTest, EventRecordsKeepTheirKeyOrder) {
    StaticServer::installId = 12345678;
    StatEventList list = StaticServer::getBaseData(8);
    list[0].Set("parm1", int64_t{1001});
    list[0].Set("parm6", std::string("/ping.json \xE4\xB8\xAD"));
    const std::string json = StatEventsJson(list);
    const auto doc = Parse(json);
    ASSERT_TRUE(doc.IsArray());
    std::vector<std::string> keys;
    for (const auto& member : doc[0].GetObject())
        keys.emplace_back(member.name.GetString());
    // Fields appear in the order they were set: the base data first, then parm1 and parm6 as added
    // above. Reordering getBaseData therefore breaks this test.
    EXPECT_EQ(keys, (std::vector<std::string>{"eid", "channel_id", "run_id", "install_id", "ctime",
                                              "netstatus", "platform", "uuid", "language", "version",
                                              "cversion", "parm1", "parm6"}));
    EXPECT_EQ(doc[0]["language"].GetString(), std::string("English"));
    EXPECT_EQ(doc[0]["install_id"].GetInt(), 12345678);
    EXPECT_NE(json.find("\\u4E2D"), std::string::npos) << "pure ASCII: " << json;
    StatEvent odd;
    odd.Set("t", std::string("a\"b\\\n\x7F\xF0\x9F\x98\x80"));
    // The newline and 0x7F become four-digit escapes, not the short \n form. The four-byte
    // character U+1F600 lies beyond 16 bits, so it is written as the surrogate pair D83D and DE00.
    EXPECT_EQ(StatEventsJson({odd}), "[{\"t\":\"a\\\"b\\\\\\u000A\\u007F\\uD83D\\uDE00\"}]");

    const auto body = Parse(StatRequestJson(list, 1700000000));
    ASSERT_TRUE(body.IsObject());
    // The event array is encoded twice: once as JSON, then as a string value inside the request,
    // so a reader has to parse it a second time.
    EXPECT_EQ(body["list"].GetString(), json) << "the list travels as a JSON string";
    EXPECT_EQ(body["ctime"].GetInt64(), 1700000000);
}

TEST_F(StaticServerArchiveTest, DeviceFactsFollowThePlatform) {
    Engine::SystemInfo::SetDeviceModel("Model9");
    const struct {
        Engine::RuntimePlatform platform;
        int id;
        const char* deviceName;
    } cases[] = {
        {Engine::RuntimePlatform::Android, 1, "_Model9"},  // the maker comes from the native layer (off here)
        {Engine::RuntimePlatform::IPhone, 2, "apple_Model9"},
        {Engine::RuntimePlatform::Windows, 3, "win_pc_Model9"},
        {Engine::RuntimePlatform::OSX, 3, "apple_mac_Model9"},
        {Engine::RuntimePlatform::Linux, 3, "_Model9"},
    };
    // The three desktop platforms share id 3 and differ only in the name prefix, which is empty on
    // Linux.
    for (const auto& c : cases) {
        Engine::Application::SetPlatform(c.platform);
        EXPECT_EQ(StaticServer::getPlatformID(), c.id);
        EXPECT_EQ(StaticServer::getDeviceName(), c.deviceName);
    }
    // Sets the platform outright, so the state left behind doesn't depend on the last row of the
    // table.
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Linux);

    // The channel is static state; the copy lets the test put it back after the loop.
    const std::string channel = AppConfig::channel();
    const struct {
        const char* channel;
        int code;
    } channels[] = {{"KRT10003", 1}, {"KRT20001", 2}, {"KRT99999", 6}};
    for (const auto& c : channels) {
        AppConfig::set_channel(c.channel);
        EXPECT_EQ(StaticServer::getChannel(), c.code) << c.channel;
    }
    AppConfig::set_channel(channel);

    Engine::Network::SetReachability(Engine::NetworkReachability::NotReachable);
    EXPECT_EQ(StaticServer::getNetstatus(), 0);
    Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(StaticServer::getNetstatus(), 1);
    Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(StaticServer::getNetstatus(), 2);
    Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);

    // Without a signed-in user or an advertising id the user id is the device id.
    Engine::SystemInfo::SetDeviceUniqueIdentifier("device-42");
    const StatEventList list = StaticServer::getBaseData(13);
    // std::get throws when the field holds another type, so these two checks also require the
    // values to be stored as strings.
    EXPECT_EQ(std::get<std::string>(*list[0].Get("uuid")), "device-42");
    EXPECT_EQ(std::get<std::string>(*list[0].Get("version")), "0") << "no native layer";
}

}  // namespace
}  // namespace TesselFrameWork
