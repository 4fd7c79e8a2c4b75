#include "native/SdkSingleton.h"

#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "core/threads/LoomSingleton.h"
#include "native/NativeJava.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

bool SdkSingleton::NativeOn() {
    return IS_SDK && Engine::Application::Platform() == Engine::RuntimePlatform::Android;
}

SdkSingleton* SdkSingleton::InstallAsDeviceBridge() {
    SdkSingleton* sdk = Instance();
    DeviceBridge::Install(sdk);
    return sdk;
}

void SdkSingleton::invokeLuaCallback(const std::string& funname, const std::string& info) {
    LoomSingleton::_QueueOnMainThread([funname, info] {
        GameCenter* root = GameCenter::Existing();
        LuaManager* host = root ? root->mLuaManager() : nullptr;
        if (!host || !host->isOpenLuaVM() || Engine::Application::IsQuitting())
            return;  // dropped: nobody to hear it
        host->CallFunction("NativeCallbackTool.onCallbackfun", funname, info);
    });
}

void SdkSingleton::initGame() {
    if (!IS_SDK)
        return;
    if (NativeOn())
        NativeJava::CallStatic(NIMBEL_UTIL, "initGame");
    SetLogSwitch(false);
}

int32_t SdkSingleton::GetFreeStorageSpace() {
    if (!NativeOn())
        return 1024;
    const int64_t free = NativeJava::CallStaticLong(NIMBEL_UTIL, "GetFreeStorageSpace");
    if (free == -1)
        return 1024;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(free)));  // narrowed to 32 bits
}

int SdkSingleton::GetDeviceMemory() {
    return Engine::SystemInfo::SystemMemorySize();
}

int SdkSingleton::GetCPUMaxFreqMHz() {
    if (!NativeOn())
        return -1;
    return NativeJava::CallStaticInt(DEVICE_INFO, "GetCPUMaxFreqMHz");
}

int SdkSingleton::GetNumberOfCPUCores() {
    if (!NativeOn())
        return -1;
    return NativeJava::CallStaticInt(DEVICE_INFO, "getNumberOfCPUCores");
}

std::string SdkSingleton::getStaticReturnString(const std::string& classname, const std::string& funname) {
    if (!NativeOn())
        return "";
    try {
        return NativeJava::CallStatic(classname, funname);
    } catch (const std::exception&) {
        return "";
    }
}

std::string SdkSingleton::GetLoginUUID() {
    if (!IS_SDK)
        return Engine::SystemInfo::DeviceUniqueIdentifier();
    if (!NativeOn())
        return "";
    return NativeJava::CallActivity("GetUUID");
}

int32_t SdkSingleton::GetNotchHeight() {
    if (!NativeOn())
        return 0;
    const std::string text = NativeJava::CallActivity("GetNotchHeight");
    try {
        return static_cast<int32_t>(std::stol(text));
    } catch (const std::exception&) {
        throw NativeException("GetNotchHeight answered \"" + text + "\", not a number");
    }
}

void SdkSingleton::AppExit() {
    if (NativeOn()) {
        try {
            NativeJava::CallActivity("exit");
        } catch (const NativeException& error) {
            Engine::Logger::Instance().Error(std::string("AppExit: ") + error.what());
        }
    }
    Engine::Application::Quit();
}

}  // namespace TesselFrameWork
