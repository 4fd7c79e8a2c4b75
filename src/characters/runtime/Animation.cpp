/*
 * Builds the key data that timelines hold and samples the easing between keys. Constructors size
 * the arrays from a key count that must be positive, and the SetFrame methods then fill one key at
 * a time. CurveTimeline keeps one curve record per gap between keys, written by SetLinear,
 * SetStepped or SetCurve and read back by GetCurvePercent. Animation takes the finished timelines
 * and records their property ids, so indices and attachments have to be set before it is built.
 */
#include "characters/runtime/Animation.h"

#include <algorithm>

#include "characters/runtime/Attachments.h"
#include "characters/runtime/SpineException.h"

namespace Spine {

namespace {

void CheckFrameCount(int frameCount) {
    if (frameCount <= 0)
        throw SpineException("frameCount must be > 0: " + std::to_string(frameCount));
}

// The index is bounded before a caller multiplies it into an array offset, so a bad one throws
// instead of addressing another key.
size_t CheckFrame(int frameIndex, size_t frames) {
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= frames) {
        throw SpineException("frame index out of range: " + std::to_string(frameIndex));
    }
    return static_cast<size_t>(frameIndex);
}

}  // namespace

CurveTimeline::CurveTimeline(int frameCount) {
    CheckFrameCount(frameCount);
    // N keys have N - 1 gaps: 3 keys give 2 * 19 = 38 floats. Zero is LINEAR, so gaps are linear
    // until a curve is set, and a single key leaves the array empty.
    curves.assign(static_cast<size_t>(frameCount - 1) * BEZIER_SIZE, 0.0f);
}

// Rewrites the type slot alone; samples left by an earlier SetCurve stay but aren't read while the
// type is LINEAR. The last key has no curve, so its index throws, except that a one-key timeline
// ignores the call.
void CurveTimeline::SetLinear(int frameIndex) {
    if (curves.empty())
        return;
    curves[CheckFrame(frameIndex, curves.size() / BEZIER_SIZE) * BEZIER_SIZE] = LINEAR;
}

void CurveTimeline::SetStepped(int frameIndex) {
    if (curves.empty())
        return;
    curves[CheckFrame(frameIndex, curves.size() / BEZIER_SIZE) * BEZIER_SIZE] = STEPPED;
}

float CurveTimeline::GetCurveType(int frameIndex) const {
    if (curves.empty())
        return LINEAR;
    return curves[CheckFrame(frameIndex, curves.size() / BEZIER_SIZE) * BEZIER_SIZE];
}

// Samples the cubic Bézier from (0,0) to (1,1) at t = 0.1, 0.2 and so on to 0.9 by forward
// differencing, so a point costs additions rather than a polynomial. The 9 points fill 18 floats
// after the type slot; GetCurvePercent supplies the two end points.
void CurveTimeline::SetCurve(int frameIndex, float cx1, float cy1, float cx2, float cy2) {
    if (curves.empty())
        return;
    size_t i = CheckFrame(frameIndex, curves.size() / BEZIER_SIZE) * BEZIER_SIZE;
    const float tmpx = (-cx1 * 2 + cx2) * 0.03f, tmpy = (-cy1 * 2 + cy2) * 0.03f;
    const float dddfx = ((cx1 - cx2) * 3 + 1) * 0.006f, dddfy = ((cy1 - cy2) * 3 + 1) * 0.006f;
    float ddfx = tmpx * 2 + dddfx, ddfy = tmpy * 2 + dddfy;
    // With cx1 = 1/3 and cx2 = 2/3 the higher differences are 0 and dfx is 0.1, so x runs 0.1, 0.2
    // up to 0.9.
    float dfx = cx1 * 0.3f + tmpx + dddfx * 0.16666667f, dfy = cy1 * 0.3f + tmpy + dddfy * 0.16666667f;
    curves[i++] = BEZIER;
    float x = dfx, y = dfy;
    for (size_t n = i + BEZIER_SIZE - 1; i < n; i += 2) {
        curves[i] = x;
        curves[i + 1] = y;
        // dfx must take ddfx before ddfx takes dddfx, or the samples leave the curve.
        dfx += ddfx;
        dfy += ddfy;
        ddfx += dddfx;
        ddfy += dddfy;
        x += dfx;
        y += dfy;
    }
}

// Turns the linear fraction between two keys into an eased one. STEPPED holds 0, so the earlier
// key's value stays; a Bézier is looked up by x and interpolated between neighbouring samples.
float CurveTimeline::GetCurvePercent(int frameIndex, float percent) const {
    percent = std::clamp(percent, 0.0f, 1.0f);
    if (curves.empty())
        return percent;
    size_t i = CheckFrame(frameIndex, curves.size() / BEZIER_SIZE) * BEZIER_SIZE;
    const float type = curves[i];
    if (type == LINEAR)
        return percent;
    if (type == STEPPED)
        return 0;
    ++i;
    float x = 0;
    for (size_t start = i, n = i + BEZIER_SIZE - 1; i < n; i += 2) {
        x = curves[i];
        if (x >= percent) {
            // Before the first sample the segment starts at (0,0): with a first sample of (0.1,
            // 0.3), percent 0.05 gives 0.15.
            if (i == start)
                return x != 0 ? curves[i + 1] * percent / x : 0;
            const float prevX = curves[i - 2], prevY = curves[i - 1];
            return x != prevX ? prevY + (curves[i + 1] - prevY) * (percent - prevX) / (x - prevX) : prevY;
        }
    }
    // Past the last sample the segment ends at (1,1): after (0.8, 0.9), percent 0.9 gives 0.95. i
    // stands one past the samples here.
    const float y = curves[i - 1];
    return x != 1 ? y + (1 - y) * (percent - x) / (1 - x) : y;
}

// Sets key frameIndex of a timeline whose keys hold E floats: the time first,
// then the values.
template <int E, size_t N>
static void SetKey(std::vector<float>& frames, int frameIndex, const float (&key)[N]) {
    // N comes from the braces at the call, so a missing or extra value fails to compile rather
    // than shifting the key's layout.
    static_assert(N == E, "a key holds every entry");
    float* f = frames.data() + CheckFrame(frameIndex, frames.size() / E) * E;
    for (size_t k = 0; k < N; ++k)
        f[k] = key[k];
}

void RotateTimeline::SetFrame(int frameIndex, float time, float degrees) {
    SetKey<ENTRIES>(frames, frameIndex, {time, degrees});
}

void TranslateTimeline::SetFrame(int frameIndex, float time, float x, float y) {
    SetKey<ENTRIES>(frames, frameIndex, {time, x, y});
}

void ColorTimeline::SetFrame(int frameIndex, float time, float r, float g, float b, float a) {
    SetKey<ENTRIES>(frames, frameIndex, {time, r, g, b, a});
}

void TwoColorTimeline::SetFrame(int frameIndex, float time, float r, float g, float b, float a, float r2,
                                float g2, float b2) {
    SetKey<ENTRIES>(frames, frameIndex, {time, r, g, b, a, r2, g2, b2});
}

void IkConstraintTimeline::SetFrame(int frameIndex, float time, float mix, float softness, int bendDirection,
                                    bool compress, bool stretch) {
    SetKey<ENTRIES>(frames, frameIndex,
                    {time, mix, softness, static_cast<float>(bendDirection), compress ? 1.0f : 0.0f,
                     stretch ? 1.0f : 0.0f});
}

void TransformConstraintTimeline::SetFrame(int frameIndex, float time, float rotateMix, float translateMix,
                                           float scaleMix, float shearMix) {
    SetKey<ENTRIES>(frames, frameIndex, {time, rotateMix, translateMix, scaleMix, shearMix});
}

void PathConstraintPositionTimeline::SetFrame(int frameIndex, float time, float value) {
    SetKey<ENTRIES>(frames, frameIndex, {time, value});
}

void PathConstraintMixTimeline::SetFrame(int frameIndex, float time, float rotateMix, float translateMix) {
    SetKey<ENTRIES>(frames, frameIndex, {time, rotateMix, translateMix});
}

AttachmentTimeline::AttachmentTimeline(int frameCount) {
    CheckFrameCount(frameCount);
    frames.assign(static_cast<size_t>(frameCount), 0.0f);
    attachmentNames.resize(static_cast<size_t>(frameCount));
    hasAttachmentName.assign(static_cast<size_t>(frameCount), false);
}

void AttachmentTimeline::SetFrame(int frameIndex, float time, std::string attachmentName, bool hasName) {
    const size_t i = CheckFrame(frameIndex, frames.size());
    frames[i] = time;
    attachmentNames[i] = std::move(attachmentName);
    hasAttachmentName[i] = hasName;
}

DeformTimeline::DeformTimeline(int frameCount) : CurveTimeline(frameCount) {
    frames.assign(static_cast<size_t>(frameCount), 0.0f);
    frameVertices.resize(static_cast<size_t>(frameCount));
}

// Deform ids start at 6 << 27 = 805306368, above the 14 << 24 = 234881024 of the last ordinary
// kind, which leaves room for the attachment's id.
int DeformTimeline::PropertyId() const {
    return (static_cast<int>(TimelineType::Deform) << 27) + (attachment ? attachment->Id() : 0) + slotIndex;
}

void DeformTimeline::SetFrame(int frameIndex, float time, std::vector<float> vertices) {
    const size_t i = CheckFrame(frameIndex, frames.size());
    frames[i] = time;
    frameVertices[i] = std::move(vertices);
}

Event::Event(float time, std::shared_ptr<EventData> data) : Time(time), Data(std::move(data)) {
    // The member is tested because the parameter is empty after the move.
    if (!Data)
        throw SpineException("data cannot be null.");
}

EventTimeline::EventTimeline(int frameCount) {
    CheckFrameCount(frameCount);
    frames.assign(static_cast<size_t>(frameCount), 0.0f);
    events.resize(static_cast<size_t>(frameCount));
}

void EventTimeline::SetFrame(int frameIndex, std::shared_ptr<Event> e) {
    const size_t i = CheckFrame(frameIndex, frames.size());
    // Read before e is moved, as e is null afterwards. e must not be null.
    frames[i] = e->Time;
    events[i] = std::move(e);
}

DrawOrderTimeline::DrawOrderTimeline(int frameCount) {
    CheckFrameCount(frameCount);
    frames.assign(static_cast<size_t>(frameCount), 0.0f);
    drawOrders.resize(static_cast<size_t>(frameCount));
}

void DrawOrderTimeline::SetFrame(int frameIndex, float time, std::vector<int> drawOrder) {
    const size_t i = CheckFrame(frameIndex, frames.size());
    frames[i] = time;
    drawOrders[i] = std::move(drawOrder);
}

Animation::Animation(std::string name, ExposedList<std::shared_ptr<Timeline>> timelines, float duration)
    : name_(std::move(name)), timelines_(std::move(timelines)), duration_(duration) {
    // Ids are gathered once; an index changed on a timeline later isn't seen by HasTimeline.
    for (const auto& timeline : timelines_) {
        timelineIds_.insert(timeline->PropertyId());
    }
}

}  // namespace Spine
