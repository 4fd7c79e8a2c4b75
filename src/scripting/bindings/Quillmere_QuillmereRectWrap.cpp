// Quillmere.QuillmereRect: the loop-list package's scroll rectangle: the drag
// switch, the elastic range, the sensitivities, the velocity threshold, the
// overflow test and the relative normalized positions.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/loop/QuillmereRect.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::QuillmereRect;
using Pointer = Engine::EventSystems::PointerEventData;
using ListBindings::Need;

void OnScroll(C* c, Pointer* e) {
    c->OnScroll(Need(e));
}
void OnInitializePotentialDrag(C* c, Pointer* e) {
    c->OnInitializePotentialDrag(Need(e));
}
void OnBeginDrag(C* c, Pointer* e) {
    c->OnBeginDrag(Need(e));
}
void OnEndDrag(C* c, Pointer* e) {
    c->OnEndDrag(Need(e));
}
void OnDrag(C* c, Pointer* e) {
    c->OnDrag(Need(e));
}
Engine::Vector2 CalculateOverflow(C* c, Pointer* e) {
    return c->CalculateOverflow(Need(e));
}
void StopMovement(C* c) {
    c->StopMovement();
}
bool IsActive(C* c) {
    return c->IsActive();
}
Engine::RectTransform* Content(C* c) {
    return c->content();
}
void SetContent(C* c, Engine::RectTransform* r) {
    c->SetContent(r);
}
Engine::RectTransform* Viewport(C* c) {
    return c->viewport();
}
void SetViewport(C* c, Engine::RectTransform* r) {
    c->SetViewport(r);
}
Engine::Vector2 Velocity(C* c) {
    return c->velocity();
}
void SetVelocity(C* c, Engine::Vector2 v) {
    c->SetVelocity(v);
}
bool Dragging(C* c) {
    return c->dragging();
}
Engine::Vector2 Normalized(C* c) {
    return c->normalizedPosition();
}
void SetNormalized(C* c, Engine::Vector2 v) {
    c->SetNormalizedPosition(v);
}
float Horizontal(C* c) {
    return c->horizontalNormalizedPosition();
}
void SetHorizontal(C* c, float v) {
    c->SetHorizontalNormalizedPosition(v);
}
float Vertical(C* c) {
    return c->verticalNormalizedPosition();
}
void SetVertical(C* c, float v) {
    c->SetVerticalNormalizedPosition(v);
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
    ClassBinder<C, Engine::Component>(L, "QuillmereRect")
        .Function<&IsActive>("IsActive")
        .Function<&StopMovement>("StopMovement")
        .Function<&OnScroll>("OnScroll")
        .Function<&OnInitializePotentialDrag>("OnInitializePotentialDrag")
        .Function<&OnBeginDrag>("OnBeginDrag")
        .Function<&OnEndDrag>("OnEndDrag")
        .Function<&OnDrag>("OnDrag")
        .Function<&CalculateOverflow>("CalculateOverflow")
        .VarGlue("content", &SelfGet<C, &Content>, &SelfSetOf<C, &SetContent>)
        .Var<&C::horizontal>("horizontal")
        .Var<&C::vertical>("vertical")
        .Var<&C::enableDrag>("enableDrag")
        .Var<&C::movementType>("movementType")
        .Var<&C::elasticRange>("elasticRange")
        .Var<&C::elasticity>("elasticity")
        .Var<&C::inertia>("inertia")
        .Var<&C::accelerationSensitivity>("accelerationSensitivity")
        .Var<&C::decelerationSensitivity>("decelerationSensitivity")
        .Var<&C::decelerationRate>("decelerationRate")
        .Var<&C::velocityThreshold>("velocityThreshold")
        .Var<&C::scrollSensitivity>("scrollSensitivity")
        .VarGlue("viewport", &SelfGet<C, &Viewport>, &SelfSetOf<C, &SetViewport>)
        .Var<&C::horizontalScrollbarSpacing>("horizontalScrollbarSpacing")
        .Var<&C::verticalScrollbarSpacing>("verticalScrollbarSpacing")
        .VarGlue("velocity", &SelfGet<C, &Velocity>, &SelfSetOf<C, &SetVelocity>)
        .VarGlue("dragging", &SelfGet<C, &Dragging>, nullptr)
        .VarGlue("normalizedPosition", &SelfGet<C, &Normalized>, &SelfSetOf<C, &SetNormalized>)
        .VarGlue("horizontalNormalizedPosition", &SelfGet<C, &Horizontal>, &SelfSetOf<C, &SetHorizontal>)
        .VarGlue("horizontalRelativeNormalizedPosition", &SelfGet<C, &HorizontalRelative>,
                 &SelfSetOf<C, &SetHorizontalRelative>)
        .VarGlue("verticalNormalizedPosition", &SelfGet<C, &Vertical>, &SelfSetOf<C, &SetVertical>)
        .VarGlue("verticalRelativeNormalizedPosition", &SelfGet<C, &VerticalRelative>, nullptr);
}

}  // namespace TesselFrameWork
