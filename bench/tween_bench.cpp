// Stepping 10,000 float tweens for one frame against a plain loop doing the
// same interpolations (same ease, same clamped time, a store per value).
// BM_TweenStepRatio times both sides in one run and reports library / plain.
// BM_TweenCreateKillRatio makes 40,000 float tweens and kills them one by one
// against filling and emptying a plain vector of as many handles.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/tween/Tween.h"

namespace {

using namespace Engine::Tweening;

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60;

// What the plain loop keeps for one value: its two end points, the total time and the time passed
// so far, all times in seconds.
struct Plain {
    float from, to, duration, elapsed;
};

void BM_TweenStepRatio(benchmark::State& state) {
    Tweens::Clear(true);
    // The third argument matches the number of tweens made below. The Clear before it drops tweens
    // that an earlier benchmark, or an earlier call of this one, left in the shared Tweens state.
    Tweens::Init(false, true, kTweens, 10);
    std::vector<float> values(kTweens), plainValues(kTweens);
    std::vector<Plain> plain(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        // The getter and setter hold a reference to values, so the vector must outlive the tweens.
        // It is sized up front and never resized. With a duration of 1e9 s and steps of 1/60 s no
        // tween gets near its end, so each Step has all 10,000 to move.
        auto t = Tweens::To<float>([&values, i] { return values[i]; },
                                   [&values, i](const float& v) { values[i] = v; },
                                   1.0f + static_cast<float>(i), 1e9f);
        t->SetEase(Ease::OutQuad);
        // Mirrors tween i: it starts at 0, as the zero-filled values does, and has the same end
        // value, duration and ease.
        plain[i] = {0, 1.0f + static_cast<float>(i), 1e9f, 0};
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration library{}, loop{};
    for (auto _ : state) {
        auto start = Clock::now();
        Tweens::Step(kFrame);
        library += Clock::now() - start;
        start = Clock::now();
        for (int i = 0; i < kTweens; ++i) {
            Plain& p = plain[i];
            p.elapsed = std::min(p.elapsed + kFrame, p.duration);
            // The ease comes from the library's own Evaluate, so the curve's arithmetic is the
            // same function on both sides and the ratio shows what surrounds it.
            const float e = Evaluate(Ease::OutQuad, p.elapsed, p.duration);
            // Plain linear blend by the eased fraction: from 0 to 5 with e = 0.5 gives 2.5.
            plainValues[i] = p.from + (p.to - p.from) * e;
        }
        benchmark::DoNotOptimize(plainValues.data());
        loop += Clock::now() - start;
    }
    state.counters["library_over_plain"] =
        static_cast<double>(library.count()) / static_cast<double>(loop.count());
    benchmark::DoNotOptimize(values.data());
    // Runs before values goes out of scope, because the tweens' lambdas still refer to it.
    Tweens::Clear(true);
}
BENCHMARK(BM_TweenStepRatio)->MinTime(1.0);

void BM_TweenCreateKillRatio(benchmark::State& state) {
    constexpr int kMany = 40000;
    Tweens::Clear(true);
    // These figures are far below the 40,000 tweens made in each iteration, unlike the step
    // benchmark, which passes its full count.
    Tweens::Init(false, true, 200, 50);
    // All the tweens share this one variable. No Step is called here, so creation and Kill are
    // what gets timed, not interpolation.
    float value = 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration create{}, kill{}, plain{};
    std::vector<TweenPtr> made;
    // Reserving ahead keeps the growth of this vector out of the creation time.
    made.reserve(kMany);
    for (auto _ : state) {
        // Releases the previous iteration's handles before the clock starts, so their destruction
        // counts towards neither creation nor killing.
        made.clear();
        auto start = Clock::now();
        for (int i = 0; i < kMany; ++i)
            made.push_back(
                Tweens::To<float>([&value] { return value; }, [&value](const float& v) { value = v; }, 1, 1));
        create += Clock::now() - start;
        start = Clock::now();
        // Tweens are killed in the order they were made. The handles stay in made meanwhile, so no
        // tween object is freed by this loop dropping its last handle.
        for (const TweenPtr& t : made)
            t->Kill();
        kill += Clock::now() - start;
        // Placed after the kill time is taken and before the plain side's clock starts, so its
        // cost lands in no counter.
        Tweens::ClearCachedTweens();
        // The same count of handles put in a vector and taken out again.
        std::vector<std::shared_ptr<int>> handles;
        start = Clock::now();
        for (int i = 0; i < kMany; ++i)
            handles.push_back(std::make_shared<int>(i));
        // Each pop destroys the only owner of its int, so the plain time covers both allocation
        // and release, the counterpart of create plus kill.
        while (!handles.empty())
            handles.pop_back();
        plain += Clock::now() - start;
        benchmark::DoNotOptimize(handles.data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["create_ms"] = std::chrono::duration<double, std::milli>(create).count() / n;
    state.counters["kill_ms"] = std::chrono::duration<double, std::milli>(kill).count() / n;
    state.counters["vector_ms"] = std::chrono::duration<double, std::milli>(plain).count() / n;
    // Creation and killing are added before dividing, because the plain side times filling and
    // emptying as one span: 6 ms + 2 ms against 4 ms gives 2.
    state.counters["library_over_vector"] =
        static_cast<double>((create + kill).count()) / static_cast<double>(plain.count());
    Tweens::Clear(true);
}
BENCHMARK(BM_TweenCreateKillRatio)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
