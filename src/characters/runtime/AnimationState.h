// Tracks of animations applied over time: queued entries with delays, mixing
// from one entry to the next, and the start / interrupt / end / dispose /
// complete / event notifications, queued while the state changes and
// delivered once it is consistent again. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Skeleton.h"

namespace Spine {

class AnimationState;
class TrackEntry;

// A list of handlers, called in the order they were added.
template <class... Args>
class Delegate {
  public:
    using Handler = std::function<void(Args...)>;
    // Returns an id for Remove. A handler added with a key (the identity of
    // the callback it stands for) can be removed by that key.
    int Add(Handler handler, const void* key = nullptr) {
        handlers_.push_back({++lastId_, std::move(handler)});
        keys_.push_back(key);
        return lastId_;
    }
    void Remove(int id) {
        for (size_t i = 0; i < handlers_.size(); ++i)
            if (handlers_[i].first == id) {
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    // Removes the last handler added with this key; false when none has it.
    bool RemoveByKey(const void* key) {
        for (size_t i = keys_.size(); key && i-- > 0;)
            if (keys_[i] == key) {
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        return false;
    }
    size_t Count() const { return handlers_.size(); }
    void Clear() {
        handlers_.clear();
        keys_.clear();
    }
    bool Empty() const { return handlers_.empty(); }
    void operator()(Args... args) const {
        // A handler may add or remove handlers: call the ones present now.
        const auto handlers = handlers_;
        for (const auto& h : handlers)
            h.second(args...);
    }

  private:
    std::vector<std::pair<int, Handler>> handlers_;
    std::vector<const void*> keys_;  // beside handlers_
    int lastId_ = 0;
};

using TrackEntryDelegate = Delegate<TrackEntry*>;
using TrackEntryEventDelegate = Delegate<TrackEntry*, Event*>;

// Mix durations between pairs of animations, by name.
class AnimationStateData {
  public:
    explicit AnimationStateData(std::shared_ptr<SkeletonData> skeletonData);

    const std::shared_ptr<SkeletonData>& SkeletonDataRef() const { return skeletonData_; }
    float DefaultMix = 0;

    // SpineException "Animation not found: " + name for an unknown name.
    void SetMix(std::string_view fromName, std::string_view toName, float duration);
    void SetMix(const Animation* from, const Animation* to, float duration);
    // The pair's duration, else DefaultMix.
    float GetMix(const Animation* from, const Animation* to) const;

  private:
    struct PairHash {
        size_t operator()(const std::pair<std::string, std::string>& p) const {
            return std::hash<std::string>()(p.first) * 31u ^ std::hash<std::string>()(p.second);
        }
    };
    std::shared_ptr<SkeletonData> skeletonData_;
    std::unordered_map<std::pair<std::string, std::string>, float, PairHash> mixes_;
};

class TrackEntry {
  public:
    int TrackIndex() const { return trackIndex; }
    const std::shared_ptr<Animation>& GetAnimation() const { return animation; }
    const std::shared_ptr<TrackEntry>& Next() const { return next; }
    const std::shared_ptr<TrackEntry>& MixingFrom() const { return mixingFrom; }
    TrackEntry* MixingTo() const { return mixingTo; }

    // The animation time the track time maps to (wrapped when looping).
    float AnimationTime() const;
    // The track time at which this entry completes (its next loop end).
    float TrackComplete() const;
    bool IsComplete() const { return trackTime >= animationEnd - animationStart; }
    // The next mix chooses the shortest rotation again.
    void ResetRotationDirections() { timelinesRotation.clear(); }
    // Drops every Start, Interrupt, End, Dispose and Complete handler; the
    // Event handlers stay.
    void ClearEvent();
    // Clears the entry for reuse: its links (next, mixing from and to), every
    // handler and the per-timeline mix records. The animation stays, so an
    // entry still on a track keeps applying safely.
    void Reset();

    bool loop = false, holdPrevious = false;
    float eventThreshold = 0, attachmentThreshold = 0, drawOrderThreshold = 0;
    float animationStart = 0, animationEnd = 0, animationLast = -1, nextAnimationLast = -1;
    float delay = 0, trackTime = 0, trackLast = -1, nextTrackLast = -1, trackEnd = 0, timeScale = 1;
    float alpha = 1, mixTime = 0, mixDuration = 0, interruptAlpha = 1, totalAlpha = 0;
    MixBlend mixBlend = MixBlend::Replace;

    TrackEntryDelegate Start, Interrupt, End, Dispose, Complete;
    TrackEntryEventDelegate EventHandlers;

  private:
    friend class AnimationState;
    friend class EventQueue;

    int trackIndex = 0;
    std::shared_ptr<Animation> animation;
    std::shared_ptr<TrackEntry> next, mixingFrom;
    TrackEntry* mixingTo = nullptr;
    std::vector<int> timelineMode;
    std::vector<TrackEntry*> timelineHoldMix;
    std::vector<float> timelinesRotation;
};

// Notifications queued while the state changes, delivered by Drain.
class EventQueue {
  public:
    enum class EventType { Start, Interrupt, End, Dispose, Complete, Event };
    explicit EventQueue(AnimationState& state) : state_(state) {}

    void Start(const std::shared_ptr<TrackEntry>& entry);
    void Interrupt(const std::shared_ptr<TrackEntry>& entry);
    void End(const std::shared_ptr<TrackEntry>& entry);
    void Dispose(const std::shared_ptr<TrackEntry>& entry);
    void Complete(const std::shared_ptr<TrackEntry>& entry);
    void Event(const std::shared_ptr<TrackEntry>& entry, const std::shared_ptr<Spine::Event>& e);
    void Drain();
    void Clear() { objects_.clear(); }

    bool drainDisabled = false;

  private:
    struct Item {
        EventType type;
        std::shared_ptr<TrackEntry> entry;
        std::shared_ptr<Spine::Event> event;
    };
    AnimationState& state_;
    std::vector<Item> objects_;
};

class AnimationState {
  public:
    explicit AnimationState(std::shared_ptr<AnimationStateData> data);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // The shared animation without timelines that empty entries play.
    static const std::shared_ptr<Animation>& EmptyAnimation();

    AnimationStateData& Data() const { return *data_; }
    const std::vector<std::shared_ptr<TrackEntry>>& Tracks() const { return tracks_; }
    std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
    float TimeScale = 1;

    void Update(float delta);
    // Poses the skeleton from every track; false when no track was applied.
    bool Apply(Skeleton& skeleton);
    // Only the event timelines: events and completions without posing.
    bool ApplyEventTimelinesOnly(Skeleton& skeleton);

    void ClearTracks();
    void ClearTrack(int trackIndex);

    // SpineException "Animation not found: " + name for an unknown name.
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, std::string_view animationName, bool loop);
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, std::shared_ptr<Animation> animation, bool loop);
    std::shared_ptr<TrackEntry> AddAnimation(int trackIndex, std::string_view animationName, bool loop,
                                             float delay);
    std::shared_ptr<TrackEntry> AddAnimation(int trackIndex, std::shared_ptr<Animation> animation, bool loop,
                                             float delay);
    std::shared_ptr<TrackEntry> SetEmptyAnimation(int trackIndex, float mixDuration);
    std::shared_ptr<TrackEntry> AddEmptyAnimation(int trackIndex, float mixDuration, float delay);
    void SetEmptyAnimations(float mixDuration);

    // TrackEntry::ClearEvent on the current entry of every track.
    void ClearEvent();
    // Replaces every handler of the state's Event notifications with this one
    // (none removes them all); `key` lets EventHandlers.RemoveByKey find it.
    void SetEntryEventDelegate(std::function<void(TrackEntry*, Event*)> handler, const void* key = nullptr);

    TrackEntryDelegate Start, Interrupt, End, Dispose, Complete;
    TrackEntryEventDelegate EventHandlers;

  private:
    friend class EventQueue;
    static constexpr int Subsequent = 0, First = 1, HoldSubsequent = 2, HoldFirst = 3, HoldMix = 4;
    static constexpr int SetupState = 1, CurrentState = 2;

    bool UpdateMixingFrom(TrackEntry& to, float delta);
    float ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend);
    float ApplyMixingFromEventTimelinesOnly(TrackEntry& to, Skeleton& skeleton);
    void ApplyAttachmentTimeline(const AttachmentTimeline& timeline, Skeleton& skeleton, float time,
                                 MixBlend blend, bool attachments);
    void SetAttachment(Skeleton& skeleton, Slot& slot, const std::string* name, bool attachments);
    static void ApplyRotateTimeline(const RotateTimeline& timeline, Skeleton& skeleton, float time,
                                    float alpha, MixBlend blend, std::vector<float>& timelinesRotation,
                                    size_t i, bool firstFrame);
    void QueueEvents(const std::shared_ptr<TrackEntry>& entry, float animationTime);
    void SetCurrent(int index, const std::shared_ptr<TrackEntry>& current, bool interrupt);
    std::shared_ptr<TrackEntry> ExpandToIndex(int index);
    std::shared_ptr<TrackEntry> NewTrackEntry(int trackIndex, std::shared_ptr<Animation> animation, bool loop,
                                              const TrackEntry* last);
    void DisposeNext(TrackEntry& entry);
    void AnimationsChanged();
    void ComputeHold(TrackEntry& entry);

    std::shared_ptr<AnimationStateData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    EventList events_;
    EventQueue queue_;
    std::unordered_set<int> propertyIds_;
    bool animationsChanged_ = false;
    int unkeyedState_ = 0;
};

}  // namespace Spine
