// Quillmere.QuillmereRect: the loop-list package's scroll rectangle on the UI
// behaviour base: the engine scroll view's members, the drag switch, the elastic range, the
// sensitivities, the velocity threshold, the overflow test and the relative
// normalized positions.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ScrollViewMembers.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/loop/QuillmereRect.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::QuillmereRect;
using Pointer = Engine::EventSystems::PointerEventData;
using ListBindings::Need;

Engine::Vector2 CalculateOverflow(C* c, Pointer* e) {
    return c->CalculateOverflow(Need(e));
}
bool Dragging(C* c) {
    return c->dragging();
}
float HorizontalRelative(C* c) {
    return c->horizontalRelativeNormalizedPosition();
}
void SetHorizontalRelative(C* c, float v) {
    c->SetHorizontalRelativeNormalizedPosition(v);
}
float VerticalRelative(C* c) {
    return c->verticalRelativeNormalizedPosition();
}

}  // namespace

void Quillmere_QuillmereRectWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using G = ListBindings::ScrollViewGlue<C>;
    ClassBinder<C, Engine::EventSystems::UIBehaviour> b(L, "QuillmereRect");
    G::AddLayoutMembers(b);
    G::AddHandlers(b);
    b.Function<&CalculateOverflow>("CalculateOverflow");
    G::AddSettings(b);
    b.Var<&C::enableDrag>("enableDrag")
        .Var<&C::elasticRange>("elasticRange")
        .Var<&C::accelerationSensitivity>("accelerationSensitivity")
        .Var<&C::decelerationSensitivity>("decelerationSensitivity")
        .Var<&C::velocityThreshold>("velocityThreshold")
        .VarGlue("dragging", &SelfGet<C, &Dragging>, nullptr)
        .VarGlue("horizontalRelativeNormalizedPosition", &SelfGet<C, &HorizontalRelative>,
                 &SelfSetOf<C, &SetHorizontalRelative>)
        .VarGlue("verticalRelativeNormalizedPosition", &SelfGet<C, &VerticalRelative>, nullptr);
}

}  // namespace TesselFrameWork
