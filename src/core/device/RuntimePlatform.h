// The running platform as the engine reports it, and the platform short
// name and number that statistics, the feedback form and the native bridge
// use for it.
#pragma once

#include <cstdint>
#include <string>

namespace TesselFrameWork {

enum class RuntimePlatform {
    OSXEditor,
    OSXPlayer,
    WindowsPlayer,
    WindowsEditor,
    IPhonePlayer,
    Android,
    LinuxPlayer,
    LinuxEditor,
    PS3,
    XBOX360,
    PS4,
    Switch,
    Other,
};

struct RuntimePlatformFacts {
    std::string name;    // "mac", "win", "ios", "and", "linux", ... or "unknown"
    int32_t number = 0;  // 0, 30, 10 or 20

    static RuntimePlatformFacts Of(RuntimePlatform platform);
};

// The engine's running platform.
RuntimePlatform CurrentRuntimePlatform();

}  // namespace TesselFrameWork
