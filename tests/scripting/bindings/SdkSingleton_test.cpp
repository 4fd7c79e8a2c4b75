// The native bridge from the scripts, end to end over the simulated Android layer.
#include <gmock/gmock.h>

#include "BindingFixture.h"
#include "core/config/AppConfig.h"
#include "core/root/GameCenter.h"
#include "native/NativeAndroidCallback.h"
#include "native/SdkSingleton.h"
#include "platform/app/Application.h"
#include "platform/binding/Convert.h"
#include "platform/native/SimulatedAndroid.h"
#include "platform/scene/GameObject.h"
#include "support/RecordingViews.h"

namespace TesselTest {
namespace {

// Replaces the scripts' NativeCallbackTool with a recorder. Each callback adds name=text to the
// Lua table events, and Events() joins the entries with spaces, so one string comparison checks
// names, texts and order together.
class SdkSingletonBindingTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        // The platform is switched before the SDK singleton is first touched, so the tests' use of
        // it takes place under Android.
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        TesselFrameWork::SdkSingleton::Instance()->Dispos();
        // The offer wall test expects this value in its first connect call, before a script
        // replaces it.
        TesselFrameWork::AppConfig::set_TapjoyKey("key_from_the_store");
        root = Engine::GameObject::Create("GameCenter")->AddComponent<TesselFrameWork::GameCenter>();
        TesselTest::RecordingViews::InstallOn(root).ClearShown();
        root->SetLuaManager(&host);
        Engine::GameObject::Create("NativeAndroidCallback")
            ->AddComponent<TesselFrameWork::NativeAndroidCallback>();
        // The camera test passes this object's name, SdkCommon, as the last argument of
        // OpenCameraHandler.
        common = Engine::GameObject::Create("SdkCommon")->AddComponent<TesselFrameWork::SdkCommon>();
        Engine::Binding::Convert<TesselFrameWork::SdkCommon*>::Push(host.Lua()->L(), common);
        lua_setglobal(host.Lua()->L(), "common");
        Run("sdk = TesselFrameWork.Singleton_SdkSingleton.Instance\n"
            "events = {}\n"
            "NativeCallbackTool = {onCallbackfun = function(name, text)\n"
            "  events[#events + 1] = name .. '=' .. text\n"
            "end}");
        Step();
    }
    void TearDown() override {
        // The root was given a pointer to the fixture's own host, so it is cleared before the base
        // fixture is torn down.
        root->SetLuaManager(nullptr);
        BindingFixture::TearDown();
    }
    std::string Events() { return Eval("table.concat(events, ' ')"); }
    Engine::SimulatedAndroid& layer() { return Engine::SimulatedAndroid::Instance(); }

    TesselFrameWork::GameCenter* root = nullptr;
    TesselFrameWork::SdkCommon* common = nullptr;
};

TEST_F(SdkSingletonBindingTest, GoogleSignInReachesTheScriptsAsTwoEvents) {
    std::string error;
    // The result is JSON text held as a string inside the table's JSON, hence the escaped quotes.
    // It is set to come after 2 frames, and Step(5) leaves room for it and for the callbacks. The
    // whole text arrives as UpdateUserInfo first, then the id alone, 123, as LoginSuccessCallBack.
    ASSERT_TRUE(
        layer().LoadTable(R"({"login": {"frames": 2, "result": "{\"id\":123,\"name\":\"x\"}"}})", &error))
        << error;
    Run("sdk:GoogleLogin()");
    Step(5);
    EXPECT_EQ(Events(), R"(UpdateUserInfo={"id":123,"name":"x"} LoginSuccessCallBack=123)");
    // Without an id neither event is raised, not even UpdateUserInfo.
    ASSERT_TRUE(layer().LoadTable(R"({"login": {"result": "{\"name\":\"x\"}"}})", &error));
    Run("events = {}\nsdk:GoogleLogin()");
    Step(4);
    EXPECT_EQ(Events(), "");
    EXPECT_EQ(Eval("TesselFrameWork.Singleton_SDKSingletonForiOS.Instance ~= nil"), "true");
}

TEST_F(SdkSingletonBindingTest, ScriptsPlayNativeResultsThroughSdkCommon) {
    // Calls the result handler directly, with no login request on the simulated layer, and still
    // yields the same pair of events after one frame.
    Run("common:ThirdLoginFinish('{\"id\":7}')");
    Step();
    EXPECT_EQ(Events(), R"(UpdateUserInfo={"id":7} LoginSuccessCallBack=7)");
    EXPECT_THAT(ErrorOf("common:LoginInfo({})"), ::testing::HasSubstr("not a JSON object"));
    // A missing id raises an error in the calling script here, whereas the result without an id in
    // the sign-in test shows up only as an absence of events.
    EXPECT_THAT(ErrorOf("common:LoginInfo('{\"name\":1}')"), ::testing::HasSubstr("has no \"id\""));
    Run("sdk.chooseType = sdk.chooseType");
    TesselFrameWork::SdkSingleton::Instance()->chooseType = TesselFrameWork::ChooseType::camera;
    EXPECT_THAT(ErrorOf("common:OnPermissionRequestSuccess('ten')"),
                ::testing::HasSubstr("not a decimal integer"));
    // No Step follows, so the callback has to run inside OnEditInfoBack itself, unlike the events,
    // which wait for a frame.
    Run("seen = nil\n"
        "sdk.inputSendCallback = System.Action_string(function(t) seen = t end)\n"
        "common:OnEditInfoBack('typed')");
    EXPECT_EQ(Eval("seen"), "typed");
    EXPECT_EQ(Eval("common == common"), "true");
}

TEST_F(SdkSingletonBindingTest, TheCameraAsksBothPermissionsThenHandsOverThePicture) {
    std::string error;
    // With both permissions set to ask, neither is held at the start, so the camera can open only
    // after two requests.
    ASSERT_TRUE(layer().LoadTable(R"({"permissions": {"android.permission.WRITE_EXTERNAL_STORAGE": "ask",
                                                       "android.permission.CAMERA": "ask"}})",
                                  &error))
        << error;
    Run("sdk:OpenCameraHandler(System.Action_TesselFrameWork_PictureTexture_string(function(tex, path)\n"
        "  got = tex.width .. 'x' .. tex.height .. ' ' .. tex.name .. ' ' .. tostring(path ~= '')\n"
        "end), false, 'SdkCommon')");
    Step(8);
    EXPECT_EQ(Eval("got"), "720x1280 camera-1 true");
    std::vector<std::string> asked;
    // Other native calls are left out, so the list below fixes the order of the requests and the
    // opening without depending on what else was called. args[1] is the second argument, printed
    // with its type, as in "int 10086".
    for (const auto& call : layer().Calls())
        if (call.method == "requestPermission" || call.method == "openCamera")
            asked.push_back(call.method + " " + call.args[1].ToString());
    EXPECT_THAT(asked, ::testing::ElementsAre("requestPermission int 10086", "requestPermission int 10087",
                                              "openCamera int 16"));
    EXPECT_EQ(Eval("sdk.chooseType == sdk.chooseType"), "true");
    EXPECT_EQ(Eval("sdk.isClip"), "false");
}

TEST_F(SdkSingletonBindingTest, TheOfferWallClosesTheSpinnerBeforeTheRewardAndTakesTheScriptsKey) {
    Run("sdk:ConnectToTapjoy('reader-1')");
    Run("TesselFrameWork.AppConfig.TapjoyKey = 'key_set_by_script'\n"
        "sdk:SetTapjoyKey('reader-1')");
    // The snapshot is taken before any Step, so it holds just the two calls made above. The first
    // carries the stored key and the second the one set by the script, which shows that the key is
    // read at each call.
    const auto calls = layer().Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[0].text, "key_from_the_store");
    EXPECT_EQ(calls[1].args[0].text, "key_set_by_script");
    // The printed form hides the key, though args[0].text still holds it. Code that prints calls
    // should go through ToString().
    EXPECT_EQ(calls[1].ToString(), "activity.SetTapjoyKey(string <redacted>, string \"reader-1\")");
    Step(2);
    // The connect gets two frames before the content is asked for. Both events carry an empty
    // text, so nothing follows their equals signs.
    Run("sdk:ShowContent()");
    Step(6);
    EXPECT_EQ(Events(), "OnTJConnectSuccess= reward_tapjoy=");
    EXPECT_FALSE(TesselTest::RecordingViews::Shared().circleOpen);
    EXPECT_EQ(Eval("sdk:TapJoyCanPlay()"), "true");
}

TEST_F(SdkSingletonBindingTest, ArgumentErrorsAndTheSwitch) {
    EXPECT_THAT(ErrorOf("sdk:OpenEmail()"),
                ::testing::HasSubstr("invalid arguments to method: SdkSingleton.OpenEmail"));
    EXPECT_THAT(ErrorOf("sdk:OpenEmail('a', 'b', 'c')"),
                ::testing::HasSubstr("invalid arguments to method: SdkSingleton.OpenEmail"));
    EXPECT_EQ(ErrorOf("sdk:OpenEmail('a@b.c')"), "");
    EXPECT_THAT(ErrorOf("SdkSingleton.New(1)"),
                ::testing::HasSubstr("invalid arguments to ctor method: SdkSingleton.New"));
    // HideSysUi is called with a dot and takes no object, so sdk counts as one argument too many.
    EXPECT_THAT(ErrorOf("SdkSingleton.HideSysUi(sdk)"),
                ::testing::HasSubstr("no overload for method takes '1' arguments"));
    EXPECT_EQ(ErrorOf("SdkSingleton.HideSysUi()"), "");
    // A second object has its own fields: switching it off and giving it a crash id must leave the
    // shared one as it was.
    Run("other = SdkSingleton.New()\nother.IS_SDK = false\nother.crashUid = 'x'");
    EXPECT_EQ(Eval("other ~= sdk and sdk.IS_SDK and sdk.crashUid == ''"), "true");
    // The log is emptied first, so the check that it is empty further down covers just the calls
    // made with the switch off. Those members then answer with fixed values, such as 1024 for the
    // free space, without reaching the native layer.
    layer().ClearCalls();
    Run("sdk.IS_SDK = false");
    EXPECT_EQ(Eval("sdk:CheckPermission('android.permission.CAMERA')"), "true");
    EXPECT_EQ(
        Eval("sdk:GetFreeStorageSpace() .. ' ' .. sdk:GetCPUMaxFreqMHz() .. ' ' .. sdk:getAPPVersion()"),
        "1024 -1 0");
    EXPECT_EQ(Eval("sdk:checkIOSIdfaState()"), "1");
    EXPECT_TRUE(layer().Calls().empty());
    Run("sdk:setCrashUid('7')");
    EXPECT_EQ(TesselFrameWork::SdkSingleton::Instance()->get_crashUid(), "7");
    // seen_inside is read in the same chunk as the call. It stays 0 because the callback waits for
    // the next frame, even with the switch off.
    Run("sdk:invokeLuaCallback('mine', '')\nseen_inside = #events");
    EXPECT_EQ(Eval("seen_inside"), "0");
    Step();
    EXPECT_EQ(Events(), "mine=");
    // A native failure of a non-swallowing member is a script error; the class being missing counts.
    std::string error;
    ASSERT_TRUE(layer().LoadTable(R"({"missingClasses": ["com.drovanne.qalvine.NimbelUtil"]})", &error));
    // The switch must be on again, or the fixed answer 1024 would come back and the missing class
    // would go unnoticed.
    Run("sdk.IS_SDK = true");
    EXPECT_THAT(ErrorOf("sdk:GetFreeStorageSpace()"), ::testing::HasSubstr("ClassNotFoundException"));
    // This member swallows the same native failure and returns an empty string, so a script cannot
    // tell it from an empty result.
    EXPECT_EQ(Eval("sdk:getStaticReturnString('com.drovanne.qalvine.NimbelUtil', 'getManu')"), "");
}

}  // namespace
}  // namespace TesselTest
