// The pose side. BM_PoseFrameRatio runs, in one run, a frame of 100
// skeletons of 50 bones with a 2-track animation state (Update, Apply,
// UpdateWorldTransform) and a plain loop composing the same 5,000
// parent-to-child 2×3 transforms from the same local values, and reports
// pose / loop, the time per frame and its share of a 30 fps frame.
// BM_AnimationReadRatio reads one 20-timeline animation from its JSON and from
// its binary record and reports json / binary.
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "characters/records/SpineUtil.h"
#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Json.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkeletonJson.h"

namespace {

using namespace Spine;
using Clock = std::chrono::steady_clock;

// Generates skeleton and animation JSON from integer seeds, loads it through the runtime's own
// readers and times the result, so each run works on the same input. Keys feeds AnimationJson,
// which serves both the posing scene and the read comparison. PoseScene holds posed skeletons
// beside flat arrays for a hand-written transform loop, and the two sides run alternately inside
// one iteration. The read benchmark builds one animation as text and as bytes before timing
// starts. The ratio benchmarks keep their own clock totals and publish them as counters, because
// the library's time covers both sides together.
constexpr int kBones = 50, kSkeletons = 100, kKeys = 10;

// Four significant digits keep the generated text short: 1/9 becomes 0.1111.
std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", static_cast<double>(v));
    return buffer;
}

// Selects the fields a key carries: one angle for Rotate, an x and y pair for the other two.
enum class Kind { Rotate, Translate, Scale };

// 10 Bézier keys over 1 s of one timeline.
std::string Keys(int seed, Kind kind) {
    std::string keys;
    for (int k = 0; k < kKeys; ++k) {
        // Dividing by kKeys - 1 puts the first key at 0 and the last at exactly 1, with steps of
        // 1/9 between.
        const float t = static_cast<float>(k) / (kKeys - 1);
        // The sine gives varied but repeatable values in -1 to 1. Scale keys then stay around 1,
        // within 0.8 to 1.2 on x and 0.9 to 1.1 on y, so no bone collapses to zero size.
        const float v = std::sin(static_cast<float>(seed * 7 + k));
        std::string fields;
        if (kind == Kind::Rotate)
            fields = R"(, "angle": )" + Number(v * 30);
        else if (kind == Kind::Translate)
            fields = R"(, "x": )" + Number(v * 10) + R"(, "y": )" + Number(-v * 5);
        else
            fields = R"(, "x": )" + Number(1 + v * 0.2f) + R"(, "y": )" + Number(1 - v * 0.1f);
        // A curve describes the way to the next key, so the last key has none.
        keys += std::string(k ? ", " : "") + R"({"time": )" + Number(t) + fields +
                (k + 1 < kKeys ? R"(, "curve": 0.25, "c2": 0.1, "c3": 0.75, "c4": 0.9)" : "") + "}";
    }
    return "[" + keys + "]";
}

// Bone names b0, b1 and so on must match those in the skeleton the animation is read for. Each
// enabled flag adds one timeline per bone, so 50 bones with all three give 150 timelines of 10
// keys. The seed offsets give a bone's timelines different values.
std::string AnimationJson(int seed, int bones, bool rotate, bool translate, bool scale) {
    std::string out;
    for (int i = 0; i < bones; ++i) {
        std::string timelines;
        if (rotate)
            timelines += R"("rotate": )" + Keys(seed + i, Kind::Rotate);
        if (translate)
            timelines += std::string(timelines.empty() ? "" : ", ") + R"("translate": )" +
                         Keys(seed + i + 1, Kind::Translate);
        if (scale)
            timelines +=
                std::string(timelines.empty() ? "" : ", ") + R"("scale": )" + Keys(seed + i + 2, Kind::Scale);
        out += std::string(i ? ", " : "") + R"("b)" + std::to_string(i) + R"(": {)" + timelines + "}";
    }
    return R"({"bones": {)" + out + "}}";
}

std::shared_ptr<SkeletonData> PoseSkeleton() {
    std::string bones;
    for (int i = 0; i < kBones; ++i) {
        // Parent (i - 1) / 2 makes a binary tree: bones 1 and 2 hang from 0, and bone 49 from 24.
        // A parent's index is always lower than its child's, which Floor relies on.
        bones += std::string(i ? ", " : "") + R"({"name": "b)" + std::to_string(i) + R"(")" +
                 (i ? R"(, "parent": "b)" + std::to_string((i - 1) / 2) + R"(")" : "") + R"(, "x": )" +
                 Number(static_cast<float>(i % 7)) + R"(, "rotation": )" +
                 Number(static_cast<float>(i * 13 % 90)) + R"(, "length": 5})";
    }
    const std::string json = R"({"bones": [)" + bones + R"(], "animations": {"idle": )" +
                             AnimationJson(1, kBones, true, true, true) + R"(, "wave": )" +
                             AnimationJson(100, kBones, true, true, true) + "}}";
    // The JSON holds only bones and animations, so there are no attachments for the loader to
    // create.
    return SkeletonJson(std::make_shared<RegionlessAttachmentLoader>()).ReadSkeletonData(json);
}

// Owns both sides of the comparison. The constructor fills everything, so Frame and Floor allocate
// nothing of their own in the timed loops.
struct PoseScene {
    PoseScene() : data(PoseSkeleton()), stateData(std::make_shared<AnimationStateData>(data)) {
        for (int i = 0; i < kSkeletons; ++i) {
            skeletons.push_back(std::make_unique<Skeleton>(data));
            states.push_back(std::make_unique<AnimationState>(stateData));
            states.back()->SetAnimation(0, "idle", true);
            // The second track is mixed in at half strength over the first, so both animations
            // have to be evaluated for each bone.
            states.back()->SetAnimation(1, "wave", true)->alpha = 0.5f;
            // Staggered starts spread the skeletons over the keys: number 10 begins 0.13 s in,
            // number 99 1.287 s in.
            states.back()->Update(0.013f * static_cast<float>(i));
        }
        // The floor's inputs: every bone's local values and parent.
        for (const auto& skeleton : skeletons) {
            for (const Bone* bone : skeleton->Bones()) {
                const BoneData& b = bone->Data();
                // Entries lie skeleton after skeleton, kBones apiece. The parent index stays
                // relative to its own skeleton, and -1 marks a root.
                locals.push_back({b.x, b.y, b.rotation, b.scaleX, b.scaleY, b.parent ? b.parent->index : -1});
            }
        }
        world.resize(locals.size());
    }
    // The order matters: Update moves the track times, Apply writes the bones' local values for
    // those times, and UpdateWorldTransform derives the world transforms from them.
    void Frame() {
        for (int i = 0; i < kSkeletons; ++i) {
            states[static_cast<size_t>(i)]->Update(1 / 30.0f);
            states[static_cast<size_t>(i)]->Apply(*skeletons[static_cast<size_t>(i)]);
            skeletons[static_cast<size_t>(i)]->UpdateWorldTransform();
        }
    }
    // The arithmetic floor: compose each bone's 2×3 local transform with its
    // parent's world one.
    void Floor() {
        constexpr float degRad = 3.14159265f / 180;
        for (size_t s = 0; s < locals.size(); s += kBones) {
            for (size_t i = 0; i < kBones; ++i) {
                const Local& l = locals[s + i];
                const float la = std::cos(l.rotation * degRad) * l.scaleX;
                const float lc = std::sin(l.rotation * degRad) * l.scaleX;
                // The y axis is the x axis turned by 90 degrees with its own scale. With rotation
                // 0 and both scales 1, the four values come out as the identity, up to rounding.
                const float lb = std::cos((l.rotation + 90) * degRad) * l.scaleY;
                const float ld = std::sin((l.rotation + 90) * degRad) * l.scaleY;
                Matrix& m = world[s + i];
                if (l.parent < 0) {
                    m = {la, lb, lc, ld, l.x, l.y};
                    continue;
                }
                // Already computed in this pass, since the parent's index is below i. Visiting
                // bones in another order would read last pass's matrix.
                const Matrix& p = world[s + static_cast<size_t>(l.parent)];
                // The parent's 2×2 part multiplies the child's, and the child's offset goes
                // through the parent before its position is added. With a parent at (1, 0) turned
                // 90 degrees (a 0, b -1, c 1, d 0), a child offset of (2, 0) lands at (1, 2).
                m = {p.a * la + p.b * lc, p.a * lb + p.b * ld,         p.c * la + p.d * lc,
                     p.c * lb + p.d * ld, p.a * l.x + p.b * l.y + p.x, p.c * l.x + p.d * l.y + p.y};
            }
        }
        // Nothing else reads the matrices, so these two calls make the compiler treat them as used
        // and keep the loop.
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }

    struct Local {
        float x, y, rotation, scaleX, scaleY;
        int parent;
    };
    struct Matrix {
        float a, b, c, d, x, y;
    };
    std::shared_ptr<SkeletonData> data;
    std::shared_ptr<AnimationStateData> stateData;
    std::vector<std::unique_ptr<Skeleton>> skeletons;
    std::vector<std::unique_ptr<AnimationState>> states;
    std::vector<Local> locals;
    std::vector<Matrix> world;
};

void BM_PoseFrame(benchmark::State& state) {
    PoseScene scene;
    for (auto _ : state)
        scene.Frame();
}
BENCHMARK(BM_PoseFrame)->Unit(benchmark::kMicrosecond);

void BM_PoseFloor(benchmark::State& state) {
    PoseScene scene;
    for (auto _ : state)
        scene.Floor();
}
BENCHMARK(BM_PoseFloor)->Unit(benchmark::kMicrosecond);

// Taking both measurements in each iteration exposes them to the same machine conditions, which
// two separate benchmarks would not guarantee.
void BM_PoseFrameRatio(benchmark::State& state) {
    PoseScene scene;
    Clock::duration pose{}, floor{};
    for (auto _ : state) {
        auto start = Clock::now();
        scene.Frame();
        pose += Clock::now() - start;
        start = Clock::now();
        scene.Floor();
        floor += Clock::now() - start;
    }
    const double frameSeconds =
        std::chrono::duration<double>(pose).count() / static_cast<double>(state.iterations());
    // Both totals cover the same number of iterations, so their quotient is also the ratio of the
    // means.
    state.counters["pose_over_floor"] =
        static_cast<double>(pose.count()) / static_cast<double>(floor.count());
    state.counters["frame_ms"] = frameSeconds * 1000;
    // Multiplying by 30 equals dividing by a frame of 1/30 s: 1 ms per frame gives 0.03.
    state.counters["share_of_30fps_frame"] = frameSeconds * 30;  // budget: 0.05
}
BENCHMARK(BM_PoseFrameRatio)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One animation of 20 timelines: rotate and translate on 10 bones.
struct ReadInputs {
    ReadInputs() {
        std::string bones;
        for (int i = 0; i < 10; ++i)
            bones += std::string(i ? ", " : "") + R"({"name": "b)" + std::to_string(i) + R"("})";
        skeleton = R"({"bones": [)" + bones + "]}";
        // Fresh parses the skeleton member, so that text has to be assigned first.
        binaryData = Fresh();
        animationJson = AnimationJson(5, 10, true, true, false);
        auto map = Json::Deserialize(animationJson);
        TesselFrameWork::DataWriter dw(TesselFrameWork::SpineUtil::RECORD_BUFFER_SIZE);
        // The binary form is made from the same parsed JSON, so both readers decode the same
        // animation.
        TesselFrameWork::SpineUtil::SaveAnimationToBytes(*map, "move", dw);
        // Keeps just the Length() bytes written, so the reader's size and the binary_bytes counter
        // match the record.
        record.assign(dw.Data().begin(), dw.Data().begin() + dw.Length());
    }
    std::shared_ptr<Animation> Binary() const {
        TesselFrameWork::DataReader dr;
        dr.Init(&record, 0, static_cast<int32_t>(record.size()));
        return TesselFrameWork::SpineUtil::ReadAnimation(dr, *binaryData, 1);
    }
    // A skeleton data without animations: each JSON read adds its animation
    // to the data it reads for, so every timed read gets a fresh one.
    std::shared_ptr<SkeletonData> Fresh() const {
        return SkeletonJson(std::make_shared<RegionlessAttachmentLoader>()).ReadSkeletonData(skeleton);
    }
    // Parsing the text is part of the measured cost, as a JSON load cannot avoid it.
    bool FromJson(SkeletonJson& reader, SkeletonData& into) const {
        auto map = Json::Deserialize(animationJson);
        return reader.ReadAnimation(*map, "move", into);
    }
    std::string skeleton;
    std::shared_ptr<SkeletonData> binaryData;
    std::string animationJson;
    TesselFrameWork::ByteArray record;
};

void BM_AnimationReadRatio(benchmark::State& state) {
    ReadInputs inputs;
    SkeletonJson reader(std::make_shared<RegionlessAttachmentLoader>());
    Clock::duration json{}, binary{};
    for (auto _ : state) {
        // Left out of the two clock totals, though the library's own iteration time still includes
        // it.
        const std::shared_ptr<SkeletonData> into = inputs.Fresh();  // untimed
        auto start = Clock::now();
        benchmark::DoNotOptimize(inputs.FromJson(reader, *into));
        json += Clock::now() - start;
        start = Clock::now();
        // The returned pointer is a temporary, so it is released before the clock is read again.
        benchmark::DoNotOptimize(inputs.Binary());
        binary += Clock::now() - start;
    }
    state.counters["json_over_binary"] =
        static_cast<double>(json.count()) / static_cast<double>(binary.count());
    state.counters["json_bytes"] = static_cast<double>(inputs.animationJson.size());
    state.counters["binary_bytes"] = static_cast<double>(inputs.record.size());
}
BENCHMARK(BM_AnimationReadRatio)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
