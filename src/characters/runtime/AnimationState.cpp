/*
 * Plays animations on numbered tracks and blends them into a skeleton. Callers run Update to
 * advance times and switch to queued entries, then Apply to pose. A track holds one current entry;
 * queued ones hang on next and fading ones on mixingFrom, whose mixingTo points back without
 * owning. Changes go into an EventQueue, and Drain later delivers them to the listeners. Starting
 * or ending an entry also sets animationsChanged_, which makes the next Apply recompute how
 * timelines blend.
 */
#include "characters/runtime/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/runtime/SpineException.h"
#include "characters/runtime/SpineMath.h"

namespace Spine {

using namespace MathUtils;

// ---- AnimationStateData ----------------------------------------------------------

AnimationStateData::AnimationStateData(std::shared_ptr<SkeletonData> skeletonData)
    : skeletonData_(std::move(skeletonData)) {
    // Tests the member, because the parameter is null after the move.
    if (!skeletonData_)
        throw SpineException("skeletonData cannot be null.");
}

void AnimationStateData::SetMix(std::string_view fromName, std::string_view toName, float duration) {
    auto from = skeletonData_->FindAnimation(fromName);
    if (!from)
        throw SpineException("Animation not found: " + std::string(fromName));
    auto to = skeletonData_->FindAnimation(toName);
    if (!to)
        throw SpineException("Animation not found: " + std::string(toName));
    SetMix(from.get(), to.get(), duration);
}

void AnimationStateData::SetMix(const Animation* from, const Animation* to, float duration) {
    if (!from)
        throw SpineException("from cannot be null.");
    if (!to)
        throw SpineException("to cannot be null.");
    // Keyed by the ordered pair of names, so walk to run and run to walk have separate durations.
    // A second call for a pair replaces the first.
    mixes_[{from->Name(), to->Name()}] = duration;
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
    if (!from)
        throw SpineException("from cannot be null.");
    if (!to)
        throw SpineException("to cannot be null.");
    auto it = mixes_.find({from->Name(), to->Name()});
    // A stored 0 is honoured; an unlisted pair falls back to DefaultMix.
    return it != mixes_.end() ? it->second : DefaultMix;
}

// ---- TrackEntry ----------------------------------------------------------------------

float TrackEntry::AnimationTime() const {
    // Looping wraps the track time into the animation's range: with start 1, end 3 and trackTime 5
    // the result is fmod(5, 2) + 1 = 2. An empty range returns the start, since fmod by 0 gives
    // NaN.
    if (loop) {
        const float duration = animationEnd - animationStart;
        if (duration == 0)
            return animationStart;
        return std::fmod(trackTime, duration) + animationStart;
    }
    // Without looping the time holds at the end.
    return std::min(trackTime + animationStart, animationEnd);
}

// Gives the track time at which the current pass ends: looped, with duration 2 and trackTime 5, it
// is 2 * (1 + 2) = 6. A single run past its end, or an empty range, gives the track time itself.
float TrackEntry::TrackComplete() const {
    const float duration = animationEnd - animationStart;
    if (duration != 0) {
        if (loop)
            return duration * (1 + std::floor(trackTime / duration));
        if (trackTime < duration)
            return duration;
    }
    return trackTime;
}

// Drops the lifecycle listeners. EventHandlers, which carries keyed events, is left for Reset to
// clear.
void TrackEntry::ClearEvent() {
    Start.Clear();
    Interrupt.Clear();
    End.Clear();
    Dispose.Clear();
    Complete.Clear();
}

// Drain calls this after the dispose event. Dropping next and mixingFrom keeps a handle the user
// still holds from keeping a chain of entries alive; animation and the time fields stay readable.
void TrackEntry::Reset() {
    next.reset();
    mixingFrom.reset();
    mixingTo = nullptr;
    ClearEvent();
    EventHandlers.Clear();
    timelineMode.clear();
    timelineHoldMix.clear();
    timelinesRotation.clear();
}

// ---- EventQueue --------------------------------------------------------------------

void EventQueue::Start(const std::shared_ptr<TrackEntry>& entry) {
    objects_.push_back({EventType::Start, entry, nullptr});
    // The modes that ComputeHold assigned no longer fit once an entry comes or goes. Interrupt
    // needn't set the flag, because a Start follows it in SetCurrent and SetAnimation.
    state_.animationsChanged_ = true;
}

void EventQueue::Interrupt(const std::shared_ptr<TrackEntry>& entry) {
    objects_.push_back({EventType::Interrupt, entry, nullptr});
}

void EventQueue::End(const std::shared_ptr<TrackEntry>& entry) {
    objects_.push_back({EventType::End, entry, nullptr});
    state_.animationsChanged_ = true;
}

void EventQueue::Dispose(const std::shared_ptr<TrackEntry>& entry) {
    objects_.push_back({EventType::Dispose, entry, nullptr});
}

void EventQueue::Complete(const std::shared_ptr<TrackEntry>& entry) {
    objects_.push_back({EventType::Complete, entry, nullptr});
}

void EventQueue::Event(const std::shared_ptr<TrackEntry>& entry, const std::shared_ptr<Spine::Event>& e) {
    // The shared pointer keeps the event alive after Apply clears events_.
    objects_.push_back({EventType::Event, entry, e});
}

// Delivers events in the order queued, first to the entry's own listeners and then to the state's.
// A handler that calls SetAnimation drains again; the flag makes that nested call return, and this
// loop picks up the new items.
void EventQueue::Drain() {
    if (drainDisabled)
        return;  // an outer drain delivers these
    drainDisabled = true;
    // Handlers may queue more; the list grows while it is walked.
    for (size_t i = 0; i < objects_.size(); ++i) {
        // Copied, not referenced: a handler may queue another event, and push_back can move the
        // storage. The copy also keeps the entry alive while its listeners run.
        const Item item = objects_[i];
        TrackEntry* entry = item.entry.get();
        switch (item.type) {
            case EventType::Start:
                entry->Start(entry);
                state_.Start(entry);
                break;
            case EventType::Interrupt:
                entry->Interrupt(entry);
                state_.Interrupt(entry);
                break;
            case EventType::End:
                entry->End(entry);
                state_.End(entry);
                // Ending an entry also disposes it, so callers that queue End don't queue Dispose
                // as well.
                [[fallthrough]];
            case EventType::Dispose:
                entry->Dispose(entry);
                state_.Dispose(entry);
                // Comes last, since it clears the listeners that have just been called.
                entry->Reset();
                break;
            case EventType::Complete:
                entry->Complete(entry);
                state_.Complete(entry);
                break;
            case EventType::Event:
                entry->EventHandlers(entry, item.event.get());
                state_.EventHandlers(entry, item.event.get());
                break;
        }
    }
    Clear();
    drainDisabled = false;
}

// ---- AnimationState ------------------------------------------------------------------

const std::shared_ptr<Animation>& AnimationState::EmptyAnimation() {
    // One shared instance, made on first use. With no timelines it poses nothing, so mixing to it
    // just fades the previous entry out.
    static const std::shared_ptr<Animation> empty =
        std::make_shared<Animation>("<empty>", ExposedList<std::shared_ptr<Timeline>>(), 0.0f);
    return empty;
}

AnimationState::AnimationState(std::shared_ptr<AnimationStateData> data)
    : data_(std::move(data)), queue_(*this) {
    if (!data_)
        throw SpineException("data cannot be null.");
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int trackIndex) const {
    // A track that doesn't exist and one that is empty both give null.
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size())
        return nullptr;
    return tracks_[static_cast<size_t>(trackIndex)];
}

// Advances the tracks by delta without touching the skeleton. Per track it takes over the times of
// the last Apply, counts down a delay, then switches to the next entry, clears an expired track or
// advances the running mixes.
void AnimationState::Update(float delta) {
    delta *= TimeScale;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        // Held by value, so the entry lives on when its track is cleared or replaced below.
        std::shared_ptr<TrackEntry> current = tracks_[i];
        if (!current)
            continue;
        // The times last applied become the lower bound for the next Apply. Events are therefore
        // fired for the whole span since then, even if Update runs several times in between.
        current->animationLast = current->nextAnimationLast;
        current->trackLast = current->nextTrackLast;
        float currentDelta = delta * current->timeScale;
        if (current->delay > 0) {
            current->delay -= currentDelta;
            if (current->delay > 0)
                continue;
            // What overshoots the delay is played: a delay of 0.1 with a step of 0.3 goes to -0.2,
            // so currentDelta becomes 0.2.
            currentDelta = -current->delay;
            current->delay = 0;
        }
        std::shared_ptr<TrackEntry> next = current->next;
        if (next) {
            // The next entry starts once the current one reaches its delay.
            const float nextTime = current->trackLast - next->delay;
            if (nextTime >= 0) {
                next->delay = 0;
                // Carries the surplus over: trackLast 1.05 against a delay of 1 leaves 0.05, and
                // at time scales of 1 with delta 0.02 the next entry begins at 0.07. Dividing by
                // the current scale turns track time back into the state's time, which a scale of
                // 0 doesn't allow.
                next->trackTime +=
                    current->timeScale == 0 ? 0 : (nextTime / current->timeScale + delta) * next->timeScale;
                // The outgoing entry moves on too, as it keeps playing while it mixes out.
                current->trackTime += currentDelta;
                SetCurrent(static_cast<int>(i), next, true);
                // The continue below skips UpdateMixingFrom, so the new mix, just set to 0 by
                // SetCurrent, and the older ones in the chain get their step here.
                for (TrackEntry* from = next.get(); from->mixingFrom; from = from->mixingFrom.get())
                    from->mixTime += delta;
                continue;
            }
        } else if (current->trackLast >= current->trackEnd && !current->mixingFrom) {
            tracks_[i] = nullptr;
            queue_.End(current);
            DisposeNext(*current);
            continue;
        }
        if (current->mixingFrom && UpdateMixingFrom(*current, delta)) {
            // Every entry mixed from has finished: end them all.
            std::shared_ptr<TrackEntry> from = current->mixingFrom;
            current->mixingFrom = nullptr;
            if (from)
                from->mixingTo = nullptr;
            // The chain has to be walked before the queue is drained, because Reset cuts
            // mixingFrom.
            while (from) {
                queue_.End(from);
                from = from->mixingFrom;
            }
        }
        current->trackTime += currentDelta;
    }
    // Delivered after the loop, so a handler that changes tracks can't disturb the iteration.
    queue_.Drain();
}

// Advances the mixes behind an entry, oldest first through the recursion. Returns true once no mix
// in the chain is still running. A running mix moves both its own clock and the time of the entry
// that is fading.
bool AnimationState::UpdateMixingFrom(TrackEntry& to, float delta) {
    std::shared_ptr<TrackEntry> from = to.mixingFrom;
    if (!from)
        return true;
    // Called ahead of the exits below, so that older mixes advance even when this one is over.
    const bool finished = UpdateMixingFrom(*from, delta);
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;
    // The mix must have been applied at least once before it can end.
    if (to.mixTime > 0 && to.mixTime >= to.mixDuration) {
        // totalAlpha 0: nothing of the entry mixed from shows any more (a
        // mix of duration 0 lasts one frame).
        if (from->totalAlpha == 0 || to.mixDuration == 0) {
            // Takes from out of the chain: if walk mixes from run and run from idle, walk now
            // mixes from idle, with both links redirected.
            to.mixingFrom = from->mixingFrom;
            if (from->mixingFrom)
                from->mixingFrom->mixingTo = &to;
            // ApplyMixingFrom scales an entry by the interruptAlpha of the one it mixes to, so the
            // entry now linked keeps its share only if the value moves along.
            to.interruptAlpha = from->interruptAlpha;
            queue_.End(from);
        }
        // A mix that is over stops its clocks. An entry still linked here waits for an Apply in
        // which its total alpha comes to 0.
        return finished;
    }
    from->trackTime += delta * from->timeScale;
    to.mixTime += delta;
    return false;
}

// Poses the skeleton track by track, so higher tracks layer over lower ones, and returns whether
// an entry was applied. Run Update between calls: it moves the last times forward, and without it
// the same events would be collected again.
bool AnimationState::Apply(Skeleton& skeleton) {
    // Recomputed only when needed, so several track changes cost one pass.
    if (animationsChanged_)
        AnimationsChanged();
    bool applied = false;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        std::shared_ptr<TrackEntry> current = tracks_[i];
        if (!current || current->delay > 0)
            continue;
        applied = true;
        // Track 0 mixes from the setup pose; other tracks use their entry's blend.
        const MixBlend blend = i == 0 ? MixBlend::First : current->mixBlend;

        // The older entries are applied first, and the mix fraction they return scales this entry:
        // alpha 0.8 halfway through a mix gives 0.4. An entry past its trackEnd with nothing
        // queued or mixing gets 0.
        float mix = current->alpha;
        if (current->mixingFrom)
            mix *= ApplyMixingFrom(*current, skeleton, blend);
        else if (current->trackTime >= current->trackEnd && !current->next)
            mix = 0;

        const float animationLast = current->animationLast, animationTime = current->AnimationTime();
        const auto& timelines = current->animation->Timelines();
        // At full strength on track 0, or when adding, neither timeline modes nor rotation history
        // matter, so timelines are applied directly.
        if ((i == 0 && mix == 1) || blend == MixBlend::Add) {
            for (const auto& timeline : timelines) {
                if (timeline->Type() == TimelineType::Attachment)
                    ApplyAttachmentTimeline(static_cast<const AttachmentTimeline&>(*timeline), skeleton,
                                            animationTime, blend, true);
                else
                    timeline->Apply(skeleton, animationLast, animationTime, &events_, mix, blend,
                                    MixDirection::In);
            }
        } else {
            const std::vector<int>& timelineMode = current->timelineMode;
            // An empty history marks the first mixed frame. A timeline has two floats in it, the
            // total rotation and the last difference.
            const bool firstFrame = current->timelinesRotation.empty();
            if (firstFrame)
                current->timelinesRotation.assign(timelines.size() * 2, 0.0f);
            for (size_t ii = 0; ii < timelines.size(); ++ii) {
                const Timeline& timeline = *timelines[ii];
                // The first timeline to pose a property mixes from the setup pose, so the value
                // left from the last frame doesn't leak in. Later ones build on what this pass has
                // already posed. A timeline without a computed mode gets Setup.
                const MixBlend timelineBlend =
                    ii < timelineMode.size() && timelineMode[ii] == Subsequent ? blend : MixBlend::Setup;
                if (timeline.Type() == TimelineType::Rotate) {
                    ApplyRotateTimeline(static_cast<const RotateTimeline&>(timeline), skeleton, animationTime,
                                        mix, timelineBlend, current->timelinesRotation, ii << 1, firstFrame);
                } else if (timeline.Type() == TimelineType::Attachment) {
                    ApplyAttachmentTimeline(static_cast<const AttachmentTimeline&>(timeline), skeleton,
                                            animationTime, blend, true);
                } else {
                    timeline.Apply(skeleton, animationLast, animationTime, &events_, mix, timelineBlend,
                                   MixDirection::In);
                }
            }
        }
        QueueEvents(current, animationTime);
        // The buffer is shared by the entries, so it is emptied before the next one collects its
        // own.
        events_.clear();
        current->nextAnimationLast = animationTime;
        current->nextTrackLast = current->trackTime;
    }

    // Slots whose attachment an animation mixing out set, and that no later
    // timeline keyed, go back to their setup attachment.
    const int setupState = unkeyedState_ + SetupState;
    for (Slot* slot : skeleton.Slots()) {
        // Marks count from unkeyedState_, so those of earlier passes don't match. A slot keyed by
        // a live timeline carries CurrentState and keeps its attachment.
        if (slot->attachmentState == setupState) {
            const SlotData& data = slot->Data();
            slot->SetAttachment(
                data.hasAttachmentName ? skeleton.GetAttachment(data.index, data.attachmentName) : nullptr);
        }
    }
    unkeyedState_ += 2;  // a new state per pass saves resetting every slot
    queue_.Drain();
    return applied;
}

// Applies the entry that is being replaced, after the older ones behind it, and returns the mix
// fraction with which the caller scales the new entry. Its strength falls with 1 - mix, except for
// timelines held because a newer animation keys the same property. to.mixingFrom must be set.
float AnimationState::ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend) {
    std::shared_ptr<TrackEntry> from = to.mixingFrom;
    if (from->mixingFrom)
        ApplyMixingFrom(*from, skeleton, blend);

    float mix;
    if (to.mixDuration == 0) {
        // A mix of one frame, to undo what the entry mixed from changed.
        mix = 1;
        if (blend == MixBlend::First)
            blend = MixBlend::Setup;
    } else {
        mix = to.mixTime / to.mixDuration;
        if (mix > 1)
            mix = 1;
        if (blend != MixBlend::First)
            blend = from->mixBlend;  // track 0 keeps its own blend
    }

    // Thresholds cut off effects that can't be blended: at 0.5 the fading entry fires events and
    // keeps attachments while mix is below 0.5, and at 0 it does neither for the whole mix.
    EventList* eventBuffer = mix < from->eventThreshold ? &events_ : nullptr;
    const bool attachments = mix < from->attachmentThreshold, drawOrder = mix < from->drawOrderThreshold;
    const float animationLast = from->animationLast, animationTime = from->AnimationTime();
    const auto& timelines = from->animation->Timelines();
    // alphaHold ignores the mix, alphaMix fades with it. Alpha 1, interruptAlpha 0.5 and mix 0.25
    // give 0.5 and 0.375.
    const float alphaHold = from->alpha * to.interruptAlpha, alphaMix = alphaHold * (1 - mix);

    if (blend == MixBlend::Add) {
        for (const auto& timeline : timelines)
            timeline->Apply(skeleton, animationLast, animationTime, eventBuffer, alphaMix, blend,
                            MixDirection::Out);
    } else {
        const std::vector<int>& timelineMode = from->timelineMode;
        const std::vector<TrackEntry*>& timelineHoldMix = from->timelineHoldMix;
        const bool firstFrame = from->timelinesRotation.empty();
        if (firstFrame)
            from->timelinesRotation.assign(timelines.size() * 2, 0.0f);
        // Summed afresh on each pass; UpdateMixingFrom lets the entry go once the sum is 0.
        from->totalAlpha = 0;
        for (size_t i = 0; i < timelines.size(); ++i) {
            const Timeline& timeline = *timelines[i];
            MixDirection direction = MixDirection::Out;
            MixBlend timelineBlend;
            float alpha;
            // ComputeHold may not have run for this entry, as for an Add entry that is mixing out,
            // so a missing mode counts as First.
            const int mode = i < timelineMode.size() ? timelineMode[i] : First;
            switch (mode) {
                case Subsequent:
                    // Past its threshold a draw order is skipped, which leaves the order posed
                    // before it.
                    if (!drawOrder && timeline.Type() == TimelineType::DrawOrder)
                        continue;
                    timelineBlend = blend;
                    alpha = alphaMix;
                    break;
                // Nothing has posed the property yet and it isn't held, so it fades towards the
                // setup pose.
                case First:
                    timelineBlend = MixBlend::Setup;
                    alpha = alphaMix;
                    break;
                // Comes from holdPrevious: full strength, over what earlier entries posed.
                case HoldSubsequent:
                    timelineBlend = blend;
                    alpha = alphaHold;
                    break;
                // Stays at full strength while the next animation mixes over it. Fading both would
                // let the setup pose show through: with setup 0 and both animations at 10, mix 0.5
                // would give 5 and then 7.5 instead of 10.
                case HoldFirst:
                    timelineBlend = MixBlend::Setup;
                    alpha = alphaHold;
                    break;
                // HoldMix: held until a later entry that doesn't key the property mixes in, then
                // faded by that entry's progress. With 0.1 of 0.4 done, 0.75 of alphaHold remains.
                default: {
                    timelineBlend = MixBlend::Setup;
                    const TrackEntry* holdMix = i < timelineHoldMix.size() ? timelineHoldMix[i] : nullptr;
                    // A missing entry or a zero duration counts as a finished mix, so the alpha is
                    // 0 and nothing is divided by 0.
                    const float held =
                        holdMix && holdMix->mixDuration > 0 ? holdMix->mixTime / holdMix->mixDuration : 1;
                    alpha = alphaHold * std::max(0.0f, 1 - held);
                    break;
                }
            }
            from->totalAlpha += alpha;
            if (timeline.Type() == TimelineType::Rotate) {
                ApplyRotateTimeline(static_cast<const RotateTimeline&>(timeline), skeleton, animationTime,
                                    alpha, timelineBlend, from->timelinesRotation, i << 1, firstFrame);
            } else if (timeline.Type() == TimelineType::Attachment) {
                // The attachment is set either way. The attachments flag decides whether the slot
                // is marked as keyed; unmarked, it goes back to its setup attachment at the end of
                // Apply unless another timeline marks it.
                ApplyAttachmentTimeline(static_cast<const AttachmentTimeline&>(timeline), skeleton,
                                        animationTime, timelineBlend, attachments);
            } else {
                if (drawOrder && timeline.Type() == TimelineType::DrawOrder &&
                    timelineBlend == MixBlend::Setup)
                    direction = MixDirection::In;
                timeline.Apply(skeleton, animationLast, animationTime, eventBuffer, alpha, timelineBlend,
                               direction);
            }
        }
    }

    // An entry cut off by a mix of duration 0 queues neither events nor a completion.
    if (to.mixDuration > 0)
        QueueEvents(from, animationTime);
    events_.clear();
    from->nextAnimationLast = animationTime;
    from->nextTrackLast = from->trackTime;
    return mix;
}

// Fires events and completions without posing the skeleton. Current entries record their times
// just as in Apply, so a later Apply doesn't repeat these events. Modes aren't recomputed, since
// nothing is blended.
bool AnimationState::ApplyEventTimelinesOnly(Skeleton& skeleton) {
    bool applied = false;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        std::shared_ptr<TrackEntry> current = tracks_[i];
        if (!current || current->delay > 0)
            continue;
        applied = true;
        if (current->mixingFrom)
            ApplyMixingFromEventTimelinesOnly(*current, skeleton);
        const float animationLast = current->animationLast, animationTime = current->AnimationTime();
        for (const auto& timeline : current->animation->Timelines()) {
            if (timeline->Type() == TimelineType::Event)
                timeline->Apply(skeleton, animationLast, animationTime, &events_, 1, MixBlend::Setup,
                                MixDirection::In);
        }
        QueueEvents(current, animationTime);
        events_.clear();
        current->nextAnimationLast = animationTime;
        current->nextTrackLast = current->trackTime;
    }
    queue_.Drain();
    return applied;
}

// Follows ApplyMixingFrom in its order, its threshold and its rule for mixes of duration 0, but
// runs event timelines alone. Here too to.mixingFrom must be set.
float AnimationState::ApplyMixingFromEventTimelinesOnly(TrackEntry& to, Skeleton& skeleton) {
    std::shared_ptr<TrackEntry> from = to.mixingFrom;
    if (from->mixingFrom)
        ApplyMixingFromEventTimelinesOnly(*from, skeleton);
    float mix = 1;
    if (to.mixDuration != 0)
        mix = std::min(1.0f, to.mixTime / to.mixDuration);
    // Corresponds to the null event buffer in ApplyMixingFrom: from its threshold on, a fading
    // entry fires nothing.
    if (!(mix < from->eventThreshold))
        return mix;
    const float animationLast = from->animationLast, animationTime = from->AnimationTime();
    for (const auto& timeline : from->animation->Timelines()) {
        if (timeline->Type() == TimelineType::Event)
            timeline->Apply(skeleton, animationLast, animationTime, &events_, 0, MixBlend::Setup,
                            MixDirection::Out);
    }
    if (to.mixDuration > 0)
        QueueEvents(from, animationTime);
    events_.clear();
    from->nextAnimationLast = animationTime;
    from->nextTrackLast = from->trackTime;
    return mix;
}

// Sets the attachment of the key in force and marks the slot for the check at the end of Apply.
// With attachments false the change is provisional. A bad index, an empty timeline or an inactive
// bone leaves the slot as it is.
void AnimationState::ApplyAttachmentTimeline(const AttachmentTimeline& timeline, Skeleton& skeleton,
                                             float time, MixBlend blend, bool attachments) {
    const int index = timeline.slotIndex;
    if (index < 0 || index >= skeleton.Slots().Count() || timeline.frames.empty())
        return;
    Slot& slot = *skeleton.Slots()[static_cast<size_t>(index)];
    if (!slot.GetBone().active)
        return;
    const std::vector<float>& frames = timeline.frames;
    const SlotData& data = slot.Data();
    // Before the first key, Setup and First show the setup attachment, while other blends keep the
    // one already there.
    if (time < frames[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First)
            SetAttachment(skeleton, slot, data.hasAttachmentName ? &data.attachmentName : nullptr,
                          attachments);
    } else {
        // BinarySearch gives the first key past time, so the one before it is in force: keys at 0,
        // 1 and 2 with time 1.5 give 2 - 1 = 1. The last key is handled apart, because no later
        // key exists to be found and the search needs at least two.
        const size_t frame =
            !(time < frames.back()) ? frames.size() - 1 : static_cast<size_t>(BinarySearch(frames, time) - 1);
        SetAttachment(skeleton, slot,
                      timeline.hasAttachmentName[frame] ? &timeline.attachmentNames[frame] : nullptr,
                      attachments);
    }
    // Not keyed now: the setup attachment is set at the end of the pass.
    if (slot.attachmentState <= unkeyedState_)
        slot.attachmentState = unkeyedState_ + SetupState;
}

void AnimationState::SetAttachment(Skeleton& skeleton, Slot& slot, const std::string* name,
                                   bool attachments) {
    slot.SetAttachment(name ? skeleton.GetAttachment(slot.Data().index, *name) : nullptr);
    // Adding to unkeyedState_ ties the mark to this pass. It stops the caller, and later unmarked
    // timelines, from flagging the slot for a reset.
    if (attachments)
        slot.attachmentState = unkeyedState_ + CurrentState;
}

// Mixes a rotation while remembering which way the bone turns. When two rotations are about 180
// degrees apart the shortest way can flip between frames and the bone would jump; the running
// total at i and the last difference at i + 1 prevent that.
void AnimationState::ApplyRotateTimeline(const RotateTimeline& timeline, Skeleton& skeleton, float time,
                                         float alpha, MixBlend blend, std::vector<float>& timelinesRotation,
                                         size_t i, bool firstFrame) {
    if (firstFrame)
        timelinesRotation[i] = 0;
    // At full strength the result is the target itself, so there is no route to choose.
    if (alpha == 1) {
        timeline.Apply(skeleton, 0, time, nullptr, 1, blend, MixDirection::In);
        return;
    }
    const int index = timeline.boneIndex;
    if (index < 0 || index >= skeleton.Bones().Count() || timeline.frames.empty())
        return;
    Bone& bone = *skeleton.Bones()[static_cast<size_t>(index)];
    if (!bone.active || bone.IgnoreTSR())
        return;
    const std::vector<float>& frames = timeline.frames;
    const float setup = bone.Data().rotation;
    float r1, r2;
    // Before the first key, Setup restores the setup rotation, First mixes towards it, and the
    // other blends leave the bone alone.
    if (time < frames[0]) {
        switch (blend) {
            case MixBlend::Setup:
                bone.rotation = setup;
                [[fallthrough]];
            default:
                return;
            case MixBlend::First:
                r1 = bone.rotation;
                r2 = setup;
                break;
        }
    } else {
        // r1 is where the mix starts and r2 where it would end at alpha 1. Starting from setup
        // rather than from the bone keeps repeated passes from piling up.
        r1 = blend == MixBlend::Setup ? setup : bone.rotation;
        const size_t last = frames.size() - RotateTimeline::ENTRIES;
        if (!(time < frames[last])) {
            r2 = setup + frames[last + 1];
        } else {
            // A float offset, not a key number: with 2 floats per key, offset 4 is key 2, and the
            // curve leading to it is record 4 / 2 - 1 = 1.
            const int frame = BinarySearch(frames, time, RotateTimeline::ENTRIES);
            const size_t next = static_cast<size_t>(frame), prev = next - RotateTimeline::ENTRIES;
            const float prevRotation = frames[prev + 1], frameTime = frames[next];
            // Runs from 0 at the previous key to 1 at the next: keys at 1 and 3 with time 1.5 give
            // 1 - (-1.5 / -2) = 0.25 before easing.
            const float percent = timeline.GetCurvePercent(
                frame / RotateTimeline::ENTRIES - 1, 1 - (time - frameTime) / (frames[prev] - frameTime));
            // Wrapping the difference turns the short way between keys: from 170 to -170 is -340,
            // which becomes 20.
            r2 = WrapDegrees(frames[next + 1] - prevRotation);
            r2 = WrapDegrees(prevRotation + r2 * percent + setup);
        }
    }

    // Mix the shortest way on the first frame, then keep turning that way.
    float total, diff = WrapDegrees(r2 - r1);
    // The bone is already at the target angle; the stored total is reused, so its whole turns
    // aren't lost.
    if (diff == 0) {
        total = timelinesRotation[i];
    } else {
        float lastTotal, lastDiff;
        // Without history lastDiff is made equal to diff, so the crossing test below can't
        // trigger.
        if (firstFrame) {
            lastTotal = 0;
            lastDiff = diff;
        } else {
            lastTotal = timelinesRotation[i];
            lastDiff = timelinesRotation[i + 1];
        }
        // current is the direction the shortest way asks for now, dir the one in which the bone
        // has been turning.
        const bool current = diff > 0;
        bool dir = lastTotal >= 0;
        // Crossing 0 (not 180) after a whole turn is a loop.
        if (Sign(lastDiff) != Sign(diff) && std::fabs(lastDiff) <= 90) {
            // More than half a turn has built up, so the crossing completes a loop: lastTotal 350,
            // lastDiff -10 and diff 5 raise lastTotal to 710, and total becomes 5 + 710 - 350 =
            // 365.
            if (std::fabs(lastTotal) > 180)
                lastTotal += 360 * Sign(lastTotal);
            dir = current;
        }
        total = diff + lastTotal - std::fmod(lastTotal, 360.0f);  // loops stay in lastTotal
        // The sign flipped without a crossing at 0, so the target went past 180 and the long way
        // keeps the direction: lastTotal 170, lastDiff 170 and diff -175 give -175 + 360 = 185.
        if (dir != current)
            total += 360 * Sign(lastTotal);
        timelinesRotation[i] = total;
    }
    // Stored even when it is 0, for the crossing test of the next frame.
    timelinesRotation[i + 1] = diff;
    // Alpha scales the unwrapped total; wrapping it first would lose the direction that the steps
    // above worked out.
    r1 += total * alpha;
    bone.rotation = WrapDegrees(r1);
}

// Puts the completion in its place among the collected events. With start 0, duration 2, trackLast
// 1.9 and trackTime 2.1, an event at 1.95 is queued first, then Complete because 1.9 > 0.1, then
// an event at 0.05.
void AnimationState::QueueEvents(const std::shared_ptr<TrackEntry>& entry, float animationTime) {
    const float animationStart = entry->animationStart, animationEnd = entry->animationEnd;
    const float duration = animationEnd - animationStart;
    const float trackLastWrapped = duration != 0 ? std::fmod(entry->trackLast, duration) : 0;

    // Events before the completion, then the completion, then the rest.
    size_t i = 0;
    const size_t n = events_.size();
    for (; i < n; ++i) {
        const auto& e = events_[i];
        // An event earlier than the last time belongs to the pass after the wrap, so it and those
        // behind it wait for the completion.
        if (e->Time < trackLastWrapped)
            break;
        if (e->Time > animationEnd)
            continue;  // outside the animation's range
        queue_.Event(entry, e);
    }
    bool complete;
    // A loop completes when the wrapped time has fallen back. A single run completes once, on the
    // apply that reaches the end, because animationLast then stands at the end.
    if (entry->loop)
        complete = duration == 0 || trackLastWrapped > std::fmod(entry->trackTime, duration);
    else
        complete = animationTime >= animationEnd && entry->animationLast < animationEnd;
    if (complete)
        queue_.Complete(entry);
    for (; i < n; ++i) {
        const auto& e = events_[i];
        if (e->Time < animationStart)
            continue;
        queue_.Event(entry, e);
    }
}

// Holds the drain back so that listeners hear of the ended entries after the track list is empty,
// not halfway. The old flag is restored rather than set to false, because the call may come from a
// handler inside a drain.
void AnimationState::ClearTracks() {
    const bool oldDrainDisabled = queue_.drainDisabled;
    queue_.drainDisabled = true;
    for (size_t i = 0; i < tracks_.size(); ++i)
        ClearTrack(static_cast<int>(i));
    tracks_.clear();
    queue_.drainDisabled = oldDrainDisabled;
    queue_.Drain();
}

// Ends the current entry and those it mixes from, and disposes the queued ones. The skeleton isn't
// touched and keeps its last pose; SetEmptyAnimation fades out instead.
void AnimationState::ClearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size())
        return;
    std::shared_ptr<TrackEntry> current = tracks_[static_cast<size_t>(trackIndex)];
    if (!current)
        return;
    queue_.End(current);
    DisposeNext(*current);
    std::shared_ptr<TrackEntry> entry = current;
    while (true) {
        // Copied before the link is cut, so the walk can go on from it.
        std::shared_ptr<TrackEntry> from = entry->mixingFrom;
        if (!from)
            break;
        queue_.End(from);
        entry->mixingFrom = nullptr;
        entry->mixingTo = nullptr;
        entry = from;
    }
    tracks_[static_cast<size_t>(current->trackIndex)] = nullptr;
    queue_.Drain();
}

// Makes current the track's entry and hangs the former one on its mixingFrom. interrupt is false
// when the former entry was already interrupted earlier. The caller has to drain the queue.
void AnimationState::SetCurrent(int index, const std::shared_ptr<TrackEntry>& current, bool interrupt) {
    std::shared_ptr<TrackEntry> from = ExpandToIndex(index);
    tracks_[static_cast<size_t>(index)] = current;
    if (from) {
        if (interrupt)
            queue_.Interrupt(from);
        current->mixingFrom = from;
        // A raw pointer, because owning links in both directions would form a cycle that is never
        // freed.
        from->mixingTo = current.get();
        // The scaling below keeps the strength continuous: a mix cut off at 0.1 of 0.4 multiplies
        // interruptAlpha by 0.25, so the interrupted entry fades on from a quarter instead of
        // jumping to full.
        current->mixTime = 0;
        // Keep how far the interrupted mix had come.
        if (from->mixingFrom && from->mixDuration > 0)
            current->interruptAlpha *= std::min(1.0f, from->mixTime / from->mixDuration);
        from->timelinesRotation.clear();  // mixing out starts its rotation afresh
    }
    queue_.Start(current);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, std::string_view animationName,
                                                         bool loop) {
    // An unknown name throws before the track is changed.
    auto animation = data_->SkeletonDataRef()->FindAnimation(animationName);
    if (!animation)
        throw SpineException("Animation not found: " + std::string(animationName));
    return SetAnimation(trackIndex, std::move(animation), loop);
}

// Replaces the current entry at once and disposes whatever was queued on the track. The new entry
// mixes from the old one for the duration that GetMix finds.
std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, std::shared_ptr<Animation> animation,
                                                         bool loop) {
    if (!animation)
        throw SpineException("animation cannot be null.");
    if (trackIndex < 0)
        throw SpineException("trackIndex must be >= 0.");
    bool interrupt = true;
    std::shared_ptr<TrackEntry> current = ExpandToIndex(trackIndex);
    if (current) {
        // The entry behind an unapplied one moves up in its place, so the new mix starts from what
        // the skeleton really shows.
        if (current->nextTrackLast == -1) {
            // Never applied: replace it rather than mix from it.
            tracks_[static_cast<size_t>(trackIndex)] = current->mixingFrom;
            queue_.Interrupt(current);
            queue_.End(current);
            DisposeNext(*current);
            current = current->mixingFrom;
            // The entry now current was interrupted when the skipped one replaced it; a second
            // Interrupt would report it twice.
            interrupt = false;
        } else {
            DisposeNext(*current);
        }
    }
    std::shared_ptr<TrackEntry> entry = NewTrackEntry(trackIndex, std::move(animation), loop, current.get());
    SetCurrent(trackIndex, entry, interrupt);
    queue_.Drain();
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int trackIndex, std::string_view animationName,
                                                         bool loop, float delay) {
    auto animation = data_->SkeletonDataRef()->FindAnimation(animationName);
    if (!animation)
        throw SpineException("Animation not found: " + std::string(animationName));
    return AddAnimation(trackIndex, std::move(animation), loop, delay);
}

// Appends behind the last queued entry, or starts at once on an empty track. A delay above 0
// counts from the start of the previous entry; 0 or less counts from its end, less the mix
// duration.
std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int trackIndex, std::shared_ptr<Animation> animation,
                                                         bool loop, float delay) {
    if (!animation)
        throw SpineException("animation cannot be null.");
    if (trackIndex < 0)
        throw SpineException("trackIndex must be >= 0.");
    std::shared_ptr<TrackEntry> last = ExpandToIndex(trackIndex);
    if (last) {
        while (last->next)
            last = last->next;
    }
    std::shared_ptr<TrackEntry> entry = NewTrackEntry(trackIndex, std::move(animation), loop, last.get());
    if (!last) {
        SetCurrent(trackIndex, entry, true);
        queue_.Drain();
    } else {
        last->next = entry;
        if (delay <= 0) {
            const float duration = last->animationEnd - last->animationStart;
            if (duration != 0) {
                // With delay 0, duration 2 and a mix of 0.2, a single run at trackTime 0.5 gives 2
                // - 0.2 = 1.8. A loop at trackTime 5 ends its pass at 6 and gives 5.8, so the mix
                // finishes as the pass does.
                if (last->loop)
                    delay += duration * (1 + std::floor(last->trackTime / duration));
                else
                    delay += std::max(duration, last->trackTime);
                delay -= data_->GetMix(last->animation.get(), entry->animation.get());
            } else {
                // An empty range has no end to count from, so the entry is due at the present
                // track time.
                delay = last->trackTime;
            }
        }
    }
    // On an empty track the entry is already current, and Apply skips it until Update has counted
    // the delay down.
    entry->delay = delay;
    return entry;
}

// Fades a track out: the empty animation keys nothing, so the previous entry loses strength over
// mixDuration. With trackEnd equal to that duration, Update clears the track once the fade is
// over.
std::shared_ptr<TrackEntry> AnimationState::SetEmptyAnimation(int trackIndex, float mixDuration) {
    std::shared_ptr<TrackEntry> entry = SetAnimation(trackIndex, EmptyAnimation(), false);
    // Replaces the duration that GetMix supplied for the empty animation.
    entry->mixDuration = mixDuration;
    entry->trackEnd = mixDuration;
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddEmptyAnimation(int trackIndex, float mixDuration,
                                                              float delay) {
    // For a mix duration of 0 or more the delay stays at or below 0, so AddAnimation still counts
    // it from the end of the previous entry.
    if (delay <= 0)
        delay -= mixDuration;
    std::shared_ptr<TrackEntry> entry = AddAnimation(trackIndex, EmptyAnimation(), false, delay);
    entry->mixDuration = mixDuration;
    entry->trackEnd = mixDuration;
    return entry;
}

// Fades out the tracks that have an entry. The drain is held back as in ClearTracks, so handlers
// run after the loop and can't change the track list under it.
void AnimationState::SetEmptyAnimations(float mixDuration) {
    const bool oldDrainDisabled = queue_.drainDisabled;
    queue_.drainDisabled = true;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        if (tracks_[i])
            SetEmptyAnimation(static_cast<int>(i), mixDuration);
    }
    queue_.drainDisabled = oldDrainDisabled;
    queue_.Drain();
}

// Returns the track's entry, or grows the list with empty tracks up to index. index must not be
// negative, which SetAnimation and AddAnimation check, since the cast would turn it into a huge
// size.
std::shared_ptr<TrackEntry> AnimationState::ExpandToIndex(int index) {
    if (static_cast<size_t>(index) < tracks_.size())
        return tracks_[static_cast<size_t>(index)];
    tracks_.resize(static_cast<size_t>(index) + 1);
    return nullptr;
}

// last is the entry to mix from, used for the duration lookup alone; null gives a mix of 0. The
// links between entries are made by the callers.
std::shared_ptr<TrackEntry> AnimationState::NewTrackEntry(int trackIndex,
                                                          std::shared_ptr<Animation> animation, bool loop,
                                                          const TrackEntry* last) {
    auto entry = std::make_shared<TrackEntry>();
    entry->trackIndex = trackIndex;
    entry->animation = std::move(animation);
    entry->loop = loop;
    entry->animationEnd = entry->animation->Duration();
    // No end by time: the track goes on looping or holding its last pose until something replaces
    // or clears it.
    entry->trackEnd = std::numeric_limits<float>::max();
    entry->mixDuration = last ? data_->GetMix(last->animation.get(), entry->animation.get()) : 0;
    return entry;
}

// Queued entries that won't start get Dispose without End. The links among them stay until Reset
// cuts them during the drain.
void AnimationState::DisposeNext(TrackEntry& entry) {
    for (std::shared_ptr<TrackEntry> next = entry.next; next; next = next->next)
        queue_.Dispose(next);
    entry.next = nullptr;
}

// Assigns modes in the order in which Apply poses: tracks from 0 upwards, and in a track the
// oldest entry first. propertyIds_ gathers the properties posed so far over all tracks, so a
// property has one first timeline.
void AnimationState::AnimationsChanged() {
    animationsChanged_ = false;
    propertyIds_.clear();
    for (const auto& track : tracks_) {
        TrackEntry* entry = track.get();
        if (!entry)
            continue;
        while (entry->mixingFrom)
            entry = entry->mixingFrom.get();
        do {
            // An Add entry that is mixing out is passed over, so it doesn't claim properties as
            // their first poser.
            if (!entry->mixingTo || entry->mixBlend != MixBlend::Add)
                ComputeHold(*entry);
            entry = entry->mixingTo;
        } while (entry);
    }
}

// Decides for the entry's timelines whether they are the first to pose their property and whether
// they are held while mixing out. The entries before this one must have been handled already,
// since the result depends on propertyIds_.
void AnimationState::ComputeHold(TrackEntry& entry) {
    const TrackEntry* to = entry.mixingTo;
    const auto& timelines = entry.animation->Timelines();
    const size_t count = timelines.size();
    entry.timelineMode.assign(count, Subsequent);
    entry.timelineHoldMix.assign(count, nullptr);

    // holdPrevious holds the whole fading animation, even properties that the new one doesn't key.
    if (to && to->holdPrevious) {
        for (size_t i = 0; i < count; ++i)
            entry.timelineMode[i] =
                propertyIds_.insert(timelines[i]->PropertyId()).second ? HoldFirst : HoldSubsequent;
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const Timeline& timeline = *timelines[i];
        const int id = timeline.PropertyId();
        // A failed insert means that an earlier entry, or an earlier timeline of this one, has
        // claimed the property.
        if (!propertyIds_.insert(id).second) {
            entry.timelineMode[i] = Subsequent;
            continue;
        }
        const TimelineType type = timeline.Type();
        // Attachments, draw orders and events switch instead of blending, so holding them has no
        // use. Without a next entry, or when it doesn't key the property, there is nothing to hold
        // for.
        if (!to || type == TimelineType::Attachment || type == TimelineType::DrawOrder ||
            type == TimelineType::Event || !to->animation->HasTimeline(id)) {
            entry.timelineMode[i] = First;
            continue;
        }
        entry.timelineMode[i] = HoldFirst;
        // Looks for the first later entry that doesn't key the property. If walk, run and aim key
        // the arm and idle follows them, walk is held through the mixes to run and aim and fades
        // as idle mixes in.
        for (TrackEntry* next = to->mixingTo; next; next = next->mixingTo) {
            if (next->animation->HasTimeline(id))
                continue;
            // A mix of duration 0 has no progress to fade by, so HoldFirst stays.
            if (next->mixDuration > 0) {
                entry.timelineMode[i] = HoldMix;
                entry.timelineHoldMix[i] = next;
            }
            break;
        }
    }
}

// Reaches the current entries alone; queued and fading ones keep their listeners, as does the
// state itself.
void AnimationState::ClearEvent() {
    for (const auto& track : tracks_) {
        if (track)
            track->ClearEvent();
    }
}

// Replaces rather than adds: the earlier handlers go even when the new one is empty, so passing
// null unsubscribes them.
void AnimationState::SetEntryEventDelegate(std::function<void(TrackEntry*, Event*)> handler,
                                           const void* key) {
    EventHandlers.Clear();
    if (handler)
        EventHandlers.Add(std::move(handler), key);
}

}  // namespace Spine
