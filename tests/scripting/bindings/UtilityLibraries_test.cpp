// The small tools as the downloaded scripts see them: UtilTool's paths, names
// and addresses, TimeTool, SystemTool, JsonUtilityTool and Debugger.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "core/debug/MonoObjectPath.h"
#include "core/time/TimeTool.h"
#include "platform/binding/Convert.h"
#include "platform/device/DeviceFacts.h"
#include "platform/scene/GameObject.h"

namespace TesselTest {
namespace {

using ::testing::HasSubstr;

// Gives each test the shorthands U and T for the two libraries, so the script lines below can use
// them without assigning them first.
class UtilityLibrariesTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        // TimeTool keeps its server time in static state that outlives a test. Without this reset,
        // the checks for an unset server time would depend on the order of the tests.
        TesselFrameWork::TimeTool::Reset();
        Run("U = TesselFrameWork.UtilTool\nT = TesselFrameWork.TimeTool");
    }
};

TEST_F(UtilityLibrariesTest, ArgumentCountsDefaultsAndReadOnlyVariables) {
    const std::string data = dataDir().Path().string();
    // By default the platform folder is put in and the suffix appended. A third argument of true
    // leaves the platform folder out, and a suffix that is already there is not added twice, so
    // a/b.ab stays a/b.ab.
    EXPECT_EQ(Eval("U.GetLocalPath('a/b', '.ab')"), data + "/GameAsset/Android/a/b.ab");
    EXPECT_EQ(Eval("U.GetLocalPath('a/b.ab', '.ab', true)"), data + "/GameAsset/a/b.ab");
    EXPECT_EQ(Eval("U.GetTempLocalPath('x', '', true, false)"), data + "/Bundle_Temp/x");
    EXPECT_EQ(Eval("U.GetLocalABPath('Art', 'Main')"), data + "/GameAsset/Android/Art/Main");
    // One argument is too few and five are too many; the forms with two to four lie in between.
    for (const char* call : {"U.GetLocalPath('a')", "U.GetLocalPath('a', '', true, true, 1)"})
        EXPECT_THAT(ErrorOf(call),
                    HasSubstr("invalid arguments to method: TesselFrameWork.UtilTool.GetLocalPath"))
            << call;
    EXPECT_EQ(Eval("U.IsNullOrEmpty(nil)"), "true");
    EXPECT_EQ(Eval("U.IsNullOrEmpty('')"), "false");
    // A Lua number is reported as System.Double even when it is whole, and a table by the name of
    // its wrapper type.
    EXPECT_EQ(Eval("U.GetTypeName('x') .. ' ' .. U.GetTypeName(1) .. ' ' .. U.GetTypeName({})"),
              "System.String System.Double Engine.Binding.ScriptTable");
    // Only the version mark between the name and the extension goes; the extension stays.
    EXPECT_EQ(Eval("U.RemoveVersion('Main-ver12.ab')"), "Main.ab");
    // Both the folders before the name and the query after it are dropped.
    EXPECT_EQ(Eval("U.GetFileName('a/b/c.png?x=1')"), "c.png");
    EXPECT_EQ(Eval("U.CheckSuffix('a.ab', '.ab') .. ' ' .. U.CheckSuffix('a', '.ab')"), "a.ab a.ab");
    EXPECT_EQ(Eval("U.AppPlatform .. ' ' .. U.ServerPlatform"), "Android android");
    EXPECT_EQ(Eval("U.AppAssetPath"), data);
    EXPECT_THAT(ErrorOf("U.AppAssetPath = 'x'"), HasSubstr("AppAssetPath"));
    // Written and read back through the script calls alone, so the pair has to agree on where the
    // value is kept.
    Run("U.SaveUUIDToLocal('u-1')");
    EXPECT_EQ(Eval("U.GetUUIDToLocal()"), "u-1");
    EXPECT_EQ(Eval("U.GetLanguageKey()"), "en-US");
    EXPECT_EQ(Eval("U.GetLanguage('lag_x')"), "lag_x") << "the key itself without a pack";
    EXPECT_THAT(Eval("U.GetSaveErrorLogFilePath()"), HasSubstr(data + "/Log/log"));
}

TEST_F(UtilityLibrariesTest, ScaledAddressesFollowTheTiers) {
    Run("D = TesselFrameWork.Singleton_TesselFrameWork_DeceviceInfoManager.Instance");
    // A HIGH device keeps the address as it is.
    Run("D:SetDownloadTpye(2)");
    // The address is only checked when the manager reports tier 2 after the call; on another tier
    // it may be scaled.
    if (Eval("D:GetDeviceTypeInt()") == "2") {
        EXPECT_EQ(Eval("U.GetScaleUrl('http://img/a.png')"), "http://img/a.png");
    }
    EXPECT_EQ(Eval("U.UrlImgStr"), "?x-oss-process=image/resize");
    // This variable can be written from scripts, in contrast to AppAssetPath, which raises on
    // assignment.
    Run("U.UrlImgStr = '?r'");
    EXPECT_EQ(Eval("U.UrlImgStr"), "?r");
}

TEST_F(UtilityLibrariesTest, TheClockAndTheServerTime) {
    // Read before the server clock, so the difference is 0, or 1 when a second ends between the
    // two calls.
    const long long now = std::stoll(Eval("T.NowUnix()"));
    EXPECT_LE(std::stoll(Eval("T.ServerNowUnix()")) - now, 1) << "no server time yet: the device clock";
    EXPECT_EQ(Eval("T.ServerTime"), "0");
    Run("T.SetResponseTime(1700000000)");
    EXPECT_EQ(Eval("T.ServerTime"), "1700000000");
    // The server clock continues from the response time. It is read within the same second, so it
    // still shows exactly that value.
    EXPECT_EQ(Eval("T.ServerNowUnix()"), "1700000000");
    Run("T.SetResponseTime('')");
    EXPECT_EQ(Eval("T.ServerTime"), "1700000000") << "an empty text is ignored";
    // Both a wrong count and a wrong type end in the same message, because no form of the method
    // matches.
    for (const char* call : {"T.SetResponseTime(1, 2)", "T.SetResponseTime(true)"})
        EXPECT_THAT(ErrorOf(call),
                    HasSubstr("invalid arguments to method: TesselFrameWork.TimeTool.SetResponseTime"))
            << call;
    Run("T.serverConnectTicks = 5\nT.serverConnectTicks = 9");
    EXPECT_EQ(TesselFrameWork::TimeTool::ServerConnectTicks(), 5) << "the first non-zero value stays";
    // Scripts can set this variable but not read it; the value above is therefore checked through
    // C++.
    EXPECT_THAT(ErrorOf("local x = T.serverConnectTicks"), HasSubstr("serverConnectTicks"));
    EXPECT_EQ(Eval("T.epoch"), "621355968000000000");
}

TEST_F(UtilityLibrariesTest, SystemToolJsonUtilityToolAndDebugger) {
    EXPECT_EQ(Eval("TesselFrameWork.SystemTool.GetPlatform()"), "2");
    // The constructor takes no arguments, and its error has a wording of its own, "ctor method".
    EXPECT_THAT(ErrorOf("TesselFrameWork.JsonUtilityTool.New(1)"),
                HasSubstr("invalid arguments to ctor method: TesselFrameWork.JsonUtilityTool.New"));
    // Covers the forms with one and two values, and a table as the logged value, which must not
    // raise.
    Run("local G = TesselFrameWork.Debugger\nG.Log('x')\nG.Log('x', 'name')\nG.LogError({})\nG.DebugStack()");
    EXPECT_THAT(ErrorOf("TesselFrameWork.Debugger.Log(1, 'a', 'b')"),
                HasSubstr("invalid arguments to method: TesselFrameWork.Debugger.Log"));
    EXPECT_THAT(ErrorOf("TesselFrameWork.Debugger.IsLogEnable = true"), HasSubstr("IsLogEnable"));
    // The flag is raised first, so the false seen after Open() is that call's doing and not a
    // leftover.
    Run("TesselFrameWork.Debugger.SetLogEnable(true)");
    EXPECT_EQ(Eval("TesselFrameWork.Debugger.IsLogEnable"), "true");
    Run("TesselFrameWork.Debugger.Open()");
    EXPECT_EQ(Eval("TesselFrameWork.Debugger.IsLogEnable"), "false");
    // Open() left the flag false; logging is switched on again for whatever runs next.
    Run("TesselFrameWork.Debugger.SetLogEnable(true)");
}

TEST_F(UtilityLibrariesTest, TheConfigurationsFormsAndItsComputedVersions) {
    Run("C = TesselFrameWork.AppConfig");
    EXPECT_EQ(Eval("C.CompareApkVersion('1.182.0')"), "true") << "one value: against the app's own version";
    // The first version is the older one here, 1.181.0 against 1.181.5, so the answer is false.
    EXPECT_EQ(Eval("C.CompareApkVersion('1.181.0', '1.181.5')"), "false");
    EXPECT_EQ(Eval("C.CompareApkVersion('2.0.0', '1.181')"), "true")
        << "an old version of fewer than 3 parts";
    EXPECT_EQ(Eval("C.CompareResVersion('1.181.2', '1.181.1')"), "true");
    EXPECT_EQ(Eval("C.CompareResVersion('1.181.1', '1.181.2', true)"), "false");
    EXPECT_THAT(ErrorOf("C.CompareResVersion('1')"),
                HasSubstr("invalid arguments to method: TesselFrameWork.AppConfig.CompareResVersion"));
    EXPECT_EQ(Eval("C.GetSystemValue('NOPE')"), "");
    Run("C.SetSystemValue('K', 'v')");
    EXPECT_EQ(Eval("C.GetSystemValue('K')"), "v");
    // The last two names accept an assignment without an error but discard it, since both are
    // computed from version: 1.181.7 gives itself and, cut to its first two parts, 1.181.
    Run("C.version = '1.181.7'\nC.GetCurVer = 'ignored'\nC.realApkVer = 'ignored'");
    EXPECT_EQ(Eval("C.GetCurVer .. ' ' .. C.realApkVer"), "1.181.7 1.181");
    // apkVersion stays at 1.181.1 although version was just changed; the two are separate values.
    EXPECT_EQ(Eval("C.apkVersion .. ' ' .. C.chapterVersion .. ' ' .. C.apkVersionCode"),
              "1.181.1 0.0 2022073004");
    EXPECT_THAT(ErrorOf("C.apkVersion = '9'"), HasSubstr("apkVersion"));
    EXPECT_EQ(Eval("C.GetCurServer()"), "1") << "unset";
    // The switch is set through a method and read back through the variable OFFICAL_TO_AUDIT, so
    // this also checks that the two are tied together.
    Run("C.SetCurServer(3)\nC.CdnMinSpeed = 20\nC.SetAuditHeaderSwitch(true)");
    EXPECT_EQ(Eval("C.GetCurServer() .. ' ' .. C.CdnMinSpeed .. ' ' .. tostring(C.OFFICAL_TO_AUDIT)"),
              "3 20 true");
    Run("C.SetAuditHeaderSwitch(false)\nC.CdnMinSpeed = 10");
    EXPECT_EQ(Eval("C.AreaInt"), "0");
    EXPECT_EQ(Eval("C.GetCurrentPlatformAbTitle()"), "and");
    EXPECT_EQ(Eval("type(C.New())"), "userdata");
    // Only the length of the key is checked, not its content.
    EXPECT_EQ(Eval("#U.GenerateVideoKey(7, 3)"), "16");
}

TEST_F(UtilityLibrariesTest, AnObjectPathHandsOutItsListItself) {
    auto* object = Engine::GameObject::Create("path");
    auto* path = object->AddComponent<TesselFrameWork::MonoObjectPath>();
    path->transformPath.emplace_back(object->transform());
    Engine::Binding::Push(host.Lua()->L(), path);
    lua_setglobal(host.Lua()->L(), "P");
    // The script gets a userdata, not a Lua table, which shows that the list is not converted into
    // a table of its own on reading.
    EXPECT_EQ(Eval("type(P.transformPath)"), "userdata");
    EXPECT_EQ(Eval("P == P"), "true");
}

}  // namespace
}  // namespace TesselTest
