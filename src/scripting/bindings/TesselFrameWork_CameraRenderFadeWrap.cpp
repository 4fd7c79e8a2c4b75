// TesselFrameWork.CameraRenderFade (base Engine.Component) and its
// enumeration TesselFrameWork.CameraRenderFade.FadeType: the two-camera cross
// fade the scripts start, stop and feed with objects.
#include "platform/binding/ClassBinder.h"
#include "platform/render/Material.h"
#include "platform/scene/GameObject.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/camera/CameraRenderFade.h"

namespace TesselFrameWork {

// Registers the cross fade as a component class. Scripts can set the two cameras and the faded
// objects, start and stop the fade, and read or write fadeOutCamera directly; the fade-in camera
// is reachable only through its setter.
void TesselFrameWork_CameraRenderFadeWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = CameraRenderFade;
    using Engine::Tweening::Ease;
    // Both start functions list Ease::Linear for their last parameter, so a script that names no
    // easing gets an even fade. All other methods here need their full argument list.
    ClassBinder<C, Engine::Component>(L, "CameraRenderFade")
        .Function<&C::AddFadeGameObject>("AddFadeGameObject")
        .Function<&C::SetFadeInCamera>("SetFadeInCamera")
        .Function<&C::SetFadeOutCamera>("SetFadeOutCamera")
        .Overloads("StartFade", Form<&C::StartFade>(Ease::Linear))
        .Overloads("StartFadeBoth", Form<&C::StartFadeBoth>(Ease::Linear))
        .Function<&C::StopFade>("StopFade")
        .Function<&C::ResetFadeObjects>("ResetFadeObjects")
        .Var<&C::fadeOutCamera>("fadeOutCamera");
}

// Registers the nested enumeration in its own function, apart from the class that declares it.
// Wherever a fade direction is expected, scripts can name one of these four values instead of
// passing a number.
void TesselFrameWork_CameraRenderFade_FadeTypeWrap::Register(lua_State* L) {
    using FadeType = CameraRenderFade::FadeType;
    Engine::Binding::EnumBinder<FadeType>(L, "FadeType")
        .Value("FadeIn", FadeType::FadeIn)
        .Value("FadeOut", FadeType::FadeOut)
        .Value("FadeIn1", FadeType::FadeIn1)
        .Value("FadeOut1", FadeType::FadeOut1);
}

}  // namespace TesselFrameWork
