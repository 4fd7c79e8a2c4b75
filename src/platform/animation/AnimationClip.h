// Animation data: curves of Hermite keys, clips with events, and the
// receiver interface through which a clip event reaches the components of the
// animated object. Sampling of animated properties is not done here: clips
// carry their length, wrap mode and events, which is what the framework uses.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Object.h"

namespace Engine {

class GameObject;

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A curve through keys in time order: cubic Hermite between neighbouring
// keys, the first and last values held outside them; 0 without keys.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // Keys from (time, value) pairs, straight between neighbouring keys (each
    // tangent is its segment's slope). Null for an odd count or a number that
    // is not finite.
    static std::optional<AnimationCurve> FromPairs(const std::vector<double>& numbers);
    // Keeps the keys sorted by time; a key at an existing time replaces it.
    void AddKey(Keyframe key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    float Evaluate(float time) const;
    // The last key's time (0 without keys).
    float LastKeyTime() const { return keys_.empty() ? 0 : keys_.back().time; }

  private:
    std::vector<Keyframe> keys_;
};

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
};

// Components that take clip events: the engine calls every receiver on the
// animated object with each event crossed; a receiver acts on the names it
// knows ("StartCallback", "EndCallback", "AniEvent", ...).
class IAnimationEventReceiver {
  public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& event) = 0;
};

class AnimationClip : public Object {
  public:
    explicit AnimationClip(std::string name = "New Animation", float length = 0);
    static std::shared_ptr<AnimationClip> Create(std::string name, float length) {
        return std::make_shared<AnimationClip>(std::move(name), length);
    }

    float length() const { return length_; }
    void SetLength(float seconds);
    WrapMode wrapMode = WrapMode::Default;
    float frameRate = 60;
    bool legacy = false;

    // Events in time order; AddEvent keeps the order (equal times: in adding order).
    const std::vector<AnimationEvent>& events() const { return events_; }
    void SetEvents(std::vector<AnimationEvent> events);
    void AddEvent(AnimationEvent event);
    void ClearEvents() { events_.clear(); }

    // Named curves ("localPosition.x", ...); stored, not applied.
    void SetCurve(const std::string& property, AnimationCurve curve);
    const AnimationCurve* GetCurve(const std::string& property) const;

    // Calls the receivers on `target` for every event whose time lies in
    // (from, to], or [from, to] when `includeStart`; times in clip seconds.
    void FireEvents(GameObject* target, float from, float to, bool includeStart) const;

  private:
    float length_ = 0;
    std::vector<AnimationEvent> events_;
    std::vector<std::pair<std::string, AnimationCurve>> curves_;
};

// Advances a clip's local time by `delta`, firing the events crossed on
// `target`, wrapping when `loop` (once per pass). Returns the new time; sets
// `ended` when a non-looping clip reached its end.
float AdvanceClip(const AnimationClip& clip, GameObject* target, float time, float delta, bool loop,
                  bool& ended);

}  // namespace Engine
