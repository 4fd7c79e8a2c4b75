// Com.Carrowin.Vexa.Core.Snapper8: the list snapper: its drag-speed handlers,
// the scroll to an index, its settings and events.
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/vexa/Snapper8.h"
#include "widgets/lists/vexa/Vexa.h"

namespace TesselFrameWork {

namespace {

using C = Com::Carrowin::Vexa::Core::Snapper8;
using Engine::EventSystems::PointerEventData;

// The script's event pointer goes through ListBindings::Need before the snapper sees it, here and
// in OnEndDrag, so both ends of a drag treat the argument alike.
void OnBeginDrag(C* c, PointerEventData* e) {
    c->OnBeginDrag(ListBindings::Need(e));
}
void OnEndDrag(C* c, PointerEventData* e) {
    c->OnEndDrag(ListBindings::Need(e));
}
// The callback arrives by value and is moved on, which hands over the wrapped function without
// copying it a second time. It is bound through Function with no default values, unlike the Form
// bindings elsewhere that fill in trailing arguments.
void SmoothScrollToIndex(C* c, int32_t index, float time, std::function<void(int32_t)> done) {
    c->SmoothScrollToIndex(index, time, std::move(done));
}

// Each use supplies the Add and Remove pair that Register hands to Event. The pair's names are
// built from the event's name, so a renamed event has to change here and in Register together.
TESSEL_LIST_EVENT(C, SnappingStarted)
TESSEL_LIST_EVENT(C, SnappingEndedOrCancelled)

}  // namespace

void Com_Carrowin_Vexa_Core_Snapper8Wrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The speeds, pivots and other settings are bound as plain members, so a script's write goes
    // straight to the field. Adapter can be assigned but not read back, and SnappingInProgress can
    // be read but not assigned.
    ClassBinder<C, Engine::Component>(L, "Snapper8")
        .Function<&OnBeginDrag>("OnBeginDrag")
        .Function<&OnEndDrag>("OnEndDrag")
        .Function<&SmoothScrollToIndex>("SmoothScrollToIndex")
        .Var<&C::snapWhenSpeedFallsBelow>("snapWhenSpeedFallsBelow")
        .Var<&C::viewportSnapPivot01>("viewportSnapPivot01")
        .Var<&C::itemSnapPivot01>("itemSnapPivot01")
        .Var<&C::snapDuration>("snapDuration")
        .Var<&C::snapAllowedError>("snapAllowedError")
        .Var<&C::scrollbar>("scrollbar")
        .Var<&C::minSpeedToAllowSnapToNext>("minSpeedToAllowSnapToNext")
        .Var<&C::ItemsRefreshedAction>("ItemsRefreshedAction")
        .WriteOnly<&C::SetAdapter>("Adapter")
        .ReadOnly<&C::SnappingInProgress>("SnappingInProgress")
        .Event<&AddSnappingStarted, &RemoveSnappingStarted>("SnappingStarted")
        .Event<&AddSnappingEndedOrCancelled, &RemoveSnappingEndedOrCancelled>("SnappingEndedOrCancelled");
}

}  // namespace TesselFrameWork
