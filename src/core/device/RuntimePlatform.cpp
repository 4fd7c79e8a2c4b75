/*
 * Maps the engine's platform to the framework's own enum, and that enum to a short name and
 * number. The device facts chain the two steps at start-up: Android, for example, ends as "and"
 * with 20.
 */
#include "core/device/RuntimePlatform.h"

#include <utility>

#include "platform/app/Application.h"

namespace TesselFrameWork {

// Editor and player of one system share an entry. The number 0 is shared by mac, linux, the
// consoles and unknown platforms, so only the name tells those apart.
RuntimePlatformFacts RuntimePlatformFacts::Of(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::OSXPlayer:
            return {"mac", 0};
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor:
            return {"win", 30};
        case RuntimePlatform::IPhonePlayer:
            return {"ios", 10};
        case RuntimePlatform::Android:
            return {"and", 20};
        case RuntimePlatform::LinuxPlayer:
        case RuntimePlatform::LinuxEditor:
            return {"linux", 0};
        case RuntimePlatform::PS3:
            return {"PS3", 0};
        case RuntimePlatform::XBOX360:
            return {"XBOX360", 0};
        case RuntimePlatform::PS4:
            return {"PS4", 0};
        case RuntimePlatform::Switch:
            return {"Switch", 0};
        default:
            return {"unknown", 0};
    }
}

// Yields player values or Other, so the editor and console entries above are reached only when a
// caller passes such a value itself.
RuntimePlatform CurrentRuntimePlatform() {
    switch (Engine::Application::Platform()) {
        case Engine::RuntimePlatform::Linux:
            return RuntimePlatform::LinuxPlayer;
        case Engine::RuntimePlatform::Android:
            return RuntimePlatform::Android;
        case Engine::RuntimePlatform::IPhone:
            return RuntimePlatform::IPhonePlayer;
        case Engine::RuntimePlatform::Windows:
            return RuntimePlatform::WindowsPlayer;
        case Engine::RuntimePlatform::OSX:
            return RuntimePlatform::OSXPlayer;
    }
    // Reached for an engine value without a case above; Of then answers "unknown" with 0.
    return RuntimePlatform::Other;
}

}  // namespace TesselFrameWork
