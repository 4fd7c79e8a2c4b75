/*
 * Checks the simulated Android layer from two sides: which tables it loads or refuses with a
 * reason, and how calls through the Java wrappers resolve by class, method and argument types. The
 * fixture works on one shared instance, so it resets that before and after a test. What the
 * wrappers did is then read back from the layer as its log switch, open handles and call texts.
 */
#include "platform/native/SimulatedAndroid.h"

#include <gtest/gtest.h>

#include "platform/native/NativeMessages.h"

namespace Engine {
namespace {

class SimulatedAndroidTest : public ::testing::Test {
  protected:
    void SetUp() override { layer().Reset(); }
    void TearDown() override {
        layer().Reset();
        NativeMessages::Reset();
    }
    SimulatedAndroid& layer() { return SimulatedAndroid::Instance(); }
};

TEST_F(SimulatedAndroidTest, TablesThatAreNotValidAreRefusedWithAReason) {
    struct Case {
        const char* table;
        const char* reason;  // nullptr: accepted
    };
    // Nesting this deep has to come back as a refusal, not exhaust the stack. The string must
    // outlive the table below, which keeps its c_str pointer.
    const std::string deep(100000, '[');
    const Case cases[] = {
        {R"({"methods": {"activity.GetDeepLink": "x"}, "keyboardHeight": 300})", nullptr},
        {"", "not JSON"},
        {"[1]", "not a JSON object"},
        {R"({"methods": 5})", "\"methods\" is not an object"},
        {R"({"methods": {"activity.x": {}}})", "needs \"result\", \"throw\" or \"missing\""},
        {R"({"permissions": {"android.permission.CAMERA": "maybe"}})", "granted, ask or refuse"},
        {R"({"login": {"frames": -1}})", "not a frame count"},
        {R"({"receivers": {"common": ""}})", "not an object name"},
        {R"({"extra": true})", "unknown table entry \"extra\""},
        {deep.c_str(), "not JSON"},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool ok = layer().LoadTable(c.table, &error);
        if (!c.reason) {
            EXPECT_TRUE(ok) << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.table;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(SimulatedAndroidTest, MethodsHaveTheirJavaSignatures) {
    // Turns the outcome of a call into a word, so a missing class, a missing method and any other
    // Java exception can be compared.
    auto kind = [](auto call) {
        try {
            call();
            return std::string("ok");
        } catch (const JavaException& error) {
            return std::string(error.kind() == JavaErrorKind::ClassMissing    ? "class"
                               : error.kind() == JavaErrorKind::MethodMissing ? "method"
                                                                              : "threw");
        }
    };
    const std::string dvLog = "com.drovanne.qalvine.DvLog";
    EXPECT_EQ(kind([&] { AndroidJavaClass(dvLog).CallStatic("setSwitch", int32_t{1}); }), "ok");
    // Argument and return types are part of the lookup: a boolean, or an int result, finds no
    // method although the name exists.
    EXPECT_EQ(kind([&] { AndroidJavaClass(dvLog).CallStatic("setSwitch", true); }), "method");
    EXPECT_EQ(kind([&] { AndroidJavaClass(dvLog).CallStatic<int32_t>("setSwitch", int32_t{1}); }), "method");
    EXPECT_EQ(kind([&] { AndroidJavaClass(dvLog).CallStatic("nothing"); }), "method");
    EXPECT_EQ(kind([] { AndroidJavaClass("com.example.Missing"); }), "class");
    EXPECT_EQ(kind([] { AndroidJavaActivity::Call<std::string>("GetUUID"); }), "method");  // takes one text
    EXPECT_EQ(AndroidJavaActivity::Call<std::string>("GetUUID", ""), "sim-android-uuid");
    EXPECT_EQ(layer().LogSwitch(), 1);
    EXPECT_EQ(layer().OpenHandles(), 0);
    const auto calls = layer().CallTexts();
    // Seven attempts leave six texts: failed method lookups are recorded too, as index 1 shows,
    // but the missing class never got as far as a call.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1], "com.drovanne.qalvine.DvLog.setSwitch(boolean true)");
}

}  // namespace
}  // namespace Engine
