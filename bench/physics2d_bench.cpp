// Picking speed: Physics2D::OverlapPointAll over 1,000 box colliders on the
// "Collider" layer, against a plain loop testing the same points against the
// colliders' world boxes kept in an array (no transforms, no layers).
// BM_OverlapPointAllRatio times both in one run and reports the ratio.
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/physics2d/Collider2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace {
using namespace Engine;

constexpr int kColliders = 1000;
constexpr int kPoints = 64;

// Times both searches over the same points in each iteration, so a change in machine speed falls
// on both, and fails the run if their hit totals differ.
void BM_OverlapPointAllRatio(benchmark::State& state) {
    const int layer = LayerMask::NameToLayer("Collider");
    const int32_t mask = LayerMask::GetMask({"Collider"});
    uint32_t seed = 7;
    // Unsigned wrap-around is well defined, and the top 24 bits over 2^24 give a float in [0, 1).
    // From seed 7: 7 * 1664525 + 1013904223 = 1025555898, shifted to 4006077, about 0.239, which
    // puts the first box at x = -5.2.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    struct Box {
        Vector2 min, max;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < kColliders; ++i) {
        GameObject* go = GameObject::Create("c");
        go->SetLayer(layer);
        go->transform()->SetPosition({(next() - 0.5f) * 20, (next() - 0.5f) * 20, 0});
        auto* box = go->AddComponent<BoxCollider2D>();
        box->size = {1 + next(), 1 + next()};
        Box b;
        // Read after the position and size are set. The boxes are not rotated, so their world
        // bounds are the exact shape and both searches should agree.
        box->WorldBounds(b.min, b.max);
        boxes.push_back(b);
    }
    std::vector<Vector2> points;
    for (int i = 0; i < kPoints; ++i)
        points.push_back({(next() - 0.5f) * 20, (next() - 0.5f) * 20});

    using Clock = std::chrono::steady_clock;
    Clock::duration picked{}, plain{};
    std::size_t hitsA = 0, hitsB = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (Vector2 p : points)
            hitsA += Physics2D::OverlapPointAll(p, mask).size();
        picked += Clock::now() - start;

        start = Clock::now();
        for (Vector2 p : points) {
            // A new vector for each point makes the plain loop pay for building a hit list too.
            std::vector<const Box*> hits;
            for (const Box& b : boxes) {
                if (p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y)
                    hits.push_back(&b);
            }
            hitsB += hits.size();
            benchmark::DoNotOptimize(hits.data());
        }
        plain += Clock::now() - start;
    }
    if (hitsA != hitsB)
        state.SkipWithError("the two loops found different hits");
    state.counters["pick_us"] =
        std::chrono::duration<double, std::micro>(picked).count() / state.iterations() / kPoints;
    state.counters["plain_us"] =
        std::chrono::duration<double, std::micro>(plain).count() / state.iterations() / kPoints;
    state.counters["ratio"] = static_cast<double>(picked.count()) / static_cast<double>(plain.count());
    // The library may call this function several times while it settles on an iteration count.
    // Colliders left behind would be picked along with the new ones, and hitsA would exceed hitsB.
    World::Get().Reset();
}
BENCHMARK(BM_OverlapPointAllRatio)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
