// The stack blur's cost per pass does not depend on the radius: a 2048 × 2048
// picture at radius 200 should take no more than 1.2 times radius 2.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "widgets/effects/StackBlur.h"

namespace {

std::vector<uint8_t> Picture() {
    std::vector<uint8_t> pixels(static_cast<size_t>(2048) * 2048 * 4);
    uint32_t seed = 7;
    for (uint8_t& v : pixels) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(seed >> 24);
    }
    return pixels;
}

template <void (*BlurFn)(std::span<uint8_t>, int32_t, int32_t, int32_t)>
void BM_StackBlur(benchmark::State& state) {
    const std::vector<uint8_t> source = Picture();
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        state.PauseTiming();
        pixels = source;
        state.ResumeTiming();
        BlurFn(pixels, 2048, 2048, static_cast<int32_t>(state.range(0)));
        benchmark::DoNotOptimize(pixels.data());
    }
}

BENCHMARK(BM_StackBlur<&TesselFrameWork::StackBlur::stackBlurRGBA>)
    ->Name("StackBlurRGBA_2048")
    ->Arg(2)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackBlur<&TesselFrameWork::StackBlur::stackBlurRGB>)
    ->Name("StackBlurRGB_2048")
    ->Arg(2)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
