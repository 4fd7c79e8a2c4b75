// The bridge to the native Android layer, in the form the core needs of it:
// start, free storage, device memory and processor figures, the login id,
// native texts and the notch height. Calls go to the makers' Java classes
// (static methods) or to the host activity (instance methods) through
// NativeJava; with IS_SDK off, or on any platform but Android, the calls
// answer their fallbacks. An exception of a native call reaches the caller
// unless a call says otherwise. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/device/DeviceBridge.h"
#include "core/singleton/Singleton.h"

namespace TesselFrameWork {

class SdkSingleton : public Singleton<SdkSingleton>, public DeviceBridge {
  public:
    static constexpr const char* NIMBEL_UTIL = "com.drovanne.qalvine.NimbelUtil";
    static constexpr const char* DEVICE_INFO = "com.drovanne.qalvine.DeviceInfo";

    // The native layer's switch.
    static inline bool IS_SDK = true;

    // Makes the singleton and installs it as the core's device bridge. The
    // client calls it at start, before the root's start-up routine reads the
    // device facts.
    static SdkSingleton* InstallAsDeviceBridge();

    // Any thread: queues "NativeCallbackTool.onCallbackfun"(funname, info) on
    // the main-thread queue; dropped when, on delivery, the root's script host
    // has no open state.
    static void invokeLuaCallback(const std::string& funname, const std::string& info);

    void initGame();
    int32_t GetFreeStorageSpace();
    int GetDeviceMemory() override;
    int GetCPUMaxFreqMHz() override;
    int GetNumberOfCPUCores() override;
    std::string getStaticReturnString(const std::string& classname, const std::string& funname) override;
    std::string GetLoginUUID() override;
    int32_t GetNotchHeight();
    // Ends the app: through the host activity's "exit" with the switch on and
    // on Android, else through the engine's quit. The headless native layer
    // ends nothing itself, so the engine's quit follows the activity call too.
    void AppExit();

    // The native log switch; initGame turns it off.
    bool LogSwitch() const { return logSwitch_; }
    void SetLogSwitch(bool on) { logSwitch_ = on; }

  private:
    static bool NativeOn();
    bool logSwitch_ = true;
};

}  // namespace TesselFrameWork
