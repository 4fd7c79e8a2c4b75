// Engine.Transform: the transform's own members that scripts use (placement,
// parenting, siblings, child lookup, point and direction conversions), then
// the framework's extension methods, vector values as separate numbers.
#include "core/extensions/EngineExtensions.h"
#include "platform/binding/ClassBinder.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Builds the script class Transform as one chained binder, with Engine::Component as its base
// record. Two C++ sources feed it: Engine::Transform gives the engine's own members, and
// TransformExtension, here X, gives the framework's functions that work on a transform. Both have
// methods such as SetPosition, but they don't clash in scripts: the engine's setter is reached
// only by assigning the `position` property, while the script name `SetPosition` calls the
// extension. The chain runs once per call, on the given Lua state.
void EngineTransformWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using Engine::Transform;
    using X = TransformExtension;
    // Masks of the parameters a function fills in rather than reads. Positions count from 0 and
    // the extended transform is parameter 0, so bits 1 and 2 are the two numbers of GetSize.
    // GetUIPosition has its outputs at 4 and 5, after its inputs, and needs its own mask.
    constexpr unsigned kOut2 = OutArg(1) | OutArg(2);
    constexpr unsigned kOut3 = OutArg(1) | OutArg(2) | OutArg(3);
    // The value in Form stands in for a last argument the script leaves out: SetParent(p) runs as
    // SetParent(p, true), ClearChild() as ClearChild(false). `parent` has no setter here, so
    // scripts change it through SetParent. A mask must follow its function's signature: moving a
    // parameter means changing the mask too.
    ClassBinder<Transform, Engine::Component>(L, "Transform")
        // The engine's own members.
        .Overloads("SetParent", Form<&Transform::SetParent>(true))
        .Function<&Transform::Find>("Find")
        .Function<&Transform::GetChild>("GetChild")
        .Function<&Transform::GetSiblingIndex>("GetSiblingIndex")
        .Function<&Transform::SetSiblingIndex>("SetSiblingIndex")
        .Function<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
        .Function<&Transform::SetAsLastSibling>("SetAsLastSibling")
        .Function<&Transform::DetachChildren>("DetachChildren")
        .Function<&Transform::IsChildOf>("IsChildOf")
        .Function<&Transform::TransformPoint>("TransformPoint")
        .Function<&Transform::InverseTransformPoint>("InverseTransformPoint")
        .Function<&Transform::TransformDirection>("TransformDirection")
        .ReadOnly<&Transform::Parent>("parent")
        .ReadOnly<&Transform::Root>("root")
        .ReadOnly<&Transform::ChildCount>("childCount")
        .Var<&Transform::Position, &Transform::SetPosition>("position")
        .Var<&Transform::LocalPosition, &Transform::SetLocalPosition>("localPosition")
        .Var<&Transform::Rotation, &Transform::SetRotation>("rotation")
        .Var<&Transform::LocalRotation, &Transform::SetLocalRotation>("localRotation")
        .Var<&Transform::EulerAngles, &Transform::SetEulerAngles>("eulerAngles")
        .Var<&Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles")
        .Var<&Transform::LocalScale, &Transform::SetLocalScale>("localScale")
        .ReadOnly<&Transform::LossyScale>("lossyScale")
        // The framework's extensions, in their order.
        .Function<&X::AddChild>("AddChild")
        .Overloads("ClearChild", Form<&X::ClearChild>(false))
        .Function<&X::Reset>("Reset")
        .Function<&X::RectTran>("RectTran")
        .Function<&X::Show>("Show")
        .Function<&X::HideSize>("HideSize")
        .Function<&X::Hide>("Hide")
        .Function<&X::SetScale>("SetScale")
        .Function<&X::SetLocalRotation>("SetLocalRotation")
        .Function<&X::SetLocalEulerAngles>("SetLocalEulerAngles")
        .Function<&X::SetEulerAngles>("SetEulerAngles")
        .Function<&X::SetLocalPosition>("SetLocalPosition")
        .Function<&X::SetPosition>("SetPosition")
        .Function<&X::GetTransformPoint>("GetTransformPoint")
        .Function<&X::GetInverseTransformPoint>("GetInverseTransformPoint")
        .Function<&X::GetSize, kOut2>("GetSize")
        .Function<&X::GetRotate, kOut3>("GetRotate")
        .Function<&X::GetScale, kOut3>("GetScale")
        .Function<&X::GetLocalScale, kOut3>("GetLocalScale")
        .Function<&X::GetLocalEulerAngles, kOut3>("GetLocalEulerAngles")
        .Function<&X::GetEulerAngles, kOut3>("GetEulerAngles")
        .Function<&X::GetUIPosition, OutArg(4) | OutArg(5)>("GetUIPosition")
        .Function<&X::GetLocalPosition, kOut3>("GetLocalPosition")
        .Function<&X::GetPosition, kOut3>("GetPosition");
}

}  // namespace TesselFrameWork
