// TesselFrameWork.SystemTool: device facts.
#include "core/device/SystemTool.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Publishes five device queries as a static library: there is no constructor and no object, so
// scripts call them on the table itself, and each name is bound directly to the SystemTool
// function.
void TesselFrameWork_SystemToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    StaticLibraryBinder(L, typeid(SystemTool), "SystemTool")
        .Function<&SystemTool::GetDeviceModel>("GetDeviceModel")
        .Function<&SystemTool::GetDeviceUniqueIdentifier>("GetDeviceUniqueIdentifier")
        .Function<&SystemTool::GetOperatingSystem>("GetOperatingSystem")
        .Function<&SystemTool::GetPlatform>("GetPlatform")
        .Function<&SystemTool::GetMacAddress>("GetMacAddress");
}

}  // namespace TesselFrameWork
