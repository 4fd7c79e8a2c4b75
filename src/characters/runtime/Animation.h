// Animations and their timelines: the keyed frames of every timeline kind
// with their frame layout and curves, and how each one poses a skeleton at a
// time (TimelineApply.cpp).
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "characters/runtime/ExposedList.h"
#include "characters/runtime/SkeletonData.h"

namespace Spine {

class VertexAttachment;
class Skeleton;
struct Event;

// How a timeline's value combines with the pose: Setup replaces the setup
// pose, First mixes from the setup pose on the first track, Replace mixes
// from the current pose, Add adds to it.
enum class MixBlend { Setup = 0, First, Replace, Add };
// In: the animation is mixing in (or applied alone); Out: mixing out.
enum class MixDirection { In = 0, Out };

using EventList = std::vector<std::shared_ptr<Event>>;

// The numbers are shifted into property ids, so two kinds must not share one.
enum class TimelineType {
    Rotate = 0,
    Translate,
    Scale,
    Shear,
    Attachment,
    Color,
    Deform,
    Event,
    DrawOrder,
    IkConstraint,
    TransformConstraint,
    PathConstraintPosition,
    PathConstraintSpacing,
    PathConstraintMix,
    TwoColor
};

// Base of the timeline kinds. AnimationState picks a static_cast from Type, so an override must
// report the kind that matches its class.
class Timeline {
  public:
    virtual ~Timeline() = default;
    virtual TimelineType Type() const = 0;
    // Equal ids mean the same kind keying the same target; AnimationState::ComputeHold uses them
    // to find who poses a property first. Rotate on bone 5 gives 5, Translate on bone 5 gives (1
    // << 24) + 5 = 16777221.
    virtual int PropertyId() const = 0;
    virtual int FrameCount() const = 0;
    // Time of the last key.
    virtual float LastTime() const = 0;
    // Poses skeleton at time. events (may be null) receives the events fired
    // after lastTime up to time. alpha 1 gives the timeline's full value.
    virtual void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha,
                       MixBlend blend, MixDirection direction) const = 0;

  protected:
    // A property id: the timeline kind in the top byte, the index of what it
    // keys below it.
    int PropertyOf(int index) const { return (static_cast<int>(Type()) << 24) + index; }
};

// Timelines with a curve between each key and the next: linear, stepped or a
// Bézier sampled into BEZIER_SIZE values.
class CurveTimeline : public Timeline {
  public:
    // Type tags held as floats in the first slot of a curve record. Small whole numbers compare
    // exactly with ==. LINEAR must stay 0, since new curves are zero-filled.
    static constexpr float LINEAR = 0, STEPPED = 1, BEZIER = 2;
    // One type slot and 9 sampled (x, y) pairs: 1 + 18 = 19.
    static constexpr int BEZIER_SIZE = 10 * 2 - 1;

    explicit CurveTimeline(int frameCount);
    // Recovers the key count from the gaps: 38 / 19 + 1 = 3. An empty array gives 1, the count of
    // a one-key timeline.
    int CurveFrameCount() const { return static_cast<int>(curves.size()) / BEZIER_SIZE + 1; }
    // frameIndex names the key the curve starts from, here and in the methods below, so the last
    // key isn't a valid index when there are several.
    void SetLinear(int frameIndex);
    void SetStepped(int frameIndex);
    // cx1, cy1, cx2, cy2: the two control points in 0..1.
    void SetCurve(int frameIndex, float cx1, float cy1, float cx2, float cy2);
    // percent is clamped to 0..1, so a time outside the gap can't extrapolate.
    float GetCurvePercent(int frameIndex, float percent) const;
    float GetCurveType(int frameIndex) const;

    // Record i starts at i * BEZIER_SIZE and eases from key i to key i + 1.
    std::vector<float> curves;  // (frameCount - 1) * BEZIER_SIZE
};

// Frames of `Entries` floats each, the time first.
template <int Entries>
class EntryTimeline : public CurveTimeline {
  public:
    // The stride of frames, also needed by code that walks the keys, such as
    // AnimationState::ApplyRotateTimeline.
    static constexpr int ENTRIES = Entries;
    // The base constructor runs first and throws on a count of 0 or less, so frames isn't sized
    // from a negative number. Keys begin as zeros.
    explicit EntryTimeline(int frameCount)
        : CurveTimeline(frameCount), frames(static_cast<size_t>(frameCount) * Entries) {}
    int FrameCount() const override { return static_cast<int>(frames.size()) / Entries; }
    // The last key's time sits one stride before the end: for 3 keys of 2 floats it is frames[6 -
    // 2].
    float LastTime() const override { return frames.empty() ? 0 : frames[frames.size() - Entries]; }
    // Keys lie end to end in one flat array. Their times must rise from key to key because lookups
    // use a binary search; SetFrame doesn't check the order.
    std::vector<float> frames;
};

// Keys are {time, degrees}, the degrees relative to the bone's setup rotation. While an entry
// mixes without Add, AnimationState poses this kind through its own ApplyRotateTimeline, to keep
// the turning direction steady.
class RotateTimeline : public EntryTimeline<2> {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using EntryTimeline::EntryTimeline;
    TimelineType Type() const override { return TimelineType::Rotate; }
    int PropertyId() const override { return PropertyOf(boneIndex); }
    void SetFrame(int frameIndex, float time, float degrees);
    // Index into the skeleton's bones. It is part of the property id, so set it before the
    // timeline goes into an Animation.
    int boneIndex = 0;
};

// Keys are {time, x, y}. Scale and shear derive from this class to reuse the layout and the bone
// index.
class TranslateTimeline : public EntryTimeline<3> {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using EntryTimeline::EntryTimeline;
    TimelineType Type() const override { return TimelineType::Translate; }
    int PropertyId() const override { return PropertyOf(boneIndex); }
    void SetFrame(int frameIndex, float time, float x, float y);
    int boneIndex = 0;
};

// Inherits PropertyId, yet gets ids of its own because PropertyOf calls Type virtually: bone 5
// gives (2 << 24) + 5 = 33554437.
class ScaleTimeline : public TranslateTimeline {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using TranslateTimeline::TranslateTimeline;
    TimelineType Type() const override { return TimelineType::Scale; }
};

// Shares the key layout of translation, with its own Apply and ids from 3 << 24.
class ShearTimeline : public TranslateTimeline {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using TranslateTimeline::TranslateTimeline;
    TimelineType Type() const override { return TimelineType::Shear; }
};

// Keys are {time, r, g, b, a}.
class ColorTimeline : public EntryTimeline<5> {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using EntryTimeline::EntryTimeline;
    TimelineType Type() const override { return TimelineType::Color; }
    int PropertyId() const override { return PropertyOf(slotIndex); }
    void SetFrame(int frameIndex, float time, float r, float g, float b, float a);
    int slotIndex = 0;
};

// Keys are {time, r, g, b, a, r2, g2, b2}; the second colour has no alpha. Its id differs from a
// ColorTimeline's on the same slot, so the two count as separate properties when AnimationState
// decides who poses first.
class TwoColorTimeline : public EntryTimeline<8> {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using EntryTimeline::EntryTimeline;
    TimelineType Type() const override { return TimelineType::TwoColor; }
    int PropertyId() const override { return PropertyOf(slotIndex); }
    void SetFrame(int frameIndex, float time, float r, float g, float b, float a, float r2, float g2,
                  float b2);
    int slotIndex = 0;
};

// Keys are {time, mix, softness, bendDirection, compress, stretch}. The direction and the two
// flags are stored as floats, 1 or 0 for a flag, so that a key stays one row of the shared array.
class IkConstraintTimeline : public EntryTimeline<6> {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using EntryTimeline::EntryTimeline;
    TimelineType Type() const override { return TimelineType::IkConstraint; }
    int PropertyId() const override { return PropertyOf(ikConstraintIndex); }
    void SetFrame(int frameIndex, float time, float mix, float softness, int bendDirection, bool compress,
                  bool stretch);
    int ikConstraintIndex = 0;
};

// Keys are {time, rotateMix, translateMix, scaleMix, shearMix}.
class TransformConstraintTimeline : public EntryTimeline<5> {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using EntryTimeline::EntryTimeline;
    TimelineType Type() const override { return TimelineType::TransformConstraint; }
    int PropertyId() const override { return PropertyOf(transformConstraintIndex); }
    void SetFrame(int frameIndex, float time, float rotateMix, float translateMix, float scaleMix,
                  float shearMix);
    int transformConstraintIndex = 0;
};

// Keys are {time, value}. The spacing timeline derives from it and differs in Type, and so in
// property id, and in Apply.
class PathConstraintPositionTimeline : public EntryTimeline<2> {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using EntryTimeline::EntryTimeline;
    TimelineType Type() const override { return TimelineType::PathConstraintPosition; }
    int PropertyId() const override { return PropertyOf(pathConstraintIndex); }
    void SetFrame(int frameIndex, float time, float value);
    int pathConstraintIndex = 0;
};

class PathConstraintSpacingTimeline : public PathConstraintPositionTimeline {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using PathConstraintPositionTimeline::PathConstraintPositionTimeline;
    TimelineType Type() const override { return TimelineType::PathConstraintSpacing; }
};

// Keys are {time, rotateMix, translateMix}. Shares the constraint index with the position and
// spacing kinds but not their ids, so one constraint can have all three.
class PathConstraintMixTimeline : public EntryTimeline<3> {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    using EntryTimeline::EntryTimeline;
    TimelineType Type() const override { return TimelineType::PathConstraintMix; }
    int PropertyId() const override { return PropertyOf(pathConstraintIndex); }
    void SetFrame(int frameIndex, float time, float rotateMix, float translateMix);
    int pathConstraintIndex = 0;
};

// Names can't be interpolated, so there is no curve: a key stays in force until the next one. The
// three arrays run in parallel, one element per key.
class AttachmentTimeline : public Timeline {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    explicit AttachmentTimeline(int frameCount);
    TimelineType Type() const override { return TimelineType::Attachment; }
    int PropertyId() const override { return PropertyOf(slotIndex); }
    int FrameCount() const override { return static_cast<int>(frames.size()); }
    float LastTime() const override { return frames.empty() ? 0 : frames.back(); }
    // hasName false: the key clears the attachment.
    void SetFrame(int frameIndex, float time, std::string attachmentName, bool hasName = true);
    int slotIndex = 0;
    std::vector<float> frames;
    std::vector<std::string> attachmentNames;
    // Separates a key that clears the slot from one that names an attachment.
    std::vector<bool> hasAttachmentName;
};

// A key holds a whole vertex array, kept apart from the times so that its length is free; the
// inherited curves cover the gaps between keys.
class DeformTimeline : public CurveTimeline {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    explicit DeformTimeline(int frameCount);
    TimelineType Type() const override { return TimelineType::Deform; }
    int PropertyId() const override;
    int FrameCount() const override { return static_cast<int>(frames.size()); }
    float LastTime() const override { return frames.empty() ? 0 : frames.back(); }
    void SetFrame(int frameIndex, float time, std::vector<float> vertices);
    int slotIndex = 0;
    // Shared ownership keeps the attachment alive as long as the timeline. Null counts as id 0 in
    // PropertyId.
    std::shared_ptr<VertexAttachment> attachment;
    std::vector<float> frames;
    std::vector<std::vector<float>> frameVertices;
};

// One fired event: its definition and the values of the key.
struct Event {
    // Throws when data is null. The other values keep their defaults until the caller fills them
    // in.
    Event(float time, std::shared_ptr<EventData> data);
    float Time;
    std::shared_ptr<EventData> Data;
    int Int = 0;
    float Float = 0;
    std::string String;
    float Volume = 1, Balance = 0;
};

// Events aren't tied to a bone or slot, so the id uses index 0 and event timelines share one id.
class EventTimeline : public Timeline {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    explicit EventTimeline(int frameCount);
    TimelineType Type() const override { return TimelineType::Event; }
    int PropertyId() const override { return PropertyOf(0); }
    int FrameCount() const override { return static_cast<int>(frames.size()); }
    float LastTime() const override { return frames.empty() ? 0 : frames.back(); }
    void SetFrame(int frameIndex, std::shared_ptr<Event> e);
    std::vector<float> frames;
    // Parallel to frames; an element is null until SetFrame fills it.
    std::vector<std::shared_ptr<Event>> events;
};

// Poses the slot order of the whole skeleton, hence the index 0 in its id. Orders can't be
// blended, so it has no curves.
class DrawOrderTimeline : public Timeline {
  public:
    void Apply(Skeleton& skeleton, float lastTime, float time, EventList* events, float alpha, MixBlend blend,
               MixDirection direction) const override;
    explicit DrawOrderTimeline(int frameCount);
    TimelineType Type() const override { return TimelineType::DrawOrder; }
    int PropertyId() const override { return PropertyOf(0); }
    int FrameCount() const override { return static_cast<int>(frames.size()); }
    float LastTime() const override { return frames.empty() ? 0 : frames.back(); }
    // An empty draw order means the setup order.
    void SetFrame(int frameIndex, float time, std::vector<int> drawOrder);
    std::vector<float> frames;
    std::vector<std::vector<int>> drawOrders;
};

// The index of the first key of `step` floats whose time is past target.
// values must hold at least two keys.
int BinarySearch(const std::vector<float>& values, float target, int step);
// For frames that hold times alone. A caller subtracts 1 to get the key in force, as
// AnimationState::ApplyAttachmentTimeline does.
int BinarySearch(const std::vector<float>& values, float target);

// A named set of timelines with a duration. Playback position lives in the track entries, so one
// animation can play on several tracks at once.
class Animation {
  public:
    Animation(std::string name, ExposedList<std::shared_ptr<Timeline>> timelines, float duration);

    const std::string& Name() const { return name_; }
    // AnimationStateData stores mix durations by name, so a rename after SetMix no longer matches
    // the stored pair.
    void Name(std::string name) { name_ = std::move(name); }
    float Duration() const { return duration_; }
    // Track entries copy the duration when they are made; a change here doesn't reach those
    // already on a track.
    void Duration(float duration) { duration_ = duration; }
    const ExposedList<std::shared_ptr<Timeline>>& Timelines() const { return timelines_; }
    // Answers from the ids gathered at construction, without walking the timelines.
    bool HasTimeline(int id) const { return timelineIds_.count(id) != 0; }
    // Every timeline at time; with loop, times wrap at the duration.
    void Apply(Skeleton& skeleton, float lastTime, float time, bool loop, EventList* events, float alpha,
               MixBlend blend, MixDirection direction) const;

  private:
    std::string name_;
    ExposedList<std::shared_ptr<Timeline>> timelines_;
    // A set, since several timelines may share an id.
    std::unordered_set<int> timelineIds_;
    float duration_;
};

}  // namespace Spine
