/*
 * Hooks the native bridge into the root's start-up. InstallNativeIntoRoot sets the notice sender
 * at once and registers two steps: MakeReceivers at wake-up, then StartBridge after the first
 * frame's end, so the receiving objects exist before the bridge makes its first native calls.
 */
#include "native/NativeRoot.h"

#include <exception>
#include <string>

#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/script/ScriptNotice.h"
#include "native/NativeAndroidCallback.h"
#include "native/SdkSingleton.h"
#include "platform/log/Logger.h"
#include "platform/native/SimulatedAndroid.h"
#include "platform/scene/GameObject.h"

namespace TesselFrameWork {

namespace {

// Can run again without harm to what exists: the object is looked up by name first, and the
// component is added only if absent. Only an object created here is marked to survive scene loads.
template <class Receiver>
void EnsureReceiver(const std::string& name) {
    Engine::GameObject* object = Engine::GameObject::Find(name);
    if (!object) {
        object = Engine::GameObject::Create(name);
        Engine::Object::DontDestroyOnLoad(object);
    }
    if (!object->GetComponent<Receiver>())
        object->AddComponent<Receiver>();
}

void MakeReceivers(GameCenter&) {
    EnsureReceiver<NativeAndroidCallback>(Engine::SimulatedAndroid::Instance().CallbackObject());
    EnsureReceiver<SdkCommon>(Engine::SimulatedAndroid::Instance().CommonObject());
}

void StartBridge(GameCenter&) {
    SdkSingleton* sdk = SdkSingleton::InstallAsDeviceBridge();
    Engine::Logger& log = Engine::Logger::Instance();
    try {
        // A failure in any of these calls is logged and skips the remaining facts, but start-up
        // goes on. Low storage is only reported too; nothing here stops the game.
        sdk->initGame();
        const int32_t free = sdk->GetFreeStorageSpace();
        log.Info("native start: free storage " + std::to_string(free) + " MB" +
                 (free < 50 ? " (storage full: the game would not start)" : ""));
        log.Info("native start: area " + std::to_string(static_cast<int>(sdk->GetAreaType())) + ", " +
                 sdk->GetDeviceVersion() + ", app " + sdk->getAPPVersion() + ", network " +
                 std::to_string(sdk->GetNetWorkState()));
    } catch (const std::exception& error) {
        log.Error(std::string("native start failed: ") + error.what());
    }
}

}  // namespace

void InstallNativeIntoRoot() {
    // Framework notices below the bridge (downloads, zip packs, loads) reach the scripts through its channel.
    ScriptNotice::SetSender(&SdkSingleton::invokeLuaCallback);
    RootSteps::Install(RootStage::WakeUp, "Native.Receivers", MakeReceivers);
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Native.Start", StartBridge);
}

}  // namespace TesselFrameWork
