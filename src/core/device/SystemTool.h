// The device's identity texts that go into every request header and
// statistics record. Read at each call; main thread.
#pragma once

#include <cstdint>
#include <string>

namespace TesselFrameWork {

class SystemTool {
  public:
    static std::string GetDeviceModel();
    // The native login id on "ios" and "and", else the engine's device id.
    static std::string GetDeviceUniqueIdentifier();
    static std::string GetOperatingSystem();
    static int32_t GetPlatform() { return 2; }
    // The device id; no hardware address is read.
    static std::string GetMacAddress();
};

}  // namespace TesselFrameWork
