// Engine.Camera (base Engine.Behaviour): the camera's own members that scripts
// use (projection, lens, clearing, viewport facts, target, conversions,
// rendering, the per-frame callbacks), then the framework's extension methods.
#include "core/extensions/EngineExtensions.h"
#include "platform/binding/ClassBinder.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Behaviour.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Engine::Camera;

// A new camera comes on a new scene object of its own: a camera belongs to an object.
Camera* NewCamera() {
    // The script gets the component, not the object that carries it. Each call adds another scene
    // object with this same name, so the name does not identify one camera.
    return Engine::GameObject::Create("New Camera")->AddComponent<Camera>();
}

// The event is a template argument so that each event yields a separate function with its own
// address, which is what Var needs. For example, GetDelegate<PreCull> serves only onPreCull.
// Neither function takes a camera: the callback is kept per event, not per camera.
template <Camera::RenderEvent E>
Camera::CameraCallback GetDelegate() {
    return Camera::RenderDelegate(E);
}
// The event given here must match the one in the getter it is paired with in Register; otherwise a
// script would assign one callback and read back another.
template <Camera::RenderEvent E>
void SetDelegate(Camera::CameraCallback callback) {
    Camera::SetRenderDelegate(E, std::move(callback));
}

}  // namespace

void Engine_CameraClearFlagsWrap::Register(lua_State* L) {
    using Engine::CameraClearFlags;
    // The values come from the enumerators, not from written numbers, so a change to their
    // numbering in the engine's enum is followed here without an edit. The strings are what
    // scripts spell.
    Engine::Binding::EnumBinder<CameraClearFlags>(L, "CameraClearFlags")
        .Value("Skybox", CameraClearFlags::Skybox)
        .Value("SolidColor", CameraClearFlags::SolidColor)
        .Value("Depth", CameraClearFlags::Depth)
        .Value("Nothing", CameraClearFlags::Nothing);
}

void Engine_BehaviourWrap::Register(lua_State* L) {
    // Both members are declared on Engine::Component but are offered to scripts at this level. The
    // camera's binding names Behaviour as its base, so it does not list them again.
    Engine::Binding::ClassBinder<Engine::Behaviour, Engine::Component>(L, "Behaviour")
        .Var<&Engine::Component::Enabled, &Engine::Component::SetEnabled>("enabled")
        .ReadOnly<&Engine::Component::IsActiveAndEnabled>("isActiveAndEnabled");
}

void EngineCameraWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using X = CameraExtension;
    // Where Var has two arguments, the first is used for reading and the second for writing, so
    // assigning fieldOfView calls SetFieldOfView instead of storing into the member directly. The
    // OutArg masks mark arguments that the function fills in and that come back to the script as
    // results. The camera itself is argument 0, so in GetLensShift 1 and 2 are the two arguments
    // after it; a parameter added in front of them would shift the mask. SetfocalLength keeps its
    // lower-case f, since scripts call it by that exact spelling.
    ClassBinder<Camera, Engine::Behaviour>(L, "Camera")
        .Constructors(Form<&NewCamera>())
        // The engine's own members.
        .Function<&Camera::ResetAspect>("ResetAspect")
        .Function<&Camera::WorldToScreenPoint>("WorldToScreenPoint")
        .Function<&Camera::WorldToViewportPoint>("WorldToViewportPoint")
        .Function<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint")
        .Function<&Camera::ViewportToWorldPoint>("ViewportToWorldPoint")
        .Function<&Camera::ScreenToViewportPoint>("ScreenToViewportPoint")
        .Function<&Camera::ViewportToScreenPoint>("ViewportToScreenPoint")
        .Function<&Camera::ScreenPointToRay>("ScreenPointToRay")
        .Function<&Camera::ViewportPointToRay>("ViewportPointToRay")
        .Function<&Camera::Render>("Render")
        .Var<&Camera::orthographic, &Camera::SetOrthographic>("orthographic")
        .Var<&Camera::orthographicSize, &Camera::SetOrthographicSize>("orthographicSize")
        .Var<&Camera::fieldOfView, &Camera::SetFieldOfView>("fieldOfView")
        .Var<&Camera::aspect, &Camera::SetAspect>("aspect")
        .Var<&Camera::nearClipPlane, &Camera::SetNearClipPlane>("nearClipPlane")
        .Var<&Camera::farClipPlane, &Camera::SetFarClipPlane>("farClipPlane")
        .Var<&Camera::usePhysicalProperties, &Camera::SetUsePhysicalProperties>("usePhysicalProperties")
        .Var<&Camera::focalLength, &Camera::SetFocalLength>("focalLength")
        .Var<&Camera::sensorSize, &Camera::SetSensorSize>("sensorSize")
        .Var<&Camera::lensShift, &Camera::SetLensShift>("lensShift")
        .Var<&Camera::clearFlags, &Camera::SetClearFlags>("clearFlags")
        .Var<&Camera::backgroundColor, &Camera::SetBackgroundColor>("backgroundColor")
        .Var<&Camera::cullingMask, &Camera::SetCullingMask>("cullingMask")
        .Var<&Camera::depth, &Camera::SetDepth>("depth")
        .Var<&Camera::rect, &Camera::SetRect>("rect")
        .Var<&Camera::pixelRect, &Camera::SetPixelRect>("pixelRect")
        .ReadOnly<&Camera::pixelWidth>("pixelWidth")
        .ReadOnly<&Camera::pixelHeight>("pixelHeight")
        .Var<&Camera::targetTexture, &Camera::SetTargetTexture>("targetTexture")
        .ReadOnly<&Camera::main>("main")
        .ReadOnly<&Camera::allCameras>("allCameras")
        .Var<&GetDelegate<Camera::RenderEvent::PreCull>, &SetDelegate<Camera::RenderEvent::PreCull>>(
            "onPreCull")
        .Var<&GetDelegate<Camera::RenderEvent::PreRender>, &SetDelegate<Camera::RenderEvent::PreRender>>(
            "onPreRender")
        .Var<&GetDelegate<Camera::RenderEvent::PostRender>, &SetDelegate<Camera::RenderEvent::PostRender>>(
            "onPostRender")
        // The framework's extensions, in their order.
        .Function<&X::SetfocalLength>("SetfocalLength")
        .Function<&X::SetWorldToViewportPoint, OutArg(4) | OutArg(5) | OutArg(6)>("SetWorldToViewportPoint")
        .Function<&X::SetLensShift>("SetLensShift")
        .Function<&X::GetLensShift, OutArg(1) | OutArg(2)>("GetLensShift");
}

// Camera.Ray, inside the class table: what the ray functions give (a value).
void Engine_Camera_RayWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // No base and no constructor are given, so this binding offers only the two fields. Both are
    // bound directly, without setters: writing one changes the script's ray and has no effect on
    // the camera that produced it.
    ClassBinder<Engine::Ray>(L, "Ray").Var<&Engine::Ray::origin>("origin").Var<&Engine::Ray::direction>(
        "direction");
}

}  // namespace TesselFrameWork
