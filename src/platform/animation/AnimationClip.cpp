/*
 * Keeps curve keys and clip events sorted as they are added, and moves a clip's local time forward
 * while reporting the events it passes. AdvanceClip splits a frame's time step at the clip's ends
 * and gives each piece to FireEvents, which picks the events in it and calls the target's
 * receivers. The caller keeps the local time and passes the returned value back in on the next
 * frame. Curves are evaluated on their own and take no part in this.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"

namespace Engine {

// Added one by one, so the input may be unsorted; of several keys with the same time the last one
// wins.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& k : keys)
        AddKey(k);
}

std::optional<AnimationCurve> AnimationCurve::FromPairs(const std::vector<double>& numbers) {
    if (numbers.size() % 2 != 0)
        return std::nullopt;
    AnimationCurve curve;
    for (std::size_t i = 0; i < numbers.size(); i += 2) {
        if (!std::isfinite(numbers[i]) || !std::isfinite(numbers[i + 1]))
            return std::nullopt;
        curve.AddKey({static_cast<float>(numbers[i]), static_cast<float>(numbers[i + 1]), 0, 0});
    }
    auto& keys = curve.keys_;
    // Slopes are set after all keys are in, since they depend on the sorted neighbours. AddKey
    // allows no two equal times, so the divisor is not zero. Pairs (0, 0) and (2, 4) give both
    // keys a slope of 2 on the side between them.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const float slope = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
        keys[i].outTangent = slope;
        keys[i + 1].inTangent = slope;
    }
    return curve;
}

void AnimationCurve::AddKey(Keyframe key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time)
        *at = key;
    else
        keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty())
        return 0;
    // Written as a negation so that a NaN time also gives the first value instead of reaching the
    // search.
    if (!(time > keys_.front().time))
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    // The time now lies strictly between the first and last key, so the key found has a
    // predecessor and is not the end.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float dt = b.time - a.time;
    if (!(dt > 0))
        return a.value;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
        return a.value;  // a stepped key holds its value
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // The four Hermite weights. Tangents are per unit of time, hence the factor dt. For keys (0,
    // 0) and (2, 4) with tangents 2, time 1 gives s = 0.5 and 0 + 0.5 + 2 - 0.5 = 2, the middle of
    // the line.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

AnimationClip::AnimationClip(std::string name, float length) : Object(std::move(name)) {
    SetLength(length);
}

void AnimationClip::SetLength(float seconds) {
    // Negative, NaN and infinite lengths become 0, a case AdvanceClip handles apart.
    length_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
    events_.clear();
    for (AnimationEvent& e : events)
        AddEvent(std::move(e));
}

void AnimationClip::AddEvent(AnimationEvent event) {
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

void AnimationClip::SetCurve(const std::string& property, AnimationCurve curve) {
    for (auto& entry : curves_) {
        if (entry.first == property) {
            entry.second = std::move(curve);
            return;
        }
    }
    curves_.emplace_back(property, std::move(curve));
}

// Null for an unknown name. The pointer leads into the clip's vector, so adding another curve can
// invalidate it.
const AnimationCurve* AnimationClip::GetCurve(const std::string& property) const {
    for (const auto& entry : curves_) {
        if (entry.first == property)
            return &entry.second;
    }
    return nullptr;
}

void AnimationClip::FireEvents(GameObject* target, float from, float to, bool includeStart) const {
    if (!target || events_.empty())
        return;
    // Copy: a receiver may change the clip's events.
    const std::vector<AnimationEvent> events = events_;
    for (const AnimationEvent& e : events) {
        // The open start keeps an event that lies exactly on a frame boundary from firing in both
        // frames.
        const bool after = includeStart ? e.time >= from : e.time > from;
        if (!after || e.time > to)
            continue;
        // An earlier event's receiver may have destroyed the target, so this is tested before each
        // event.
        if (!target->IsAlive())
            return;
        // Receivers are looked up anew for each event, so a component added by one event can
        // receive the next.
        for (IAnimationEventReceiver* receiver : target->GetComponents<IAnimationEventReceiver>())
            receiver->OnAnimationEvent(e);
    }
}

float AdvanceClip(const AnimationClip& clip, GameObject* target, float time, float delta, bool loop,
                  bool& ended) {
    ended = false;
    // Read once: a receiver that changes the clip's length affects the next call, not this one.
    const float length = clip.length();
    if (!(delta > 0) || !std::isfinite(delta))
        return time;
    // Without a length there is nothing to wrap by, and the loop below would never end. Starting
    // at time 0, events at 0 fire on each call, and a clip that does not loop ends at once.
    if (length <= 0) {
        clip.FireEvents(target, time, 0, true);
        ended = !loop;
        return 0;
    }
    float end = time + delta;
    // At the very start the event at time 0 must be included; later the previous frame has already
    // fired it.
    bool first = time <= 0;
    // At most one pass per frame fires its events per wrap; long frames cover several passes.
    int passes = 0;
    // A looping clip that reaches its end exactly begins its next pass on the next frame.
    while (loop ? end > length : end >= length) {
        // Looping with length 1, time 0.75 and delta 1.5, end is 2.25. The passes fire (0.75, 1]
        // and [0, 1], the call after the loop fires [0, 0.25], and 0.25 is returned.
        clip.FireEvents(target, time, length, first);
        first = true;
        if (!loop) {
            ended = true;
            // Called again with this time, a finished clip fires nothing more but reports its end
            // again.
            return length;
        }
        end -= length;
        time = 0;
        if (++passes > 1000) {  // a frame thousands of clips long: skip the rest
            // The remainder is shorter than the clip, so the loop stops; events of the passes left
            // out do not fire.
            end = std::fmod(end, length);
        }
    }
    clip.FireEvents(target, time, end, first);
    return end;
}

}  // namespace Engine
