// The host scripts reach is the host that runs them: the root's script host,
// opened over four frames, reached as the singleton's Instance and as the
// root's mLuaManager; after its disposal the next Instance is a new host.
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/root/GameCenter.h"
#include "core/script/LuaChunkSource.h"
#include "core/script/LuaManager.h"
#include "core/threads/LoomSingleton.h"
#include "platform/scene/GameObject.h"
#include "scripting/bindings/Wraps.h"
#include "support/PlayerFixture.h"
#include "support/TempDir.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork;

// Installs the bindings but opens no host, because the test has to watch the opening frame by
// frame.
class RootScriptHostTest : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        LoomSingleton::Worker().Reset();
        InstallScriptBindings();
    }
    // The host is disposed before the base fixture is torn down. The worker is reset here as well
    // as in SetUp, so each test begins and ends with a reset one.
    void TearDown() override {
        if (LuaManager* host = SingletonMono<LuaManager>::Instance())
            host->Dispose();
        PlayerFixture::TearDown();
        LoomSingleton::Worker().Reset();
    }
    void Write(const std::string& name, const std::string& text) {
        // An ofstream does not create directories, so Start must exist before Start/AppMain.lua is
        // written. The temporary stream closes at the end of its statement, which puts the text on
        // disk before the host reads it.
        std::filesystem::create_directories((package.Path() / name).parent_path());
        std::ofstream(package.Path() / name) << text;
    }
    // An unset global is nil and reads as false, so this can be asked before the script has run.
    // The push and the pop leave the stack as it was.
    bool Global(LuaManager& host, const char* name) {
        lua_getglobal(host.Lua()->L(), name);
        const bool value = lua_toboolean(host.Lua()->L(), -1) != 0;
        lua_pop(host.Lua()->L(), 1);
        return value;
    }
    TempDir package;
};

TEST_F(RootScriptHostTest, ScriptsReachTheHostThatRunsThem) {
    GameCenter* root = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
    LuaManager* host = root->mLuaManager();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host, SingletonMono<LuaManager>::Instance());
    // The script sets entered as its last step, so a true value also shows that the lookups and
    // DoFile before it raised no error.
    Write("Start/AppMain.lua", R"(
        AppMain = {}
        function AppMain.Entrance()
          local TF = TesselFrameWork
          local lm = TF.SingletonMono_TesselFrameWork_LuaManager.Instance
          local gc = TF.SingletonMono_TesselFrameWork_GameCenter.Instance
          same = gc.mLuaManager == lm and lm:isOpenLuaVM() and tostring(lm.Memory) ~= '0'
          lm:DoFile('Start/Other')
          entered = true
        end)");
    Write("Start/Other.lua", "other = true");
    // The source is set before the opening starts, so the entry chunk comes from the temporary
    // package.
    host->SetChunkSource(std::make_shared<PackagedLuaSource>(package.Path()));
    host->OpenLuaVM(true, true);
    int frames = 0;
    // The limit of 10 turns a host that never opens into a failed count instead of an endless
    // loop.
    while (!host->openLuaVM && frames < 10) {
        ASSERT_FALSE(host->Lua() && Global(*host, "entered")) << "the entry runs at the end of the opening";
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 3) << "the state now, then one step on each of the next three frames";
    EXPECT_TRUE(Global(*host, "entered"));
    EXPECT_TRUE(Global(*host, "same"));
    EXPECT_TRUE(Global(*host, "other")) << "DoFile of a packaged chunk ran on this host";

    // The id is saved now because the old host must not be read after its disposal.
    const int oldId = host->GetInstanceID();
    host->Dispose();
    Step();
    // This comes before the Instance() call below, which brings a new host into being.
    EXPECT_EQ(root->mLuaManager(), nullptr);
    LuaManager* next = SingletonMono<LuaManager>::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->GetInstanceID(), oldId);
    EXPECT_FALSE(next->isOpenLuaVM());
}

}  // namespace
}  // namespace TesselTest
