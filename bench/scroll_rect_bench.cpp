// The scroll rect's per-frame cost: 1,000 frames of a view flinging a content
// of 200 rows (re-flung whenever it comes to rest), against setting the
// content's anchored position to the same 1,000 values directly. BM_ScrollRatio
// times both in one run and reports the ratio and the time per frame.
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/device/DeviceFacts.h"
#include "platform/render/Graphics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/ClockState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"

namespace {
using namespace Engine;

// Drives a scroll rect by hand for a fixed number of frames and records the content's position
// after each, then replays those positions through the plain setter. Since both halves write the
// same values, their ratio shows what the rect's own frame step adds. The fling must therefore run
// first in each iteration. The scene object sets up the screen, clock and UI state that both
// halves use, and resets it when the benchmark returns.
constexpr int kRows = 200;
constexpr int kFrames = 1000;
constexpr float kRowHeight = 100;

// Runs its frame step on demand.
class BenchScrollRect : public UI::ScrollRect {
  public:
    // Called directly, so no player loop or other component's callback enters the time.
    void Frame() { LateUpdate(); }
};

struct ScrollScene {
    BenchScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;

    ScrollScene() {
        Screen::SetResolution(1080, 1920);
        RectTransform* root = RectTransform::CreateObject("Canvas");
        root->gameObject()->AddComponent<Canvas>();
        RectTransform* view = RectTransform::CreateObject("Scroll", root);
        view->SetSizeDelta({1000, 1600});
        scroll = view->gameObject()->AddComponent<BenchScrollRect>();
        content = RectTransform::CreateObject("Content", view);
        // Anchored along the view's top edge with the pivot at the top, so y = 0 shows the first
        // row. The content is 200 * 100 = 20,000 high in a view of 1,600, which leaves 18,400 of
        // travel.
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, kRows * kRowHeight});
        for (int i = 0; i < kRows; ++i) {
            RectTransform* row = RectTransform::CreateObject("Row", content);
            row->SetAnchorMin({0, 1});
            row->SetAnchorMax({1, 1});
            row->SetPivot({0.5f, 1});
            row->SetSizeDelta({0, kRowHeight - 4});
            // Rows hang downwards at a pitch of 100 with a gap of 4: row 3 spans -300 to -396.
            row->SetAnchoredPosition({0, -i * kRowHeight});
            row->gameObject()->AddComponent<UI::Image>();
        }
        scroll->SetContent(content);
        Canvas::ForceUpdateCanvases();
        // No player runs here to advance the clock, so this one delta holds for every frame step.
        ClockState::Get().unscaledDeltaTime = 1.0f / 60;
    }
    ~ScrollScene() {
        World::Get().Reset();
        Graphics::Reset();
        UI::ResetUI();
        ClockState::Get().Reset();
    }
};

void BM_ScrollRatio(benchmark::State& state) {
    ScrollScene scene;
    std::vector<Vector2> positions(kFrames);
    using Clock = std::chrono::steady_clock;
    Clock::duration fling{}, direct{};
    for (auto _ : state) {
        scene.content->SetAnchoredPosition({0, 0});
        scene.scroll->SetVelocity({0, 4000});
        auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            // The comparison is exact, so a fling that is still slowing down is left alone. The
            // new direction follows the frame's parity: coming to rest before frame 301 flings by
            // 4000, before frame 302 by -4000.
            if (scene.scroll->velocity().y == 0)
                scene.scroll->SetVelocity({0, i % 2 ? 4000.f : -4000.f});
            scene.scroll->Frame();
            positions[static_cast<size_t>(i)] = scene.content->anchoredPosition();
        }
        fling += Clock::now() - start;

        start = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            scene.content->SetAnchoredPosition(positions[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(scene.content->anchoredPosition());
        direct += Clock::now() - start;
    }
    auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["fling_us"] = us(fling);
    state.counters["set_us"] = us(direct);
    // Microseconds for a whole fling become nanoseconds per frame: 500 us over 1,000 frames is 500
    // ns.
    state.counters["fling_frame_ns"] = us(fling) * 1000.0 / kFrames;
    state.counters["ratio"] = static_cast<double>(fling.count()) / static_cast<double>(direct.count());
}
BENCHMARK(BM_ScrollRatio)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
