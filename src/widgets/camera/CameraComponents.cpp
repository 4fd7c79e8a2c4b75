/*
 * Binds component names and setting names, as strings, to C++ types and members, so that the
 * loader can fill them from layouts. The strings are separate from the identifiers: renaming a
 * member does not rename its setting. Both blur types take their common settings from one helper,
 * which keeps their lists equal.
 */
#include "widgets/camera/CameraComponents.h"

#include "platform/archive/ComponentRegistry.h"
#include "platform/render/Material.h"
#include "widgets/camera/CameraPostPipeline.h"
#include "widgets/camera/CameraRenderFade.h"
#include "widgets/camera/CameraShaders.h"
#include "widgets/camera/CameraShakeEffect.h"
#include "widgets/camera/CameraUtility.h"
#include "widgets/camera/Nebrix.h"

namespace TesselFrameWork {

namespace {

// The settings are NebrixBase's: named as members of T for the registry.
template <typename T, typename M>
M T::*Own(M NebrixBase::*member) {
    // The address of an inherited member has the base class in its type, even when written through
    // T. The cast turns it into a member of T, which is valid because T derives from NebrixBase.
    return static_cast<M T::*>(member);
}

template <typename T>
Engine::ComponentType<T>& BlurSettings(Engine::ComponentType<T>& type) {
    // Returns the same registration, so a type can chain its own settings after the shared ones,
    // as NebrixFast does.
    return type.Link("blurMaterial", Own<T>(&NebrixBase::blurMaterial))
        .Field("kernelSize", Own<T>(&NebrixBase::kernelSize))
        .Field("interpolation", Own<T>(&NebrixBase::interpolation))
        .Field("downsample", Own<T>(&NebrixBase::downsample))
        .Field("iterations", Own<T>(&NebrixBase::iterations))
        .Field("gammaCorrection", Own<T>(&NebrixBase::gammaCorrection));
}

}  // namespace

void RegisterCameraComponents() {
    using Engine::ComponentType;
    RegisterCameraShaders();
    ComponentType<CameraPostPipeline>("CameraPostPipeline")
        .Link("ClearMat", &CameraPostPipeline::ClearMat)
        .Field("keepRect", &CameraPostPipeline::keepRect);
    ComponentType<CameraRenderFade>("CameraRenderFade")
        .Link("fadeOutCamera", &CameraRenderFade::fadeOutCamera);
    // A named variable is needed because the helper takes a non-const reference, which a temporary
    // cannot bind to.
    ComponentType<Nebrix> nebrix("Nebrix");
    BlurSettings(nebrix);
    ComponentType<NebrixFast> fast("NebrixFast");
    BlurSettings(fast)
        .Field("fastDownsample", &NebrixFast::fastDownsample)
        .Link("depthCamera", &NebrixFast::depthCamera)
        .Field("fastBlur", &NebrixFast::fastBlur);
    ComponentType<CameraShakeEffect>("CameraShakeEffect")
        .Link("m_ExtraObject", &CameraShakeEffect::m_ExtraObject)
        .Field("m_Gap", &CameraShakeEffect::m_Gap)
        .Field("m_Duration", &CameraShakeEffect::m_Duration)
        .Field("m_ShakeRange", &CameraShakeEffect::m_ShakeRange)
        .Field("m_Scale", &CameraShakeEffect::m_Scale);
    // No settings: only the name is registered.
    ComponentType<CameraUtility>("CameraUtility");
}

}  // namespace TesselFrameWork
