// The CPU rasterizer's speed: a 1080 x 1920 frame of 500 textured, blended
// sprites, against a plain loop writing the same number of pixels into a
// buffer of the same size (the memory-bandwidth floor). BM_RenderRatio times
// both in one run and reports frame / floor as a counter, for sprites at
// their native size; BM_RenderRatioTransformed for the same sprites scaled
// by 1.37 and turned by random angles (every texel position stepped apart).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/device/DeviceFacts.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace {
using namespace Engine;

constexpr int kWidth = 1080, kHeight = 1920, kSprites = 500, kSide = 128;
constexpr float kScale = 1.37f;

struct Scene {
    std::shared_ptr<RenderTexture> target = RenderTexture::Create(kWidth, kHeight, 0);
    Camera* camera = nullptr;
    long pixelsPerFrame = 0;

    // `transformed`: each sprite scaled by kScale and turned.
    explicit Scene(bool transformed) {
        auto texture = Texture2D::Create(kSide, kSide, TextureFormat::RGBA32, false);
        std::vector<Color32> px(kSide * kSide);
        for (int i = 0; i < kSide * kSide; ++i)
            px[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 7), 200,
                     static_cast<uint8_t>(128 + (i & 127))};
        texture->SetPixels32(px);
        auto sprite = Sprite::Create(texture, Rect(0, 0, kSide, kSide), {0.5f, 0.5f}, 100);
        GameObject* camGo = GameObject::Create("Camera");
        camGo->transform()->SetPosition({0, 0, -10});
        camera = camGo->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(9.6f);  // 100 pixels per unit
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetTargetTexture(target);
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        // Wholly inside the frame, so every sprite covers all its pixels.
        const float scale = transformed ? kScale : 1.0f;
        const float margin = transformed ? kSide * scale * 1.4143f / 100.0f : kSide / 100.0f;
        for (int i = 0; i < kSprites; ++i) {
            GameObject* go = GameObject::Create("Sprite");
            go->transform()->SetPosition(
                {(next() - 0.5f) * (10.8f - margin), (next() - 0.5f) * (19.2f - margin), 0});
            if (transformed) {
                go->transform()->SetLocalScale({scale, scale, 1});
                go->transform()->SetLocalEulerAngles({0, 0, next() * 360.0f});
            }
            auto* r = go->AddComponent<SpriteRenderer>();
            r->SetSprite(sprite);
            r->SetSortingOrder(i);
        }
        pixelsPerFrame = std::lround(kSprites * kSide * kSide * scale * scale);
    }
    ~Scene() { World::Get().Reset(); }
};

void RenderAgainstTheFloor(benchmark::State& state, bool transformed) {
    Scene scene(transformed);
    std::vector<Color32> floor(static_cast<size_t>(kWidth) * kHeight);
    using Clock = std::chrono::steady_clock;
    Clock::duration frame{}, plain{};
    for (auto _ : state) {
        auto start = Clock::now();
        scene.camera->Render();
        benchmark::DoNotOptimize(scene.target->Pixels().data());
        frame += Clock::now() - start;

        start = Clock::now();
        size_t at = 0;
        for (long i = 0; i < scene.pixelsPerFrame; ++i) {
            floor[at] = Color32{static_cast<uint8_t>(i), 1, 2, 255};
            if (++at == floor.size())
                at = 0;
        }
        benchmark::DoNotOptimize(floor.data());
        benchmark::ClobberMemory();
        plain += Clock::now() - start;
    }
    state.counters["frame_ms"] =
        std::chrono::duration<double, std::milli>(frame).count() / state.iterations();
    state.counters["floor_ms"] =
        std::chrono::duration<double, std::milli>(plain).count() / state.iterations();
    state.counters["ratio"] = static_cast<double>(frame.count()) / static_cast<double>(plain.count());
}
void BM_RenderRatio(benchmark::State& state) {
    RenderAgainstTheFloor(state, false);
}
BENCHMARK(BM_RenderRatio)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RenderRatioTransformed(benchmark::State& state) {
    RenderAgainstTheFloor(state, true);
}
BENCHMARK(BM_RenderRatioTransformed)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
