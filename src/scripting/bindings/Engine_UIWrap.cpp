// The engine's UI widgets that view scripts hand to ViewMono's value controls
// (Engine.UI): the slider, the scroll view, the rich input field and the
// drop-down. Their records carry the value
// each control shows; the view binds their events (ViewMono's handlers).
// The scroll views' value-changed event is a record in no module: scripts get
// it from `onValueChanged` and add, remove and clear listeners or invoke it.
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/binding/ClassBinder.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/DelegateFactory.h"

namespace TesselFrameWork {

namespace {

using namespace Engine::UI;

float SliderValue(Slider* s) {
    return s->value();
}
void SetSliderValue(Slider* s, float value) {
    s->SetValue(value);
}
Engine::Vector2 ScrollPosition(ScrollRect* s) {
    return s->normalizedPosition();
}
std::string FieldText(InputField* f) {
    return f->text();
}
void SetFieldText(InputField* f, const std::string& text) {
    f->SetText(text);
}
using Changed = ScrollRect::ScrollRectEvent;
using ChangedListener = std::function<void(Engine::Vector2)>;

// A script listener's key is its delegate: one script function converted
// again gives the same one, so RemoveListener finds what AddListener added.
std::uintptr_t ListenerKey(const ChangedListener& entry) {
    const auto* script = DelegateFactory::ScriptTarget(entry);
    return script ? reinterpret_cast<std::uintptr_t>(script->target.get()) : 0;
}
void AddChangedListener(Changed* e, const ChangedListener& listener) {
    if (!listener)
        throw std::invalid_argument("the listener is nil");
    for (const auto& entry : DelegateFactory::Entries(listener))
        e->AddListener(entry, ListenerKey(entry));
}
void RemoveChangedListener(Changed* e, const ChangedListener& listener) {
    if (!listener)
        throw std::invalid_argument("the listener is nil");
    for (const auto& entry : DelegateFactory::Entries(listener))
        e->RemoveListenerWithKey(ListenerKey(entry));
}
void RemoveAllChangedListeners(Changed* e) {
    e->RemoveAllListeners();
}
void InvokeChanged(Changed* e, Engine::Vector2 position) {
    e->Invoke(position);
}

int32_t DropdownValue(Dropdown* d) {
    return d->value();
}
void SetDropdownValue(Dropdown* d, int32_t value) {
    d->SetValue(value);
}

}  // namespace

void Engine_UIWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<Slider, Engine::Component>(L, "Slider")
        .VarGlue("value", &SelfGet<Slider, &SliderValue>, &SelfSet<Slider, float, &SetSliderValue>);
    ClassBinder<ScrollRect, Engine::EventSystems::UIBehaviour>(L, "ScrollRect")
        .VarGlue("normalizedPosition", &SelfGet<ScrollRect, &ScrollPosition>, nullptr);
    ClassBinder<Changed>(L, Unlisted{}, "Engine.UI.ScrollRect.ScrollRectEvent")
        .Function<&AddChangedListener>("AddListener")
        .Function<&RemoveChangedListener>("RemoveListener")
        .Function<&RemoveAllChangedListeners>("RemoveAllListeners")
        .Function<&InvokeChanged>("Invoke");
    ClassBinder<InputField, Engine::Component>(L, "InputField")
        .VarGlue("text", &SelfGet<InputField, &FieldText>, &SelfSet<InputField, std::string, &SetFieldText>);
    ClassBinder<Dropdown, Engine::Component>(L, "Dropdown")
        .VarGlue("value", &SelfGet<Dropdown, &DropdownValue>, &SelfSet<Dropdown, int32_t, &SetDropdownValue>);
}

}  // namespace TesselFrameWork
