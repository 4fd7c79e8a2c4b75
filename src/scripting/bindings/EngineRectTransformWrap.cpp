// Engine.RectTransform (base Engine.Transform): the rectangle's own members
// that scripts use (anchors, pivot, sizes, positions, offsets, sizing from an
// edge or along an axis, forced update), then the framework's extension
// methods. Its axis and edge enumerations live in its class table.
#include <vector>

#include "core/extensions/EngineExtensions.h"
#include "platform/binding/ClassBinder.h"
#include "platform/ui/RectTransform.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Engine::RectTransform;

// A new rectangle comes on a new scene object of its own.
RectTransform* NewRectTransform() {
    return RectTransform::CreateObject("New RectTransform");
}

// The four corners (lower-left, upper-left, upper-right, lower-right) into the
// script's array of four (the filled array comes back after the call).
void Corners(const RectTransform& rect, bool world, std::vector<Engine::Vector3>& out) {
    Engine::Vector3 corners[4];
    if (world)
        rect.GetWorldCorners(corners);
    else
        rect.GetLocalCorners(corners);
    out.assign(corners, corners + 4);
}
void GetWorldCorners(RectTransform* rect, std::vector<Engine::Vector3>& corners) {
    Corners(*rect, true, corners);
}
void GetLocalCorners(RectTransform* rect, std::vector<Engine::Vector3>& corners) {
    Corners(*rect, false, corners);
}

}  // namespace

void EngineRectTransformWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using X = RectTransformExtension;
    constexpr unsigned kOut2 = OutArg(1) | OutArg(2);
    ClassBinder<RectTransform, Engine::Transform>(L, "RectTransform")
        .Constructors(Form<&NewRectTransform>())
        // The engine's own members.
        .Function<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
        .Function<&RectTransform::SetInsetAndSizeFromParentEdge>("SetInsetAndSizeFromParentEdge")
        .Function<&RectTransform::ForceUpdateRectTransforms>("ForceUpdateRectTransforms")
        .Function<&GetWorldCorners>("GetWorldCorners")
        .Function<&GetLocalCorners>("GetLocalCorners")
        .ReadOnly<&RectTransform::rect>("rect")
        .Var<&RectTransform::anchorMin, &RectTransform::SetAnchorMin>("anchorMin")
        .Var<&RectTransform::anchorMax, &RectTransform::SetAnchorMax>("anchorMax")
        .Var<&RectTransform::pivot, &RectTransform::SetPivot>("pivot")
        .Var<&RectTransform::sizeDelta, &RectTransform::SetSizeDelta>("sizeDelta")
        .Var<&RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition>("anchoredPosition")
        .Var<&RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D>("anchoredPosition3D")
        .Var<&RectTransform::offsetMin, &RectTransform::SetOffsetMin>("offsetMin")
        .Var<&RectTransform::offsetMax, &RectTransform::SetOffsetMax>("offsetMax")
        // The framework's extensions, in their order.
        .Function<&X::SetAnchorMin>("SetAnchorMin")
        .Function<&X::SetAnchorMax>("SetAnchorMax")
        .Function<&X::SetOffsetMin>("SetOffsetMin")
        .Function<&X::SetOffsetMax>("SetOffsetMax")
        .Function<&X::SetPivot>("SetPivot")
        .Function<&X::SetSizeDelta>("SetSizeDelta")
        .Function<&X::SetAnchoredPosition3D>("SetAnchoredPosition3D")
        .Function<&X::SetAnchoredPosition>("SetAnchoredPosition")
        .Function<&X::GetAnchoredPosition3D, OutArg(1) | OutArg(2) | OutArg(3)>("GetAnchoredPosition3D")
        .Function<&X::GetRectSize, kOut2>("GetRectSize")
        .Function<&X::GetPivot, kOut2>("GetPivot")
        .Function<&X::GetSizeDelta, kOut2>("GetSizeDelta")
        .Function<&X::GetAnchoredPosition, kOut2>("GetAnchoredPosition");
}

// RectTransform.Axis and RectTransform.Edge, inside the class table.
void Engine_RectTransform_AxisWrap::Register(lua_State* L) {
    using Engine::RectTransform;
    Engine::Binding::EnumBinder<RectTransform::Axis>(L, "Axis")
        .Value("Horizontal", RectTransform::Axis::Horizontal)
        .Value("Vertical", RectTransform::Axis::Vertical);
}

void Engine_RectTransform_EdgeWrap::Register(lua_State* L) {
    using Engine::RectTransform;
    Engine::Binding::EnumBinder<RectTransform::Edge>(L, "Edge")
        .Value("Left", RectTransform::Edge::Left)
        .Value("Right", RectTransform::Edge::Right)
        .Value("Top", RectTransform::Edge::Top)
        .Value("Bottom", RectTransform::Edge::Bottom);
}

}  // namespace TesselFrameWork
