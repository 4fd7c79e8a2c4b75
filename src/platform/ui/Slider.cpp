/*
 * Converts both ways between a value and the anchors of a handle or fill rectangle. A pointer
 * press or drag becomes a local point in the parent of the moving rectangle, then a fraction of
 * its length, then a value; the setters clamp it, redraw through UpdateVisuals and only then
 * notify. Both widgets keep in offset_ how far from the handle's centre it was grabbed, which the
 * drag subtracts so that the handle does not jump under the pointer. Directions that run backwards
 * are mirrored as 1 - t, on input and on output alike.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/ui/Image.h"

namespace Engine::UI {

using EventSystems::PointerEventData;

namespace {

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

float& Along(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Along(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

RectTransform* ParentRect(RectTransform* rect) {
    if (!rect || !rect->Parent())
        return nullptr;
    return dynamic_cast<RectTransform*>(rect->Parent());
}

// Anchors from 0 to 1 on the other axis and from `from` to `to` on `axis`.
void SetAxisAnchors(RectTransform& rect, int axis, float from, float to) {
    Vector2 min{0, 0};
    Vector2 max{1, 1};
    Along(min, axis) = from;
    Along(max, axis) = to;
    // Writes an anchor only when it differs, so a redraw with an unchanged value leaves the
    // rectangle untouched.
    if (!(rect.anchorMin() == min))
        rect.SetAnchorMin(min);
    if (!(rect.anchorMax() == max))
        rect.SetAnchorMax(max);
}

// The pointer in `rect`'s local space relative to its rectangle's centre (false: no point).
bool OffsetFromCentre(const RectTransform& rect, Vector2 point, const PointerEventData& data,
                      Vector2& offset) {
    Vector2 local;
    if (!RectTransformUtility::RectangleContainsScreenPoint(rect, point, data.pressEventCamera()) ||
        !RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, point, data.pressEventCamera(),
                                                                  local))
        return false;
    offset = local - rect.rect().center();
    return true;
}

}  // namespace

// --- Slider

bool Slider::MayDrag(const PointerEventData& data) const {
    return IsActiveAndEnabled() && IsInteractable() && IsPrimary(data);
}

// Rounding comes after the clamp and takes halves away from zero: 2.5 becomes 3.
float Slider::ClampValue(float v) const {
    if (v < minValue_)
        v = minValue_;
    else if (v > maxValue_)
        v = maxValue_;
    if (wholeNumbers_)
        v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    // NaN must be stopped here: each comparison with it is false, so it would pass the clamp and
    // the equality test and be stored.
    if (std::isnan(v))
        return;
    const float clamped = ClampValue(v);
    if (clamped == value_)
        return;
    value_ = clamped;
    UpdateVisuals();
    if (notify)
        onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
    if (std::isnan(v) || v == minValue_)
        return;
    minValue_ = v;
    // Set brings the value into the new range, notifying if it moved, but returns early if it did
    // not. The second redraw covers that case: with a range of 0 to 10 and a value of 5, raising
    // the minimum to 4 keeps 5 but moves the handle from 0.5 to about 0.17.
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    if (std::isnan(v) || v == maxValue_)
        return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    if (v == wholeNumbers_)
        return;
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    const float range = maxValue_ - minValue_;
    // An empty or non-finite range reads 0 instead of dividing by it; the negated comparison also
    // catches a NaN range.
    if (!(std::fabs(range) > 1e-6f) || !std::isfinite(range))
        return 0;
    return Clamp01((value_ - minValue_) / range);
}

void Slider::SetNormalizedValue(float v) {
    if (std::isnan(v))
        return;
    const float t = Clamp01(v);
    SetValue(minValue_ + (maxValue_ - minValue_) * t);
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
    fillRect_ = Ref<RectTransform>(rect);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    handleRect_ = Ref<RectTransform>(rect);
    UpdateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings the stored value into range without notifying; the redraw after it is needed because
    // Set skips it when nothing changed.
    Set(value_, false);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float nv = normalizedValue();
    if (RectTransform* fill = fillRect_.Get()) {
        Image* image = fill->gameObject()->GetComponent<Image>();
        // A filled image shows the value by its fill amount, so its rectangle is stretched over
        // the whole axis; shrinking the anchors too would apply the value twice.
        if (image && image->type() == Image::Type::Filled) {
            image->SetFillAmount(nv);
            SetAxisAnchors(*fill, axis(), 0, 1);
        } else if (reverse()) {
            SetAxisAnchors(*fill, axis(), 1 - nv, 1);
        } else {
            SetAxisAnchors(*fill, axis(), 0, nv);
        }
    }
    if (RectTransform* handle = handleRect_.Get()) {
        // Both anchors sit at the same point, so the handle keeps its own size along the axis and
        // only its position follows the value.
        const float at = reverse() ? 1 - nv : nv;
        SetAxisAnchors(*handle, axis(), at, at);
    }
}

// Measures along the handle's parent, or the fill's parent when there is no handle; without
// either, or with no length, the value stays.
void Slider::UpdateDrag(const PointerEventData& data) {
    RectTransform* clickRect = ParentRect(handleRect_.Get());
    if (!clickRect)
        clickRect = ParentRect(fillRect_.Get());
    if (!clickRect)
        return;
    const Rect r = clickRect->rect();
    const float length = Along(r.size(), axis());
    if (!(length > 0))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*clickRect, data.position,
                                                                  data.pressEventCamera(), local))
        return;
    // Example: a track 200 long with r.x = -100, the pointer at local x 60 and a grab offset of 10
    // give 60 + 100 - 10 = 150, so t = 0.75, or 0.25 when reversed.
    const Vector2 fromCorner = local - Vector2{r.x, r.y} - offset_;
    const float t = Clamp01(Along(fromCorner, axis()) / length);
    SetNormalizedValue(reverse() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    if (!MayDrag(data))
        return;
    Selectable::OnPointerDown(data);
    offset_ = {};
    Vector2 offset;
    // A press on the handle only stores the grab offset and leaves the value alone; a press
    // elsewhere moves the value to the pointer at once, with a zero offset.
    if (RectTransform* handle = handleRect_.Get();
        handle && OffsetFromCentre(*handle, data.position, data, offset))
        offset_ = offset;
    else
        UpdateDrag(data);
}

void Slider::OnDrag(PointerEventData& data) {
    if (!MayDrag(data))
        return;
    UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

// --- Scrollbar

bool Scrollbar::MayDrag(const PointerEventData& data) const {
    return IsActiveAndEnabled() && IsInteractable() && IsPrimary(data);
}

void Scrollbar::Set(float v, bool notify) {
    if (std::isnan(v))
        return;
    const float clamped = Clamp01(v);
    if (clamped == value_)
        return;
    value_ = clamped;
    UpdateVisuals();
    if (notify)
        onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
    if (std::isnan(s))
        return;
    const float clamped = Clamp01(s);
    // Returning early on an equal size is enough here, since the handle's anchors depend on
    // nothing else that this call changes.
    if (clamped == size_)
        return;
    size_ = clamped;
    UpdateVisuals();
}

void Scrollbar::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Scrollbar::SetHandleRect(RectTransform* rect) {
    handleRect_ = Ref<RectTransform>(rect);
    UpdateVisuals();
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Scrollbar::OnDisable() {
    // A drag cut short by disabling must not leave the flag set, as OnEndDrag is otherwise what
    // clears it.
    dragging_ = false;
    Selectable::OnDisable();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect_.Get();
    if (!handle)
        return;
    // The handle covers size_ of the track, so the value moves it over the remaining 1 - size_.
    // With value 0.25 and size 0.2 the movement is 0.05 + 0.15 = 0.2, giving anchors 0.2 to 0.4,
    // or 0.6 to 0.8 when reversed.
    const float movement = value_ * (1 - size_);
    if (reverse())
        SetAxisAnchors(*handle, axis(), 1 - movement - size_, 1 - movement);
    else
        SetAxisAnchors(*handle, axis(), movement, movement + size_);
}

void Scrollbar::UpdateDrag(const PointerEventData& data) {
    RectTransform* handle = handleRect_.Get();
    RectTransform* container = ParentRect(handle);
    if (!container)
        return;
    const Rect r = container->rect();
    const float remaining = Along(r.size(), axis()) * (1 - size_);
    // A handle as long as its track has nowhere to go, and dividing by the remaining length would
    // fail.
    if (!(remaining > 0))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*container, data.position,
                                                                  data.pressEventCamera(), local))
        return;
    // The handle's lower corner along the axis, from the container's lower corner.
    const Vector2 centre = local - offset_ - Vector2{r.x, r.y};
    // Size minus sizeDelta is the span between the anchors, without any padding of the handle.
    // Example: a track of 100 with size 0.2 leaves 80 to travel; a centre at 60 puts the corner at
    // 60 - 10 = 50, so t = 0.625.
    const float corner =
        Along(centre, axis()) - Along(handle->rect().size() - handle->sizeDelta(), axis()) * 0.5f;
    const float t = Clamp01(corner / remaining);
    SetValue(reverse() ? 1 - t : t);
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
    if (!MayDrag(data))
        return;
    Selectable::OnPointerDown(data);
    RectTransform* handle = handleRect_.Get();
    if (!handle)
        return;
    Vector2 offset;
    // A press on the handle itself does not change the value; the grab offset is taken in
    // OnBeginDrag.
    if (OffsetFromCentre(*handle, data.position, data, offset))
        return;
    // A press on the track outside the handle moves the value by one handle size toward it.
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, data.position,
                                                                  data.pressEventCamera(), local))
        return;
    const Rect hr = handle->rect();
    const float p = Along(local, axis());
    const float lo = axis() == 0 ? hr.xMin() : hr.yMin();
    const float hi = axis() == 0 ? hr.xMax() : hr.yMax();
    // The step is found in track space, lower or higher than the handle, so a reversed bar flips
    // its sign before adding it to the value.
    const float step = p < lo ? -size_ : (p >= hi ? size_ : 0);
    SetValue(value_ + (reverse() ? -step : step));
}

void Scrollbar::OnBeginDrag(PointerEventData& data) {
    if (!MayDrag(data) || !handleRect_)
        return;
    dragging_ = true;
    offset_ = {};
    Vector2 offset;
    // Uses the press position, not the current one, because the pointer may have moved since the
    // press. If the press was outside the handle the offset stays zero and the handle's centre
    // follows the pointer.
    if (OffsetFromCentre(*handleRect_.Get(), data.pressPosition, data, offset))
        offset_ = offset;
}

void Scrollbar::OnDrag(PointerEventData& data) {
    if (!MayDrag(data))
        return;
    UpdateDrag(data);
}

void Scrollbar::OnEndDrag(PointerEventData& data) {
    if (!IsPrimary(data))
        return;
    dragging_ = false;
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& data) {
    // Without the threshold even a small pointer movement counts as a drag, so fine adjustments
    // are possible.
    data.useDragThreshold = false;
}

}  // namespace Engine::UI
