/*
 * Builds the engine, bridge and script state around each native test and takes them down again.
 * SetUp resets the shared worker and bridge, adds the receiver objects, opens the script state and
 * runs one frame, so a test starts after the root's start-up. Events() reads the global `events`
 * table through Lua, so a test may replace the handler but must keep that table.
 */
#include "NativeFixture.h"

#include "core/config/AppConfig.h"
#include "core/threads/LoomSingleton.h"
#include "native/NativeAndroidCallback.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/RecordingViews.h"

namespace TesselTest {

void NativeFixture::SetUp() {
    PlayerFixture::SetUp();
    TesselFrameWork::LoomSingleton::Worker().Reset();
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    TesselFrameWork::SdkSingleton::Instance()->Dispos();  // a fresh bridge per test
    TesselFrameWork::SdkSingleton::InstallAsDeviceBridge();
    TesselFrameWork::AppConfig::set_TapjoyKey("test_offer_wall_key");
    root = Engine::GameObject::Create("GameCenter")->AddComponent<TesselFrameWork::GameCenter>();
    RecordingViews::InstallOn(root).ClearShown();
    Engine::GameObject::Create(Engine::SimulatedAndroid::kDefaultCallbackObject)
        ->AddComponent<TesselFrameWork::NativeAndroidCallback>();
    Engine::GameObject::Create(Engine::SimulatedAndroid::kDefaultCommonObject)
        ->AddComponent<TesselFrameWork::SdkCommon>();
    host.OpenLuaVM(true, false);
    root->SetLuaManager(&host);
    lua_register(host.Lua()->L(), "__frame_count", [](lua_State* L) {
        lua_pushinteger(L, Engine::Time::FrameCount());
        return 1;
    });
    Lua("events = {}\n"
        "NativeCallbackTool = {}\n"
        "function NativeCallbackTool.onCallbackfun(name, text)\n"
        "  events[#events + 1] = name .. '=' .. tostring(text) .. '@' .. frame()\n"
        "end");
    Step();  // the root's first frame: its start-up routine
}

void NativeFixture::TearDown() {
    // The root lets go of the host first, so it holds no pointer to a disposed one.
    root->SetLuaManager(nullptr);
    host.Dispose();
    TesselFrameWork::DeviceBridge::Install(nullptr);
    PlayerFixture::TearDown();
    TesselFrameWork::LoomSingleton::Worker().Reset();
}

void NativeFixture::Table(const std::string& json) {
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test carries on, marked as failed.
    ASSERT_TRUE(layer().LoadTable(json, &error)) << error;
}

std::vector<std::string> NativeFixture::TakeCalls() {
    auto calls = layer().CallTexts();
    layer().ClearCalls();
    return calls;
}

std::string NativeFixture::Events() {
    // DoBuffer only reports a status, so the joined text goes into a global that __get_joined then
    // returns.
    Lua("__joined = table.concat(events, ' ')");
    return host.InvokeFunction<std::string>("__get_joined");
}

void NativeFixture::Lua(const std::string& code) {
    if (!host.Runtime()) {
        ADD_FAILURE() << "no script state";
        return;
    }
    // These two lines precede each chunk, so line numbers in script errors are two higher than in
    // `code`.
    auto status = host.Runtime()->DoBuffer(
        "function frame() return __frame_count() end\n"
        "function __get_joined() return __joined end\n" +
            code,
        "=test", false);
    ASSERT_TRUE(status) << status.message;
}

}  // namespace TesselTest
