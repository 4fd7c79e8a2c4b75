/*
 * Pointer and selection events only set flags here; UpdateTint then derives one state from those
 * flags, the enabled state and the canvas groups, and writes its colour to the target graphic's
 * renderer. Whatever changes a flag or a colour must therefore end in UpdateTint, or the old tint
 * stays. Button and Toggle add click and submit handling on top, each checking for itself that the
 * widget is active and interactable before it acts.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/Canvas.h"

namespace Engine::UI {

using EventSystems::BaseEventData;
using EventSystems::EventSystem;
using EventSystems::PointerEventData;

// --- Selectable

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value)
        return;
    interactable_ = value;
    // The press and the selection are dropped, but isPointerInside_ is kept, so a widget switched
    // back on under a resting pointer reads Highlighted again.
    if (!value) {
        isPointerDown_ = false;
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    UpdateTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::EffectiveInteractable(transform());
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    targetGraphic_ = Ref<Graphic>(graphic);
    UpdateTint();
}

void Selectable::SetColors(const ColorBlock& colors) {
    colors_ = colors;
    UpdateTint();
}

// The order of the tests is the priority. Selected comes before Highlighted, so hovering a
// selected widget does not change its tint. A press counts only while the pointer is inside:
// dragged out while held, a selected widget shows Selected.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (IsPressed())
        return SelectionState::Pressed;
    if (hasSelection_)
        return SelectionState::Selected;
    if (IsHighlighted())
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    if (!es || es->alreadySelecting() || !IsActiveAndEnabled())
        return;
    es->SetSelectedGameObject(gameObject());
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (!IsPrimary(data))
        return;
    if (IsInteractable())
        Select();
    // Recorded even when not interactable; the state still reads Disabled, because that test comes
    // before the press.
    isPointerDown_ = true;
    UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    if (!IsPrimary(data))
        return;
    isPointerDown_ = false;
    UpdateTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    UpdateTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    UpdateTint();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    UpdateTint();
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    UpdateTint();
}

void Selectable::Awake() {
    if (!targetGraphic_)
        targetGraphic_ = Ref<Graphic>(GetComponent<Graphic>());
}

void Selectable::OnEnable() {
    UpdateTint();
}

// Clears the flags so that a later enable does not start from a stale press, hover or selection.
void Selectable::OnDisable() {
    isPointerDown_ = false;
    isPointerInside_ = false;
    hasSelection_ = false;
    UpdateTint();
}

void Selectable::UpdateTint() {
    Graphic* graphic = targetGraphic_.Get();
    if (!graphic)
        return;
    CanvasRenderer* renderer = graphic->canvasRenderer();
    if (!renderer)
        return;
    Color tint = colors_.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            tint = colors_.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = colors_.pressedColor;
            break;
        case SelectionState::Selected:
            tint = colors_.selectedColor;
            break;
        case SelectionState::Disabled:
            tint = colors_.disabledColor;
            break;
    }
    const float m = colors_.colorMultiplier;
    // The multiplier scales alpha as well: an alpha of 0.5 with a multiplier of 0.5 is drawn at
    // 0.25.
    renderer->SetColor({tint.r * m, tint.g * m, tint.b * m, tint.a * m});
}

// --- Button

void Button::Press() {
    // Submit has no pointer button, so the button test stays in OnPointerClick and only the shared
    // conditions are here.
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& data) {
    if (!IsPrimary(data))
        return;
    Press();
}

void Button::OnSubmit(BaseEventData&) {
    Press();
}

// --- Toggle

void Toggle::SetGraphic(Graphic* graphic) {
    graphic_ = Ref<Graphic>(graphic);
    UpdateGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    UpdateGraphic();
}

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value)
        return;
    // The value and the check mark are updated before the event fires, so a listener reads the new
    // state, and one that sets the same value again ends at the test above.
    isOn_ = value;
    UpdateGraphic();
    if (notify)
        onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
    Graphic* g = graphic_.Get();
    if (!g)
        return;
    if (CanvasRenderer* renderer = g->canvasRenderer())
        renderer->SetAlpha(isOn_ ? 1.f : 0.f);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (!IsPrimary(data) || !IsActiveAndEnabled() || !IsInteractable())
        return;
    SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    SetIsOn(!isOn_);
}

}  // namespace Engine::UI
