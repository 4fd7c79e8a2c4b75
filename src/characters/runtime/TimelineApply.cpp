// How each timeline poses a skeleton at a time, mixed by alpha and blend.
// Timelines name bones, slots and constraints by index; an index the skeleton
// does not have (an animation of another skeleton) leaves the pose alone.
#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/runtime/Animation.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SpineMath.h"

namespace Spine {

using namespace MathUtils;

int BinarySearch(const std::vector<float>& values, float target, int step) {
    int low = 0;
    int high = static_cast<int>(values.size()) / step - 2;
    if (high <= 0)
        return step;
    int current = high >> 1;
    while (true) {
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
    const std::vector<float>& frames = timeline.frames;
    const size_t last = frames.size() - E;
    if (!(time < frames[last])) {
        for (int k = 1; k < E; ++k)
            out[k] = frames[last + static_cast<size_t>(k)];
        return static_cast<int>(last);
    }
    const int frame = BinarySearch(frames, time, E);
    const size_t next = static_cast<size_t>(frame), prev = next - E;
    const float frameTime = frames[next];
    const float percent =
        timeline.GetCurvePercent(frame / E - 1, 1 - (time - frameTime) / (frames[prev] - frameTime));
    for (int k = 1; k < E; ++k) {
        const float from = frames[prev + static_cast<size_t>(k)];
        out[k] = from + (frames[next + static_cast<size_t>(k)] - from) * percent;
    }
    return static_cast<int>(prev);
}

}  // namespace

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
        r = prevRotation + WrapDegrees(frames[next + 1] - prevRotation) * percent;
        r = WrapDegrees(r);
    }
    switch (blend) {
        case MixBlend::Setup:
            bone->rotation = setup + r * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            bone->rotation += WrapDegrees(r + setup - bone->rotation) * alpha;
            break;
        case MixBlend::Add:
            bone->rotation += r * alpha;
            break;
    }
}

// Blends a pair of local values (translation or shear) toward setup + the sampled
// key offsets v[1], v[2]; with no sample (before the first key) only Setup and
// First move back toward the setup values.
static void BlendPair(float& a, float& b, float setupA, float setupB, const float* v, float alpha,
                      MixBlend blend) {
    if (!v) {
        if (blend == MixBlend::Setup) {
            a = setupA;
            b = setupB;
        } else if (blend == MixBlend::First) {
            a += (setupA - a) * alpha;
            b += (setupB - b) * alpha;
        }
        return;
    }
    switch (blend) {
        case MixBlend::Setup:
            a = setupA + v[1] * alpha;
            b = setupB + v[2] * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            a += (setupA + v[1] - a) * alpha;
            b += (setupB + v[2] - b) * alpha;
            break;
        case MixBlend::Add:
            a += v[1] * alpha;
            b += v[2] * alpha;
            break;
    }
}

void TranslateTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                              MixDirection) const {
    Bone* bone = PosableBone(skeleton, boneIndex);
    if (!bone || frames.empty())
        return;
    const BoneData& data = bone->Data();
    float v[ENTRIES];
    const bool beforeFirst = time < frames[0];  // false for NaN: sampled
    if (!beforeFirst)
        Sample(*this, time, v);
    BlendPair(bone->x, bone->y, data.x, data.y, beforeFirst ? nullptr : v, alpha, blend);
}

void ScaleTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                          MixDirection direction) const {
    Bone* bone = PosableBone(skeleton, boneIndex);
    if (!bone || frames.empty())
        return;
    const BoneData& data = bone->Data();
    if (time < frames[0]) {
        if (blend == MixBlend::Setup) {
            bone->scaleX = data.scaleX;
            bone->scaleY = data.scaleY;
        } else if (blend == MixBlend::First) {
            bone->scaleX += (data.scaleX - bone->scaleX) * alpha;
            bone->scaleY += (data.scaleY - bone->scaleY) * alpha;
        }
        return;
    }
    float v[ENTRIES];
    Sample(*this, time, v);
    const float x = v[1] * data.scaleX, y = v[2] * data.scaleY;
    if (alpha == 1) {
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
                bone->scaleX = bx + (std::fabs(x) * Sign(bx) - data.scaleX) * alpha;
                bone->scaleY = by + (std::fabs(y) * Sign(by) - data.scaleY) * alpha;
                break;
        }
        return;
    }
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
            bone->scaleX = std::fabs(bone->scaleX) * bx + (x - std::fabs(data.scaleX) * bx) * alpha;
            bone->scaleY = std::fabs(bone->scaleY) * by + (y - std::fabs(data.scaleY) * by) * alpha;
            break;
    }
}

void ShearTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                          MixDirection) const {
    // Shear still applies to bones that ignore translation, rotation and scale.
    Bone* bone = At(skeleton.Bones(), boneIndex);
    if (!bone || !bone->active || frames.empty())
        return;
    const BoneData& data = bone->Data();
    float v[ENTRIES];
    const bool beforeFirst = time < frames[0];  // false for NaN: sampled
    if (!beforeFirst)
        Sample(*this, time, v);
    BlendPair(bone->shearX, bone->shearY, data.shearX, data.shearY, beforeFirst ? nullptr : v, alpha, blend);
}

namespace {

Slot* ActiveSlot(Skeleton& skeleton, int index) {
    Slot* slot = At(skeleton.Slots(), index);
    return slot && slot->GetBone().active ? slot : nullptr;
}

}  // namespace

void ColorTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                          MixDirection) const {
    Slot* slot = ActiveSlot(skeleton, slotIndex);
    if (!slot || frames.empty())
        return;
    const SlotData& data = slot->Data();
    if (time < frames[0]) {
        if (blend == MixBlend::Setup) {
            slot->r = data.r, slot->g = data.g, slot->b = data.b, slot->a = data.a;
        } else if (blend == MixBlend::First) {
            slot->r += (data.r - slot->r) * alpha;
            slot->g += (data.g - slot->g) * alpha;
            slot->b += (data.b - slot->b) * alpha;
            slot->a += (data.a - slot->a) * alpha;
        }
        return;
    }
    float v[ENTRIES];
    Sample(*this, time, v);
    if (alpha == 1) {
        slot->r = v[1], slot->g = v[2], slot->b = v[3], slot->a = v[4];
        return;
    }
    if (blend == MixBlend::Setup)
        slot->r = data.r, slot->g = data.g, slot->b = data.b, slot->a = data.a;
    slot->r += (v[1] - slot->r) * alpha;
    slot->g += (v[2] - slot->g) * alpha;
    slot->b += (v[3] - slot->b) * alpha;
    slot->a += (v[4] - slot->a) * alpha;
}

void TwoColorTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                             MixDirection) const {
    Slot* slot = ActiveSlot(skeleton, slotIndex);
    if (!slot || frames.empty())
        return;
    const SlotData& data = slot->Data();
    auto setup = [&] {
        slot->r = data.r, slot->g = data.g, slot->b = data.b, slot->a = data.a;
        slot->r2 = data.r2, slot->g2 = data.g2, slot->b2 = data.b2;
    };
    if (time < frames[0]) {
        if (blend == MixBlend::Setup) {
            setup();
        } else if (blend == MixBlend::First) {
            slot->r += (data.r - slot->r) * alpha;
            slot->g += (data.g - slot->g) * alpha;
            slot->b += (data.b - slot->b) * alpha;
            slot->a += (data.a - slot->a) * alpha;
            slot->r2 += (data.r2 - slot->r2) * alpha;
            slot->g2 += (data.g2 - slot->g2) * alpha;
            slot->b2 += (data.b2 - slot->b2) * alpha;
        }
        return;
    }
    float v[ENTRIES];
    Sample(*this, time, v);
    if (alpha == 1) {
        slot->r = v[1], slot->g = v[2], slot->b = v[3], slot->a = v[4];
        slot->r2 = v[5], slot->g2 = v[6], slot->b2 = v[7];
        return;
    }
    if (blend == MixBlend::Setup)
        setup();
    slot->r += (v[1] - slot->r) * alpha;
    slot->g += (v[2] - slot->g) * alpha;
    slot->b += (v[3] - slot->b) * alpha;
    slot->a += (v[4] - slot->a) * alpha;
    slot->r2 += (v[5] - slot->r2) * alpha;
    slot->g2 += (v[6] - slot->g2) * alpha;
    slot->b2 += (v[7] - slot->b2) * alpha;
}

namespace {

void SetSlotAttachment(Skeleton& skeleton, Slot& slot, const std::string* name) {
    slot.SetAttachment(name ? skeleton.GetAttachment(slot.Data().index, *name) : nullptr);
}

const std::string* SetupName(const Slot& slot) {
    return slot.Data().hasAttachmentName ? &slot.Data().attachmentName : nullptr;
}

}  // namespace

void AttachmentTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float, MixBlend blend,
                               MixDirection direction) const {
    Slot* slot = ActiveSlot(skeleton, slotIndex);
    if (!slot || frames.empty())
        return;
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
    const size_t index =
        !(time < frames.back()) ? frames.size() - 1 : static_cast<size_t>(BinarySearch(frames, time) - 1);
    SetSlotAttachment(skeleton, *slot, hasAttachmentName[index] ? &attachmentNames[index] : nullptr);
}

void DeformTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha, MixBlend blend,
                           MixDirection) const {
    Slot* slot = ActiveSlot(skeleton, slotIndex);
    if (!slot || frames.empty() || !attachment)
        return;
    auto* vertexAttachment = dynamic_cast<VertexAttachment*>(slot->GetAttachment().get());
    if (!vertexAttachment || vertexAttachment->deformAttachment != attachment.get())
        return;

    // Everything works on the attachment's own deform length: a key with more
    // values than that leaves the rest out, one with fewer reads no value
    // past its end (the missing values mean "not deformed").
    const bool weighted = vertexAttachment->IsWeighted();
    const std::vector<float>& setupVertices = vertexAttachment->vertices;
    const size_t vertexCount = static_cast<size_t>(DeformLength(*vertexAttachment));
    auto setupAt = [&](size_t i) { return weighted ? 0.0f : setupVertices[i]; };
    auto keyAt = [&](const std::vector<float>& key, size_t i) {
        return i < key.size() ? key[i] : setupAt(i);
    };

    ExposedList<float>& deformArray = slot->deform;
    if (deformArray.empty())
        blend = MixBlend::Setup;

    if (time < frames[0]) {
        switch (blend) {
            case MixBlend::Setup:
                deformArray.Clear();
                return;
            case MixBlend::First: {
                if (alpha == 1) {
                    deformArray.Clear();
                    return;
                }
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

    if (!(time < frames.back())) {
        const std::vector<float>& lastVertices = frameVertices.back();
        for (size_t i = 0; i < vertexCount; ++i) {
            const float value = keyAt(lastVertices, i);
            if (alpha == 1) {
                deform[i] = blend == MixBlend::Add ? deform[i] + value - setupAt(i) : value;
                continue;
            }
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
        }
        return;
    }

    const int frame = BinarySearch(frames, time);
    const std::vector<float>& prevVertices = frameVertices[static_cast<size_t>(frame - 1)];
    const std::vector<float>& nextVertices = frameVertices[static_cast<size_t>(frame)];
    const float frameTime = frames[static_cast<size_t>(frame)];
    const float percent = GetCurvePercent(
        frame - 1, 1 - (time - frameTime) / (frames[static_cast<size_t>(frame - 1)] - frameTime));
    for (size_t i = 0; i < vertexCount; ++i) {
        const float prev = keyAt(prevVertices, i);
        const float value = prev + (keyAt(nextVertices, i) - prev) * percent;
        if (alpha == 1) {
            deform[i] = blend == MixBlend::Add ? deform[i] + value - setupAt(i) : value;
            continue;
        }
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
    }
}

void EventTimeline::Apply(Skeleton& skeleton, float lastTime, float time, EventList* firedEvents, float alpha,
                          MixBlend blend, MixDirection direction) const {
    if (!firedEvents || frames.empty())
        return;
    const int frameCount = static_cast<int>(frames.size());
    if (lastTime > time) {
        // Looped: the events after lastTime first, then from the start.
        Apply(skeleton, lastTime, std::numeric_limits<float>::max(), firedEvents, alpha, blend, direction);
        lastTime = -1;
    } else if (lastTime >= frames.back()) {
        return;
    }
    if (time < frames[0])
        return;
    int frame;
    if (lastTime < frames[0]) {
        frame = 0;
    } else {
        frame = BinarySearch(frames, lastTime);
        if (frame >= frameCount)
            return;  // a single key at or before lastTime (a loop over negative times)
        const float frameTime = frames[static_cast<size_t>(frame)];
        while (frame > 0 && frames[static_cast<size_t>(frame - 1)] == frameTime)
            --frame;
    }
    for (; frame < frameCount && time >= frames[static_cast<size_t>(frame)]; ++frame)
        firedEvents->push_back(events[static_cast<size_t>(frame)]);
}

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
    for (size_t i = 0; valid && i < order.size(); ++i)
        valid = order[i] >= 0 && order[i] < slots.Count();
    if (!valid) {
        drawOrder = slots;
        return;
    }
    drawOrder.resize(slots.size());
    for (size_t i = 0; i < order.size(); ++i)
        drawOrder[i] = slots[static_cast<size_t>(order[i])];
}

void IkConstraintTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                 MixBlend blend, MixDirection direction) const {
    IkConstraint* constraint = At(skeleton.IkConstraints(), ikConstraintIndex);
    if (!constraint || !constraint->active || frames.empty())
        return;
    const IkConstraintData& data = constraint->Data();
    if (time < frames[0]) {
        if (blend == MixBlend::Setup) {
            constraint->mix = data.mix;
            constraint->softness = data.softness;
        } else if (blend == MixBlend::First) {
            constraint->mix += (data.mix - constraint->mix) * alpha;
            constraint->softness += (data.softness - constraint->softness) * alpha;
        } else {
            return;
        }
        constraint->bendDirection = data.bendDirection;
        constraint->compress = data.compress;
        constraint->stretch = data.stretch;
        return;
    }
    float v[ENTRIES];
    const size_t key = static_cast<size_t>(Sample(*this, time, v));
    const int keyBend = static_cast<int>(frames[key + 3]);
    const bool keyCompress = frames[key + 4] != 0, keyStretch = frames[key + 5] != 0;
    if (blend == MixBlend::Setup) {
        constraint->mix = data.mix + (v[1] - data.mix) * alpha;
        constraint->softness = data.softness + (v[2] - data.softness) * alpha;
        if (direction == MixDirection::Out) {
            constraint->bendDirection = data.bendDirection;
            constraint->compress = data.compress;
            constraint->stretch = data.stretch;
        } else {
            constraint->bendDirection = keyBend;
            constraint->compress = keyCompress;
            constraint->stretch = keyStretch;
        }
        return;
    }
    constraint->mix += (v[1] - constraint->mix) * alpha;
    constraint->softness += (v[2] - constraint->softness) * alpha;
    if (direction == MixDirection::In) {
        constraint->bendDirection = keyBend;
        constraint->compress = keyCompress;
        constraint->stretch = keyStretch;
    }
}

void TransformConstraintTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                        MixBlend blend, MixDirection) const {
    TransformConstraint* constraint = At(skeleton.TransformConstraints(), transformConstraintIndex);
    if (!constraint || !constraint->active || frames.empty())
        return;
    const TransformConstraintData& data = constraint->Data();
    if (time < frames[0]) {
        if (blend == MixBlend::Setup) {
            constraint->rotateMix = data.rotateMix;
            constraint->translateMix = data.translateMix;
            constraint->scaleMix = data.scaleMix;
            constraint->shearMix = data.shearMix;
        } else if (blend == MixBlend::First) {
            constraint->rotateMix += (data.rotateMix - constraint->rotateMix) * alpha;
            constraint->translateMix += (data.translateMix - constraint->translateMix) * alpha;
            constraint->scaleMix += (data.scaleMix - constraint->scaleMix) * alpha;
            constraint->shearMix += (data.shearMix - constraint->shearMix) * alpha;
        }
        return;
    }
    float v[ENTRIES];
    Sample(*this, time, v);
    if (blend == MixBlend::Setup) {
        constraint->rotateMix = data.rotateMix + (v[1] - data.rotateMix) * alpha;
        constraint->translateMix = data.translateMix + (v[2] - data.translateMix) * alpha;
        constraint->scaleMix = data.scaleMix + (v[3] - data.scaleMix) * alpha;
        constraint->shearMix = data.shearMix + (v[4] - data.shearMix) * alpha;
    } else {
        constraint->rotateMix += (v[1] - constraint->rotateMix) * alpha;
        constraint->translateMix += (v[2] - constraint->translateMix) * alpha;
        constraint->scaleMix += (v[3] - constraint->scaleMix) * alpha;
        constraint->shearMix += (v[4] - constraint->shearMix) * alpha;
    }
}

namespace {

// A path constraint value (position or spacing) keyed by a timeline.
template <class Timeline>
void ApplyPathValue(const Timeline& timeline, Skeleton& skeleton, float time, float alpha, MixBlend blend,
                    float PathConstraint::*value, float PathConstraintData::*setupValue) {
    PathConstraint* constraint = At(skeleton.PathConstraints(), timeline.pathConstraintIndex);
    if (!constraint || !constraint->active || timeline.frames.empty())
        return;
    const float setup = constraint->Data().*setupValue;
    float& current = constraint->*value;
    if (time < timeline.frames[0]) {
        if (blend == MixBlend::Setup)
            current = setup;
        else if (blend == MixBlend::First)
            current += (setup - current) * alpha;
        return;
    }
    float v[2];
    Sample(timeline, time, v);
    if (blend == MixBlend::Setup)
        current = setup + (v[1] - setup) * alpha;
    else
        current += (v[1] - current) * alpha;
}

}  // namespace

void PathConstraintPositionTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                           MixBlend blend, MixDirection) const {
    ApplyPathValue(*this, skeleton, time, alpha, blend, &PathConstraint::position,
                   &PathConstraintData::position);
}

void PathConstraintSpacingTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                          MixBlend blend, MixDirection) const {
    ApplyPathValue(*this, skeleton, time, alpha, blend, &PathConstraint::spacing,
                   &PathConstraintData::spacing);
}

void PathConstraintMixTimeline::Apply(Skeleton& skeleton, float, float time, EventList*, float alpha,
                                      MixBlend blend, MixDirection) const {
    PathConstraint* constraint = At(skeleton.PathConstraints(), pathConstraintIndex);
    if (!constraint || !constraint->active || frames.empty())
        return;
    const PathConstraintData& data = constraint->Data();
    if (time < frames[0]) {
        if (blend == MixBlend::Setup) {
            constraint->rotateMix = data.rotateMix;
            constraint->translateMix = data.translateMix;
        } else if (blend == MixBlend::First) {
            constraint->rotateMix += (data.rotateMix - constraint->rotateMix) * alpha;
            constraint->translateMix += (data.translateMix - constraint->translateMix) * alpha;
        }
        return;
    }
    float v[ENTRIES];
    Sample(*this, time, v);
    if (blend == MixBlend::Setup) {
        constraint->rotateMix = data.rotateMix + (v[1] - data.rotateMix) * alpha;
        constraint->translateMix = data.translateMix + (v[2] - data.translateMix) * alpha;
    } else {
        constraint->rotateMix += (v[1] - constraint->rotateMix) * alpha;
        constraint->translateMix += (v[2] - constraint->translateMix) * alpha;
    }
}

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, bool loop, EventList* events,
                      float alpha, MixBlend blend, MixDirection direction) const {
    if (loop && duration_ != 0) {
        time = std::fmod(time, duration_);
        if (lastTime > 0)
            lastTime = std::fmod(lastTime, duration_);
    }
    for (const auto& timeline : timelines_)
        timeline->Apply(skeleton, lastTime, time, events, alpha, blend, direction);
}

}  // namespace Spine
