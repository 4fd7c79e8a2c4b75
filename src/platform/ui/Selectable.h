// The interactive widgets' base and the two simplest widgets.
//
// Selectable: a component that takes pointer presses and the event system's
// selection. It is interactable when its own `interactable` is on and every
// canvas group above it allows interaction; a press with the primary button
// selects its object in the current event system. Its state (normal,
// highlighted, pressed, selected, disabled) tints the target graphic through
// that graphic's canvas renderer colour (the graphic's own colour, which
// scripts and tweens set, is left alone); the tint changes at once.
//
// Button fires onClick on a click (the event system never clicks a press that
// turned into a drag) and on Submit. Toggle flips isOn on a click or Submit
// and fires onValueChanged(bool) when isOn changes; its graphic (a check mark)
// is shown while on. Main thread only.
#pragma once

#include "platform/math/Color.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIEvent.h"

namespace Engine::UI {

class Selectable : public Component,
                   public EventSystems::IPointerDownHandler,
                   public EventSystems::IPointerUpHandler,
                   public EventSystems::IPointerEnterHandler,
                   public EventSystems::IPointerExitHandler,
                   public EventSystems::ISelectHandler,
                   public EventSystems::IDeselectHandler {
  public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };
    struct ColorBlock {
        Color normalColor = Color::White();
        Color highlightedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
        Color pressedColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 1};
        Color selectedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1};
        Color disabledColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 128 / 255.f};
        float colorMultiplier = 1;
    };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Its own switch and every canvas group above.
    virtual bool IsInteractable() const;

    // The graphic tinted by the state (null: none).
    Graphic* targetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& colors);

    SelectionState currentSelectionState() const;
    bool IsPressed() const { return IsActiveAndEnabled() && isPointerDown_ && isPointerInside_; }
    bool IsHighlighted() const { return IsActiveAndEnabled() && isPointerInside_ && !isPointerDown_; }
    bool hasSelection() const { return hasSelection_; }
    // Selects this object in the current event system.
    virtual void Select();

    void OnPointerDown(EventSystems::PointerEventData& data) override;
    void OnPointerUp(EventSystems::PointerEventData& data) override;
    void OnPointerEnter(EventSystems::PointerEventData& data) override;
    void OnPointerExit(EventSystems::PointerEventData& data) override;
    void OnSelect(EventSystems::BaseEventData& data) override;
    void OnDeselect(EventSystems::BaseEventData& data) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Applies the tint of the current state.
    void UpdateTint();
    static bool IsPrimary(const EventSystems::PointerEventData& data) {
        return data.button == EventSystems::PointerEventData::InputButton::Left;
    }

  private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    ColorBlock colors_;
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
};

class Button : public Selectable,
               public EventSystems::IPointerClickHandler,
               public EventSystems::ISubmitHandler {
  public:
    UIEvent<> onClick;

    void OnPointerClick(EventSystems::PointerEventData& data) override;
    void OnSubmit(EventSystems::BaseEventData& data) override;

  private:
    void Press();
};

class Toggle : public Selectable,
               public EventSystems::IPointerClickHandler,
               public EventSystems::ISubmitHandler {
  public:
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Fires onValueChanged when the value changes.
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    // The check mark, shown while on (through its renderer's alpha).
    Graphic* graphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* graphic);

    void OnPointerClick(EventSystems::PointerEventData& data) override;
    void OnSubmit(EventSystems::BaseEventData& data) override;

  protected:
    void OnEnable() override;

  private:
    void Set(bool value, bool notify);
    void UpdateGraphic();

    bool isOn_ = true;
    Ref<Graphic> graphic_;
};

}  // namespace Engine::UI
