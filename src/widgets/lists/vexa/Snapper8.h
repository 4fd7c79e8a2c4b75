// The snapping component of a list: once the list slows down it smooth-scrolls
// the item nearest the viewport's snap point onto it. It measures the speed
// of the last pointer drag itself (pointer movement over real time) and, when
// the item under the snap point is the one it snapped to last, moves one item
// on in the drag's direction. `SmoothScrollToIndex` scrolls to an item on
// request and reports the end once. Main thread only.
#pragma once

#include <functional>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"
#include "widgets/lists/vexa/Event.h"

namespace Engine::UI {
class Scrollbar;
}

namespace Com::Carrowin::Vexa::Core {

class IVexa;
class VexaCore;

class Snapper8 : public Engine::Behaviour,
                 public Engine::EventSystems::IBeginDragHandler,
                 public Engine::EventSystems::IEndDragHandler {
  public:
    float snapWhenSpeedFallsBelow = 50;
    float viewportSnapPivot01 = 0.5f;
    float itemSnapPivot01 = 0.5f;
    float snapDuration = 0.3f;
    float snapAllowedError = 1;
    Engine::Ref<Engine::UI::Scrollbar> scrollbar;
    float minSpeedToAllowSnapToNext = -1;
    Event<> SnappingStarted;
    Event<> SnappingEndedOrCancelled;
    std::function<void(int)> ItemsRefreshedAction;

    bool SnappingInProgress() const { return inProgress_; }
    // The adapter the snapper drives (null: none).
    void SetAdapter(IVexa* adapter);
    IVexa* Adapter() const;

    void Start() override { started_ = true; }
    void OnDisable() override { CancelSnappingIfInProgress(); }

    void OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& eventData) override;

    void SmoothScrollToIndex(int index, float time, std::function<void(int)> scroll_over_action);
    // Run by the adapter's late per-frame work while the user is not dragging.
    void StartSnappingIfNeeded();
    void CancelSnappingIfInProgress();

    // The signed speed along the list's axis (for tests and the adapter).
    float SignedSpeed();
    int LastSnappedIndex() const { return lastSnapped_; }

  private:
    bool PointerDragging() const;
    bool EndsScroll(float progress) const;

    Engine::Ref<Engine::Component> adapter_;
    int scrollListener_ = 0;
    bool started_ = false;
    bool snapNeeded_ = false;
    bool cancelled_ = false;
    bool endPending_ = false;
    bool inProgress_ = false;
    int lastSnapped_ = -1;
    int target_ = -1;
    int speedAxis_ = -1;  // 0 horizontal, 1 vertical; chosen on first use
    Engine::Vector2 dragSpeed_;
    Engine::Vector2 dragStart_;
    double dragStartTime_ = 0;
};

}  // namespace Com::Carrowin::Vexa::Core
