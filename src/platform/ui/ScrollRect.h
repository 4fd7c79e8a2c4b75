// The standard scroll view: a component on a UI object that moves a content
// rectangle inside a viewport in answer to drags and wheel events, with
// elastic or clamped edges, inertia and a value-changed event. It is also a
// layout element (every value -1) and a layout controller of its own object.
//
// Each frame, in LateUpdate on the unscaled step dt, with o the amount by
// which the content lies outside its allowed range:
//   1. no drag in progress and o or the velocity not zero, per axis:
//      Elastic with o ≠ 0: the content is smoothly damped towards the edge
//      over `elasticity` seconds (three times as long during a wheel scroll),
//      no speed limit, a resulting speed below the threshold becomes 0;
//      else with inertia: v ← v · rate^dt, 0 below the threshold, and the
//      content moves by v · dt; without inertia v ← 0. Clamped then pulls the
//      new position back inside.
//   2. during a drag with inertia: v moves towards the drag's own speed
//      (travel since the last frame / dt) by the fraction dt · 10.
//   3. when the view bounds, the content bounds or the content's position
//      changed since the last frame, the bars follow and `onValueChanged`
//      fires with `normalizedPosition`.
//   4. a Permanent bar is always shown; an AutoHide or
//      AutoHideAndExpandViewport one only while its axis is on and the content
//      is longer than the viewport on it by more than 0.01. The latter also
//      shrinks a viewport child by the bar's width (height) and spacing.
// A drag beyond an Elastic edge by o shows the content beyond it by the rubber
// band (1 − 1 / (|o| · 0.55 / s + 1)) · s, s the viewport's size on that axis.
// Pointer handlers act on the primary button only.
//
// The framework's own scroll views derive from it; the virtual hooks below
// are the places they change. Main thread only.
#pragma once

#include "platform/math/Rect.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIBehaviour.h"
#include "platform/ui/UIEvent.h"

namespace Engine::UI {

class ScrollRect : public EventSystems::UIBehaviour,
                   public ICanvasElement,
                   public ILayoutElement,
                   public ILayoutController,
                   public IRectTransformDimensionsListener,
                   public EventSystems::IInitializePotentialDragHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IScrollHandler {
  public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };
    using ScrollRectEvent = UIEvent<Vector2>;

    ScrollRect();
    // A copy keeps the settings, the content, the viewport and the event's
    // listeners; it has no bars
    // (a bar's listener belongs to one view), no velocity and no drag.
    ScrollRect(const ScrollRect& other);
    ~ScrollRect() override;

    RectTransform* content() const { return content_.Get(); }
    void SetContent(RectTransform* content);
    // Null: the component's own rectangle.
    RectTransform* viewport() const { return viewport_.Get(); }
    void SetViewport(RectTransform* viewport);

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds of the spring-back of an Elastic view.
    float elasticity = 0.1f;
    bool inertia = true;
    // The fraction of the velocity kept after one second. Taken into 0..1 when
    // used: a negative or NaN rate stops at once, a rate above 1 keeps the velocity.
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;
    ScrollbarVisibility horizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility verticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float horizontalScrollbarSpacing = 0;
    float verticalScrollbarSpacing = 0;

    // The bars follow the normalized position (without notifying) and move the
    // content when their value changes; assigning one detaches the previous
    // bar's listener. Null: none.
    Scrollbar* horizontalScrollbar() const { return horizontalBar_.bar.Get(); }
    void SetHorizontalScrollbar(Scrollbar* bar) { Attach(horizontalBar_, bar, 0); }
    Scrollbar* verticalScrollbar() const { return verticalBar_.bar.Get(); }
    void SetVerticalScrollbar(Scrollbar* bar) { Attach(verticalBar_, bar, 1); }

    ScrollRectEvent& onValueChanged() { return onValueChanged_; }
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    // True while a drag of the primary button goes on.
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 value);
    // 0 with the left (bottom) edges aligned, 1 with the right (top) edges;
    // a content not longer than the viewport reads 1 when the viewport's edge
    // lies beyond the content's, else 0. Assigning moves the content.
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPositionOn(value, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPositionOn(value, 1); }

    // Active, enabled and with a content rectangle.
    bool IsActive() const override;
    // Zero velocity; derived views may stop more.
    virtual void StopMovement() { velocity_ = {0, 0}; }

    // Event handlers (the event system calls them; scripts may too).
    void OnScroll(EventSystems::PointerEventData& data) override;
    void OnInitializePotentialDrag(EventSystems::PointerEventData& data) override;
    void OnBeginDrag(EventSystems::PointerEventData& data) override;
    void OnEndDrag(EventSystems::PointerEventData& data) override;
    void OnDrag(EventSystems::PointerEventData& data) override;

    // Canvas element: PreLayout refreshes the cached view; PostLayout updates
    // the bounds and the previous-frame data.
    void Rebuild(CanvasUpdate executing) override;
    Transform* elementTransform() const override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return !IsAlive(); }

    // Layout element: no opinion on any axis.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return -1; }
    float preferredWidth() const override { return -1; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return -1; }
    float preferredHeight() const override { return -1; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return -1; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    void OnRectTransformDimensionsChange() override { SetDirty(); }

    // The rubber band of a drag `overStretching` beyond an edge of a view `viewSize` long.
    static float RubberDelta(float overStretching, float viewSize);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Hooks of the framework's scroll views.
    // Whether pointer drags move the content at all.
    virtual bool DragEnabled() const { return true; }
    // The length s of the rubber band on `axis` (0 x, 1 y): the viewport's size.
    virtual float ElasticRange(int axis) const;
    // Speeds below this (units per second) become 0.
    virtual float VelocityThreshold() const { return 1.0f; }
    // Factors of wheel deltas and of pointer travel.
    virtual float ScrollSensitivity() const { return scrollSensitivity; }
    virtual float DragSensitivity() const { return 1.0f; }
    // The content's position the view works with, and setting it (on the
    // enabled axes only); the anchored position by default.
    virtual Vector2 ContentPosition() const;
    virtual void SetContentAnchoredPosition(Vector2 position);
    // How far the content, moved by `delta`, lies outside its allowed range
    // (0 on a free axis and for Unrestricted).
    virtual Vector2 CalculateOffset(Vector2 delta) const;
    // The drag's target after the rubber band of an Elastic view; a view may
    // hold the content there (the default keeps the target).
    virtual Vector2 AfterRubberBand(Vector2 target) const { return target; }
    // One frame of inertia on one axis: decays `speed` (threshold applied) and
    // answers the travel; the default moves by the decayed speed · dt.
    virtual float InertiaStep(float& speed, float dt) const;
    // The velocity during a drag, from the current one and the drag's own
    // speed this frame; the default moves towards it by the fraction dt · 10.
    virtual Vector2 DragVelocity(Vector2 current, Vector2 dragSpeed, float dt);

    // Where a drag moves the content for the unconstrained position `raw`:
    // kept inside, then let out by the rubber band, then AfterRubberBand.
    Vector2 DragTarget(Vector2 raw) const;
    float DecayFactor(float dt) const;

    // The viewport rectangle in use (its own rectangle without a viewport).
    RectTransform* viewRect() const;
    void UpdateBounds();
    void SetDirty();
    void EnsureLayoutHasRebuilt();

    Bounds viewBounds_;
    Bounds contentBounds_;

  private:
    struct Bar {
        Ref<Scrollbar> bar;
        int listener = 0;
    };
    void Attach(Bar& slot, Scrollbar* bar, int axis);
    void UpdateScrollbars(Vector2 offset);
    void UpdateScrollbarVisibility();
    void UpdateScrollbarLayout();
    // The bar's axis expands the viewport: the bar, the axis on, that visibility,
    // and a viewport that is a child of the view's own object.
    bool Expands(int axis) const;
    bool ScrollingNeeded(int axis) const;
    Bounds GetBounds() const;
    static void AdjustBounds(const Bounds& view, Vector2 pivot, Vector3& contentSize, Vector3& contentPos);
    void SetNormalizedPositionOn(float value, int axis);
    // The normalized position on `axis` from the current bounds.
    float NormalizedOn(int axis) const;
    void UpdatePrevData();

    Bar horizontalBar_;
    Bar verticalBar_;
    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    ScrollRectEvent onValueChanged_;
    Vector2 velocity_;
    Vector2 pointerStartLocalCursor_;
    Vector2 contentStartPosition_;
    Vector2 prevPosition_;
    Bounds prevContentBounds_;
    Bounds prevViewBounds_;
    bool dragging_ = false;
    bool scrolling_ = false;
    bool hasRebuiltLayout_ = false;
};

// Names "ScrollRect" (with its plain fields) in the archives' component registry.
void RegisterScrollRect();

}  // namespace Engine::UI
