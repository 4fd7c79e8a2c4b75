/*
 * Lays tweens and callbacks along one timeline and moves them from the sequence's own playhead.
 * The building methods give each item a start time; tweens and intervals stretch duration_, while
 * callbacks take no time. In play, Apply turns a loop and the position in it into a timeline
 * position, and ApplyAt gives the children that are due their local time. lastPosition_, lastLoop_
 * and anyApplied_ carry the previous step over, so a callback fires as the playhead crosses it;
 * OnRewound resets them.
 */
#include <algorithm>
#include <cmath>

#include "platform/tween/Tween.h"

namespace Engine::Tweening {

namespace {

// How long a nested tween lasts in its sequence: its delay and its loops (an
// endless one counts one loop).
float Span(const Tween& tween) {
    const float full = tween.FullDuration();
    return tween.Delay() + (std::isfinite(full) ? full : tween.Duration());
}

}  // namespace

Sequence::~Sequence() = default;

// Once a tween has a parent, its own Step does nothing and ApplyAt moves it instead. A refused
// tween leaves the sequence unchanged. shared_from_this needs the sequence to be held by a
// shared_ptr.
bool Sequence::Adopt(const TweenPtr& tween) {
    if (!active_ || !tween || !tween->IsActive() || tween.get() == this || tween->IsInSequence())
        return false;
    tween->parent_ = std::static_pointer_cast<Sequence>(shared_from_this());
    return true;
}

void Sequence::Grow(float end) {
    if (end > duration_)
        duration_ = end;
}

Sequence& Sequence::Append(const TweenPtr& tween) {
    if (!Adopt(tween))
        return *this;
    lastAppendStart_ = duration_;
    items_.push_back({duration_, tween, nullptr});
    Grow(lastAppendStart_ + Span(*tween));
    return *this;
}

// Starts with the last appended tween: append 2 s, append 1 s (start 2, duration 3), then join 3
// s, and the joined one starts at 2 and the duration becomes 5.
Sequence& Sequence::Join(const TweenPtr& tween) {
    if (!Adopt(tween))
        return *this;
    items_.push_back({lastAppendStart_, tween, nullptr});
    Grow(lastAppendStart_ + Span(*tween));
    return *this;
}

Sequence& Sequence::Insert(float atPosition, const TweenPtr& tween) {
    if (!Adopt(tween))
        return *this;
    const float at = atPosition > 0 ? atPosition : 0;
    items_.push_back({at, tween, nullptr});
    Grow(at + Span(*tween));
    return *this;
}

Sequence& Sequence::Prepend(const TweenPtr& tween) {
    if (!Adopt(tween))
        return *this;
    const float span = Span(*tween);
    for (Item& item : items_)
        item.start += span;
    lastAppendStart_ += span;
    items_.insert(items_.begin(), Item{0, tween, nullptr});
    duration_ += span;
    return *this;
}

// lastAppendStart_ stays, so a tween joined after the gap still starts with the last appended one.
Sequence& Sequence::AppendInterval(float seconds) {
    if (active_ && seconds > 0)
        duration_ += seconds;
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (!active_ || !(seconds > 0))
        return *this;
    for (Item& item : items_)
        item.start += seconds;
    lastAppendStart_ += seconds;
    duration_ += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    return InsertCallback(duration_, std::move(callback));
}

// Goes to the front because ApplyAt keeps list order among equal starts: it fires before anything
// else standing at 0.
Sequence& Sequence::PrependCallback(TweenCallback callback) {
    if (active_ && callback)
        items_.insert(items_.begin(), Item{0, nullptr, std::move(callback)});
    return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, TweenCallback callback) {
    if (active_ && callback)
        items_.push_back({atPosition > 0 ? atPosition : 0, nullptr, std::move(callback)});
    return *this;
}

void Sequence::SetRelative(bool relative) {
    Tween::SetRelative(relative);
    for (const Item& item : items_)
        if (item.tween)
            item.tween->SetRelative(relative);
}

std::vector<TweenPtr> Sequence::Children() const {
    std::vector<TweenPtr> children;
    for (const Item& item : items_)
        if (item.tween)
            children.push_back(item.tween);
    return children;
}

void Sequence::KillChildren() {
    const std::vector<TweenPtr> children = Children();
    for (const TweenPtr& child : children) {
        child->parent_.reset();
        child->Kill(false);
    }
}

void Sequence::OnRewound() {
    lastPosition_ = 0;
    lastLoop_ = 0;
    anyApplied_ = false;
    // Children go back to their starts, last first, without callbacks.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        // Where two children write the same value, this order writes the earlier one's start last,
        // so that one stays.
        if (it->tween && it->tween->IsActive() && it->tween->started_) {
            it->tween->delayElapsed_ = 0;
            it->tween->MoveTo(0, false);
            it->tween->complete_ = false;
        }
    }
}

void Sequence::Apply(int loop, float loopPosition, bool withCallbacks) {
    const bool back = loopType_ == LoopType::Yoyo && loop % 2 == 1;
    // In a 3 s Yoyo sequence, 1 s into loop 1 gives t = 3 - 1 = 2.
    const float t = back ? duration_ - loopPosition : loopPosition;
    if (loop != lastLoop_ && loopType_ != LoopType::Yoyo) {
        // A new loop of a restarting sequence: finish the old one, then start over.
        if (loop > lastLoop_)
            ApplyAt(duration_, withCallbacks);
        OnRewound();
        lastLoop_ = loop;
        if (!active_)
            return;
    } else if (loop > lastLoop_) {
        // A Yoyo turn: the old loop runs to its end in its own direction first,
        // with what lies there, whatever the frame step.
        const bool oldBack = lastLoop_ % 2 == 1;
        ApplyAt(oldBack ? 0 : duration_, withCallbacks);
        if (!active_)
            return;
        // Loops skipped in one step leave the timeline at this loop's start.
        const float start = back ? duration_ : 0;
        // From loop 0 to loop 2 the pass above stops at duration_, but loop 2 starts at 0; that
        // jump fires nothing.
        if (lastPosition_ != start)
            ApplyAt(start, false);
        if (!active_)
            return;
        if (!back)
            anyApplied_ = false;  // a forward pass fires what stands at its start
    }
    lastLoop_ = loop;
    ApplyAt(t, withCallbacks);
}

void Sequence::ApplyAt(float t, bool withCallbacks) {
    const float previous = lastPosition_;
    const bool first = !anyApplied_;
    anyApplied_ = true;
    lastPosition_ = t;
    const bool forward = t >= previous;
    auto visit = [&](Item& item) {
        if (!active_)
            return;
        if (!item.tween) {
            // The step covers the times after `previous` up to and including t: from 0.5 to 1.0 a
            // callback at 1.0 fires and one at 0.5 does not, having fired before. `first` lets in
            // those at 0, which no step could otherwise cross.
            const bool crossed = (previous < item.start || (first && item.start <= 0)) && item.start <= t;
            if (forward && withCallbacks && crossed && item.callback) {
                const TweenCallback callback = item.callback;
                callback();
            }
            return;
        }
        const TweenPtr child = item.tween;  // kept while it runs
        if (!child->IsActive())
            return;
        const float span = Span(*child);
        const float local = std::clamp(t - item.start - child->Delay(), 0.0f, span - child->Delay());
        // A child whose time has not come stays unstarted, so its startup runs when the playhead
        // gets there.
        if (local <= 0 && !child->started_)
            return;
        // A child resting at its end or start is not written again, which would overwrite a later
        // child moving the same value. One at its end but not yet complete still goes through, to
        // be finished.
        if (local == child->Elapsed() && child->started_ &&
            !(local >= span - child->Delay() && !child->complete_))
            return;
        child->delayElapsed_ = child->Delay();
        const bool reachedEnd = child->MoveTo(local, withCallbacks);
        if (reachedEnd && forward) {
            // Finish does not kill a tween that is in a sequence, so the child can play again in
            // the next loop.
            child->Finish(withCallbacks);
        }
    };
    if (forward) {
        // Stable order by start time, callbacks and tweens alike.
        std::vector<Item*> order;
        for (Item& item : items_)
            order.push_back(&item);
        std::stable_sort(order.begin(), order.end(),
                         [](const Item* a, const Item* b) { return a->start < b->start; });
        for (Item* item : order)
            visit(*item);
    } else {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            visit(*it);
    }
}

}  // namespace Engine::Tweening
