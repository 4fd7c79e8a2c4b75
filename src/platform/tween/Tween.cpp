/*
 * Runs a tween's clock: delay, loops, direction, end and kill. Changes of position go through
 * MoveToPlace, directly from Step and otherwise by way of MoveTo; it starts the tween on first
 * use, settles loop and position and hands them to Apply. It returns true when the end is newly
 * reached, upon which Step and Goto call Finish. Setters and callbacks run along the way and may
 * kill the tween, so active_ is tested again after them.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace Engine::Tweening {

namespace Detail {

// The names must stand in the order of TweenValue's alternatives, as the index comes from there.
const char* KindName(int index) {
    static const char* const names[] = {"float", "Vector2", "Vector3",  "Color",
                                        "Rect",  "string",  "waypoints"};
    return index >= 0 && index < 7 ? names[index] : "other";
}

void WarnWrongKind(const char* operation, const TweenValue& given, const char* expected) {
    Logger::Instance().Warning(std::string("Tween ") + operation + ": a " +
                               KindName(static_cast<int>(given.index())) + " value given to a tween of " +
                               expected + " values; nothing changed");
}

}  // namespace Detail

const char* ValueKindName(const TweenValue& value) {
    return Detail::KindName(static_cast<int>(value.index()));
}

void Tween::SetTarget(Object* target) {
    target_.Reset(target);
    hasTarget_ = target != nullptr;
}

bool Tween::SetTimeScale(float scale) {
    if (!Tweens::AcceptsTimeScale(scale, "time scale"))
        return false;
    timeScale = scale;
    return true;
}

void Tween::SetEase(Ease e, float overshoot, float p) {
    ease = e;
    overshootOrAmplitude = overshoot;
    period = p;
}

void Tween::SetLoops(int loops, LoopType type) {
    if (!active_)
        return;
    // -1 is the one endless value and 0 becomes 1, so loops_ is either -1 or at least 1 after
    // this.
    loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    loopType_ = type;
}

// Leaves out the delay. Callers test for infinity to recognise endless loops.
float Tween::FullDuration() const {
    if (loops_ < 0)
        return std::numeric_limits<float>::infinity();
    return duration_ * static_cast<float>(loops_);
}

float Tween::EaseAt(float loopPosition) const {
    return Evaluate(ease, loopPosition, duration_, overshootOrAmplitude, period, customEase);
}

namespace {

// Endless loops past this count keep counting from it with the same parity,
// which is all a loop number decides (the Yoyo direction).
constexpr double kLoopCountCap = 1 << 30;
// A position this close below a loop's end (relative to the duration, about
// the precision of the float durations) stands at the end: frames of 0.1 s
// end a 0.3 s tween on the third.
constexpr double kEndSnap = 1e-6;

}  // namespace

// Splits a total time into whole loops and a rest: 2.5 s of a 1 s tween is loop 2 at 0.5. The
// negated test also turns NaN into 0.
bool Tween::MoveTo(double elapsed, bool withCallbacks) {
    if (!(elapsed > 0))
        elapsed = 0;
    if (!(duration_ > 0))
        return MoveToPlace(0, 0, withCallbacks);
    const double loop = std::floor(elapsed / duration_);
    return MoveToPlace(loop, elapsed - loop * duration_, withCallbacks);
}

bool Tween::MoveToPlace(double loop, double position, bool withCallbacks) {
    if (!active_)
        return false;
    if (!started_) {
        // Startup waits for the first move, so a tween still in its delay has not run it. If it
        // fails, the tween is killed and nothing is applied.
        if (!Startup()) {
            Kill(false);
            return false;
        }
        started_ = true;
    }
    const double duration = duration_;
    if (!(loop >= 0)) {
        loop = 0;
        position = 0;
    }
    if (!(position >= 0))
        position = 0;
    if (duration > 0 && position >= duration * (1 - kEndSnap)) {  // at or past a turn
        // A position of several durations is folded into loops here: 0.7 in a 0.3 s tween adds two
        // loops and leaves 0.1. A rest within the snap distance of the next turn, such as
        // 0.2999999, counts as that turn.
        double whole = std::floor(position / duration);
        double rest = position - whole * duration;
        if (rest >= duration * (1 - kEndSnap)) {
            whole += 1;
            rest = 0;
        }
        loop += whole;
        position = std::max(0.0, rest);
    }
    if (!(duration > 0))
        position = 0;
    const bool atEnd = loops_ >= 0 && (!(duration > 0) || loop >= static_cast<double>(loops_));
    if (atEnd) {
        // The end belongs to the last loop: with 3 loops, loop 3 at 0 becomes loop 2 at the full
        // duration. Otherwise the value would jump to the start of a fourth loop.
        loop = std::max(loops_, 1) - 1;
        position = duration;
    } else if (loop > kLoopCountCap) {
        loop = kLoopCountCap + std::fmod(loop, 2.0);
    }
    completedLoops_ = static_cast<int>(loop);
    position_ = position;
    Apply(completedLoops_, static_cast<float>(position), withCallbacks);
    if (!active_)
        return false;
    if (!atEnd)
        complete_ = false;
    // False once complete_ is set, so moving to the end again does not finish the tween twice.
    return atEnd && !complete_;
}

void Tween::Finish(bool runCallback) {
    if (!active_)
        return;
    complete_ = true;
    playing_ = false;
    if (runCallback && onComplete) {
        const TweenCallback callback = onComplete;  // it may replace itself
        callback();
    }
    // complete_ is tested again because onComplete may have restarted the tween, which must then
    // live on.
    if (active_ && complete_ && autoKill && !IsInSequence())
        Kill(false);
}

void Tween::Step(float deltaSeconds) {
    if (!active_ || !playing_ || IsInSequence())
        return;
    float delta = deltaSeconds * timeScale;
    if (!(delta > 0) || !std::isfinite(delta))
        return;
    if (!backwards_ && delayElapsed_ < delay_) {
        delayElapsed_ += delta;
        if (delayElapsed_ < delay_)
            return;
        // Time beyond the delay goes into the tween: 0.4 s into a 0.5 s delay, a step of 0.2
        // leaves 0.1 to play.
        delta = delayElapsed_ - delay_;
        delayElapsed_ = delay_;
    }
    // From the loop and the position in it, never from a summed time: an
    // endless loop left running for hours keeps its phase and its speed.
    double loop = completedLoops_;
    double position = position_ + (backwards_ ? -static_cast<double>(delta) : static_cast<double>(delta));
    if (duration_ > 0 && position < 0) {  // back into earlier loops; forward turns are found on the move
        // Loop 2 at 0.1, stepped back 0.3 in a 1 s tween, gives -0.2 and so loop 1 at 0.8. Going
        // back past loop 0 makes the loop negative, which MoveToPlace turns into the very start.
        const double whole = std::floor(position / duration_);
        loop += whole;
        position -= whole * duration_;
    }
    const bool reachedEnd = MoveToPlace(loop, position, true);
    if (!active_)
        return;
    if (backwards_ && Elapsed() <= 0)
        playing_ = false;
    if (onUpdate) {
        const TweenCallback callback = onUpdate;
        callback();
    }
    if (reachedEnd && !backwards_)
        Finish(true);
}

void Tween::Play() {
    // A complete tween has nothing left to play forwards; it needs Restart, or playing backwards.
    if (!active_ || (complete_ && !backwards_))
        return;
    playing_ = true;
}

void Tween::Pause() {
    if (active_)
        playing_ = false;
}

void Tween::Restart(bool includeDelay, float changeDelayTo) {
    if (!active_)
        return;
    if (changeDelayTo >= 0)
        delay_ = changeDelayTo;
    delayElapsed_ = includeDelay ? 0 : delay_;
    backwards_ = false;
    complete_ = false;
    // Comes before MoveTo, so a sequence applies position 0 from a reset state and not as a step
    // back from where it stood.
    OnRewound();
    // An unstarted tween is left alone, as moving it would run its startup before the delay is
    // over.
    if (started_)
        MoveTo(0, false);
    if (active_)
        playing_ = true;
}

void Tween::Rewind(bool includeDelay) {
    if (!active_)
        return;
    if (includeDelay)
        delayElapsed_ = 0;
    backwards_ = false;
    complete_ = false;
    playing_ = false;
    OnRewound();
    if (started_)
        MoveTo(0, false);
}

void Tween::SmoothRewind() {
    PlayBackwards();
}

void Tween::Goto(float seconds, bool andPlay) {
    if (!active_)
        return;
    delayElapsed_ = delay_;
    const bool reachedEnd = MoveTo(seconds, true);
    if (!active_)
        return;
    // Set before Finish, which stops the tween again when the jump lands on the end.
    playing_ = andPlay;
    if (reachedEnd)
        Finish(true);
}

void Tween::PlayBackwards() {
    if (!active_)
        return;
    backwards_ = true;
    // At the very start there is nothing to play back, but the direction is kept. A complete tween
    // of zero length has no elapsed time and is let through by the second test.
    if (Elapsed() > 0 || (started_ && complete_))
        playing_ = true;
}

void Tween::PlayForward() {
    if (!active_)
        return;
    backwards_ = false;
    if (!complete_)
        playing_ = true;
}

// withCallbacks covers what a sequence fires on the way; the tween's own onComplete runs in either
// case.
void Tween::Complete(bool withCallbacks) {
    if (!active_ || complete_)
        return;
    const float full = FullDuration();
    const float end = std::isfinite(full) ? full : static_cast<float>(completedLoops_ + 1) * duration_;
    delayElapsed_ = delay_;
    backwards_ = false;
    MoveTo(end, withCallbacks);
    if (!active_)
        return;
    if (std::isfinite(full))
        Finish(true);
    else {
        // Endless loops: the value stands at the end of this loop.
        complete_ = false;
        Finish(true);
    }
}

void Tween::Kill(bool complete) {
    if (!active_)
        return;
    if (complete)
        Complete(true);
    // Complete may already have killed the tween through autoKill or a callback.
    if (!active_)
        return;
    // Cleared first, so a further Kill reached from the calls below returns at once.
    active_ = false;
    playing_ = false;
    if (kind_ == Kind::Sequence)
        static_cast<Sequence*>(this)->KillChildren();
    Tweens::Unregister(this);
}

bool ChangeTweenValues(Tween& tween, const TweenValue& start, const TweenValue& end, float duration) {
    // Must be tested before Tweener<Vector3>, its base class, whose cast would succeed too and
    // bypass the waypoints. With a waypoint list as the end, `start` is not used.
    if (auto* path = dynamic_cast<PathTweener*>(&tween)) {
        if (const auto* waypoints = std::get_if<std::vector<Vector3>>(&end)) {
            path->ChangeWaypoints(*waypoints, duration);
            return true;
        }
        return path->ChangeValues(start, end, duration);
    }
    if (auto* t = dynamic_cast<Tweener<float>*>(&tween))
        return t->ChangeValues(start, end, duration);
    if (auto* t = dynamic_cast<Tweener<Vector2>*>(&tween))
        return t->ChangeValues(start, end, duration);
    if (auto* t = dynamic_cast<Tweener<Vector3>*>(&tween))
        return t->ChangeValues(start, end, duration);
    if (auto* t = dynamic_cast<Tweener<Color>*>(&tween))
        return t->ChangeValues(start, end, duration);
    if (auto* t = dynamic_cast<Tweener<Rect>*>(&tween))
        return t->ChangeValues(start, end, duration);
    if (auto* t = dynamic_cast<Tweener<std::string>*>(&tween))
        return t->ChangeValues(start, end, duration);
    Detail::WarnWrongKind("ChangeValues", start, "sequence");
    return false;
}

}  // namespace Engine::Tweening
