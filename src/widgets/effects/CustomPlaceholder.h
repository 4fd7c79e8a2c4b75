// Keeps an input field's placeholder hidden while the field has the focus
// (even while it is still empty) and shows it again on leaving only when the
// field is empty; a text set by code while the field has no focus shows or
// hides it too. It takes the placeholder over from the field (which then no
// longer shows or hides it itself). The placeholder's state is left as the
// screen has it until the first event. Without an input field on its object
// it does nothing. Main thread only.
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine::UI {
class Graphic;
class InputField;
}  // namespace Engine::UI

namespace TesselFrameWork {

class CustomPlaceholder : public Engine::Component {
  public:
    CustomPlaceholder() = default;
    // A copy takes over its own field when it starts.
    CustomPlaceholder(const CustomPlaceholder& other)
        : Engine::Component(other), m_placeholder(other.m_placeholder) {}

    void OnSelect(const std::string& text);
    void OnDeselect(const std::string& text);
    void OnValueChanged(const std::string& text);
    void RefreshPlaceHolder();

    Engine::Ref<Engine::UI::InputField> m_inputField;
    Engine::Ref<Engine::UI::Graphic> m_placeholder;
    bool m_selected = false;

  protected:
    // Set-up runs before the first frame, once a layout has set the fields.
    void Start() override;
    void OnDestroy() override;

  private:
    int listeners_[3] = {0, 0, 0};
};

}  // namespace TesselFrameWork
