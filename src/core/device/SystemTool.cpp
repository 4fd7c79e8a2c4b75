/*
 * Collects the device's identity texts from the engine, except that the two mobile platforms take
 * their device id from the native bridge. RequestDeviceFacts::Current gathers these texts, plus
 * the header text of DeceviceInfoManager, into one record.
 */
#include "core/device/SystemTool.h"

#include "core/device/DeceviceInfoManager.h"
#include "core/device/DeviceBridge.h"
#include "core/device/RequestDeviceFacts.h"
#include "platform/device/DeviceFacts.h"

namespace TesselFrameWork {

std::string SystemTool::GetDeviceModel() {
    return Engine::SystemInfo::DeviceModel();
}

std::string SystemTool::GetDeviceUniqueIdentifier() {
    const std::string& platform = DeceviceInfoManager::Instance()->getPlatform();
    if (platform == "ios" || platform == "and")
        return DeviceBridge::Current().GetLoginUUID();
    return Engine::SystemInfo::DeviceUniqueIdentifier();
}

std::string SystemTool::GetOperatingSystem() {
    return Engine::SystemInfo::OperatingSystem();
}

// Goes to the engine directly, without the platform choice in GetDeviceUniqueIdentifier, so on
// "ios" and "and" the two texts come from different sources.
std::string SystemTool::GetMacAddress() {
    return Engine::SystemInfo::DeviceUniqueIdentifier();
}

RequestDeviceFacts RequestDeviceFacts::Current() {
    RequestDeviceFacts facts;
    facts.dlevel = DeceviceInfoManager::Instance()->GetHttpHeaderStr();
    facts.did = SystemTool::GetDeviceUniqueIdentifier();
    facts.model = SystemTool::GetDeviceModel();
    facts.os = SystemTool::GetOperatingSystem();
    return facts;
}

}  // namespace TesselFrameWork
