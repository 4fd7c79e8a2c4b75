/*
 * Turns scroll notifications into one smooth scroll that settles an item on the snap point. The
 * adapter's scroll event sets snapNeeded_; StartSnappingIfNeeded waits until the drag speed and
 * the pointer allow a snap, picks the closest row and starts the adapter's animation with a
 * progress callback. That callback ends the snap, and the end event goes out on the next call of
 * StartSnappingIfNeeded that finds the component active. SetAdapter must come first, as no snap
 * starts without an adapter.
 */
#include "widgets/lists/vexa/Snapper8.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/log/Logger.h"
#include "platform/time/Time.h"
#include "platform/ui/Slider.h"
#include "widgets/lists/vexa/Vexa.h"

namespace Com::Carrowin::Vexa::Core {

void Snapper8::SetAdapter(IVexa* adapter) {
    // The listener id belongs to the old adapter's event, so it is removed before adapter_
    // changes.
    if (IVexa* old = Adapter(); old && scrollListener_)
        old->ScrollPositionChanged.Remove(scrollListener_);
    scrollListener_ = 0;
    adapter_ = adapter ? adapter->AsMonoBehaviour() : nullptr;
    if (adapter) {
        scrollListener_ = adapter->ScrollPositionChanged.Add([this](double) {
            // Scrolling done by the snap itself must not ask for another snap.
            if (!inProgress_)
                snapNeeded_ = true;
        });
    }
}

IVexa* Snapper8::Adapter() const {
    return dynamic_cast<IVexa*>(adapter_.Get());
}

void Snapper8::OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) {
    dragSpeed_ = Engine::Vector2(0, 0);
    dragStartTime_ = Engine::Time::RealtimeSinceStartup();
    dragStart_ = eventData.position;
}

void Snapper8::OnEndDrag(Engine::EventSystems::PointerEventData& eventData) {
    const double elapsed = Engine::Time::RealtimeSinceStartup() - dragStartTime_;
    const Engine::Vector2 moved = eventData.position - dragStart_;
    dragSpeed_ = elapsed > 0 ? Engine::Vector2(static_cast<float>(moved.x / elapsed),
                                               static_cast<float>(moved.y / elapsed))
                             : Engine::Vector2(0, 0);
}

float Snapper8::SignedSpeed() {
    if (speedAxis_ < 0) {
        IVexa* adapter = Adapter();
        speedAxis_ = adapter && adapter->BaseParameters().IsHorizontal() ? 0 : 1;
    }
    // Negated so that on both axes a negative speed leads to the next item: a vertical drag with a
    // y speed of 200 gives -200.
    return speedAxis_ == 0 ? dragSpeed_.x : -dragSpeed_.y;
}

bool Snapper8::PointerDragging() const {
    IVexa* adapter = Adapter();
    if (adapter && adapter->IsDragging())
        return true;
    const Engine::UI::Scrollbar* bar = scrollbar.Get();
    return bar && bar->isDragging();
}

bool Snapper8::EndsScroll(float progress) const {
    return progress == 1.0f || cancelled_ || PointerDragging();
}

void Snapper8::StartSnappingIfNeeded() {
    if (!started_ || !IsActiveAndEnabled())
        return;
    if (endPending_) {
        endPending_ = false;
        SnappingEndedOrCancelled.Invoke();
        return;
    }
    IVexa* adapter = Adapter();
    if (!adapter || !adapter->IsInitialized() || inProgress_ || !snapNeeded_)
        return;
    const float speed = SignedSpeed();
    if (std::fabs(speed) >= snapWhenSpeedFallsBelow || PointerDragging())
        return;
    // Snapping needs content past both viewport edges; at an end of the list, or with content that
    // fits, the rows stay where they are.
    if (adapter->ContentVirtualInsetFromViewportStart() >= 0 ||
        adapter->ContentVirtualInsetFromViewportEnd() >= 0)
        return;
    float distance = 0;
    AbstractViewsHolder* middle = adapter->GetViewsHolderClosestToViewportLongitudinalNormalizedAbstractPoint(
        viewportSnapPivot01, itemSnapPivot01, distance);
    if (!middle)
        return;
    snapNeeded_ = false;
    if (distance <= snapAllowedError)
        return;
    int target = middle->ItemIndex();
    const int count = adapter->GetItemsCount();
    if (std::fabs(speed) >= minSpeedToAllowSnapToNext && target == lastSnapped_) {
        const bool loops =
            adapter->BaseParameters().effects.loopItems && adapter->ContentVirtualSizeToViewportRatio() > 1;
        if (speed >= 0) {
            if (target == 0 && !loops)
                return;
            target -= 1;
        } else {
            if (target == count - 1 && !loops)
                return;
            target += 1;
        }
        // Wraps around the ends: with 10 items, -1 becomes ((-1 % 10) + 10) % 10 = 9, and 10
        // becomes 0.
        if (count > 0)
            target = ((target % count) + count) % count;
    }
    Engine::Logger::Instance().Info("indexToSnapTo:" + std::to_string(target));
    cancelled_ = false;
    target_ = target;
    const Engine::Ref<Engine::Component> self(this);
    adapter->SmoothScrollTo(
        target, snapDuration, viewportSnapPivot01, itemSnapPivot01,
        [self, this](float progress) {
            if (!self)
                return false;
            if (!EndsScroll(progress))
                return true;
            // CancelSnappingIfInProgress has already cleared inProgress_, so a cancelled snap
            // records no index and reports no end here.
            if (inProgress_) {
                inProgress_ = false;
                lastSnapped_ = target_;
                endPending_ = true;
                if (auto action = ItemsRefreshedAction)
                    action(target_);
            }
            return false;
        },
        true);
    // Set after SmoothScrollTo, which just stores the animation; the progress callback first runs
    // in a later Update.
    inProgress_ = true;
    SnappingStarted.Invoke();
}

void Snapper8::CancelSnappingIfInProgress() {
    snapNeeded_ = false;
    endPending_ = false;
    if (inProgress_) {
        cancelled_ = true;
        inProgress_ = false;
    }
}

void Snapper8::SmoothScrollToIndex(int index, float time, std::function<void(int)> scroll_over_action) {
    IVexa* adapter = Adapter();
    if (!adapter)
        throw std::runtime_error("Snapper8.SmoothScrollToIndex: the snapper has no adapter");
    // Shared by the copies of the callback: std::function copies its target and StepAnimation
    // calls a copy, so a plain captured bool would be set in that copy and lost.
    auto done = std::make_shared<bool>(false);
    const Engine::Ref<Engine::Component> self(this);
    adapter->SmoothScrollTo(
        index, time, viewportSnapPivot01, itemSnapPivot01,
        [self, this, done, index, action = std::move(scroll_over_action)](float progress) {
            if (!self)
                return false;
            if (!EndsScroll(progress))
                return true;
            if (!*done) {
                *done = true;
                if (action)
                    action(index);
            }
            return false;
        },
        true);
}

}  // namespace Com::Carrowin::Vexa::Core
