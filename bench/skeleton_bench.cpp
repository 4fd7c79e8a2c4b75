// Skeleton readers and atlas lookups. BM_SkeletonReadRatio reads the same
// 50-bone, 20-animation skeleton from JSON and from its binary form in one
// run and reports json / binary; BM_FindRegionRatio looks up each of 500
// region names with Atlas::FindRegion and with a plain loop over the same 500
// names and reports findregion / loop.
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "characters/runtime/Atlas.h"
#include "characters/runtime/Json.h"
#include "characters/runtime/SkeletonBinary.h"
#include "characters/runtime/SkeletonJson.h"
#include "characters/support/SkeletonBinaryWriter.h"

namespace {

using namespace Spine;

// Builds a skeleton as JSON text, derives its binary form from the same text, and times a reader
// on each; separately builds an atlas of 500 regions and times name lookup against a linear scan.
// Both inputs are generated in memory and held in function-local statics, so they are built once,
// on first use, and shared. Each benchmark fetches its input before its loop, which keeps the
// building out of the timing. The ratio benchmarks alternate both sides within every iteration, so
// a slow spell of the machine tends to affect both.
std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4g", static_cast<double>(v));
    return buffer;
}

// 50 bones in a tree, a slot with a region or mesh on each, 20 animations
// keying every bone's rotation, translation and scale ten times with curves.
std::string MakeSkeleton() {
    std::string json = R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "b0"})";
    for (int i = 1; i < 50; ++i) {
        // The parent is (i - 1) / 2, a binary tree: b1 and b2 hang from b0, and b49 from b24. A
        // parent's index is always lower than its child's, so it is listed before the child refers
        // to it.
        json += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string((i - 1) / 2) +
                R"(", "length": 12.5, "x": )" + Number(static_cast<float>(i) * 1.5f) + R"(, "rotation": )" +
                Number(static_cast<float>(i * 7 % 360)) + "}";
    }
    json += R"(], "slots": [)";
    for (int i = 0; i < 50; ++i) {
        json += std::string(i ? "," : "") + R"({"name": "s)" + std::to_string(i) + R"(", "bone": "b)" +
                std::to_string(i) + R"(", "attachment": "a)" + std::to_string(i) + R"("})";
    }
    json += R"(], "skins": [{"name": "default", "attachments": {)";
    for (int i = 0; i < 50; ++i) {
        json += std::string(i ? "," : "") + R"("s)" + std::to_string(i) + R"(": {"a)" + std::to_string(i) +
                R"(": )";
        // Slots 0, 5, 10 and so on get a mesh, 10 in all; the other 40 get a plain region.
        if (i % 5 == 0) {
            // Weighted vertices: each is a bone count followed by bone index, x, y and weight for
            // each bone. The third vertex is shared half and half between bone i and bone 0, and
            // the fourth belongs to bone 0 alone. That makes 24 numbers against 8 uvs, and this
            // difference in length is how the format tells weighted vertices from plain ones.
            json += R"({"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 2, 3, 0],
                       "vertices": [1, )" +
                    std::to_string(i) + R"(, 0, 0, 1, 1, )" + std::to_string(i) + R"(, 10, 0, 1, 2, )" +
                    std::to_string(i) + R"(, 10, 10, 0.5, 0, 10, 10, 0.5, 1, 0, 0, 10, 1],
                       "hull": 4})";
        } else {
            json += R"({"x": 1.5, "y": -2, "rotation": 45, "width": 32, "height": 16})";
        }
        json += "}";
    }
    json += R"(}}], "animations": {)";
    for (int a = 0; a < 20; ++a) {
        json += std::string(a ? "," : "") + R"("anim)" + std::to_string(a) + R"(": {"bones": {)";
        for (int b = 0; b < 50; ++b) {
            json += std::string(b ? "," : "") + R"("b)" + std::to_string(b) + R"(": {)";
            const char* kinds[] = {"rotate", "translate", "scale"};
            for (int k = 0; k < 3; ++k) {
                json += std::string(k ? "," : "") + "\"" + kinds[k] + "\": [";
                for (int f = 0; f < 10; ++f) {
                    // Values run from 0 to 12 and differ between neighbouring keys: animation 3,
                    // bone 10, key 9 gives 22 % 17 = 5, written as 3.75.
                    const std::string v = Number(static_cast<float>((a + b + f) % 17) * 0.75f);
                    json += std::string(f ? "," : "") + R"({"time": )" + Number(static_cast<float>(f) * 0.1f);
                    json += k == 0 ? R"(, "angle": )" + v : R"(, "x": )" + v + R"(, "y": )" + v;
                    // A curve shapes the way to the next key, so the tenth and last key has none.
                    if (f < 9)
                        json += R"(, "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1)";
                    json += "}";
                }
                json += "]";
            }
            json += "}";
        }
        json += "}}";
    }
    json += "}}";
    return json;
}

// The same skeleton in both forms. The text is parsed twice here, once into skeleton data and once
// into a plain JSON tree, because the binary writer takes both.
struct Readers {
    Readers() : json(MakeSkeleton()) {
        auto data = SkeletonJson(std::make_shared<RegionlessAttachmentLoader>()).ReadSkeletonData(json);
        binary = SpineTest::WriteSkeletonBinary(*data, *Json::Deserialize(json));
    }
    std::string json;
    std::vector<uint8_t> binary;
};

const Readers& Shared() {
    static const Readers readers;
    return readers;
}

void BM_SkeletonReadJson(benchmark::State& state) {
    const Readers& r = Shared();
    for (auto _ : state) {
        // A new reader for each pass, so its construction is part of the time and no reader state
        // is left from the pass before.
        SkeletonJson reader(std::make_shared<RegionlessAttachmentLoader>());
        benchmark::DoNotOptimize(reader.ReadSkeletonData(r.json));
    }
}
BENCHMARK(BM_SkeletonReadJson)->Unit(benchmark::kMillisecond);

void BM_SkeletonReadBinary(benchmark::State& state) {
    const Readers& r = Shared();
    for (auto _ : state) {
        SkeletonBinary reader(std::make_shared<RegionlessAttachmentLoader>());
        benchmark::DoNotOptimize(reader.ReadSkeletonData(r.binary));
    }
}
BENCHMARK(BM_SkeletonReadBinary)->Unit(benchmark::kMillisecond);

void BM_SkeletonReadRatio(benchmark::State& state) {
    const Readers& r = Shared();
    using Clock = std::chrono::steady_clock;
    Clock::duration json{}, binary{};
    for (auto _ : state) {
        auto start = Clock::now();
        // The reader and its result are temporaries that end with this statement, before the clock
        // is read again, so their destruction is timed too; the binary side below is written the
        // same way.
        benchmark::DoNotOptimize(
            SkeletonJson(std::make_shared<RegionlessAttachmentLoader>()).ReadSkeletonData(r.json));
        json += Clock::now() - start;
        start = Clock::now();
        benchmark::DoNotOptimize(
            SkeletonBinary(std::make_shared<RegionlessAttachmentLoader>()).ReadSkeletonData(r.binary));
        binary += Clock::now() - start;
    }
    // A ratio of the summed times, not a mean of the ratios of single passes; above 1 the binary
    // form reads faster.
    state.counters["json_over_binary"] =
        static_cast<double>(json.count()) / static_cast<double>(binary.count());
    state.counters["json_bytes"] = static_cast<double>(r.json.size());
    state.counters["binary_bytes"] = static_cast<double>(r.binary.size());
}
BENCHMARK(BM_SkeletonReadRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Lets the atlas be built without opening an image, so parts.png need not exist; the lookups need
// only the region names.
class NoTextures : public TextureLoader {
  public:
    void Load(AtlasPage&, const std::string&) override {}
    void Unload(const std::shared_ptr<void>&) override {}
};

struct Regions {
    Regions() {
        std::string text =
            "parts.png\nsize: 2048, 2048\nformat: RGBA8888\nfilter: Linear, Linear\nrepeat: none\n";
        // Each name goes into the list and the atlas text in the same order, so both searches face
        // the same sequence.
        for (int i = 0; i < 500; ++i) {
            names.push_back("part_" + std::to_string(i) + "_region");
            text += names.back() +
                    "\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n"
                    "  index: -1\n";
        }
        atlas = std::make_unique<Atlas>(text, "", std::make_shared<NoTextures>());
    }
    std::vector<std::string> names;
    std::unique_ptr<Atlas> atlas;
};

const Regions& SharedRegions() {
    static const Regions regions;
    return regions;
}

// The plain loop: the same ordinal scan over the same 500 names.
const std::string* PlainFind(const std::vector<std::string>& names, const std::string& name) {
    // Name k is found after k comparisons, so looking up all 500 once costs 1 + 2 + ... + 500 =
    // 125,250. The result points into the vector and holds only while that is unchanged.
    for (const auto& n : names) {
        if (n == name)
            return &n;
    }
    // Not reached by the benchmarks here, which look up only names taken from the list itself.
    return nullptr;
}

void BM_FindRegion500(benchmark::State& state) {
    const Regions& r = SharedRegions();
    for (auto _ : state) {
        // One iteration is 500 lookups, so the reported time has to be divided by 500 for a single
        // one.
        for (const auto& name : r.names)
            benchmark::DoNotOptimize(r.atlas->FindRegion(name, "parts"));
    }
}
BENCHMARK(BM_FindRegion500);

void BM_PlainLoop500(benchmark::State& state) {
    const Regions& r = SharedRegions();
    for (auto _ : state) {
        for (const auto& name : r.names)
            benchmark::DoNotOptimize(PlainFind(r.names, name));
    }
}
BENCHMARK(BM_PlainLoop500);

void BM_FindRegionRatio(benchmark::State& state) {
    const Regions& r = SharedRegions();
    using Clock = std::chrono::steady_clock;
    Clock::duration find{}, loop{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (const auto& name : r.names)
            benchmark::DoNotOptimize(r.atlas->FindRegion(name, "parts"));
        find += Clock::now() - start;
        start = Clock::now();
        for (const auto& name : r.names)
            benchmark::DoNotOptimize(PlainFind(r.names, name));
        loop += Clock::now() - start;
    }
    // Both sides make the same 500 lookups per iteration, so the totals can be divided directly; 2
    // would mean FindRegion takes twice as long as the bare scan.
    state.counters["findregion_over_loop"] =
        static_cast<double>(find.count()) / static_cast<double>(loop.count());
}
BENCHMARK(BM_FindRegionRatio)->MinTime(1.0);

}  // namespace
