// The UI core's speed: one frame's canvas update and draw submission of 1,000
// images (every one rebuilt), and one raycast over them, against plain loops
// filling the same 6,000 vertices and testing the same 1,000 rectangles.
// BM_UiRatio times all four in one run and reports the ratios and the time per
// element as counters.
#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/device/DeviceFacts.h"
#include "platform/render/Graphics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"

namespace {
using namespace Engine;

constexpr int kImages = 1000;

// Builds one canvas of images and keeps each rectangle twice, as an engine image and as a plain
// Rect at the same index, so both sides work on equal geometry. The pointers refer to objects held
// by the engine's world, and this struct does not delete them itself.
struct UiScene {
    Canvas* canvas = nullptr;
    EventSystems::EventSystem* events = nullptr;
    std::vector<UI::Image*> images;
    std::vector<Rect> rects;  // the same rectangles in screen pixels

    UiScene() {
        Screen::SetResolution(1080, 1920);
        RectTransform* root = RectTransform::CreateObject("Canvas");
        canvas = root->gameObject()->AddComponent<Canvas>();
        root->gameObject()->AddComponent<EventSystems::GraphicRaycaster>();
        events = GameObject::Create("EventSystem")->AddComponent<EventSystems::EventSystem>();
        // A fixed seed gives the same sequence of numbers on every run, so timings stay
        // comparable.
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24
            // therefore gives a value from 0 up to but never reaching 1.
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < kImages; ++i) {
            RectTransform* rt = RectTransform::CreateObject("Image", root);
            // With anchors and pivot all at the lower left corner, the anchored position is the
            // rectangle's minimum corner, so r can be used unchanged for the plain hit test.
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({0, 0});
            rt->SetPivot({0, 0});
            // Sides run from 40 to just under 100, and the origin stays below 980 by 1820, so
            // every rectangle ends inside the 1080 by 1920 screen.
            const Rect r(next() * 980, next() * 1820, 40 + next() * 60, 40 + next() * 60);
            rt->SetSizeDelta({r.width, r.height});
            rt->SetAnchoredPosition({r.x, r.y});
            auto* image = rt->gameObject()->AddComponent<UI::Image>();
            image->SetColor({next(), next(), next(), 1});
            images.push_back(image);
            rects.push_back(r);
        }
        RenderPipeline::RenderFrame();  // first build: depths for the raycast
    }
    // The world, graphics and UI state are shared by the whole process. The benchmark library may
    // call the function several times while it settles the iteration count, and each call builds a
    // new scene, so the old one has to be cleared here.
    ~UiScene() {
        World::Get().Reset();
        Graphics::Reset();
        UI::ResetUI();
    }
};

// One corner of the hand-filled mesh. Images are written as 6 unindexed vertices, so two corners
// of each rectangle are stored twice.
struct PlainVertex {
    Vector3 position;
    Color32 color;
    Vector2 uv;
};

void BM_UiRatio(benchmark::State& state) {
    UiScene scene;
    std::vector<PlainVertex> vertices(static_cast<size_t>(kImages) * 6);
    using Clock = std::chrono::steady_clock;
    Clock::duration frame{}, fill{}, raycast{}, test{};
    std::vector<EventSystems::RaycastResult> results;
    EventSystems::PointerEventData data(scene.events);
    // The middle of the 1080 by 1920 screen, used by both the raycast and the plain test.
    data.position = {540, 960};
    for (auto _ : state) {
        auto start = Clock::now();
        // An image that is not marked dirty has nothing new to build, so each one is marked in
        // every iteration. The marking is part of the frame time.
        for (UI::Image* image : scene.images)
            image->SetVerticesDirty();
        RenderPipeline::RenderFrame();
        frame += Clock::now() - start;

        start = Clock::now();
        for (int i = 0; i < kImages; ++i) {
            const Rect& r = scene.rects[static_cast<size_t>(i)];
            // Two triangles that share the diagonal from the minimum to the maximum corner:
            // entries 0 to 2, then 3 to 5.
            const Vector2 corners[6] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()},
                                        {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}, {r.xMin(), r.yMin()}};
            for (int k = 0; k < 6; ++k) {
                PlainVertex& v = vertices[static_cast<size_t>(i * 6 + k)];
                v.position = {corners[k].x, corners[k].y, 0};
                v.color = {255, 255, 255, 255};
                // The two low bits of k supply the values: k = 3 gives (1, 1) and k = 4 gives (0,
                // 0). Nothing reads them, and only the cost of storing them matters.
                v.uv = {static_cast<float>(k & 1), static_cast<float>(k >> 1 & 1)};
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        // Makes the compiler treat memory as read at this point, so the vertex stores must be
        // finished before the clock is read.
        benchmark::ClobberMemory();
        fill += Clock::now() - start;

        start = Clock::now();
        scene.events->RaycastAll(data, results);
        benchmark::DoNotOptimize(results.data());
        raycast += Clock::now() - start;

        start = Clock::now();
        int hits = 0;
        for (const Rect& r : scene.rects)
            hits += r.Contains(data.position) ? 1 : 0;
        // Using the count keeps the loop over the rectangles from being optimised away.
        benchmark::DoNotOptimize(hits);
        test += Clock::now() - start;
    }
    auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["frame_us"] = us(frame);
    state.counters["fill_us"] = us(fill);
    state.counters["frame_ratio"] = static_cast<double>(frame.count()) / static_cast<double>(fill.count());
    // Microseconds times 1000 are nanoseconds, shared among 1,000 images, so a frame of 500 us
    // reads as 500 ns per image.
    state.counters["image_ns"] = us(frame) * 1000.0 / kImages;
    state.counters["raycast_us"] = us(raycast);
    state.counters["rect_test_us"] = us(test);
    state.counters["raycast_ratio"] =
        static_cast<double>(raycast.count()) / static_cast<double>(test.count());
    state.counters["raycast_per_graphic_ns"] = us(raycast) * 1000.0 / kImages;
}
BENCHMARK(BM_UiRatio)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
