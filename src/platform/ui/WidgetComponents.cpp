#include "platform/archive/ComponentRegistry.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiComponents.h"

namespace Engine::UI {

// Template fields are plain values; the widgets' parts (target graphic, fill,
// handle, caption, text component, placeholder) are wired by code.
void RegisterWidgetComponents() {
    ComponentType<Selectable>("Selectable").Property("interactable", &Selectable::SetInteractable);
    ComponentType<Button>("Button").Property("interactable", &Button::SetInteractable);
    ComponentType<Toggle>("Toggle")
        .Property("interactable", &Toggle::SetInteractable)
        .Property("isOn", &Toggle::SetIsOnWithoutNotify);
    // The limits before the value, so the value is clamped by the template's limits.
    ComponentType<Slider>("Slider")
        .Property("interactable", &Slider::SetInteractable)
        .Property("direction", &Slider::SetDirection)
        .Property("minValue", &Slider::SetMinValue)
        .Property("maxValue", &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::SetWholeNumbers)
        .Property("value", &Slider::SetValueWithoutNotify)
        .LinkProperty("fillRect", &Slider::SetFillRect);
    ComponentType<Scrollbar>("Scrollbar")
        .Property("interactable", &Scrollbar::SetInteractable)
        .Property("direction", &Scrollbar::SetDirection)
        .Property("size", &Scrollbar::SetSize)
        .Property("value", &Scrollbar::SetValueWithoutNotify);
    ComponentType<Dropdown>("Dropdown")
        .Property("interactable", &Dropdown::SetInteractable)
        .Property("value", &Dropdown::SetValueWithoutNotify);
    ComponentType<InputField>("InputField")
        .Property("interactable", &InputField::SetInteractable)
        .Property("lineType", &InputField::SetLineType)
        .Property("text", &InputField::SetTextWithoutNotify)
        .Field("onFocusSelectAll", &InputField::onFocusSelectAll)
        .LinkProperty("textComponent", &InputField::SetTextComponent)
        .LinkProperty("placeholder", &InputField::SetPlaceholder);
}

}  // namespace Engine::UI
