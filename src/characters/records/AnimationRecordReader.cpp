// The phone-side half of the binary animation record: bytes to a runtime
// animation of a loaded skeleton, parsed on the background worker.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "characters/records/SpineUtil.h"
#include "characters/runtime/Attachments.h"
#include "characters/runtime/ReadBudget.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SpineException.h"
#include "core/threads/LoomSingleton.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

using namespace Spine;

namespace {

// Smallest encodings, so that a count can be checked against the bytes left
// before anything is allocated for it.
constexpr int64_t kString = 5;
// The smallest record entry that has a name and a count after it: 5 bytes of string plus a 4-byte
// integer, so 9.
constexpr int64_t kNamedCount = kString + 4;
// A timeline starts with one type byte and a 4-byte frame count. Its frames are left out here,
// since a timeline may have none.
constexpr int64_t kTimelineHead = 1 + 4;

// Reads a count and rejects it when the bytes left cannot hold that many entries of minBytes each,
// so callers can size containers from it. With 100 bytes left and minBytes 9, a count of 11 passes
// (99) and 12 throws (108).
int32_t ReadCount(DataReader& dr, int64_t minBytes) {
    const int32_t count = dr.ReadInt32();
    // Taken after the count itself was read, so its four bytes are not counted as room for
    // entries.
    const int64_t left = static_cast<int64_t>(dr.m_Data.size()) - dr.m_Index;
    // The product is formed in 64 bits; a large count times minBytes would overflow 32 bits and
    // could slip under the limit.
    if (count < 0 || static_cast<int64_t>(count) * minBytes > left)
        throw std::out_of_range("Invalid count in animation record: " + std::to_string(count));
    return count;
}

// A curve describes the way from key i to key i + 1, so the last key has none in the stream.
// Reading one there would consume the first byte of whatever follows.
std::optional<SpineUtil::CurveData> CurveUnlessLast(DataReader& dr, int32_t i, int32_t n) {
    if (i + 1 < n)
        return SpineUtil::CurveData::ReadCurve(dr);
    return std::nullopt;
}

// n recorded frames: each one's time, what readValues reads into it, then its
// curve unless it is the last.
template <class Frame, class ReadValues>
void ReadFrames(DataReader& dr, std::vector<Frame>& frames, int32_t n, ReadValues&& readValues) {
    // The caller must have checked n against the bytes left, because this allocates all frames at
    // once. Nothing resizes the vector inside the loop, so the reference f stays valid.
    frames.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        Frame& f = frames[static_cast<size_t>(i)];
        f.Time = dr.ReadFloat();
        readValues(f);
        f.Curve = CurveUnlessLast(dr, i, n);
    }
}

// The last frame of a record arrives here with no curve, and the timeline is then left untouched
// for that index.
void ApplyCurve(const std::optional<SpineUtil::CurveData>& curve, CurveTimeline& timeline, int frameIndex) {
    if (curve)
        curve->ApplyTo(timeline, frameIndex);
}

}  // namespace

// Consumes one byte for a stepped, linear or other type, and four further floats only for a
// Bezier, 17 bytes in all. The reader is out of step for the rest of the record if this differs
// from what was written.
SpineUtil::CurveData SpineUtil::CurveData::ReadCurve(DataReader& dr) {
    CurveData data;
    data.type = dr.ReadByte();
    if (data.type == CURVE_BEZIER) {
        data.curve = dr.ReadFloat();
        data.c2 = dr.ReadFloat();
        data.c3 = dr.ReadFloat();
        data.c4 = dr.ReadFloat();
    }
    return data;
}

// Types other than stepped and Bezier set nothing, so the frame keeps the curve state the timeline
// was constructed with.
void SpineUtil::CurveData::ApplyTo(CurveTimeline& timeline, int frameIndex) const {
    if (type == CURVE_STEPPED)
        timeline.SetStepped(frameIndex);
    else if (type == CURVE_BEZIER)
        timeline.SetCurve(frameIndex, curve, c2, c3, c4);
}

// Reads and applies in one go, for the sections that fill their timelines straight from the
// stream. Records read beforehand keep the CurveData and apply it later through ApplyCurve.
void SpineUtil::ReadCurve(DataReader& dr, int32_t frameIndex, CurveTimeline& timeline) {
    CurveData::ReadCurve(dr).ApplyTo(timeline, frameIndex);
}

SpineUtil::TransformData SpineUtil::TransformData::ReadTransform(DataReader& dr) {
    TransformData data;
    data.ConstraintName = dr.ReadString();
    // Twenty bytes are the time and four mix floats. The curve byte is not included because the
    // last frame has none.
    const int32_t n = ReadCount(dr, 20);
    ReadFrames(dr, data.frames, n, [&](FrameData& f) {
        f.RotateMix = dr.ReadFloat();
        f.TranslateMix = dr.ReadFloat();
        f.ScaleMix = dr.ReadFloat();
        f.ShearMix = dr.ReadFloat();
    });
    return data;
}

// Reads the whole constraint entry without looking at the skeleton, so the reader ends at the next
// entry even when Path() then drops this one.
SpineUtil::PathData SpineUtil::PathData::ReadPath(DataReader& dr) {
    PathData data;
    data.ConstraintName = dr.ReadString();
    const int32_t timelines = ReadCount(dr, kNamedCount);
    for (int32_t t = 0; t < timelines; ++t) {
        TimeLineData timeline;
        timeline.Name = dr.ReadString();
        const bool value = timeline.Name == "position" || timeline.Name == "spacing";
        const bool mix = timeline.Name == "mix";
        // Read directly instead of through ReadCount, because the smallest frame size depends on
        // the timeline's name.
        const int32_t n = dr.ReadInt32();
        if (n < 0)
            throw std::out_of_range("Invalid count in animation record: " + std::to_string(n));
        // For any other name only the count is consumed. The timeline is still stored, with no
        // frames, and Path() skips it for that reason.
        if (value || mix) {
            const int64_t left = static_cast<int64_t>(dr.m_Data.size()) - dr.m_Index;
            // A position or spacing frame is time and value, 8 bytes; a mix frame is time and two
            // mixes, 12 bytes. With 30 bytes left, three position frames pass (24) and three mix
            // frames throw (36).
            if (static_cast<int64_t>(n) * (value ? 8 : 12) > left)
                throw std::out_of_range("Invalid count in animation record: " + std::to_string(n));
            ReadFrames(dr, timeline.frames, n, [&](FrameData& f) {
                if (value) {
                    f.Value = dr.ReadFloat();
                } else {
                    f.RotateMix = dr.ReadFloat();
                    f.TranslateMix = dr.ReadFloat();
                }
            });
        }
        data.TimeLineDatas.push_back(std::move(timeline));
    }
    return data;
}

// Collects one skin's deform entries, nested as slot, attachment, frames. It touches no skeleton
// data, which lets Deform() call it before taking the mutex.
SpineUtil::DeformData SpineUtil::DeformData::ReadDeform(DataReader& dr) {
    DeformData data;
    data.SkinName = dr.ReadString();
    const int32_t slots = ReadCount(dr, kNamedCount);
    for (int32_t s = 0; s < slots; ++s) {
        SlotData slot;
        slot.SlotName = dr.ReadString();
        const int32_t attachments = ReadCount(dr, kNamedCount);
        for (int32_t a = 0; a < attachments; ++a) {
            TimeLineData timeline;
            timeline.Name = dr.ReadString();
            // Nine bytes are the time, the offset and the flag that says whether vertices follow.
            const int32_t n = ReadCount(dr, 9);
            ReadFrames(dr, timeline.FrameDatas, n, [&](FrameData& f) {
                f.Offset = dr.ReadInt32();
                // Without the flag, Vertices stays unset, and MakeDeformTimeline turns such a
                // frame into the undeformed shape.
                if (dr.ReadBool())
                    f.Vertices = dr.ReadFloatArray();
            });
            slot.TimeLineDatas.push_back(std::move(timeline));
        }
        data.SlotDatas.push_back(std::move(slot));
    }
    return data;
}

namespace {

// Holds the state of one parse: the shared reader, the target skeleton, and the timelines and
// duration gathered so far. The section methods advance the same reader, so they must run in
// record order and must consume an entry's bytes even when its bone, slot or constraint is
// unknown.
class AnimationParse {
  public:
    // The budget starts from the bytes left in the reader. The min keeps the unsigned subtraction
    // from wrapping when the index lies beyond the data; the result is then 0.
    AnimationParse(DataReader& dr, SkeletonData& data, float s)
        : dr(dr),
          data(data),
          s(s),
          budget(dr.m_Data.size() - std::min<size_t>(dr.m_Data.size(), dr.m_Index)) {}

    // The timeline's keys must be set before this call, since LastTime is read here. The animation
    // lasts as long as its latest key: timelines ending at 1.2 and 0.8 give 1.2.
    void Add(std::shared_ptr<Timeline> timeline) {
        duration = std::max(duration, timeline->LastTime());
        timelines.Add(std::move(timeline));
    }

    // Adds the timeline (when there is one) for a target the skeleton has.
    template <class T>
    void AddFor(const std::shared_ptr<T>& timeline, int index, int T::*target) {
        // The timeline is null for zero frames and the index is negative for a name the skeleton
        // lacks. Either way it is dropped here, after its bytes were consumed.
        if (timeline && index >= 0) {
            (*timeline).*target = index;
            Add(timeline);
        }
    }

    // Keys read from the stream: readKey(f) reads and sets key f, then the
    // curve that follows every key but the last is read.
    template <class T, class ReadKey>
    void StreamedKeys(const std::shared_ptr<T>& timeline, int32_t frames, ReadKey&& readKey) {
        // With zero frames the loop never runs, so a null timeline is not dereferenced; Slots()
        // and Ik() rely on this.
        for (int32_t f = 0; f < frames; ++f) {
            readKey(f);
            if (f + 1 < frames)
                SpineUtil::ReadCurve(dr, f, *timeline);
        }
    }

    // Keys of a record read beforehand: setKey(f, frame) sets key f, then its
    // curve is applied; the timeline joins the animation.
    template <class T, class Frame, class SetKey>
    void RecordedKeys(const std::shared_ptr<T>& timeline, const std::vector<Frame>& frames, SetKey&& setKey) {
        // Unlike AddFor, this adds the timeline unconditionally. Callers set its target index and
        // rule out empty records first.
        for (size_t f = 0; f < frames.size(); ++f) {
            setKey(static_cast<int>(f), frames[f]);
            ApplyCurve(frames[f].Curve, *timeline, static_cast<int>(f));
        }
        Add(timeline);
    }

    void Slots() {
        const int32_t count = ReadCount(dr, kNamedCount);
        for (int32_t i = 0; i < count; ++i) {
            const std::string slotName = dr.ReadString();
            // A negative index does not stop the loop below: the slot's timelines still have to be
            // read past, and AddFor discards them.
            const int slotIndex = data.FindSlotIndex(slotName);
            const int32_t timelineCount = ReadCount(dr, kTimelineHead);
            for (int32_t t = 0; t < timelineCount; ++t) {
                const uint8_t type = dr.ReadByte();
                // Not read through ReadCount because the frame size depends on the type; CheckLeft
                // follows in the branch that knows it.
                const int32_t frames = dr.ReadInt32();
                if (frames < 0)
                    throw std::out_of_range("Invalid count in animation record");
                if (type == 0) {
                    // An attachment key is a name and a 4-byte time. The check comes before the
                    // timeline is allocated for that many frames.
                    CheckLeft(frames, kString + 4);
                    std::shared_ptr<AttachmentTimeline> timeline =
                        frames > 0 ? std::make_shared<AttachmentTimeline>(frames) : nullptr;
                    for (int32_t f = 0; f < frames; ++f) {
                        std::string name = dr.ReadString();
                        const float time = dr.ReadFloat();
                        // Must be worked out before the name is moved into SetFrame. An empty
                        // string is passed on as a key without an attachment name.
                        const bool hasName = !name.empty();
                        timeline->SetFrame(f, time, std::move(name), hasName);
                    }
                    AddFor(timeline, slotIndex, &AttachmentTimeline::slotIndex);
                } else if (type == 1 && version >= 3) {
                    CheckLeft(frames, 20);
                    std::shared_ptr<ColorTimeline> timeline =
                        frames > 0 ? std::make_shared<ColorTimeline>(frames) : nullptr;
                    StreamedKeys(timeline, frames, [&](int32_t f) {
                        // Declarators in one declaration are evaluated left to right, so the reads
                        // follow the stream. Written as arguments of SetFrame, their order would
                        // be unspecified.
                        const float time = dr.ReadFloat(), r = dr.ReadFloat(), g = dr.ReadFloat(),
                                    b = dr.ReadFloat(), a = dr.ReadFloat();
                        timeline->SetFrame(f, time, r, g, b, a);
                    });
                    AddFor(timeline, slotIndex, &ColorTimeline::slotIndex);
                }
                // Any other type carries no frames.
            }
        }
    }

    void Bones() {
        const int32_t count = ReadCount(dr, kNamedCount);
        for (int32_t i = 0; i < count; ++i) {
            const std::string boneName = dr.ReadString();
            const int boneIndex = data.FindBoneIndex(boneName);
            // A missing bone is logged but not skipped, as its timelines still occupy the stream.
            // AddFor drops them because the index is -1.
            if (boneIndex == -1) {
                Engine::Logger::Instance().Error("Animation:" + name + " Bone not found: " + boneName +
                                                 " Skeleton: " + data.name);
            }
            const int32_t timelineCount = ReadCount(dr, kTimelineHead);
            for (int32_t t = 0; t < timelineCount; ++t) {
                const uint8_t type = dr.ReadByte();
                const int32_t frames = dr.ReadInt32();
                if (frames < 0)
                    throw std::out_of_range("Invalid count in animation record");
                // Types from 4 up have no frame data to read. An empty timeline is passed over
                // before anything is constructed for it.
                if (type >= 4 || frames == 0)
                    continue;
                if (type == 0) {
                    CheckLeft(frames, 8);
                    auto timeline = std::make_shared<RotateTimeline>(frames);
                    StreamedKeys(timeline, frames, [&](int32_t f) {
                        const float time = dr.ReadFloat(), angle = dr.ReadFloat();
                        timeline->SetFrame(f, time, angle);
                    });
                    AddFor(timeline, boneIndex, &RotateTimeline::boneIndex);
                    continue;
                }
                // Translate, scale and shear keys share one layout of time, x and y, 12 bytes, and
                // so share the code below.
                CheckLeft(frames, 12);
                // Scale and shear timelines are held through the translate type, whose SetFrame
                // and boneIndex serve all three.
                std::shared_ptr<TranslateTimeline> timeline;
                // Only translations are lengths and get the skeleton scale; scale factors and
                // shear angles are stored as read. With s = 0.01 a translation of 150 becomes 1.5,
                // while a scale of 2 stays 2.
                float scale = 1;
                if (type == 1) {
                    timeline = std::make_shared<TranslateTimeline>(frames);
                    scale = s;
                } else if (type == 2) {
                    timeline = std::make_shared<ScaleTimeline>(frames);
                } else {
                    timeline = std::make_shared<ShearTimeline>(frames);
                }
                StreamedKeys(timeline, frames, [&](int32_t f) {
                    const float time = dr.ReadFloat(), x = dr.ReadFloat(), y = dr.ReadFloat();
                    timeline->SetFrame(f, time, x * scale, y * scale);
                });
                AddFor(timeline, boneIndex, &TranslateTimeline::boneIndex);
            }
        }
    }

    void Ik() {
        const int32_t count = ReadCount(dr, kNamedCount);
        for (int32_t i = 0; i < count; ++i) {
            const std::string constraintName = dr.ReadString();
            // The lookup returns a pointer but the timeline needs a position in the list; an
            // unknown constraint becomes -1.
            const int index = IndexOf(*data.ikConstraints, data.FindIkConstraint(constraintName));
            // Three floats and three one-byte flags make 15 bytes.
            const int32_t frames = ReadCount(dr, 15);
            std::shared_ptr<IkConstraintTimeline> timeline =
                frames > 0 ? std::make_shared<IkConstraintTimeline>(frames) : nullptr;
            StreamedKeys(timeline, frames, [&](int32_t f) {
                const float time = dr.ReadFloat(), mix = dr.ReadFloat(), softness = dr.ReadFloat();
                const bool bendPositive = dr.ReadBool(), compress = dr.ReadBool(), stretch = dr.ReadBool();
                // Softness is a distance and is scaled by s; the mix is a ratio and is not. The
                // bend flag becomes a direction sign, 1 or -1.
                timeline->SetFrame(f, time, mix, softness * s, bendPositive ? 1 : -1, compress, stretch);
            });
            AddFor(timeline, index, &IkConstraintTimeline::ikConstraintIndex);
        }
    }

    void Transform() {
        const int32_t count = ReadCount(dr, kNamedCount);
        for (int32_t i = 0; i < count; ++i) {
            // The entry is read to its end before the constraint is looked up, so the continue
            // below leaves the reader at the next entry.
            const SpineUtil::TransformData entry = SpineUtil::TransformData::ReadTransform(dr);
            const int index =
                IndexOf(*data.transformConstraints, data.FindTransformConstraint(entry.ConstraintName));
            if (index < 0 || entry.frames.empty())
                continue;
            auto timeline =
                std::make_shared<TransformConstraintTimeline>(static_cast<int>(entry.frames.size()));
            // Has to be set here, because RecordedKeys adds the timeline without assigning a
            // target.
            timeline->transformConstraintIndex = index;
            RecordedKeys(timeline, entry.frames, [&](int f, const auto& frame) {
                timeline->SetFrame(f, frame.Time, frame.RotateMix, frame.TranslateMix, frame.ScaleMix,
                                   frame.ShearMix);
            });
        }
    }

    void Path() {
        const int32_t count = ReadCount(dr, kNamedCount);
        for (int32_t i = 0; i < count; ++i) {
            const SpineUtil::PathData entry = SpineUtil::PathData::ReadPath(dr);
            const int index = data.FindPathConstraintIndex(entry.ConstraintName);
            if (index < 0)
                continue;
            const PathConstraintData& constraint = *(*data.pathConstraints)[static_cast<size_t>(index)];
            for (const auto& record : entry.TimeLineDatas) {
                const int n = static_cast<int>(record.frames.size());
                if (n == 0)
                    continue;
                if (record.Name == "position" || record.Name == "spacing") {
                    // A spacing timeline is held through the position type, so one call sets the
                    // keys of both.
                    std::shared_ptr<PathConstraintPositionTimeline> timeline;
                    float scale = 1;
                    if (record.Name == "position") {
                        timeline = std::make_shared<PathConstraintPositionTimeline>(n);
                        // Positions are multiplied by s only when the constraint says they scale;
                        // otherwise the factor 1 keeps the recorded value. Spacing is decided
                        // separately in the same way.
                        if (constraint.PositionScales())
                            scale = s;
                    } else {
                        timeline = std::make_shared<PathConstraintSpacingTimeline>(n);
                        if (constraint.SpacingScales())
                            scale = s;
                    }
                    timeline->pathConstraintIndex = index;
                    RecordedKeys(timeline, record.frames, [&](int f, const auto& frame) {
                        timeline->SetFrame(f, frame.Time, frame.Value * scale);
                    });
                } else if (record.Name == "mix") {
                    auto timeline = std::make_shared<PathConstraintMixTimeline>(n);
                    timeline->pathConstraintIndex = index;
                    RecordedKeys(timeline, record.frames, [&](int f, const auto& frame) {
                        timeline->SetFrame(f, frame.Time, frame.RotateMix, frame.TranslateMix);
                    });
                }
            }
        }
    }

    void Deform() {
        const int32_t count = ReadCount(dr, kNamedCount);
        for (int32_t i = 0; i < count; ++i) {
            // Parsed before the lock is taken, so the main thread does not wait on the mutex while
            // bytes are decoded.
            const SpineUtil::DeformData entry = SpineUtil::DeformData::ReadDeform(dr);
            // The main thread may add or remove skins, or change a skin's
            // entries, meanwhile: the lookups hold the data's mutex.
            std::lock_guard<std::recursive_mutex> lock(data.Mutex());
            const std::shared_ptr<Skin> skin = data.FindSkin(entry.SkinName);
            if (!skin)
                continue;
            for (const auto& slotRecord : entry.SlotDatas) {
                const int slotIndex = data.FindSlotIndex(slotRecord.SlotName);
                if (slotIndex < 0)
                    continue;
                for (const auto& record : slotRecord.TimeLineDatas) {
                    const std::shared_ptr<Attachment> found = skin->GetAttachment(slotIndex, record.Name);
                    // An attachment the skin does not have is skipped, whereas one of a kind
                    // without vertices ends the parse with an exception.
                    if (!found)
                        continue;
                    auto attachment = std::dynamic_pointer_cast<VertexAttachment>(found);
                    if (!attachment)
                        throw SpineException("Deform attachment has no vertices: " + record.Name);
                    if (record.FrameDatas.empty())
                        continue;
                    MakeDeformTimeline(slotIndex, attachment, record);
                }
            }
        }
    }

    // Builds one timeline whose frames hold full vertex arrays. Unweighted attachments get setup
    // positions plus the recorded differences; weighted ones get the differences alone, with zero
    // meaning no change.
    void MakeDeformTimeline(int slotIndex, const std::shared_ptr<VertexAttachment>& attachment,
                            const SpineUtil::DeformData::TimeLineData& record) {
        const bool weighted = attachment->IsWeighted();
        const std::vector<float>& setup = attachment->vertices;
        const size_t deformLength = static_cast<size_t>(Spine::DeformLength(*attachment));
        const int n = static_cast<int>(record.FrameDatas.size());
        auto timeline = std::make_shared<Spine::DeformTimeline>(n);
        timeline->slotIndex = slotIndex;
        timeline->attachment = attachment;
        RecordedKeys(timeline, record.FrameDatas, [&](int f, const auto& frame) {
            std::vector<float> deform;
            if (frame.Vertices) {
                const std::vector<float>& values = *frame.Vertices;
                // Added in 64 bits so that an offset near the 32-bit limit cannot wrap before the
                // range test.
                const int64_t end = static_cast<int64_t>(frame.Offset) + static_cast<int64_t>(values.size());
                if (frame.Offset < 0 || end > std::numeric_limits<int32_t>::max())
                    throw std::out_of_range("Invalid deform offset in animation record");
                // The recorded values cover only a stretch of the array, and the rest stays zero.
                // With a deform length of 8, offset 2 and 3 values, the end is 5, the size 8, and
                // indices 2 to 4 are filled.
                const size_t size = std::max(deformLength, static_cast<size_t>(end));
                // Charged before the allocation, because a few bytes with a large offset can ask
                // for a very large array.
                budget.Spend(size);
                deform.assign(size, 0.0f);
                const size_t offset = static_cast<size_t>(frame.Offset);
                for (size_t v = 0; v < values.size(); ++v)
                    deform[offset + v] = s == 1 ? values[v] : values[v] * s;
                if (!weighted) {
                    // Only the recorded difference was scaled by s; the setup value is added as it
                    // stands. With s = 0.01, a recorded 100 over a setup value of 3 gives 4.
                    for (size_t v = 0; v < deformLength; ++v)
                        deform[v] += setup[v];
                }
            } else if (weighted) {
                budget.Spend(deformLength);
                deform.assign(deformLength, 0.0f);
            } else {
                budget.Spend(deformLength);
                deform = setup;
            }
            timeline->SetFrame(f, frame.Time, std::move(deform));
        });
    }

    // Rebuilds a full slot order for every key from the few slots that moved. With four slots and
    // slot 0 moved by 2, slot 0 lands at position 2, the others fill the gaps in order, and the
    // result is 1, 2, 0, 3.
    void DrawOrder() {
        const int32_t frames = ReadCount(dr, 8);
        if (frames == 0)
            return;
        const int slotCount = data.slots->Count();
        auto timeline = std::make_shared<DrawOrderTimeline>(frames);
        for (int32_t f = 0; f < frames; ++f) {
            const float time = dr.ReadFloat();
            const int32_t offsetCount = ReadCount(dr, kString + 4);
            // Also keeps slotCount - offsetCount below from going negative, which would become a
            // huge reserve size.
            if (offsetCount > slotCount)
                throw std::out_of_range("More draw-order entries than slots");
            // Each frame allocates an array for all slots even when it lists no moves, so the cost
            // is charged per frame.
            budget.Spend(static_cast<size_t>(slotCount));
            // Here -1 marks a position not yet taken; the final loop fills those left.
            std::vector<int> drawOrder(static_cast<size_t>(slotCount), -1);
            std::vector<int> unchanged;
            unchanged.reserve(static_cast<size_t>(slotCount - offsetCount));
            int r = 0;
            for (int32_t o = 0; o < offsetCount; ++o) {
                const int slotIndex = data.FindSlotIndex(dr.ReadString());
                // Read before the entry is judged, so that skipping it still leaves the reader at
                // the next one.
                const int32_t offset = dr.ReadInt32();
                if (slotIndex < 0 || slotIndex < r)
                    continue;  // unknown, repeated or out of order
                // Entries are expected in ascending slot order. Slots passed over on the way to
                // this one did not move and are collected in their setup order.
                while (r < slotIndex)
                    unchanged.push_back(r++);
                const int64_t target = int64_t{r} + offset;
                // A target outside the list or already taken is not used; the slot then counts as
                // unmoved, so it still appears exactly once.
                if (target >= 0 && target < slotCount && drawOrder[static_cast<size_t>(target)] == -1)
                    drawOrder[static_cast<size_t>(target)] = r;
                else
                    unchanged.push_back(r);
                ++r;
            }
            while (r < slotCount)
                unchanged.push_back(r++);
            // Every slot is now either placed or in unchanged, so the free positions match its
            // size and back() never meets an empty vector. Filling from the end and popping from
            // the back keeps the unmoved slots in order.
            for (int i = slotCount - 1; i >= 0; --i) {
                if (drawOrder[static_cast<size_t>(i)] == -1) {
                    drawOrder[static_cast<size_t>(i)] = unchanged.back();
                    unchanged.pop_back();
                }
            }
            timeline->SetFrame(f, time, std::move(drawOrder));
        }
        Add(timeline);
    }

    void Events() {
        // Twelve bytes are the name, the time and three flags; the optional values are not
        // counted.
        const int32_t frames = ReadCount(dr, kString + 4 + 3);
        if (frames == 0)
            return;
        auto timeline = std::make_shared<EventTimeline>(frames);
        for (int32_t f = 0; f < frames; ++f) {
            const std::string eventName = dr.ReadString();
            const float time = dr.ReadFloat();
            // All three flags precede the values, so they are read together before any of the
            // optional fields below.
            const bool hasInt = dr.ReadBool(), hasFloat = dr.ReadBool(), hasString = dr.ReadBool();
            std::shared_ptr<EventData> eventData;
            {
                // The main thread may add events to the same data meanwhile.
                std::lock_guard<std::recursive_mutex> lock(data.Mutex());
                eventData = data.FindEvent(eventName);
                if (!eventData) {
                    // An unknown event is added to the shared skeleton data, not just to this
                    // animation. It remains there even if a later part of the record fails.
                    eventData = std::make_shared<EventData>(eventName);
                    data.AddEvent(eventData);
                }
            }
            auto e = std::make_shared<Event>(time, eventData);
            // A value missing from the record falls back to the event data's own. Volume and
            // balance are never recorded and come from there throughout.
            e->Int = hasInt ? dr.ReadInt32() : eventData->Int;
            e->Float = hasFloat ? dr.ReadFloat() : eventData->Float;
            e->String = hasString ? dr.ReadString() : eventData->String;
            e->Volume = eventData->Volume;
            e->Balance = eventData->Balance;
            timeline->SetFrame(f, std::move(e));
        }
        Add(timeline);
    }

    // Finds an item by pointer identity, not by name, and gives -1 for null, which is how an
    // unknown constraint reaches the callers.
    template <class T>
    static int IndexOf(const ExposedList<std::shared_ptr<T>>& list, const T* item) {
        if (!item)
            return -1;
        for (int i = 0; i < list.Count(); ++i) {
            if (list[static_cast<size_t>(i)].get() == item)
                return i;
        }
        return -1;
    }

    // The check of ReadCount for a count that was read before its frame size was known. Callers
    // reject negative counts first, as this one would let them pass.
    void CheckLeft(int32_t count, int64_t minBytes) const {
        const int64_t left = static_cast<int64_t>(dr.m_Data.size()) - dr.m_Index;
        if (static_cast<int64_t>(count) * minBytes > left)
            throw std::out_of_range("Invalid count in animation record: " + std::to_string(count));
    }

    DataReader& dr;
    SkeletonData& data;
    // The factor applied to lengths: translations, IK softness, deform values and the path values
    // that scale.
    float s;
    ReadBudget budget;
    // Set by ReadAnimation before the sections run, since Slots() consults it for colour
    // timelines.
    int32_t version = 0;
    std::string name;
    float duration = 0;
    ExposedList<std::shared_ptr<Timeline>> timelines;
};

}  // namespace

// Parses the header, then the sections in their fixed order. The new animation is returned but not
// added to the skeleton data. The result is null when the parse fails and no animation of that
// name was found.
std::shared_ptr<Animation> SpineUtil::ReadAnimation(DataReader& dr, SkeletonData& skeletonData, float s) {
    // Declared outside the try block so that the handler can still return it.
    std::shared_ptr<Animation> existing;
    try {
        AnimationParse parse(dr, skeletonData, s);
        (void)dr.ReadInt32();  // the kind mark
        parse.version = dr.ReadInt32();
        parse.name = dr.ReadString();
        existing = skeletonData.FindAnimation(parse.name);
        // An animation that already has timelines is returned at once, with the reader left just
        // after the name. One without timelines is parsed anew and serves only as the fallback on
        // failure.
        if (existing && existing->Timelines().Count() > 0)
            return existing;
        parse.Slots();
        parse.Bones();
        parse.Ik();
        // Version 1 records go straight from IK to deform; reading these two sections there would
        // take deform bytes for constraint counts.
        if (parse.version >= 2) {
            parse.Transform();
            parse.Path();
        }
        parse.Deform();
        parse.DrawOrder();
        parse.Events();
        parse.timelines.TrimExcess();
        return std::make_shared<Animation>(parse.name, std::move(parse.timelines), parse.duration);
    } catch (const std::exception&) {
        // A cut or malformed record: what was found before the sections.
        return existing;
    }
}

// The same asynchronous read for a record that starts at the first byte.
void SpineUtil::ReadAnimation(std::shared_ptr<const ByteArray> data,
                              std::shared_ptr<SkeletonData> skeletonData, float s, AnimationCallback action) {
    ReadAnimation(std::move(data), 0, std::move(skeletonData), s, std::move(action));
}

namespace {

// What a pending read holds until its callback has run.
struct PendingRead {
    // Shared ownership matters because the reader works on a view of these bytes, not on a copy.
    std::shared_ptr<const ByteArray> data;
    // The byte position in data where the record starts.
    int32_t index = 0;
    std::shared_ptr<SkeletonData> skeletonData;
    float s = 1;
    SpineUtil::AnimationCallback action;
};

}  // namespace

void SpineUtil::ReadAnimation(std::shared_ptr<const ByteArray> data, int32_t index,
                              std::shared_ptr<SkeletonData> skeletonData, float s, AnimationCallback action) {
    // Both lambdas capture this one pointer, so the bytes, skeleton data and callback stay alive
    // until the main-thread step has finished.
    auto pending = std::make_shared<PendingRead>();
    pending->data = std::move(data);
    pending->index = index;
    pending->skeletonData = std::move(skeletonData);
    pending->s = s;
    pending->action = std::move(action);
    // Missing inputs are detected inside the task, so the caller of ReadAnimation does not get
    // these exceptions. They are thrown before anything is queued, and the callback is then not
    // run.
    LoomSingleton::RunAsync([pending] {
        if (!pending->data)
            throw std::invalid_argument("Animation record: no bytes to read");
        if (!pending->skeletonData)
            throw std::invalid_argument("Animation record: no skeleton data");
        const int64_t size = static_cast<int64_t>(pending->data->size());
        DataReader dr;
        // The length is what remains after the index, clamped to the reader's 32-bit range. For
        // 100 bytes, index 30 gives 70, and index 120 gives 0 instead of -20.
        dr.Init(ByteView(*pending->data), pending->index,
                static_cast<int32_t>(std::clamp<int64_t>(size - pending->index, 0, INT32_MAX)));
        std::shared_ptr<Animation> result = ReadAnimation(dr, *pending->skeletonData, pending->s);
        // The result is handed over on the main thread, where the callback runs. It may be null
        // after a malformed record, so callbacks must check it.
        LoomSingleton::_QueueOnMainThread([pending, result] {
            if (pending->action)
                pending->action(result);
        });
    });
}

}  // namespace TesselFrameWork
