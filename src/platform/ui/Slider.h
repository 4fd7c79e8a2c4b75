// The value widgets: Slider and Scrollbar.
//
// Slider: `value` between minValue and maxValue (rounded to the nearest whole
// number when wholeNumbers is on; NaN is refused), `normalizedValue` 0..1
// along the direction, a fill rectangle stretched from the start to the value
// inside its parent, and a handle rectangle whose anchors sit at the value
// inside its parent. A press with the primary button moves the value to the
// pointer (or, pressed on the handle, keeps the handle's offset under the
// pointer), and dragging follows it; drags start at once (no threshold).
// onValueChanged(float) fires when the value changes, except through
// SetValueWithoutNotify. Changing a limit clamps the value again (notifying).
//
// Scrollbar: `value` 0..1 and `size` 0..1 (the handle's share of the track);
// the handle fills `size` of its parent at the position `value` gives along
// the direction. Dragging the handle moves the value; a press on the track
// outside the handle moves the value by one `size` toward the pointer.
// `isDragging` is true from the drag's beginning to its end.
// onValueChanged(float) fires when the value changes. Main thread only.
#pragma once

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace Engine::UI {

class Slider : public Selectable,
               public EventSystems::IDragHandler,
               public EventSystems::IInitializePotentialDragHandler {
  public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float minValue() const { return minValue_; }
    void SetMinValue(float value);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool value);
    // 0 when the limits are equal.
    float normalizedValue() const;
    void SetNormalizedValue(float value);
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);

    RectTransform* fillRect() const { return fillRect_.Get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* handleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* rect);

    void OnPointerDown(EventSystems::PointerEventData& data) override;
    void OnDrag(EventSystems::PointerEventData& data) override;
    void OnInitializePotentialDrag(EventSystems::PointerEventData& data) override;

  protected:
    void OnEnable() override;

  private:
    void Set(float value, bool notify);
    float ClampValue(float value) const;
    void UpdateVisuals();
    void UpdateDrag(const EventSystems::PointerEventData& data);
    bool MayDrag(const EventSystems::PointerEventData& data) const;
    int axis() const {
        return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    }
    bool reverse() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }

    float value_ = 0;
    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    Vector2 offset_;
};

class Scrollbar : public Selectable,
                  public EventSystems::IBeginDragHandler,
                  public EventSystems::IDragHandler,
                  public EventSystems::IEndDragHandler,
                  public EventSystems::IInitializePotentialDragHandler {
  public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    UIEvent<float> onValueChanged;

    // Clamped to 0..1; NaN is refused.
    float value() const { return value_; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float size() const { return size_; }
    void SetSize(float size);
    Direction direction() const { return direction_; }
    void SetDirection(Direction direction);
    RectTransform* handleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* rect);
    // From the beginning of a drag of the bar to its end.
    bool isDragging() const { return dragging_; }

    void OnPointerDown(EventSystems::PointerEventData& data) override;
    void OnBeginDrag(EventSystems::PointerEventData& data) override;
    void OnDrag(EventSystems::PointerEventData& data) override;
    void OnEndDrag(EventSystems::PointerEventData& data) override;
    void OnInitializePotentialDrag(EventSystems::PointerEventData& data) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const EventSystems::PointerEventData& data);
    bool MayDrag(const EventSystems::PointerEventData& data) const;
    int axis() const {
        return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
    }
    bool reverse() const {
        return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    }

    float value_ = 0;
    float size_ = 0.2f;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> handleRect_;
    Vector2 offset_;
    bool dragging_ = false;
};

}  // namespace Engine::UI
