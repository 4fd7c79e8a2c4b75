// Scripts loading resources by key and switching scenes through the
// resource manager, archive manager, load type and scene switcher bindings.
#include <gtest/gtest.h>

#include "core/script/LuaManager.h"
#include "core/threads/LoomSingleton.h"
#include "platform/scene/SceneManager.h"
#include "resources/bundles/BundleFixture.h"
#include "resources/loading/MapManager.h"
#include "scripting/bindings/Wraps.h"
#include "support/SoundFiles.h"

namespace TesselTest {
namespace {

class ResourceBindingTest : public BundleFixture {
  protected:
    void SetUp() override {
        BundleFixture::SetUp();
        AddFile("Data", "Texts", "hello.txt", "hello");
        AddFile("Art", "Views", "Panel.prefab", R"({"name":"Panel"})");
        AddFile("Art", "Scenes", "Hall.txt", "hall");
        const auto mp3 = SilentMp3(125);
        AddFile("Art", "Click_Clip", "click.mp3", std::string(mp3.begin(), mp3.end()));
        Pack(package.Path());
        InitAndWait();
        Engine::SceneManager::Register("Hall", [] {});
        TesselFrameWork::InstallScriptBindings();
        host.OpenLuaVM(true, false);
        Run("gc = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance\n"
            "res = gc.mResManager\nmaps = gc.mMapManager\nlog = {}\n"
            "function note(what) log[#log + 1] = tostring(what) end");
    }
    void TearDown() override {
        host.Dispose();
        BundleFixture::TearDown();
    }
    void Run(const std::string& code) {
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        ASSERT_TRUE(status) << status.message;
    }
    std::string ErrorOf(const std::string& code) {
        auto status = host.Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }
    std::string Eval(const std::string& expression) {
        Run("function __eval() return tostring(" + expression + ") end");
        return host.InvokeFunction<std::string>("__eval");
    }

    TesselFrameWork::LuaManager host;
};

}  // namespace

TEST_F(ResourceBindingTest, ScriptsLoadByKeyOnBothRoads) {
    EXPECT_EQ(Eval("TesselFrameWork.LoadType.Asyn"), Eval("TesselFrameWork.LoadType.IntToEnum(1)"));
    EXPECT_EQ(Eval("res.CLEAR_INTERVAL"), "300");
    EXPECT_EQ(Eval("res:LoadTextAsset('Data.Texts.hello', 0.5) ~= nil"), "true")
        << "a number third: synchronous";
    EXPECT_EQ(Eval("select('#', res:LoadTextAsset('Data.Texts.hello'))"), "0") << "a key alone: asynchronous";
    EXPECT_EQ(Eval("select('#', res:LoadTextAsset('Data.Texts.hello', TesselFrameWork.LoadType.Sync))"), "0");
    EXPECT_EQ(Eval("res.bundleMgr:GetSize('Data.Texts.hello') >= 0"), "true");
    Run("holder = res:LoadGameObject('Art.Views.Panel', gc.trans)");
    EXPECT_EQ(Eval("holder ~= nil"), "true");
    EXPECT_NE(ErrorOf("res:LoadGameObject('Art.Views.Panel')"), "");

    Run("res:LoadGameObject('Art.Views.Panel', gc.trans, TesselFrameWork.LoadType.Asyn,"
        " function(o, record) note(o ~= nil and record ~= nil) end)");
    StepUntil([&] { return Eval("#log") == "1"; });
    EXPECT_EQ(Eval("log[1]"), "true");
    EXPECT_NE(ErrorOf("res:LoadTex('Art.Views.Panel', 1, nil)"), "") << "a number is not a load type";
    EXPECT_EQ(Eval("res:ReadLua('Data.Texts.missing')"), "nil");

    EXPECT_EQ(Eval("string.format('%.2f', res:LoadAudioClip('Art.Click_Clip.click').length)"), "3.00");
    Run("res:LoadAudioClip('Art.Click_Clip.click', TesselFrameWork.LoadType.Asyn,"
        " function(clip, size) note(string.format('%.2f', clip.length)) end)");
    StepUntil([&] { return Eval("#log") == "2"; });
    EXPECT_EQ(Eval("log[2]"), "3.00");
}

TEST_F(ResourceBindingTest, ScriptsSwitchScenesAndFinishTheTaskPhase) {
    Run("maps:LoadMap('Art.Scenes.Hall', true, function()"
        "  maps:AddTask(function() note('task') end) end,"
        " function() note('done') end)");
    EXPECT_EQ(Eval("maps.isLoading"), "true");
    StepUntil([&] { return Eval("log[1]") == "task"; });
    Step(2);
    EXPECT_EQ(Eval("#log"), "1") << "the switch waits for finishTask";
    Run("maps.finishTask = true");
    StepUntil([&] { return Eval("log[2]") == "done"; });
    EXPECT_EQ(Eval("maps.mapName"), "Hall");
    Run("maps:EndLoading()");
    EXPECT_EQ(Eval("maps.isLoading"), "false");
}

}  // namespace TesselTest
