/*
 * Drives a placeholder graphic from three events of its input field. Start detaches the graphic
 * from the field and adds one listener per event; the handlers track the focus in m_selected, and
 * RefreshPlaceHolder works out the visibility from the field's current text. OnDestroy takes the
 * listeners off again.
 */
#include "widgets/effects/CustomPlaceholder.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"

namespace TesselFrameWork {

void CustomPlaceholder::Start() {
    auto* field = GetComponent<Engine::UI::InputField>();
    m_inputField = Engine::Ref<Engine::UI::InputField>(field);
    if (field)
        m_placeholder = Engine::Ref<Engine::UI::Graphic>(field->placeholder());
    // Without a placeholder, or without a field to take it from and listen
    // to, there is nothing to keep in step.
    if (!m_placeholder || !field)
        return;
    // m_placeholder has to be read before this call, since the field gives up its link here.
    field->SetPlaceholder(nullptr);
    // The callbacks hold a Ref and look it up on every event, so one that finds the component gone
    // does nothing.
    Engine::Ref<CustomPlaceholder> self(this);
    listeners_[0] = field->onSelect.AddListener([self](const std::string& text) {
        if (CustomPlaceholder* p = self.Get())
            p->OnSelect(text);
    });
    listeners_[1] = field->onDeselect.AddListener([self](const std::string& text) {
        if (CustomPlaceholder* p = self.Get())
            p->OnDeselect(text);
    });
    listeners_[2] = field->onValueChanged.AddListener([self](const std::string& text) {
        if (CustomPlaceholder* p = self.Get())
            p->OnValueChanged(text);
    });
}

void CustomPlaceholder::OnDestroy() {
    // Start adds all three listeners or none, so the first token stands for the others; it is
    // still 0 when Start returned early.
    if (Engine::UI::InputField* field = m_inputField.Get(); field && listeners_[0]) {
        field->onSelect.RemoveListener(listeners_[0]);
        field->onDeselect.RemoveListener(listeners_[1]);
        field->onValueChanged.RemoveListener(listeners_[2]);
    }
    listeners_[0] = listeners_[1] = listeners_[2] = 0;
}

void CustomPlaceholder::OnSelect(const std::string&) {
    m_selected = true;
    if (Engine::UI::Graphic* placeholder = m_placeholder.Get())
        placeholder->SetEnabled(false);
}

void CustomPlaceholder::OnDeselect(const std::string&) {
    m_selected = false;
    RefreshPlaceHolder();
}

void CustomPlaceholder::OnValueChanged(const std::string&) {
    // Deleting the last character while typing must not bring the placeholder back; OnDeselect
    // catches up later.
    if (!m_selected)
        RefreshPlaceHolder();
}

void CustomPlaceholder::RefreshPlaceHolder() {
    Engine::UI::Graphic* placeholder = m_placeholder.Get();
    Engine::UI::InputField* field = m_inputField.Get();
    if (placeholder && field)
        placeholder->SetEnabled(field->text().empty());
}

}  // namespace TesselFrameWork
