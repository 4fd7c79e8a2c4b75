// The camera blur pass at its default settings on a 1080 × 1920 picture (down
// to half size, two iterations of the small kernel's x and y passes, the last
// one drawn back at full size), against a plain separable float blur of the
// same sampling written without the pipeline: a 2 × 2 average, three 5-tap
// passes at half size, and a last y pass read through a 2-tap bilinear
// up-sample, edges clamped. BM_CameraBlurRatio times both in one run and
// reports pass / reference as a counter; the goal is at most 1.5.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "widgets/camera/CameraPostPipeline.h"
#include "widgets/camera/CameraShaders.h"
#include "widgets/camera/Nebrix.h"

namespace {

using namespace TesselFrameWork;

constexpr int kWidth = 1080, kHeight = 1920;

struct Pixel {
    float r, g, b, a;
};

Pixel operator*(Pixel p, float w) {
    return {p.r * w, p.g * w, p.b * w, p.a * w};
}
Pixel operator+(Pixel p, Pixel q) {
    return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a};
}

// The plain reference: float pictures, one pass after the other.
class ReferenceBlur {
  public:
    void Run(const std::vector<Engine::Color32>& source, std::vector<Engine::Color32>& out) {
        const int w = kWidth / 2, h = kHeight / 2;
        half_.resize(static_cast<size_t>(w) * h);
        other_.resize(half_.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto at = [&](int sx, int sy) {
                    const Engine::Color32 c = source[static_cast<size_t>(sy) * kWidth + sx];
                    return Pixel{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                                 static_cast<float>(c.a)};
                };
                half_[static_cast<size_t>(y) * w + x] = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) +
                                                         at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) *
                                                        0.25f;
            }
        Along(half_, other_, w, h, true);
        Along(other_, half_, w, h, false);
        Along(half_, other_, w, h, true);
        // The last y pass at full size: five taps a half-size row apart, each
        // between two rows, then two columns for the up-sample.
        std::vector<Pixel> row(static_cast<size_t>(w));
        out.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const float centre = (static_cast<float>(y) + 0.5f) * 0.5f - 0.5f;
            std::fill(row.begin(), row.end(), Pixel{0, 0, 0, 0});
            for (int k = 0; k < 5; ++k) {
                const float at = centre + static_cast<float>(k - 2);
                const int y0 = static_cast<int>(std::floor(at));
                const float f = at - static_cast<float>(y0);
                const Pixel* r0 = &other_[static_cast<size_t>(std::clamp(y0, 0, h - 1)) * w];
                const Pixel* r1 = &other_[static_cast<size_t>(std::clamp(y0 + 1, 0, h - 1)) * w];
                const float w0 = kWeights[k] * (1 - f), w1 = kWeights[k] * f;
                for (int x = 0; x < w; ++x)
                    row[x] = row[x] + r0[x] * w0 + r1[x] * w1;
            }
            for (int x = 0; x < kWidth; ++x) {
                const float at = (static_cast<float>(x) + 0.5f) * 0.5f - 0.5f;
                const int x0 = static_cast<int>(std::floor(at));
                const float f = at - static_cast<float>(x0);
                const Pixel p =
                    row[std::clamp(x0, 0, w - 1)] * (1 - f) + row[std::clamp(x0 + 1, 0, w - 1)] * f;
                out[static_cast<size_t>(y) * kWidth + x] = {Byte(p.r), Byte(p.g), Byte(p.b), Byte(p.a)};
            }
        }
    }

  private:
    static constexpr std::array<float, 5> kWeights{1 / 16.0f, 4 / 16.0f, 6 / 16.0f, 4 / 16.0f, 1 / 16.0f};

    static uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

    static void Along(const std::vector<Pixel>& in, std::vector<Pixel>& out, int w, int h, bool alongX) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Pixel sum{0, 0, 0, 0};
                for (int k = 0; k < 5; ++k) {
                    const int sx = alongX ? std::clamp(x + k - 2, 0, w - 1) : x;
                    const int sy = alongX ? y : std::clamp(y + k - 2, 0, h - 1);
                    sum = sum + in[static_cast<size_t>(sy) * w + sx] * kWeights[k];
                }
                out[static_cast<size_t>(y) * w + x] = sum;
            }
    }

    std::vector<Pixel> half_, other_;
};

void BM_CameraBlurRatio(benchmark::State& state) {
    RegisterCameraShaders();
    Engine::GameObject* go = Engine::GameObject::Create("Camera");
    go->AddComponent<Engine::Camera>();
    auto* pipeline = go->AddComponent<CameraPostPipeline>();
    auto* blur = go->AddComponent<NebrixFast>();
    blur->blurMaterial = Engine::Material::Create(Engine::Shader::Find(kNebrixShader));
    const auto* entry = pipeline->FindPost(CameraPostOrder::Blur);
    if (!entry) {
        state.SkipWithError("the blur pass is not installed");
        return;
    }
    // The pipeline hands the pass the camera's picture in a pooled temporary.
    auto source = Engine::RenderTexture::GetTemporary(kWidth, kHeight);
    uint32_t seed = 99;
    for (Engine::Color32& c : source->MutablePixels()) {
        seed = seed * 1664525u + 1013904223u;
        c = {static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
             static_cast<uint8_t>(seed >> 8), 255};
    }
    auto destination = Engine::RenderTexture::Create(kWidth, kHeight);
    destination->CreateBuffers();
    ReferenceBlur reference;
    std::vector<Engine::Color32> referenceOut;

    using Clock = std::chrono::steady_clock;
    Clock::duration pass{}, plain{};
    for (auto _ : state) {
        auto start = Clock::now();
        entry->Post(source.get(), destination.get());
        benchmark::DoNotOptimize(destination->Pixels().data());
        pass += Clock::now() - start;

        start = Clock::now();
        reference.Run(source->Pixels(), referenceOut);
        benchmark::DoNotOptimize(referenceOut.data());
        benchmark::ClobberMemory();
        plain += Clock::now() - start;
    }
    state.counters["pass_ms"] = std::chrono::duration<double, std::milli>(pass).count() / state.iterations();
    state.counters["reference_ms"] =
        std::chrono::duration<double, std::milli>(plain).count() / state.iterations();
    state.counters["ratio"] = static_cast<double>(pass.count()) / static_cast<double>(plain.count());
    Engine::RenderTexture::ReleaseTemporary(source);
    Engine::World::Get().Reset();
}
BENCHMARK(BM_CameraBlurRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
