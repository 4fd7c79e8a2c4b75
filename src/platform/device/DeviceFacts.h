// The engine's screen and device facts. The headless engine has no real
// screen or phone, so every fact has a plain default and can be set: by tests,
// by the client's flags (ApplyOption) and by environment variables
// (LoadFromEnvironment). Values are read at each call; any thread may read.
#pragma once

#include <string>
#include <string_view>

#include "platform/math/Rect.h"

namespace Engine {

class Screen {
  public:
    static int Width();   // pixels
    static int Height();  // pixels
    static float Dpi();
    // Changing the resolution makes the safe area the whole screen.
    static void SetResolution(int width, int height);
    static void SetDpi(float dpi);
    // The part of the screen clear of notches and rounded corners, in pixels
    // from the lower-left corner (the whole screen unless set).
    static Rect SafeArea();
    static void SetSafeArea(Rect area);
    // The full-screen switch (on by default).
    static bool FullScreen();
    static void SetFullScreen(bool on);
};

class SystemInfo {
  public:
    static std::string DeviceModel();
    static std::string DeviceName();
    static std::string OperatingSystem();
    static std::string DeviceUniqueIdentifier();
    static std::string GraphicsDeviceVersion();
    static std::string ProcessorType();
    static int SystemMemorySize();  // MB

    static void SetDeviceModel(std::string value);
    static void SetDeviceName(std::string value);
    static void SetOperatingSystem(std::string value);
    static void SetDeviceUniqueIdentifier(std::string value);
    static void SetGraphicsDeviceVersion(std::string value);
    static void SetProcessorType(std::string value);
    static void SetSystemMemorySize(int megabytes);
};

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

class Network {
  public:
    static NetworkReachability Reachability();
    static void SetReachability(NetworkReachability reachability);
};

class DeviceFacts {
  public:
    // "name=value" with a name of: screen.width, screen.height, screen.dpi,
    // device.model, device.name, device.os, device.id, device.gpu,
    // device.cpu, device.memory, network (none, carrier or wifi). False (nothing changed) for an unknown name
    // or a number that does not parse.
    static bool ApplyOption(std::string_view option);
    // Applies TESSEL_DEVICE: options separated by ";".
    static void LoadFromEnvironment();
    // Back to the defaults of a fresh process.
    static void Reset();
};

}  // namespace Engine
