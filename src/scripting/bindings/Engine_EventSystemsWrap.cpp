// Engine.EventSystems: the event kinds (EventTriggerType), the UI behaviour
// base of the UI components (a record without members of its own, between
// the behaviour and the scroll views) and the event data the triggers hand to
// script callbacks (the base data, pointer data and axis data). Event data
// lives for the dispatch that made it.
#include "platform/binding/ClassBinder.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIBehaviour.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using namespace Engine::EventSystems;

bool Used(BaseEventData* d) {
    return d->used();
}
void Use(BaseEventData* d) {
    d->Use();
}
Engine::GameObject* Selected(BaseEventData* d) {
    return d->selectedObject();
}

}  // namespace

void Engine_EventSystemsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    EnumBinder<EventTriggerType>(L, "EventTriggerType")
        .Value("PointerEnter", EventTriggerType::PointerEnter)
        .Value("PointerExit", EventTriggerType::PointerExit)
        .Value("PointerDown", EventTriggerType::PointerDown)
        .Value("PointerUp", EventTriggerType::PointerUp)
        .Value("PointerClick", EventTriggerType::PointerClick)
        .Value("Drag", EventTriggerType::Drag)
        .Value("Drop", EventTriggerType::Drop)
        .Value("Scroll", EventTriggerType::Scroll)
        .Value("UpdateSelected", EventTriggerType::UpdateSelected)
        .Value("Select", EventTriggerType::Select)
        .Value("Deselect", EventTriggerType::Deselect)
        .Value("Move", EventTriggerType::Move)
        .Value("InitializePotentialDrag", EventTriggerType::InitializePotentialDrag)
        .Value("BeginDrag", EventTriggerType::BeginDrag)
        .Value("EndDrag", EventTriggerType::EndDrag)
        .Value("Submit", EventTriggerType::Submit)
        .Value("Cancel", EventTriggerType::Cancel);
    ClassBinder<UIBehaviour, Engine::Behaviour>(L, "UIBehaviour");
    ClassBinder<BaseEventData>(L, "BaseEventData")
        .VarGlue("used", &SelfGet<BaseEventData, &Used>, nullptr)
        .Function<&Use>("Use")
        .VarGlue("selectedObject", &SelfGet<BaseEventData, &Selected>, nullptr);
    ClassBinder<PointerEventData, BaseEventData>(L, "PointerEventData")
        .Var<&PointerEventData::pointerId>("pointerId")
        .Var<&PointerEventData::position>("position")
        .Var<&PointerEventData::delta>("delta")
        .Var<&PointerEventData::pressPosition>("pressPosition")
        .Var<&PointerEventData::clickCount>("clickCount");
    ClassBinder<AxisEventData, BaseEventData>(L, "AxisEventData")
        .Var<&AxisEventData::moveVector>("moveVector");
}

}  // namespace TesselFrameWork
