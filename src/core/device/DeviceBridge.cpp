/*
 * Supplies the fallback answers of the native bridge and the slot that holds the installed one.
 * The base class is itself the switched-off bridge, so callers use Current without a null check
 * and a derived bridge overrides what it can answer.
 */
#include "core/device/DeviceBridge.h"

#include "platform/app/Application.h"

#include "platform/device/DeviceFacts.h"

namespace TesselFrameWork {

namespace {

DeviceBridge*& Installed() {
    // A local static returned by reference, so Install writes the same pointer that Current reads.
    static DeviceBridge* bridge = nullptr;
    return bridge;
}

}  // namespace

int DeviceBridge::GetFreeStorageSpace() {
    return 1024;
}
void DeviceBridge::AppExit() {
    Engine::Application::Quit();
}
void DeviceBridge::ReportCrash(const std::string&) {}
int DeviceBridge::GetDeviceMemory() {
    return Engine::SystemInfo::SystemMemorySize();
}
int DeviceBridge::GetCPUMaxFreqMHz() {
    // With -1 here, the device tier rests on screen width and memory alone.
    return -1;
}
int DeviceBridge::GetNumberOfCPUCores() {
    return -1;
}
std::string DeviceBridge::GetLoginUUID() {
    return Engine::SystemInfo::DeviceUniqueIdentifier();
}
std::string DeviceBridge::getStaticReturnString(const std::string&, const std::string&) {
    return "";
}
int DeviceBridge::GetNotchHeight() {
    return 0;
}

std::string DeviceBridge::crashUid() {
    return "";
}
std::string DeviceBridge::getAPPVersion() {
    return "0";
}
std::string DeviceBridge::GetDeviceVersion() {
    return Engine::SystemInfo::GraphicsDeviceVersion();
}

DeviceBridge& DeviceBridge::Current() {
    // Created on the first call and kept for the whole run, so the returned reference stays valid.
    static DeviceBridge off;
    DeviceBridge* bridge = Installed();
    return bridge ? *bridge : off;
}

void DeviceBridge::Install(DeviceBridge* bridge) {
    // Only the pointer is stored and nothing is deleted. A reference taken from Current earlier
    // still points to the previous bridge.
    Installed() = bridge;
}

}  // namespace TesselFrameWork
