/*
 * Checks how JSON text is turned into records and back, and how small map and vector helpers
 * behave. The records declare their fields through JsonFields, which ToJson uses to fill a
 * default-built record by name and ToStr uses to write one. Most reading tests follow from one
 * rule: a member that does not fit leaves its field at the default, while text that is not an
 * acceptable JSON object gives no record. The helper tests need no JSON and look at return values
 * and at what the container holds afterwards.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/Utf8.h"
#include "resources/json/DataExtension.h"
#include "resources/json/JsonUtilityTool.h"
#include "support/LogCapture.h"

using namespace TesselFrameWork;

namespace {

// The non-zero weight shows whether a default survives inside a list element when its object
// leaves the member out.
struct Host {
    std::string host;
    int32_t weight = 10;
    static constexpr auto JsonFields() {
        return std::make_tuple(JsonField("host", &Host::host), JsonField("weight", &Host::weight));
    }
};

// Holds one field of each kind the tests need, from plain numbers to nested records, maps, held
// JSON and an optional. Name and count have telling defaults, so a kept default differs from an
// empty or zero value.
struct Record {
    std::string name = "default";
    int32_t count = 7;
    float size = 0;
    bool on = false;
    int64_t stamp = 0;
    std::vector<Host> hosts;
    std::map<std::string, int32_t> members;
    JsonText extra;
    std::optional<std::string> note;
    // The strings are the JSON member names, and the order of the tuple is the order in which
    // ToStr writes them.
    static constexpr auto JsonFields() {
        return std::make_tuple(JsonField("name", &Record::name), JsonField("count", &Record::count),
                               JsonField("size", &Record::size), JsonField("on", &Record::on),
                               JsonField("stamp", &Record::stamp), JsonField("hosts", &Record::hosts),
                               JsonField("members", &Record::members), JsonField("extra", &Record::extra),
                               JsonField("note", &Record::note));
    }
};

TEST(JsonUtilityToolTest, ReadsByNameKeepingDefaultsAndIgnoringUnknownMembers) {
    auto r = JsonUtilityTool::ToJson<Record>(
        R"({"zzz": 1, "count": 3, "size": 1.5, "stamp": 1700000000123,
            "hosts": [{"host": "a"}, {"host": "b", "weight": 2}], "members": {"x": 1},
            "extra": {"k": [1, 2]}, "note": "n"})");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, "default");
    EXPECT_EQ(r->count, 3);
    EXPECT_FLOAT_EQ(r->size, 1.5f);
    // This value is far beyond 32 bits, so it would be lost if the number passed through an
    // int32_t.
    EXPECT_EQ(r->stamp, 1700000000123);
    ASSERT_EQ(r->hosts.size(), 2u);
    EXPECT_EQ(r->hosts[0].weight, 10);
    EXPECT_EQ(r->hosts[1].weight, 2);
    EXPECT_EQ(r->members.at("x"), 1);
    // JsonText keeps a whole value as compact text: the spaces of the input are gone, so it cannot
    // be compared with the source text.
    EXPECT_EQ(r->extra.json, R"({"k":[1,2]})");
    EXPECT_EQ(r->note, "n");
}

TEST(JsonUtilityToolTest, WrongKindsAndOutOfRangeNumbersKeepDefaults) {
    // 5000000000 is above the int32_t maximum of 2147483647, so count stays 7 instead of being
    // wrapped or clamped. The record as a whole is still accepted.
    auto r = JsonUtilityTool::ToJson<Record>(R"({"name": 5, "count": 5000000000, "on": "yes", "hosts": {}})");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, "default");
    EXPECT_EQ(r->count, 7);
    EXPECT_FALSE(r->on);
    EXPECT_TRUE(r->hosts.empty());
}

TEST(JsonUtilityToolTest, EmptyMalformedOrNonObjectTextGivesNoRecord) {
    // The last three are valid JSON but not objects, so a record needs an object at the root.
    for (const char* text : {"", "not json", "{\"name\": ", "[1,2]", "42", "null"}) {
        EXPECT_FALSE(JsonUtilityTool::ToJson<Record>(text).has_value()) << text;
    }
}

TEST(JsonUtilityToolTest, WritesPrettyInFieldOrderAndReadsBack) {
    Record r;
    r.name = "n\"q";
    r.size = 0.1f;
    r.hosts = {{"h", 3}};
    r.extra.json = R"([true])";
    const std::string text = JsonUtilityTool::ToStr(r);
    EXPECT_NE(text.find("\n    \"name\": \"n\\\"q\""), std::string::npos) << text;
    // The float is written from its own precision; widened to double first, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_NE(text.find("\"size\": 0.1,"), std::string::npos) << text;  // shortest float form
    EXPECT_LT(text.find("\"name\""), text.find("\"count\""));
    EXPECT_LT(text.find("\"count\""), text.find("\"hosts\""));
    // An empty optional is still written, as null, and null reads back as empty, so the round trip
    // keeps it.
    EXPECT_NE(text.find("\"note\": null"), std::string::npos);

    auto back = JsonUtilityTool::ToJson<Record>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, r.name);
    EXPECT_EQ(back->size, r.size);
    EXPECT_EQ(back->hosts[0].host, "h");
    EXPECT_EQ(back->extra, r.extra);
    EXPECT_FALSE(back->note.has_value());

    // A null record gives empty text, which ToJson in turn refuses, so it does not come back as a
    // record of defaults.
    EXPECT_EQ(JsonUtilityTool::ToStr(static_cast<const Record*>(nullptr)), "");
    EXPECT_EQ(JsonUtilityTool::ToCompactStr(Host{"x", 1}), R"({"host":"x","weight":1})");
}

TEST(DataExtensionTest, TryAddKeepsAndTryAddValReplaces) {
    std::map<std::string, int> map;
    EXPECT_TRUE(DataExtension::TryAdd(map, "a", 1));
    EXPECT_FALSE(DataExtension::TryAdd(map, "a", 2));
    EXPECT_EQ(map["a"], 1);
    // False here means that the key already existed, not that nothing was stored: the value is
    // replaced all the same.
    EXPECT_FALSE(DataExtension::TryAddVal(map, "a", 3));
    EXPECT_EQ(map["a"], 3);
    EXPECT_TRUE(DataExtension::TryAddVal(map, "b", 4));
    EXPECT_EQ(map.size(), 2u);
}

TEST(DataExtensionTest, TryExsitTreatsNullValuesAsAbsent) {
    std::unordered_map<std::string, std::shared_ptr<int>> map;
    map["null"] = nullptr;
    map["set"] = std::make_shared<int>(1);
    EXPECT_FALSE(DataExtension::TryExsit(map, std::string("null")));
    EXPECT_TRUE(DataExtension::TryExsit(map, std::string("set")));
    EXPECT_FALSE(DataExtension::TryExsit(map, std::string("none")));

    std::map<std::string, std::string> texts{{"empty", ""}};
    // A string has no null state, so an empty one counts as present; only pointer-like values can
    // be absent while their key exists.
    EXPECT_TRUE(DataExtension::TryExsit(texts, std::string("empty")));
}

TEST(DataExtensionTest, GetOrAddMakesOnceAndReturnsTheSameValue) {
    std::map<std::string, std::shared_ptr<std::vector<int>>> map;
    auto& made =
        DataExtension::GetOrAdd(map, std::string("k"), [] { return std::make_shared<std::vector<int>>(); });
    made->push_back(1);
    auto& again =
        DataExtension::GetOrAdd(map, std::string("k"), [] { return std::make_shared<std::vector<int>>(); });
    // The same pointer shows that the second factory's vector did not replace the stored one. The
    // reference in made stays valid because a std::map does not move its elements.
    EXPECT_EQ(again.get(), made.get());

    std::map<int, std::vector<int>> plain;
    DataExtension::GetOrAdd(plain, 3).push_back(9);
    // Without a factory the value is default-built. The size is 1 only if the earlier push_back
    // reached the vector in the map and not a copy.
    EXPECT_EQ(DataExtension::GetOrAdd(plain, 3).size(), 1u);
}

TEST(DataExtensionTest, SplitIntoChunks) {
    const std::vector<int> seven{1, 2, 3, 4, 5, 6, 7};
    auto threes = DataExtension::Split(seven, 3);
    ASSERT_EQ(threes.size(), 3u);
    EXPECT_EQ(threes[0], (std::vector<int>{1, 2, 3}));
    // Seven items in threes give 3, 3 and 1: the last chunk is short, not padded or dropped.
    EXPECT_EQ(threes[2], (std::vector<int>{7}));
    // A chunk size of 0 acts like 1, which avoids a loop that never advances.
    EXPECT_EQ(DataExtension::Split(seven, 0).size(), 7u);
    EXPECT_EQ(DataExtension::Split(seven, 1).size(), 7u);
    EXPECT_TRUE(DataExtension::Split(std::vector<int>{}, 3).empty());
}

}  // namespace

namespace {

TEST(JsonUtilityToolTest, DeeplyNestedTextIsRefusedWithoutExhaustingTheStack) {
    // The brackets balance, so the text is well formed and only its depth can be the reason for
    // refusing it. Fifty levels have to stay within the limit.
    const std::string deep = "{\"extra\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_FALSE(TesselFrameWork::JsonUtilityTool::ToJson<Record>(deep).has_value());
    const std::string fine = "{\"extra\": " + std::string(50, '[') + std::string(50, ']') + "}";
    EXPECT_TRUE(TesselFrameWork::JsonUtilityTool::ToJson<Record>(fine).has_value());
}

}  // namespace

namespace {

TEST(JsonUtilityToolTest, BrokenHeldJsonIsWrittenAsNull) {
    Record r;
    // Held text is checked when it is written. Copied through as it is, it would make the whole
    // record unreadable; as null it costs only this field.
    r.extra.json = "{not json";
    auto back = TesselFrameWork::JsonUtilityTool::ToJson<Record>(TesselFrameWork::JsonUtilityTool::ToStr(r));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->extra.json, "");
}

}  // namespace

namespace {

// The non-zero defaults tell a kept default from a value that was turned into 0.
struct Floats {
    float f = 1.5f;
    double d = 2.5;
    std::vector<float> list;
    static constexpr auto JsonFields() {
        return std::make_tuple(JsonField("f", &Floats::f), JsonField("d", &Floats::d),
                               JsonField("list", &Floats::list));
    }
};

TEST(JsonUtilityToolTest, DuplicateMembersLastOneWinsInRecordsAndMaps) {
    auto r = JsonUtilityTool::ToJson<Record>(
        R"({"count":1,"count":0,"members":{"a":1,"a":2},"name":"x","name":3})");
    ASSERT_TRUE(r.has_value());
    // Zero differs from both the first value, 1, and the default, 7, so it can only come from the
    // last member.
    EXPECT_EQ(r->count, 0);
    EXPECT_EQ(r->members.at("a"), 2);
    EXPECT_EQ(r->name, "default") << "the last one decides, even when it is of the wrong kind";
}

TEST(JsonUtilityToolTest, TextWithANulByteIsRefused) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL. Taken as a C string, the text would end after
    // the first object and be accepted with count 5.
    EXPECT_FALSE(JsonUtilityTool::ToJson<Record>("{\"count\":5}\0{\"count\":0}"s).has_value());
    EXPECT_FALSE(JsonUtilityTool::ToJson<Record>("{\"name\":\"a\0b\"}"s).has_value());
    // In the raw string the escape is six plain characters, so the text itself holds no NUL byte;
    // the NUL appears only in the decoded name.
    EXPECT_EQ(JsonUtilityTool::ToJson<Record>(R"({"name":"a\u0000b"})")->name, "a\0b"s)
        << "an escaped NUL is text";
}

TEST(JsonUtilityToolTest, FloatsOutOfRangeKeepTheDefaultAndNonFiniteOnesAreNeverWrittenAsZero) {
    TesselTest::LogCapture log;
    // 1e39 is above the float maximum of about 3.4e38 but fits a double, so only f and the list
    // are affected. List elements have no default of their own and become 0, which keeps their
    // positions.
    auto r = JsonUtilityTool::ToJson<Floats>(R"({"f":1e39,"d":1e39,"list":[1e39,-1e39,2]})");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->f, 1.5f);
    EXPECT_EQ(r->d, 1e39);
    EXPECT_EQ(r->list, (std::vector<float>{0, 0, 2}));
    // Three values are out of range, one in f and two in the list, yet the message is logged once.
    EXPECT_EQ(log.Count("beyond a float field's range"), 1);

    Floats odd;
    odd.f = std::numeric_limits<float>::infinity();
    odd.d = std::numeric_limits<double>::quiet_NaN();
    const std::string text = JsonUtilityTool::ToCompactStr(odd);
    // JSON has no infinity or NaN, so null stands in for both.
    EXPECT_EQ(text, R"({"f":null,"d":null,"list":[]})");
    auto back = JsonUtilityTool::ToJson<Floats>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->f, 1.5f) << "null reads back as the default, not as 0";
}

TEST(JsonUtilityToolTest, IllFormedUtf8BecomesReplacementCharactersSoOutputIsValidJson) {
    auto r = JsonUtilityTool::ToJson<Record>(
        "{\"name\":\"a\xFF"
        "b\",\"members\":{\"k\xC3\":1},\"extra\":[\"\xE4\xB8\"]}");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name,
              "a\xEF\xBF\xBD"
              "b");
    // Keys are repaired like values, so a lookup has to use the repaired key.
    EXPECT_EQ(r->members.count("k\xEF\xBF\xBD"), 1u);
    // The two bytes are the start of a three-byte character and become one replacement character,
    // not one for each byte.
    EXPECT_EQ(r->extra.json, "[\"\xEF\xBF\xBD\"]");
    const std::string text = JsonUtilityTool::ToCompactStr(*r);
    EXPECT_TRUE(Engine::IsValidUtf8(text)) << text;
    EXPECT_TRUE(JsonUtilityTool::ToJson<Record>(text).has_value());

    Record set;
    // A lead byte must be followed by a continuation byte, and "(" is not one. These texts never
    // went through ToJson, so the writer has to repair them itself.
    set.name = "\xC3(";
    set.members["\xFF"] = 1;
    EXPECT_TRUE(Engine::IsValidUtf8(JsonUtilityTool::ToCompactStr(set)))
        << "texts set by code are written valid too";
}

}  // namespace
