// What the device facts and utilities ask of the native platform bridge. The
// bridge (SdkSingleton, in src/native, above the core) installs itself here
// when the app starts; until then, and in programs without it, the answers
// are those of a bridge that is switched off: no processor figures (-1), the
// engine's memory size and device identifier, no native texts, no notch.
#pragma once

#include <string>

namespace TesselFrameWork {

class DeviceBridge {
  public:
    virtual ~DeviceBridge() = default;

    virtual int GetDeviceMemory();
    // Free storage as the native layer reports it; 1024 without one.
    virtual int GetFreeStorageSpace();
    // Leaves the app; the engine's quit without a native layer.
    virtual void AppExit();
    // The native crash report; nothing without a native layer. Any thread.
    virtual void ReportCrash(const std::string& log);
    virtual int GetCPUMaxFreqMHz();
    virtual int GetNumberOfCPUCores();
    virtual std::string GetLoginUUID();
    virtual std::string getStaticReturnString(const std::string& classname, const std::string& funname);
    // The signed-in user's id the bridge keeps; "" until one is stored.
    virtual std::string crashUid();
    // The app's version name from the native layer; "0" without it.
    virtual std::string getAPPVersion();
    // The OS version text; without the native layer the engine's graphics device version.
    virtual std::string GetDeviceVersion();
    // The screen notch's height in UI units (0: no notch, or the bridge is off).
    virtual int GetNotchHeight();

    // The installed bridge, or the switched-off one.
    static DeviceBridge& Current();
    // Main thread, at start. Null puts the switched-off bridge back. The
    // bridge must outlive its installation.
    static void Install(DeviceBridge* bridge);
};

}  // namespace TesselFrameWork
