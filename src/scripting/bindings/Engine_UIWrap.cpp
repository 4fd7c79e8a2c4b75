// The engine's UI widgets that view scripts hand to ViewMono's value controls
// (Engine.UI): the slider, the scroll view, the rich input field and the
// drop-down. Their records carry the value
// each control shows; the view binds their events (ViewMono's handlers).
#include "platform/binding/ClassBinder.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"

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
    ClassBinder<ScrollRect, Engine::Component>(L, "ScrollRect")
        .VarGlue("normalizedPosition", &SelfGet<ScrollRect, &ScrollPosition>, nullptr);
    ClassBinder<InputField, Engine::Component>(L, "InputField")
        .VarGlue("text", &SelfGet<InputField, &FieldText>, &SelfSet<InputField, std::string, &SetFieldText>);
    ClassBinder<Dropdown, Engine::Component>(L, "Dropdown")
        .VarGlue("value", &SelfGet<Dropdown, &DropdownValue>, &SelfSet<Dropdown, int32_t, &SetDropdownValue>);
}

}  // namespace TesselFrameWork
