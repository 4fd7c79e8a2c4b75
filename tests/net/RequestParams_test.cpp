// Request data to texts, and the readers of outside text.
#include "net/RequestParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/HttpResponse.h"
#include "net/ParamOrder.h"

namespace TesselFrameWork {
namespace {

// For input that has to be readable: a read error fails the test and shows the JSON, so the cases
// below compare only what is built from the parameters.
BusinessData Read(const std::string& json) {
    ParamsRead read = ReadParams(json);
    EXPECT_EQ(read.error, "") << json;
    return read.params;
}

TEST(RequestParams, QueriesEncodeWhatWouldChangeThePairsTheServerReceives) {
    struct Case {
        const char* json;
        const char* query;
    };
    // Names come out sorted whatever their order in the JSON. Plain list elements share the name
    // "ids[]", while objects in a list carry their index, as in "m[0][k]". Booleans are written
    // "True" and "False", and null leaves an empty value. A space becomes %20 and a real "+"
    // becomes %2B, so the two can't be confused.
    const Case cases[] = {
        {R"({})", ""},
        {R"({"b":1,"a":"x"})", "a=x&b=1"},
        {R"({"q":"a&b=c+d%e#f g"})", "q=a%26b%3Dc%2Bd%25e%23f%20g"},
        {R"({"t":"é"})", "t=%C3%A9"},
        {R"({"on":true,"off":false,"none":null,"half":0.5})", "half=0.5&none=&off=False&on=True"},
        {R"({"ids":[1,2],"z":0})", "ids[]=1&ids[]=2&z=0"},
        {R"({"m":[{"k":"v","n":2}]})", "m[0][k]=v&m[0][n]=2"},
        {R"({"a":[],"b":1})", "&b=1"},  // an empty list writes nothing, the "&" stays
        {R"({"k[x]":"1"})", "k[x]=1"},  // brackets in names stay literal
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildQuery(Read(c.json)), c.query) << c.json;
}

TEST(RequestParams, PlainQueriesAndFormFieldsFollowTheirOwnRules) {
    // One set of parameters goes through both writers. The plain query encodes nothing, writes an
    // object in a list as JSON text, keeps null as "c=" and leaves out the empty list. The form
    // fields do the reverse with the last two: null is dropped and the empty list becomes an empty
    // "d". There the object is flattened to "a[1][k]", 1 being its index in the list.
    const BusinessData params = Read(R"({"a":[1,{"k":"v"}],"b":"x&y","c":null,"d":[]})");
    EXPECT_EQ(BuildPlainQuery(params), R"(a=1&a={"k":"v"}&b=x&y&c=)" + std::string());
    const std::vector<std::pair<std::string, std::string>> fields = BuildFormFields(params);
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                          {"a", "1"}, {"a[1][k]", "v"}, {"b", "x&y"}, {"d", ""}}));
}

TEST(RequestParams, KeysSortAsTheCultureOrderDoes) {
    // Punctuation sorts before digits and digits before letters, and case decides only between
    // names that are otherwise equal: "a", "A", "ab". A comparison by bytes would put "A" before
    // "a" and "_y" after "10", and so change the order of the pairs.
    const std::vector<std::string> sorted = {"-x", "_y", "1", "10", "a", "A", "ab", "b", "did", "timestamp"};
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_LT(CultureCompare(sorted[i], sorted[i + 1]), 0) << sorted[i] << " " << sorted[i + 1];
        // The reverse comparison is checked too, because a sort needs both directions to agree.
        EXPECT_GT(CultureCompare(sorted[i + 1], sorted[i]), 0);
    }
    EXPECT_EQ(CultureCompare("same", "same"), 0);
}

TEST(RequestParams, OutsideTextThatIsNotAnObjectGivesNoParameters) {
    // Empty text and "null" count as having no parameters, not as an error; the texts below give
    // no parameters either, but do report one.
    EXPECT_EQ(ReadParams("").error, "");
    EXPECT_EQ(ReadParams("null").error, "");
    const std::vector<std::string> bads = {"[1,2]", "{\"a\":", "not json",
                                           std::string(300, '[') + std::string(300, ']')};
    for (const std::string& bad : bads) {
        const ParamsRead read = ReadParams(bad);
        EXPECT_TRUE(read.params.empty());
        EXPECT_NE(read.error, "") << bad.substr(0, 20);
    }
    // Numbers: integers stay integers, others floating point.
    const BusinessData numbers = Read(R"({"i":-3,"u":18446744073709551615,"d":1e300})");
    EXPECT_EQ(numbers.at("i").ToText(), "-3");
    // This is 2^64 - 1, too big for a signed 64-bit integer and not exact as a double, so the
    // reader has to keep unsigned values apart from negative ones such as -3.
    EXPECT_EQ(numbers.at("u").ToText(), "18446744073709551615");
    EXPECT_EQ(numbers.at("d").ToText(), "1e+300");
}

TEST(ReplyEnvelope, ReadsEnvelopesAndTellsNoEnvelopeFromUnreadableText) {
    struct Case {
        const char* text;
        EnvelopeRead::Outcome outcome;
        int32_t code;
        uint32_t timestamp;
    };
    using O = EnvelopeRead::Outcome;
    // An object is an envelope even without a "code", which then stays 0. The other outcomes leave
    // 0 as well, so the code alone can't tell a good reply from a missing or broken one; the
    // outcome has to be looked at first. Members it doesn't know, such as "extra", do no harm.
    const Case cases[] = {
        {R"({"code":7,"message":"m","timestamp":1700000000,"json":"j","extra":[1]})", O::Envelope, 7,
         1700000000},
        {R"({"message":"no code"})", O::Envelope, 0, 0},
        {R"({"code":"7"})", O::Envelope, 0, 0},  // a mistyped member keeps its default
        {"", O::NoEnvelope, 0, 0},
        {"  null ", O::NoEnvelope, 0, 0},
        {"[1]", O::Unreadable, 0, 0},
        {R"({"code":0,"mess)", O::Unreadable, 0, 0},
        {"<html></html>", O::Unreadable, 0, 0},
    };
    for (const Case& c : cases) {
        const EnvelopeRead read = ReadEnvelope(c.text);
        EXPECT_EQ(read.outcome, c.outcome) << c.text;
        EXPECT_EQ(read.envelope.code, c.code) << c.text;
        EXPECT_EQ(read.envelope.timestamp, c.timestamp) << c.text;
    }
    HttpResponse written;
    written.code = -1;
    written.message = "Connection Failed";
    // The text is compared whole, so the order of the members counts, and members that were never
    // set are written with their defaults, 0 and "".
    EXPECT_EQ(WriteEnvelope(written), R"({"code":-1,"message":"Connection Failed","timestamp":0,"json":""})");
}

}  // namespace
}  // namespace TesselFrameWork
