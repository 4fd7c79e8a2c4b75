// The loop-list package's scroll rectangles.
//
// `QuillmereRect` is the engine's scroll view with these changes:
//   - `enableDrag` false: drags, wheel scrolls and CalculateOverflow do nothing;
//   - an Elastic drag holds the content on an axis once the content lies more
//     than `elasticRange` units beyond its edge there (after the rubber band);
//   - inertia moves by dt · (v + v′) / 2 with v′ = v · rate^dt, and speeds under
//     `velocityThreshold` (also in the spring-back) become 0;
//   - during a drag the velocity moves towards v + w (w the drag's speed) by
//     dt · `accelerationSensitivity` while the drag speeds up, else towards w
//     by dt · `decelerationSensitivity`;
//   - the relative normalized positions keep growing past an edge in
//     proportion to the pull also for content shorter than the view.
//
// `NestedQuillmereRect` hands each drag to the nearest scroll rectangle, itself
// or an ancestor, that can still move in the drag's main direction.
// Main thread only.
#pragma once

#include "platform/scene/Ref.h"
#include "platform/ui/ScrollRect.h"

namespace Quillmere {

class QuillmereRect : public Engine::UI::ScrollRect {
  public:
    QuillmereRect();

    bool enableDrag = true;
    // Units beyond an edge after which a drag stops moving the content.
    float elasticRange = 100;
    float accelerationSensitivity = 30;
    float decelerationSensitivity = 30;
    float velocityThreshold = 30;

    // Zero when the rectangle can take the drag of `data` (the simulated move
    // is at least 1 unit long), else the pointer's delta; zero also for another
    // button, an inactive rectangle, `enableDrag` false and a pointer that
    // does not convert into the view.
    Engine::Vector2 CalculateOverflow(Engine::EventSystems::PointerEventData& data);

    // 0..1 as the normalized position while the content is longer than the
    // view; beyond the edges, and for content that fits, 1 + d / L past the
    // far edge and d / L past the near one (d: view minimum − content minimum,
    // L: the view's length).
    float horizontalRelativeNormalizedPosition();
    void SetHorizontalRelativeNormalizedPosition(float value) { SetHorizontalNormalizedPosition(value); }
    float verticalRelativeNormalizedPosition();

    // The drag velocity measured in the previous frame.
    Engine::Vector2 prevVelocity() const { return prevVelocity_; }

    // Also forgets the drag velocity of the previous frame.
    void StopMovement() override {
        ScrollRect::StopMovement();
        prevVelocity_ = {0, 0};
    }

    void OnScroll(Engine::EventSystems::PointerEventData& data) override;
    void OnBeginDrag(Engine::EventSystems::PointerEventData& data) override;

  protected:
    bool DragEnabled() const override { return enableDrag; }
    float VelocityThreshold() const override { return velocityThreshold; }
    Engine::Vector2 AfterRubberBand(Engine::Vector2 target) const override;
    float InertiaStep(float& speed, float dt) const override;
    Engine::Vector2 DragVelocity(Engine::Vector2 current, Engine::Vector2 dragSpeed, float dt) override;

  private:
    float RelativeOn(int axis);

    Engine::Vector2 prevVelocity_;
};

class NestedQuillmereRect : public QuillmereRect {
  public:
    // Whether `rect` takes a drag of `data`: along x when |dx| > |dy| and it
    // scrolls horizontally, along y when |dx| < |dy| and it scrolls
    // vertically, each when its overflow on that axis is 0.
    static bool Captures(QuillmereRect* rect, Engine::EventSystems::PointerEventData& data);

    // The rectangle that took the current (or last) drag; null: this one.
    QuillmereRect* capturing() const { return capturing_.Get(); }

    void OnInitializePotentialDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnBeginDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& data) override;

  private:
    Engine::Ref<QuillmereRect> capturing_;
    Engine::Ref<Engine::GameObject> capturingObject_;
};

// Names "QuillmereRect" and "NestedQuillmereRect" (with their fields) in the
// archives' component registry.
void RegisterQuillmereRects();

}  // namespace Quillmere
