#include "RoadFixture.h"

#include <filesystem>
#include <fstream>
#include <lua.hpp>

#include "core/config/AppConfig.h"
#include "core/root/RootSteps.h"
#include "core/script/LuaChunkSource.h"
#include "core/script/LuaManager.h"
#include "platform/lua/LuaState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "support/RecordingViews.h"

namespace TesselTest {

using namespace TesselFrameWork;

void RoadFixture::SetUp() {
    NetFixture::SetUp();
    AppConfig::Endpoints endpoints = AppConfig::endpoints();
    endpoints.raceServers = {server->BaseUrl()};
    AppConfig::SetEndpoints(endpoints);
    AppConfig::set_version("1.181.1");
    std::filesystem::create_directories(package.Path() / "Start");
    std::ofstream(package.Path() / "Start" / "AppMain.lua")
        << "AppMain = {}\nfunction AppMain.Entrance() entered = (entered or 0) + 1 end\n";
    // Every waking root's host reads the test package.
    const std::filesystem::path dir = package.Path();
    RootSteps::Install(RootStage::WakeUp, "Test.ScriptHost", [dir](GameCenter&) {
        SingletonMono<LuaManager>::Instance()->SetChunkSource(std::make_shared<PackagedLuaSource>(dir));
    });
    // The fixture's root woke before the step: configure its host too.
    SingletonMono<LuaManager>::Instance()->SetChunkSource(std::make_shared<PackagedLuaSource>(dir));
    root->mViewManager = &RecordingViews::Shared();
    Engine::SceneManager::Register("Art.Scenes.Entrance", [] {
        auto* made = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        made->mViewManager = &RecordingViews::Shared();
    });
}

void RoadFixture::TearDown() {
    RootSteps::Remove("Test.ScriptHost");
    NetFixture::TearDown();
}

std::string Global(const char* name) {
    LuaManager* host = SingletonMono<LuaManager>::Existing();
    if (!host || !host->Lua())
        return "";
    lua_State* L = host->Lua()->L();
    lua_getglobal(L, name);
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
}

int Entered() {
    const std::string count = Global("entered");
    return count.empty() ? 0 : std::stoi(count);
}

}  // namespace TesselTest
