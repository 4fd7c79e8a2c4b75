// TesselFrameWork.DeceviceInfoManager: the device facts and the two quality
// tiers; the shared object is Singleton_TesselFrameWork_DeceviceInfoManager.Instance,
// and "New" makes an independent one the framework never reads.
#include <memory>

#include "core/device/DeceviceInfoManager.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using D = DeceviceInfoManager;

// The object pointer is unused because the scale for a named tier comes from a static function. It
// stays in the signature so that this form can be called on an object just like the one below.
float ScaleOfTier(D*, D::DecviceType type) {
    return D::GetImageScale(type);
}
// Without a tier argument the object's own GetImageScale answers, so the result can depend on the
// state of the object it is called on.
float ScaleOfDownloadTier(D* self) {
    return self->GetImageScale();
}

}  // namespace

// Registers the device class with Singleton as its base, which ties it to the shared object.
// Methods are bound directly except GetImageScale, and none has fallback values. The three
// download fields are open for reading and writing, so a script can change them without passing
// through SetDownloadTpye or WriteDownloadTpye.
void TesselFrameWork_DeceviceInfoManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The two GetImageScale forms differ in argument count: one tier argument selects the static
    // lookup, no argument selects the object's own answer.
    ClassBinder<D, Singleton<D>>(L, "DeceviceInfoManager")
        .Constructors(Form<kMakeShared<D>>())
        .Function<&D::InitSystemInfo>("InitSystemInfo")
        .Function<&D::InitPlatform>("InitPlatform")
        .Function<&D::getPlatform>("getPlatform")
        .Function<&D::getPlatformInt>("getPlatformInt")
        .Function<&D::getdeviceModel>("getdeviceModel")
        .Function<&D::getScreenWidth>("getScreenWidth")
        .Function<&D::getScreenHeight>("getScreenHeight")
        .Function<&D::GetSystemMemory>("GetSystemMemory")
        .Function<&D::GetGraphicsDeviceVersion>("GetGraphicsDeviceVersion")
        .Function<&D::GetCpuName>("GetCpuName")
        .Function<&D::GetHttpHeaderStr>("GetHttpHeaderStr")
        .Function<&D::GetDecevieTpye>("GetDecevieTpye")
        .Function<&D::SetDownloadTpye>("SetDownloadTpye")
        .Function<&D::WriteDownloadTpye>("WriteDownloadTpye")
        .Function<&D::SetPixOffest>("SetPixOffest")
        .Function<&D::ReadDownloadTpye>("ReadDownloadTpye")
        .Function<&D::GetDownloadTypeInt>("GetDownloadTypeInt")
        .Function<&D::GetDeviceTypeInt>("GetDeviceTypeInt")
        .Overloads("GetImageScale", Form<&ScaleOfTier>(), Form<&ScaleOfDownloadTier>())
        .Function<&D::CalDecevieTpye>("CalDecevieTpye")
        .Function<&D::CalDownloadPool>("CalDownloadPool")
        .Var<&D::downloadType>("downloadType")
        .Var<&D::currentDownloadType>("currentDownloadType")
        .Var<&D::downloadPath>("downloadPath");
}

}  // namespace TesselFrameWork
