/*
 * Registers the template fields of the interactive widgets. Most values go straight to a setter,
 * with the state fields (isOn, value, text) bound to the WithoutNotify variants. The drop-down's
 * options need a handler of their own, because one template string has to become a list.
 */
#include <algorithm>
#include <string>
#include <variant>
#include <vector>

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
    // Unlike the slider there are no limit fields here; the scrollbar has a size instead.
    ComponentType<Scrollbar>("Scrollbar")
        .Property("interactable", &Scrollbar::SetInteractable)
        .Property("direction", &Scrollbar::SetDirection)
        .Property("size", &Scrollbar::SetSize)
        .Property("value", &Scrollbar::SetValueWithoutNotify);
    ComponentType<Dropdown>("Dropdown")
        .Property("interactable", &Dropdown::SetInteractable)
        .Property("value", &Dropdown::SetValueWithoutNotify);
    // The option texts, one a line ("options": "Other\nCrash").
    ComponentRegistry::AddField("Dropdown", "options", [](Component& component, const FieldValue& value) {
        // The handler is given the base Component, so the type is checked at run time. Another
        // component type or a value that isn't a string returns false before anything is changed.
        auto* dropdown = dynamic_cast<Dropdown*>(&component);
        const auto* text = std::get_if<std::string>(&value);
        if (!dropdown || !text)
            return false;
        std::vector<std::string> lines;
        // The test is <= so that the text after the last line break counts, even when empty: ""
        // gives one empty option and "A\n" gives "A" and an empty one. For "Other\nCrash" (11
        // characters), end is 5, then start is 6 and end 11, then start is 12 and the loop stops.
        for (std::size_t start = 0; start <= text->size();) {
            // A failed find returns the largest size_t, which min turns into the end of the text.
            const std::size_t end = std::min(text->find('\n', start), text->size());
            lines.push_back(text->substr(start, end - start));
            start = end + 1;
        }
        // Clearing first makes the field replace the options instead of adding to them.
        dropdown->ClearOptions();
        dropdown->AddOptions(lines);
        return true;
    });
    // onFocusSelectAll is written directly as a data member; the other entries run setters.
    ComponentType<InputField>("InputField")
        .Property("interactable", &InputField::SetInteractable)
        .Property("lineType", &InputField::SetLineType)
        .Property("text", &InputField::SetTextWithoutNotify)
        .Field("onFocusSelectAll", &InputField::onFocusSelectAll)
        .LinkProperty("textComponent", &InputField::SetTextComponent)
        .LinkProperty("placeholder", &InputField::SetPlaceholder);
}

}  // namespace Engine::UI
