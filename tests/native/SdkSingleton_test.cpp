/*
 * Checks what the SdkSingleton bridge returns and which Java calls it makes, against the simulated
 * Android layer. One list of operations carries its own expected fallbacks and runs twice, once
 * with the switch off and once on Linux. Other tests load answer tables that set results, missing
 * classes or exceptions, and then compare return values or recorded calls. TakeCalls() empties the
 * record, so a comparison made through it covers only the calls since the last one.
 */
#include "native/SdkSingleton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "NativeFixture.h"
#include "core/config/AppConfig.h"
#include "core/device/DeceviceInfoManager.h"
#include "core/device/SystemTool.h"
#include "platform/app/Application.h"
#include "platform/app/SystemServices.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"

namespace TesselTest {
namespace {

using Engine::JavaErrorKind;
using Engine::JavaException;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Area = TesselFrameWork::SdkSingleton::AreaType;

using SdkSingletonTest = NativeFixture;

// Every operation of the bridge with arguments, in one list.
std::vector<std::pair<const char*, std::function<void(TesselFrameWork::SdkSingleton&)>>> AllOperations() {
    using S = TesselFrameWork::SdkSingleton;
    // The entries run in order on one bridge, and each must hold both with the switch off on
    // Android and with it on under Linux. Getters whose fallback differs between the two cases,
    // such as GetLoginUUID, are checked in the tests themselves and do not belong here.
    return {
        {"initGame", [](S& s) { s.initGame(); }},
        {"SetLogSwitch", [](S& s) { s.SetLogSwitch(true); }},
        {"GetFreeStorageSpace", [](S& s) { EXPECT_EQ(s.GetFreeStorageSpace(), 1024); }},
        {"GetCPUMaxFreqMHz", [](S& s) { EXPECT_EQ(s.GetCPUMaxFreqMHz(), -1); }},
        {"GetNumberOfCPUCores", [](S& s) { EXPECT_EQ(s.GetNumberOfCPUCores(), -1); }},
        {"GetNetWorkState", [](S& s) { EXPECT_EQ(s.GetNetWorkState(), 1); }},  // wifi by default
        {"GetNotchHeight", [](S& s) { EXPECT_EQ(s.GetNotchHeight(), 0); }},
        {"GetNotchManu", [](S& s) { EXPECT_EQ(s.GetNotchManu(), ""); }},
        {"GetStatusBarHeight", [](S& s) { EXPECT_EQ(s.GetStatusBarHeight(), 0); }},
        {"GetNavigationBarHeight", [](S& s) { EXPECT_EQ(s.GetNavigationBarHeight(), 0); }},
        {"GetAreaType", [](S& s) { EXPECT_EQ(s.GetAreaType(), Area::Asian); }},
        {"getAPPVersion", [](S& s) { EXPECT_EQ(s.getAPPVersion(), "0"); }},
        {"ShareContent", [](S& s) { s.ShareContent(1, "x"); }},
        {"OpenGoogle", [](S& s) { s.OpenGoogle(); }},
        {"OpenEmail", [](S& s) { s.OpenEmail("a@b.c", "s"); }},
        {"Logins", [](S& s) { s.FacebookLogin(), s.GoogleLogin(), s.AppleLogin(); }},
        {"GetDeepLink", [](S& s) { EXPECT_EQ(s.GetDeepLink(), ""); }},
        {"GetFCMToken", [](S& s) { EXPECT_EQ(s.GetFCMToken(), ""); }},
        {"setCrashUid",
         [](S& s) {
             // The uid is stored on the bridge even when no native call may be made, so it can be
             // read back in both runs.
             s.setCrashUid("u1");
             EXPECT_EQ(s.get_crashUid(), "u1");
         }},
        {"ReportCrash", [](S& s) { s.ReportCrash("log"); }},
        {"analytics",
         [](S& s) {
             s.adjustEventStat("e"), s.facebookEventStat("e"), s.fbMobileAdEvent("e", "t", "i");
             s.firebaseEventStat("e"), s.setAdjustRevenueReportOn(true), s.setFirebaseRevenueReportOn(true);
             s.setFacebookRevenueReportOn(false), s.appsflyerEvent("e"), s.appsflyerEventWithJson("e", "{}");
             EXPECT_EQ(s.getAppsflyerData(), "");
         }},
        {"advertising",
         [](S& s) {
             s.loadRewardVideo("a"), s.showRewardVideo("a"), s.loadInterstitial("a"), s.showInterstitial("a");
             // Still false after the load call above, because without the native side nothing gets
             // loaded. On Android the same sequence turns it to true.
             EXPECT_FALSE(s.isRewardVideoAvailable("a"));
             EXPECT_FALSE(s.isInterstitialAvailable("a"));
             EXPECT_FALSE(s.isAllInterstitialReady("a", "b"));
         }},
        {"offer wall",
         [](S& s) {
             s.SetTapjoyKey("u"), s.ConnectToTapjoy("u"), s.PreloadOffwall("n"), s.ShowContent();
             EXPECT_FALSE(s.TapJoyCanPlay());
         }},
        {"pictures",
         [](S& s) {
             // The group ends with a camera request, and the Linux test expects the camera type to
             // be the stored one after the whole list has run. Keep that in mind when changing the
             // order.
             s.OpenPhotoHandler({}, false, "SdkCommon"), s.OpenCameraHandler({}, false, "SdkCommon");
             s.Photo("1"), s.Camera("2"), s.PhotoNoCrop(), s.CameraNoCrop();
         }},
        {"permissions",
         [](S& s) {
             // Without the native side permissions count as granted, so a caller that waits for
             // one is not blocked.
             EXPECT_TRUE(s.CheckPermission("android.permission.CAMERA"));
             EXPECT_TRUE(s.RequestPermission("android.permission.CAMERA", 10087));
         }},
        {"input area",
         [](S& s) {
             s.OnShowInputArea("c", "h", "b", 20, {}, {}), s.OnHideInputArea(), s.OnCloseInputArea();
             S::HideSysUi();
             // The text "c" passed in above does not come back: the content is asked from the
             // native side, which is not reached here.
             EXPECT_EQ(s.GetInputAreaConent(), "");
             EXPECT_EQ(s.GetKeyBoardHeight(), 0);
         }},
        {"OpenDatePicker", [](S& s) { s.OpenDatePicker(2026, 12, 27); }},
    };
}

TEST_F(SdkSingletonTest, WithTheSwitchOffEveryOperationGivesItsFallbackAndTheChannelStillDelivers) {
    // The platform stays Android, so the fallbacks in this test come from the switch alone.
    sdk().set_IS_SDK(false);
    // Marker values from the engine: with the switch off the UUID and device version are taken
    // from here, while on Linux with the switch on both getters give an empty string.
    Engine::SystemInfo::SetDeviceUniqueIdentifier("engine-id");
    Engine::SystemInfo::SetGraphicsDeviceVersion("GL 4.6");
    for (auto& [name, op] : AllOperations()) {
        // The expectations sit inside the list's lambdas, so the trace is what tells which
        // operation failed.
        SCOPED_TRACE(name);
        op(sdk());
    }
    EXPECT_EQ(sdk().GetLoginUUID(), "engine-id");
    EXPECT_EQ(sdk().GetDeviceVersion(), "GL 4.6");
    EXPECT_EQ(sdk().checkIOSIdfaState(), "1");
    EXPECT_EQ(sdk().getStaticReturnString(TesselFrameWork::SdkSingleton::NIMBEL_UTIL, "getManu"), "");
    // Not one call was recorded for the whole list, the picture openers included.
    EXPECT_THAT(TakeCalls(), IsEmpty());
    EXPECT_FALSE(sdk().mCallback);  // nothing stored with the switch off

    // Script events do not depend on the switch, so turning the SDK off must not cut the channel.
    TesselFrameWork::SdkSingleton::invokeLuaCallback("still", "on");
    Step();
    EXPECT_THAT(Events(), ::testing::HasSubstr("still=on"));
}

TEST_F(SdkSingletonTest, OffAndroidTheNativeGettersGiveTheirFallbacks) {
    // The switch stays on here, so only the platform keeps the calls from being made.
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Linux);
    for (auto& [name, op] : AllOperations()) {
        SCOPED_TRACE(name);
        op(sdk());
    }
    EXPECT_EQ(sdk().getStaticReturnString(TesselFrameWork::SdkSingleton::NIMBEL_UTIL, "getManu"), "");
    EXPECT_EQ(sdk().GetLoginUUID(), "");
    EXPECT_EQ(sdk().GetDeviceVersion(), "");
    // Only the picture openers test the switch alone.
    for (const std::string& call : TakeCalls())
        EXPECT_THAT(call, ::testing::StartsWith("com.drovanne.qalvine.ImageManager.open"));
    // The requests stay stored off Android.
    EXPECT_EQ(sdk().chooseType, TesselFrameWork::ChooseType::camera);
}

TEST_F(SdkSingletonTest, AMissingClassIsAnErrorExceptWhereTheOperationSwallowsIt) {
    Table(R"({"missingClasses": ["com.drovanne.qalvine.NimbelUtil", "com.drovanne.qalvine.ad.AdMobMgr",
                                 "com.drovanne.qalvine.DvLog"]})");
    // This helper turns a missing class into an empty string, while the typed getter below lets
    // the same fault through as an exception. Callers of the two need different handling.
    EXPECT_EQ(sdk().getStaticReturnString(TesselFrameWork::SdkSingleton::NIMBEL_UTIL, "getManu"), "");
    try {
        sdk().GetFreeStorageSpace();
        ADD_FAILURE() << "no error";
    } catch (const JavaException& error) {
        EXPECT_EQ(error.kind(), JavaErrorKind::ClassMissing);
    }
    // Starting the game lets the fault through, whereas the ad calls and the log switch swallow
    // it. The ad query then answers false, the same as for an ad that is not loaded.
    EXPECT_THROW(sdk().initGame(), JavaException);
    EXPECT_NO_THROW(sdk().showRewardVideo("unit"));
    EXPECT_FALSE(sdk().isRewardVideoAvailable("unit"));
    EXPECT_NO_THROW(sdk().SetLogSwitch(true));
    // A missing method and a thrown exception are told apart.
    Table(R"({"methods": {"com.drovanne.qalvine.DeviceInfo.GetCPUMaxFreqMHz": {"missing": true},
                          "com.drovanne.qalvine.DeviceInfo.getNumberOfCPUCores": {"throw": "java.lang.SecurityException"},
                          "activity.canPlay": {"throw": "boom"}}})");
    try {
        sdk().GetCPUMaxFreqMHz();
        ADD_FAILURE() << "no error";
    } catch (const JavaException& error) {
        // A class that exists but lacks the method has its own kind, so it can be told from the
        // missing class above.
        EXPECT_EQ(error.kind(), JavaErrorKind::MethodMissing);
    }
    try {
        sdk().GetNumberOfCPUCores();
        ADD_FAILURE() << "no error";
    } catch (const JavaException& error) {
        // An exception raised by the Java method itself is the third kind, and its text is passed
        // on unchanged through what().
        EXPECT_EQ(error.kind(), JavaErrorKind::NativeThrew);
        EXPECT_STREQ(error.what(), "java.lang.SecurityException");
    }
    // The exception set for canPlay is swallowed, and the answer is a plain false.
    EXPECT_FALSE(sdk().TapJoyCanPlay());
    // The device facts take a native fault as no figure.
    Engine::Screen::SetResolution(1080, 1920);
    Engine::SystemInfo::SetSystemMemorySize(4000);
    TesselFrameWork::DeceviceInfoManager info;
    EXPECT_NO_THROW(info.InitSystemInfo());
    // Calls that ended in an exception must release their handles too.
    EXPECT_EQ(layer().OpenHandles(), 0);
}

TEST_F(SdkSingletonTest, CallsCarryTheirJavaTypesAndReleaseEveryHandle) {
    const std::string u = "com.drovanne.qalvine.";
    sdk().initGame();
    // Starting the game also sets the log switch, to 0 here, so two calls are recorded.
    EXPECT_THAT(TakeCalls(), ElementsAre(u + "NimbelUtil.initGame()", u + "DvLog.setSwitch(int 0)"));
    // The switches travel as Java int, true as 1 and false as 0, while the picture calls below use
    // a Java boolean. The type is part of the recorded text, so changing it breaks the comparison.
    sdk().SetLogSwitch(true);
    sdk().setAdjustRevenueReportOn(true);
    sdk().setFirebaseRevenueReportOn(false);
    sdk().setFacebookRevenueReportOn(true);
    EXPECT_THAT(TakeCalls(), ElementsAre(u + "DvLog.setSwitch(int 1)",
                                         u + "statistics.StatisticHelper.setAdjustRevenueReportOn(int 1)",
                                         u + "statistics.StatisticHelper.setFirebaseRevenueReportOn(int 0)",
                                         u + "statistics.StatisticHelper.setFacebookRevenueReportOn(int 1)"));
    EXPECT_EQ(layer().LogSwitch(), 1);

    sdk().OpenPhotoHandler({}, false, "FeedbackView");
    // The receiver's name goes first, then the permission check. The permission is already held
    // here, so openPhoto follows within the same call and no frame has to run.
    EXPECT_THAT(
        TakeCalls(),
        ElementsAre(u + "ImageManager.Choose(string \"FeedbackView\")",
                    u + "CommonUtils.checkPermission(string \"android.permission.WRITE_EXTERNAL_STORAGE\")",
                    u + "ImageManager.openPhoto(int 9, int 16, int 720, int 1280, boolean false)"));
    // The flag selects the format: false gives 9:16 at 720 x 1280, true gives 1:1 at 164 x 164.
    // Photo("0") below ends in the same square call.
    sdk().OpenPhotoHandler({}, true, "FeedbackView");
    EXPECT_EQ(TakeCalls().back(), u + "ImageManager.openPhoto(int 1, int 1, int 164, int 164, boolean true)");
    sdk().Photo("0");
    EXPECT_EQ(TakeCalls().back(), u + "ImageManager.openPhoto(int 1, int 1, int 164, int 164, boolean true)");

    sdk().RequestPermission("android.permission.WRITE_EXTERNAL_STORAGE", 10086);
    // The report text is the other message, a '#' and then the log, so an empty message still
    // leaves the leading '#'. Neither setter makes a Java call, which is why the list below goes
    // straight from the permission to the report.
    sdk().set_crashOtherMsg("");
    sdk().set_crashUid("42");
    sdk().ReportCrash("exception message: x");
    sdk().OnShowInputArea("text", "hint", "Send", 140, {}, {});
    EXPECT_THAT(
        TakeCalls(),
        ElementsAre(
            u + "CommonUtils.requestPermission(string "
                "\"android.permission.WRITE_EXTERNAL_STORAGE\", int 10086)",
            u + "NimbelUtil.reportCrash(string \"#exception message: x\", string \"42\", boolean false)",
            "activity.showInputArea(int 1, int 140, string \"Send\", string \"text\", string \"hint\", "
            "string \"\")"));
    // On Android the content comes back from the input area, here the text it was opened with.
    EXPECT_EQ(sdk().GetInputAreaConent(), "text");
    // The run log is kept apart from the call record: TakeCalls() has just emptied the calls, and
    // the report is still the last line here.
    EXPECT_EQ(layer().RunLog().back(),
              "crash reportCrash(string \"#exception message: x\", string \"42\", boolean false)");
    EXPECT_EQ(layer().OpenHandles(), 0);
}

TEST_F(SdkSingletonTest, DeviceFactsFollowTheirRules) {
    struct StorageCase {
        const char* answer;
        int32_t expected;
    };
    // The answer is pasted into the JSON as a bare number. -1 means no figure and becomes the
    // fallback 1024, while 0 is a real answer and stays 0. A larger value keeps its low 32 bits:
    // 4294967336 is 4294967296 + 40 and gives 40.
    for (StorageCase c : {StorageCase{"-1", 1024}, {"0", 0}, {"40", 40}, {"4294967336", 40}}) {
        Table(std::string(R"({"methods": {"com.drovanne.qalvine.NimbelUtil.GetFreeStorageSpace": )") +
              c.answer + "}}");
        EXPECT_EQ(sdk().GetFreeStorageSpace(), c.expected) << c.answer;
    }
    struct AreaCase {
        const char* server;
        Area expected;
    };
    // The device manager is a shared instance, so its platform is set up here and again after the
    // change to Linux below, before the area is asked for.
    TesselFrameWork::DeceviceInfoManager::Instance()->InitPlatform();
    // Names are compared with their case: "asian" is unknown and gives Default, as does an empty
    // answer. Asian is only the fallback for when the native side is not asked at all.
    for (AreaCase c : {AreaCase{"Asian", Area::Asian},
                       {"America", Area::America},
                       {"HongKong", Area::HongKong},
                       {"asian", Area::Default},
                       {"", Area::Default}}) {
        Table(std::string(R"({"methods": {"com.drovanne.qalvine.NimbelUtil.GetServer": ")") + c.server +
              "\"}}");
        EXPECT_EQ(sdk().GetAreaType(), c.expected) << c.server;
    }
    Table(R"({"methods": {"com.drovanne.qalvine.NimbelUtil.getOSVersion": "14"}})");
    EXPECT_EQ(sdk().GetDeviceVersion(), "Android OS 14");
    Table(R"({"methods": {"com.drovanne.qalvine.NimbelUtil.getOSVersion": {"throw": "x"}}})");
    // A native fault costs only the version number; the prefix stays, with its trailing space.
    EXPECT_EQ(sdk().GetDeviceVersion(), "Android OS ");
    Table(R"({"methods": {"activity.GetUUID": "login-42"}})");
    // On Android the device identifier is the login UUID from the bridge, so the two must stay in
    // step.
    EXPECT_EQ(TesselFrameWork::SystemTool::GetDeviceUniqueIdentifier(), "login-42");
    // A result of the wrong Java type is the native side's failure.
    Table(R"({"methods": {"com.drovanne.qalvine.DeviceInfo.GetCPUMaxFreqMHz": "fast"}})");
    // A string where a number is expected raises the exception and is not turned into the -1
    // fallback.
    EXPECT_THROW(sdk().GetCPUMaxFreqMHz(), JavaException);

    sdk().set_IS_SDK(true);
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Linux);
    TesselFrameWork::DeceviceInfoManager::Instance()->InitPlatform();
    EXPECT_EQ(sdk().GetAreaType(), Area::Asian);
    EXPECT_EQ(sdk().getAPPVersion(), "0");
}

TEST_F(SdkSingletonTest, LinksAreNormalisedAndTheSubjectStaysOneField) {
    // An empty link and a missing one are both ignored without an error, but a text that is no URI
    // throws and opens nothing.
    sdk().OpenURL(std::string());
    sdk().OpenURL(std::nullopt);
    EXPECT_THAT(Engine::SystemServices::OpenedURLs(), IsEmpty());
    EXPECT_THROW(sdk().OpenURL(std::string("not a uri")), std::invalid_argument);
    // Spaces and non-ASCII letters are escaped, "ü" as its UTF-8 bytes %C3%BC. The existing %20 is
    // left as it is and does not become %2520.
    sdk().OpenURL(std::string("https://example.org/a b?q=%20x&y=ü"));
    // '&', '#' and '?' are escaped in the subject, since they would otherwise start another field
    // or a fragment and cut the subject short.
    sdk().OpenEmail("help@example.org", std::string("a&b #1?"));
    // The %20 already in the text is kept and the real space adds a second one, which gives
    // "%20%20stays".
    sdk().OpenEmail("help@example.org", std::string("%20 stays"));
    Engine::SystemServices::SetProductName("Tessel Stories");
    // Without a subject the product name set above is used, escaped in the same way.
    sdk().OpenEmail("help@example.org", std::nullopt);
    EXPECT_THAT(Engine::SystemServices::OpenedURLs(),
                ElementsAre("https://example.org/a%20b?q=%20x&y=%C3%BC",
                            "mailto:help@example.org?subject=a%26b%20%231%3F",
                            "mailto:help@example.org?subject=%20%20stays",
                            "mailto:help@example.org?subject=Tessel%20Stories"));
    sdk().CopyTextToClipboard("copied");
    EXPECT_EQ(sdk().GetTextFromClipboard(), "copied");

    std::vector<std::string> errors;
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& m, const std::string&, Engine::LogType type) {
            if (type == Engine::LogType::Error)
                errors.push_back(m);
        });
    sdk().SetAppIcon(2);
    Engine::Logger::Instance().Unsubscribe(id);
    EXPECT_THAT(errors, ElementsAre("SetAppIcon2"));
}

TEST_F(SdkSingletonTest, TheOfferWallKeyIsReadAtEachCallAndNeverShown) {
    std::vector<std::string> logged;
    // Collects messages of every log type, because the key must not appear in any of them. The
    // listener refers to a local vector and is removed before the checks.
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& m, const std::string&, Engine::LogType) { logged.push_back(m); });
    TesselFrameWork::AppConfig::set_TapjoyKey("first_key_value");
    sdk().ConnectToTapjoy("user-1");
    // Changing the key between the two calls shows that it is not cached: each call must carry the
    // value valid at that moment.
    TesselFrameWork::AppConfig::set_TapjoyKey("second_key_value");
    sdk().SetTapjoyKey("user-1");
    Engine::Logger::Instance().Unsubscribe(id);
    const auto calls = layer().Calls();
    ASSERT_EQ(calls.size(), 2u);
    // The structured arguments still hold the real key, so they are compared here; the text form
    // below replaces it with a placeholder and leaves the user readable.
    EXPECT_EQ(calls[0].args[0].text, "first_key_value");
    EXPECT_EQ(calls[1].args[0].text, "second_key_value");
    EXPECT_EQ(calls[1].ToString(), "activity.SetTapjoyKey(string <redacted>, string \"user-1\")");
    // Both keys share the same ending, so one search per line covers the two of them.
    for (const std::string& line : logged)
        EXPECT_EQ(line.find("_key_value"), std::string::npos) << line;
}

}  // namespace
}  // namespace TesselTest
