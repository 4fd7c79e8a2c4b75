// How each timeline poses a skeleton at a time, mixed by alpha and blend.
// Timelines name bones, slots and constraints by index; an index the skeleton
// does not have (an animation of another skeleton) leaves the pose alone.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SpineMath.h"

namespace Spine {

using namespace MathUtils;

// Finds the start of the first entry whose time is later than target, where each entry takes step
// floats and begins with its time. With times 0, 1, 2, 3, step 1 and target 1.5, current goes from
// 1 to 0, low ends at 1 and the result is 2. The first entry is not a possible result and the last
// one is the limit, so callers deal with times before the first key and from the last key on
// before they search.
int BinarySearch(const std::vector<float>& values, float target, int step) {
    int low = 0;
    // low and high count entries one below the answer, which is why high starts at the entry count
    // minus 2. With one or two entries there is nothing to search and the answer is step; for a
    // single entry that index is already past the end.
    int high = static_cast<int>(values.size()) / step - 2;
    if (high <= 0)
        return step;
    int current = high >> 1;
    while (true) {
        // Equality moves past the key, so a time that falls exactly on a key belongs to the
        // segment that starts there. Of several keys at the same time, the last one starts the
        // segment.
        if (values[static_cast<size_t>((current + 1) * step)] <= target)
            low = current + 1;
        else
            high = current;
        if (low == high)
            return (low + 1) * step;
        current = (low + high) >> 1;
    }
}

int BinarySearch(const std::vector<float>& values, float target) {
    return BinarySearch(values, target, 1);
}

namespace {

// Turns an index from the animation data into a pointer, or nullptr when it is negative or past
// the end. The Apply methods get their bones, slots and constraints through this check.
template <class T>
T* At(const ExposedList<T*>& list, int index) {
    return index >= 0 && index < list.Count() ? list[static_cast<size_t>(index)] : nullptr;
}

// A bone that animated translation, rotation and scale may move.
Bone* PosableBone(Skeleton& skeleton, int index) {
    Bone* bone = At(skeleton.Bones(), index);
    return bone && bone->active && !bone->IgnoreTSR() ? bone : nullptr;
}

// The values of an entry timeline at time (time at or after its first key):
// out[1..E-1], and the key whose values hold for the discrete fields.
template <int E>
int Sample(const EntryTimeline<E>& timeline, float time, float* out) {
    // frames is one flat array of E floats for each key, the time first. It must hold at least one
    // key, or last would wrap around; callers test for empty frames first.
    const std::vector<float>& frames = timeline.frames;
    const size_t last = frames.size() - E;
    // Written as a negated less-than so that a NaN time also ends here and takes the last key
    // instead of reaching the search.
    if (!(time < frames[last])) {
        for (int k = 1; k < E; ++k)
            out[k] = frames[last + static_cast<size_t>(k)];
        return static_cast<int>(last);
    }
    const int frame = BinarySearch(frames, time, E);
    const size_t next = static_cast<size_t>(frame), prev = next - E;
    const float frameTime = frames[next];
    // The fraction counts back from the next key: with keys at 1 and 3 and time 1.5 it is 1 -
    // (-1.5 / -2) = 0.25. The curve index is the number of the key that starts the segment, so
    // frame / E - 1.
    const float percent =
        timeline.GetCurvePercent(frame / E - 1, 1 - (time - frameTime) / (frames[prev] - frameTime));
    for (int k = 1; k < E; ++k) {
        const float from = frames[prev + static_cast<size_t>(k)];
        out[k] = from + (frames[next + static_cast<size_t>(k)] - from) * percent;
    }
    // The offset of the earlier key, not the next one: values that can't be interpolated hold from
    // their key until the next key is reached.
    return static_cast<int>(prev);
}

// One animated float of a pose (bone, slot or constraint) and its setup value.
template <class Pose, class Setup>
struct Field {
    // Pointers to members let one loop serve bones, slots and constraints, although the pose and
    // its setup data are different types.
    float Pose::*pose;
    float Setup::*setup;
};

// The field tables are template arguments, so that each use works on fixed
// members.

// Before the first key: Setup puts each field back to its setup value, First
// mixes toward it; the other blends leave the pose alone.
template <const auto& fields, class Pose, class Setup>
void MixTowardSetup(Pose& pose, const Setup& setup, float alpha, MixBlend blend) {
    // Setup ignores alpha here and restores the value in full. With a setup value of 10, a pose of
    // 20 and alpha 0.25, Setup gives 10, First gives 17.5, and Replace and Add leave 20.
    for (const Field<Pose, Setup>& field : fields) {
        float& current = pose.*field.pose;
        if (blend == MixBlend::Setup)
            current = setup.*field.setup;
        else if (blend == MixBlend::First)
            current += (setup.*field.setup - current) * alpha;
    }
}

// Toward the sampled values keys[1..N]: from the setup values with Setup,
// from the current pose otherwise.
template <const auto& fields, class Pose, class Setup>
void MixTowardKeys(Pose& pose, const Setup& setup, const float* keys, float alpha, MixBlend blend) {
    // Field k takes keys[k + 1], as keys[0] is the place of the time. The key values are absolute,
    // not offsets from setup, and Add has no case of its own: it mixes from the current pose just
    // as First and Replace do.
    for (size_t k = 0; k < std::size(fields); ++k) {
        float& current = pose.*fields[k].pose;
        const float from = blend == MixBlend::Setup ? setup.*fields[k].setup : current;
        current = from + (keys[k + 1] - from) * alpha;
    }
}

// A timeline whose keys hold one value for each field: mixed toward setup
// before the first key, toward the sampled values after it. With
// keyAtFullAlpha an alpha of 1 takes the sampled values as they are.
template <const auto& fields, int E, class Pose, class Setup>
void ApplyFields(const EntryTimeline<E>& timeline, Pose& pose, const Setup& setup, float time, float alpha,
                 MixBlend blend, bool keyAtFullAlpha = false) {
    // Fewer fields than values is allowed, more would read past the end of v.
    static_assert(std::size(fields) < E, "a key holds the time and one value for each field");
    // A NaN time fails this test and goes on to Sample, which takes the last key.
    if (time < timeline.frames[0]) {
        MixTowardSetup<fields>(pose, setup, alpha, blend);
        return;
    }
    float v[E];
    Sample(timeline, time, v);
    // Here blend no longer matters: each blend would end at the key value. Storing it directly
    // avoids the rounding of from + (key - from), which may miss the key by a last digit.
    if (keyAtFullAlpha && alpha == 1) {
        for (size_t k = 0; k < std::size(fields); ++k)
            pose.*fields[k].pose = v[k + 1];
        return;
    }
    MixTowardKeys<fields>(pose, setup, v, alpha, blend);
}

// The same for a pose that may be missing (an index the skeleton does not
// have, or an inactive bone or constraint).
template <const auto& fields, int E, class Pose>
void ApplyToPose(const EntryTimeline<E>& timeline, Pose* pose, float time, float alpha, MixBlend blend,
                 bool keyAtFullAlpha = false) {
    // Both tests must come before ApplyFields, which reads frames[0] and dereferences the pose
    // without a check.
    if (!pose || timeline.frames.empty())
        return;
    ApplyFields<fields>(timeline, *pose, pose->Data(), time, alpha, blend, keyAtFullAlpha);
}

// A constraint of the list that is active.
template <class T>
T* ActiveConstraint(const ExposedList<T*>& list, int index) {
    // Inactive constraints count as missing, so their timelines leave the stored mix values as
    // they are.
    T* constraint = At(list, index);
    return constraint && constraint->active ? constraint : nullptr;
}

// In these tables the order is the contract: entry k is paired with value k + 1 of a key, so the
// rows must follow the order in which the timeline stores its values. Swapping two rows would
// still compile and write each value to the wrong field.
constexpr Field<Bone, BoneData> kTranslateFields[] = {{&Bone::x, &BoneData::x}, {&Bone::y, &BoneData::y}};
constexpr Field<Bone, BoneData> kScaleFields[] = {{&Bone::scaleX, &BoneData::scaleX},
                                                  {&Bone::scaleY, &BoneData::scaleY}};
constexpr Field<Bone, BoneData> kShearFields[] = {{&Bone::shearX, &BoneData::shearX},
                                                  {&Bone::shearY, &BoneData::shearY}};
constexpr Field<Slot, SlotData> kColorFields[] = {
    {&Slot::r, &SlotData::r}, {&Slot::g, &SlotData::g}, {&Slot::b, &SlotData::b}, {&Slot::a, &SlotData::a}};
// One table covers both colors, so light and dark color are sampled with the same curve percent.
// The second color has no alpha.
constexpr Field<Slot, SlotData> kTwoColorFields[] = {{&Slot::r, &SlotData::r},   {&Slot::g, &SlotData::g},
                                                     {&Slot::b, &SlotData::b},   {&Slot::a, &SlotData::a},
                                                     {&Slot::r2, &SlotData::r2}, {&Slot::g2, &SlotData::g2},
                                                     {&Slot::b2, &SlotData::b2}};
// Lists only the two values that can be mixed. The rest of an IK key is discrete and
// IkConstraintTimeline::Apply reads it from frames itself.
constexpr Field<IkConstraint, IkConstraintData> kIkFields[] = {
    {&IkConstraint::mix, &IkConstraintData::mix}, {&IkConstraint::softness, &IkConstraintData::softness}};
constexpr Field<TransformConstraint, TransformConstraintData> kTransformFields[] = {
    {&TransformConstraint::rotateMix, &TransformConstraintData::rotateMix},
    {&TransformConstraint::translateMix, &TransformConstraintData::translateMix},
    {&TransformConstraint::scaleMix, &TransformConstraintData::scaleMix},
    {&TransformConstraint::shearMix, &TransformConstraintData::shearMix}};
constexpr Field<PathConstraint, PathConstraintData> kPathPositionFields[] = {
    {&PathConstraint::position, &PathConstraintData::position}};
constexpr Field<PathConstraint, PathConstraintData> kPathSpacingFields[] = {
    {&PathConstraint::spacing, &PathConstraintData::spacing}};
constexpr Field<PathConstraint, PathConstraintData> kPathMixFields[] = {
    {&PathConstraint::rotateMix, &PathConstraintData::rotateMix},
    {&PathConstraint::translateMix, &PathConstraintData::translateMix}};

}  // namespace

// Rotation has its own code instead of a field table because differences between angles must go
// the short way round. Key values are offsets from the setup rotation, so setup is added before a
// comparison with the pose.
void RotateTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                           MixDirection) const {
    Bone* bone = PosableBone(skeleton, boneIndex);
    if (!bone || frames.empty())
        return;
    const float setup = bone->Data().rotation;
    if (time < frames[0]) {
        if (blend == MixBlend::Setup)
            bone->rotation = setup;
        else if (blend == MixBlend::First)
            bone->rotation += WrapDegrees(setup - bone->rotation) * alpha;
        return;
    }
    float r;
    const size_t last = frames.size() - ENTRIES;
    if (!(time < frames[last])) {
        r = frames[last + 1];
    } else {
        const int frame = BinarySearch(frames, time, ENTRIES);
        const size_t next = static_cast<size_t>(frame), prev = next - ENTRIES;
        const float prevRotation = frames[prev + 1], frameTime = frames[next];
        const float percent =
            GetCurvePercent(frame / ENTRIES - 1, 1 - (time - frameTime) / (frames[prev] - frameTime));
        // The step between keys is wrapped before it is scaled: from 170 to -170 the difference
        // -340 becomes 20, so a quarter of the way is 175 and not 85. The sum can leave the range
        // again, hence the second wrap.
        r = prevRotation + WrapDegrees(frames[next + 1] - prevRotation) * percent;
        r = WrapDegrees(r);
    }
    switch (blend) {
        case MixBlend::Setup:
            // The only blend that ignores the current pose, so applying it again with the same
            // time and alpha gives the same result.
            bone->rotation = setup + r * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            // The wrap covers the whole difference between target and pose, since the pose may
            // have gathered several turns from earlier mixes.
            bone->rotation += WrapDegrees(r + setup - bone->rotation) * alpha;
            break;
        case MixBlend::Add:
            // r is an offset already, so neither setup nor a wrap of the pose is needed; repeated
            // calls add up.
            bone->rotation += r * alpha;
            break;
    }
}

namespace {

// Blends a pair of local offsets (translation or shear) toward setup + the
// sampled key values v[1], v[2]; Add adds the key values to the pose.
template <const auto& fields>
void BlendOffsets(const EntryTimeline<3>& timeline, Bone& bone, float time, float alpha, MixBlend blend) {
    const BoneData& data = bone.Data();
    if (time < timeline.frames[0]) {  // false for NaN: sampled
        MixTowardSetup<fields>(bone, data, alpha, blend);
        return;
    }
    float v[3];
    Sample(timeline, time, v);
    // With setup 10, key value 4, pose 20 and alpha 0.5: Setup gives 12, First and Replace give 17
    // (halfway from 20 to 14), Add gives 22. The shared MixTowardKeys can't be used because it
    // takes key values as absolute.
    for (size_t k = 0; k < 2; ++k) {
        float& current = bone.*fields[k].pose;
        const float setup = data.*fields[k].setup;
        switch (blend) {
            case MixBlend::Setup:
                current = setup + v[k + 1] * alpha;
                break;
            case MixBlend::First:
            case MixBlend::Replace:
                current += (setup + v[k + 1] - current) * alpha;
                break;
            case MixBlend::Add:
                current += v[k + 1] * alpha;
                break;
        }
    }
}

}  // namespace

void TranslateTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                              MixDirection) const {
    Bone* bone = PosableBone(skeleton, boneIndex);
    if (!bone || frames.empty())
        return;
    BlendOffsets<kTranslateFields>(*this, *bone, time, alpha, blend);
}

void ScaleTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                          MixDirection direction) const {
    Bone* bone = PosableBone(skeleton, boneIndex);
    if (!bone || frames.empty())
        return;
    const BoneData& data = bone->Data();
    if (time < frames[0]) {
        MixTowardSetup<kScaleFields>(*bone, data, alpha, blend);
        return;
    }
    float v[ENTRIES];
    Sample(*this, time, v);
    const float x = v[1] * data.scaleX, y = v[2] * data.scaleY;
    if (alpha == 1) {
        // Add brings in only the change against setup: setup 2, target 3 and a pose of 2.5 give
        // 3.5. The other blends take the target with its sign, whatever the direction.
        if (blend == MixBlend::Add) {
            bone->scaleX += x - data.scaleX;
            bone->scaleY += y - data.scaleY;
        } else {
            bone->scaleX = x;
            bone->scaleY = y;
        }
        return;
    }
    // Mixing keeps the sign of the pose it mixes from, so a flip is not
    // interpolated through 0.
    float bx, by;
    // Mixing out, the key gives only its size and the sign stays that of the value mixed from. A
    // start of 2 and a target of -3 at alpha 0.5 give 2 + (3 - 2) * 0.5 = 2.5, so the bone does
    // not flip while the animation fades.
    if (direction == MixDirection::Out) {
        switch (blend) {
            case MixBlend::Setup:
                bx = data.scaleX;
                by = data.scaleY;
                bone->scaleX = bx + (std::fabs(x) * Sign(bx) - bx) * alpha;
                bone->scaleY = by + (std::fabs(y) * Sign(by) - by) * alpha;
                break;
            case MixBlend::First:
            case MixBlend::Replace:
                bx = bone->scaleX;
                by = bone->scaleY;
                bone->scaleX = bx + (std::fabs(x) * Sign(bx) - bx) * alpha;
                bone->scaleY = by + (std::fabs(y) * Sign(by) - by) * alpha;
                break;
            case MixBlend::Add:
                bx = bone->scaleX;
                by = bone->scaleY;
                // The setup scale is taken off rather than the pose, because Add wants the change
                // the key makes to setup, not the distance from the pose to the key.
                bone->scaleX = bx + (std::fabs(x) * Sign(bx) - data.scaleX) * alpha;
                bone->scaleY = by + (std::fabs(y) * Sign(by) - data.scaleY) * alpha;
                break;
        }
        return;
    }
    // Mixing in, the sign comes from the key: the start value is given the target's sign first, so
    // the flip happens at once and only the size is mixed. A pose of 2 and a target of -3 at alpha
    // 0.5 give -2 + (-3 + 2) * 0.5 = -2.5.
    switch (blend) {
        case MixBlend::Setup:
            bx = std::fabs(data.scaleX) * Sign(x);
            by = std::fabs(data.scaleY) * Sign(y);
            bone->scaleX = bx + (x - bx) * alpha;
            bone->scaleY = by + (y - by) * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            bx = std::fabs(bone->scaleX) * Sign(x);
            by = std::fabs(bone->scaleY) * Sign(y);
            bone->scaleX = bx + (x - bx) * alpha;
            bone->scaleY = by + (y - by) * alpha;
            break;
        case MixBlend::Add:
            bx = Sign(x);
            by = Sign(y);
            // Pose and setup both get the key's sign before the change is added. Pose 2, setup 1,
            // target -3 and alpha 0.5 give -2 + (-3 + 1) * 0.5 = -3.
            bone->scaleX = std::fabs(bone->scaleX) * bx + (x - std::fabs(data.scaleX) * bx) * alpha;
            bone->scaleY = std::fabs(bone->scaleY) * by + (y - std::fabs(data.scaleY) * by) * alpha;
            break;
    }
}

void ShearTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                          MixDirection) const {
    // Shear still applies to bones that ignore translation, rotation and scale.
    Bone* bone = At(skeleton.Bones(), boneIndex);
    // Without PosableBone the active test has to be made here.
    if (!bone || !bone->active || frames.empty())
        return;
    BlendOffsets<kShearFields>(*this, *bone, time, alpha, blend);
}

namespace {

Slot* ActiveSlot(Skeleton& skeleton, int index) {
    // A slot has no active flag of its own in this test; it follows its bone.
    Slot* slot = At(skeleton.Slots(), index);
    return slot && slot->GetBone().active ? slot : nullptr;
}

}  // namespace

void ColorTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                          MixDirection) const {
    // The final argument asks for exact key values at alpha 1. A missing or inactive slot arrives
    // as nullptr and ApplyToPose drops it.
    ApplyToPose<kColorFields>(*this, ActiveSlot(skeleton, slotIndex), time, alpha, blend, true);
}

void TwoColorTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                             MixDirection) const {
    ApplyToPose<kTwoColorFields>(*this, ActiveSlot(skeleton, slotIndex), time, alpha, blend, true);
}

namespace {

// A null name means "no attachment" and empties the slot. Otherwise the name is looked up through
// the skeleton for this slot's index.
void SetSlotAttachment(Skeleton& skeleton, Slot& slot, const std::string* name) {
    slot.SetAttachment(name ? skeleton.GetAttachment(slot.Data().index, *name) : nullptr);
}

// Returns a pointer into the slot data, valid as long as that data is, with nullptr for a slot
// that has no setup attachment.
const std::string* SetupName(const Slot& slot) {
    return slot.Data().hasAttachmentName ? &slot.Data().attachmentName : nullptr;
}

}  // namespace

void AttachmentTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float, MixBlend blend,
                               MixDirection direction) const {
    Slot* slot = ActiveSlot(skeleton, slotIndex);
    if (!slot || frames.empty())
        return;
    // An attachment can't be faded, so alpha plays no part. Mixing out, Setup restores the setup
    // attachment and the other blends leave what is shown.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup)
            SetSlotAttachment(skeleton, *slot, SetupName(*slot));
        return;
    }
    if (time < frames[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First)
            SetSlotAttachment(skeleton, *slot, SetupName(*slot));
        return;
    }
    // Picks the last key at or before time. With keys at 0, 1, 2 and time 1.5 the search gives 2,
    // so key 1 holds. The last key needs its own branch, since the search stops at the last entry
    // and minus 1 would give the key before it.
    const size_t index =
        !(time < frames.back()) ? frames.size() - 1 : static_cast<size_t>(BinarySearch(frames, time) - 1);
    SetSlotAttachment(skeleton, *slot, hasAttachmentName[index] ? &attachmentNames[index] : nullptr);
}

void DeformTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                           MixDirection) const {
    Slot* slot = ActiveSlot(skeleton, slotIndex);
    if (!slot || frames.empty() || !attachment)
        return;
    // The slot may hold nothing or an attachment without vertices by now; the cast gives nullptr
    // for both. Comparing deformAttachment rather than the attachment itself lets attachments that
    // share deform keys use the same timeline.
    auto* vertexAttachment = dynamic_cast<VertexAttachment*>(slot->GetAttachment().get());
    if (!vertexAttachment || vertexAttachment->deformAttachment != attachment.get())
        return;

    // Everything works on the attachment's own deform length: a key with more
    // values than that leaves the rest out, one with fewer reads no value
    // past its end (the missing values mean "not deformed").
    const bool weighted = vertexAttachment->IsWeighted();
    const std::vector<float>& setupVertices = vertexAttachment->vertices;
    const size_t vertexCount = static_cast<size_t>(DeformLength(*vertexAttachment));
    // Weighted deform values are offsets, so their neutral value is 0. Unweighted ones are vertex
    // positions, so theirs is the setup position.
    auto setupAt = [&](size_t i) { return weighted ? 0.0f : setupVertices[i]; };
    auto keyAt = [&](const std::vector<float>& key, size_t i) {
        return i < key.size() ? key[i] : setupAt(i);
    };

    ExposedList<float>& deformArray = slot->deform;
    // An empty array means "not deformed". The resize below fills it with zeros, which for
    // unweighted vertices are positions at the origin, so the other blends would mix from a
    // collapsed shape; Setup starts from setupAt instead.
    if (deformArray.empty())
        blend = MixBlend::Setup;

    if (time < frames[0]) {
        switch (blend) {
            case MixBlend::Setup:
                // Clearing brings back the undeformed state without writing setup values.
                deformArray.Clear();
                return;
            case MixBlend::First: {
                if (alpha == 1) {
                    deformArray.Clear();
                    return;
                }
                // First at partial alpha keeps the existing values and moves each one toward
                // setup; an unweighted value of 14 with setup 10 and alpha 0.25 becomes 13.
                deformArray.resize(vertexCount, 0.0f);
                for (size_t i = 0; i < vertexCount; ++i)
                    deformArray[i] += (setupAt(i) - deformArray[i]) * alpha;
                return;
            }
            default:
                return;
        }
    }

    deformArray.resize(vertexCount, 0.0f);
    float* deform = deformArray.data();
    // Mixes one deformed value toward the keyed value.
    auto blendVertex = [&](size_t i, float value) {
        if (alpha == 1) {
            // For Add the setup value is taken off, because an unweighted key holds a position:
            // deform 12, key 14 and setup 10 give 16, where adding the plain key would give 26.
            deform[i] = blend == MixBlend::Add ? deform[i] + value - setupAt(i) : value;
            return;
        }
        // With setup 10, key value 14, deform 11 and alpha 0.5: Setup gives 12, First and Replace
        // give 12.5, Add gives 13.
        switch (blend) {
            case MixBlend::Setup:
                deform[i] = setupAt(i) + (value - setupAt(i)) * alpha;
                break;
            case MixBlend::First:
            case MixBlend::Replace:
                deform[i] += (value - deform[i]) * alpha;
                break;
            case MixBlend::Add:
                deform[i] += (value - setupAt(i)) * alpha;
                break;
        }
    };

    // From the last key on there is no next key to mix with. This branch also takes a NaN time and
    // a timeline with one key.
    if (!(time < frames.back())) {
        const std::vector<float>& lastVertices = frameVertices.back();
        for (size_t i = 0; i < vertexCount; ++i)
            blendVertex(i, keyAt(lastVertices, i));
        return;
    }

    const int frame = BinarySearch(frames, time);
    // frameVertices runs parallel to frames, one vertex list for each key time, so the same index
    // serves both.
    const std::vector<float>& prevVertices = frameVertices[static_cast<size_t>(frame - 1)];
    const std::vector<float>& nextVertices = frameVertices[static_cast<size_t>(frame)];
    const float frameTime = frames[static_cast<size_t>(frame)];
    const float percent = GetCurvePercent(
        frame - 1, 1 - (time - frameTime) / (frames[static_cast<size_t>(frame - 1)] - frameTime));
    for (size_t i = 0; i < vertexCount; ++i) {
        const float prev = keyAt(prevVertices, i);
        blendVertex(i, prev + (keyAt(nextVertices, i) - prev) * percent);
    }
}

// Collects the events with lastTime < key time <= time, in key order. Excluding lastTime and
// including time means that calls over adjoining spans report an event on the border once. The
// pose is not touched; alpha, blend and direction are only passed on.
void EventTimeline::Apply(Skeleton& skeleton, float lastTime, float time, EventList* firedEvents, float alpha,
                          MixBlend blend, MixDirection direction) const {
    if (!firedEvents || frames.empty())
        return;
    const int frameCount = static_cast<int>(frames.size());
    if (lastTime > time) {
        // Looped: the events after lastTime first, then from the start.
        Apply(skeleton, lastTime, std::numeric_limits<float>::max(), firedEvents, alpha, blend, direction);
        // Any value before the first key would do; -1 makes a key at 0 fire again after the loop.
        // With keys at 0.1 and 0.9, lastTime 0.8 and time 0.2, the inner call adds 0.9 and the
        // code below adds 0.1.
        lastTime = -1;
    } else if (lastTime >= frames.back()) {
        return;
    }
    if (time < frames[0])
        return;
    int frame;
    // BinarySearch can't return the first key, so a span that starts before it is handled apart.
    if (lastTime < frames[0]) {
        frame = 0;
    } else {
        frame = BinarySearch(frames, lastTime);
        if (frame >= frameCount)
            return;  // a single key at or before lastTime (a loop over negative times)
        const float frameTime = frames[static_cast<size_t>(frame)];
        // Events may share a time; the start goes back to the first of such a group so that they
        // are reported together.
        while (frame > 0 && frames[static_cast<size_t>(frame - 1)] == frameTime)
            --frame;
    }
    for (; frame < frameCount && time >= frames[static_cast<size_t>(frame)]; ++frame)
        firedEvents->push_back(events[static_cast<size_t>(frame)]);
}

// Rearranges the skeleton's list of slot pointers; the slots and their indices stay put. Like
// attachments, the order changes in steps and alpha is not used.
void DrawOrderTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float, MixBlend blend,
                              MixDirection direction) const {
    ExposedList<Slot*>& drawOrder = skeleton.DrawOrder();
    const ExposedList<Slot*>& slots = skeleton.Slots();
    if (frames.empty())
        return;
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup)
            drawOrder = slots;
        return;
    }
    if (time < frames[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First)
            drawOrder = slots;
        return;
    }
    const size_t frame =
        !(time < frames.back()) ? frames.size() - 1 : static_cast<size_t>(BinarySearch(frames, time) - 1);
    const std::vector<int>& order = drawOrders[frame];
    // An empty key is the setup order; so is a key made for a different slot
    // count or with an index outside the slots.
    bool valid = order.size() == slots.size();
    // The whole key is checked before anything is written, so a bad index can't leave a
    // half-changed draw order.
    for (size_t i = 0; valid && i < order.size(); ++i)
        valid = order[i] >= 0 && order[i] < slots.Count();
    if (!valid) {
        drawOrder = slots;
        return;
    }
    drawOrder.resize(slots.size());
    // order[i] is the slot drawn at position i: the key 2, 0, 1 draws slot 2 first, then 0, then
    // 1.
    for (size_t i = 0; i < order.size(); ++i)
        drawOrder[i] = slots[static_cast<size_t>(order[i])];
}

void IkConstraintTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                 MixBlend blend, MixDirection direction) const {
    IkConstraint* constraint = ActiveConstraint(skeleton.IkConstraints(), ikConstraintIndex);
    if (!constraint || frames.empty())
        return;
    const IkConstraintData& data = constraint->Data();
    auto setupDiscrete = [&] {
        constraint->bendDirection = data.bendDirection;
        constraint->compress = data.compress;
        constraint->stretch = data.stretch;
    };
    if (time < frames[0]) {
        if (blend != MixBlend::Setup && blend != MixBlend::First)
            return;
        MixTowardSetup<kIkFields>(*constraint, data, alpha, blend);
        // Bend direction and flags have no value in between, so with First they jump to setup even
        // at a small alpha, while mix and softness move gradually.
        setupDiscrete();
        return;
    }
    float v[ENTRIES];
    // Sample fills v for all values of the key, but only v[1] and v[2] are used. The others are
    // read from the returned key, because an interpolated bend direction or flag would mean
    // nothing.
    const size_t key = static_cast<size_t>(Sample(*this, time, v));
    MixTowardKeys<kIkFields>(*constraint, data, v, alpha, blend);
    // The discrete fields take the key's values mixing in; mixing out, Setup
    // puts them back to setup and the other blends keep the pose's.
    if (direction == MixDirection::In) {
        constraint->bendDirection = static_cast<int>(frames[key + 3]);
        constraint->compress = frames[key + 4] != 0;
        constraint->stretch = frames[key + 5] != 0;
    } else if (blend == MixBlend::Setup) {
        setupDiscrete();
    }
}

void TransformConstraintTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                        MixBlend blend, MixDirection) const {
    // The four mixes are absolute values. A missing or inactive constraint becomes nullptr and is
    // skipped.
    ApplyToPose<kTransformFields>(*this,
                                  ActiveConstraint(skeleton.TransformConstraints(), transformConstraintIndex),
                                  time, alpha, blend);
}

void PathConstraintPositionTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                           MixBlend blend, MixDirection) const {
    ApplyToPose<kPathPositionFields>(*this, ActiveConstraint(skeleton.PathConstraints(), pathConstraintIndex),
                                     time, alpha, blend);
}

void PathConstraintSpacingTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                          MixBlend blend, MixDirection) const {
    ApplyToPose<kPathSpacingFields>(*this, ActiveConstraint(skeleton.PathConstraints(), pathConstraintIndex),
                                    time, alpha, blend);
}

void PathConstraintMixTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                      MixBlend blend, MixDirection) const {
    ApplyToPose<kPathMixFields>(*this, ActiveConstraint(skeleton.PathConstraints(), pathConstraintIndex),
                                time, alpha, blend);
}

// Applies the timelines in list order to one shared skeleton, so a later timeline that touches the
// same value mixes on top of an earlier one.
void Animation::Apply(Skeleton& skeleton, float lastTime, float time, bool loop, EventList* events,
                      float alpha, MixBlend blend, MixDirection direction) const {
    // A duration of 0 is left out because fmod by 0 gives NaN.
    if (loop && duration_ != 0) {
        time = std::fmod(time, duration_);
        // Both times are wrapped separately: with duration 2, the span 1.9 to 2.1 becomes 1.9 to
        // 0.1, and lastTime > time is how EventTimeline sees the loop. A negative lastTime is
        // kept, so that it still lies before a key at 0 and that event fires on the first call.
        if (lastTime > 0)
            lastTime = std::fmod(lastTime, duration_);
    }
    for (const auto& timeline : timelines_)
        timeline->Apply(skeleton, lastTime, time, events, alpha, blend, direction);
}

}  // namespace Spine
