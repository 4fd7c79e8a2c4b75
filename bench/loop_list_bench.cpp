// The loop list's per-frame cost does not grow with the item count: a
// proxy-driven loop list of 100,000 items against one of 100, each flung every
// 30 frames over 600 frames, rows filled by a Lua function through the proxy's
// update callback. BM_LoopListFrameRatio reports the mean frame cost of each
// and the ratio of the long list's to the short one's (goal: at most 1.1).
#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "LuaRowFill.h"
#include "platform/device/DeviceFacts.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/render/Graphics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/ClockState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "widgets/lists/loop/LoopListView2VexaProxy.h"

namespace {
using namespace Engine;

constexpr int kFrames = 600;
constexpr int kFlingEvery = 30;

using TesselBench::LuaFill;

// Mean nanoseconds per frame of a flung loop list of `items`.
double FrameCost(int items, LuaFill& fill) {
    World::Get().Reset();
    ClockState::Get().Reset();
    Screen::SetResolution(1080, 1920);
    double ns = 0;
    {
        Player player(std::make_unique<SteppedClock>(1.0 / 60));
        RectTransform* root = RectTransform::CreateObject("Canvas");
        root->gameObject()->AddComponent<Canvas>();
        RectTransform* view = RectTransform::CreateObject("List", root);
        view->SetPivot({0, 1});
        view->SetSizeDelta({1000, 1600});
        auto* rect = view->gameObject()->AddComponent<Quillmere::QuillmereRect>();
        rect->horizontal = false;
        RectTransform* content = RectTransform::CreateObject("Content", view);
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 1});
        rect->SetContent(content);
        RectTransform* row = RectTransform::CreateObject("Row", root);
        row->SetSizeDelta({1000, 100});
        row->gameObject()->AddComponent<UI::Image>();
        auto* list = view->gameObject()->AddComponent<Quillmere::LoopListView2>();
        Quillmere::ItemPrefabConfData conf;
        conf.mItemPrefab = row->gameObject();
        list->mItemPrefabDataList.push_back(conf);
        auto* proxy = view->gameObject()->AddComponent<Quillmere::LoopListView2VexaProxy>();
        proxy->onUpdateViewsHolder = [&fill](Quillmere::VexaItemViewHolderProxy h,
                                             Quillmere::VexaItemViewHolderProxy) { fill(h.ItemIndex()); };
        proxy->InitListView(items);
        list->MovePanelToItemIndex(items / 2, 0);
        player.RunFrame();
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            if (i % kFlingEvery == 0)
                rect->SetVelocity({0, (i / kFlingEvery) % 2 ? -3000.f : 3000.f});
            player.RunFrame();
        }
        ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kFrames;
        player.Shutdown();
    }
    World::Get().Reset();
    Graphics::Reset();
    UI::ResetUI();
    ClockState::Get().Reset();
    return ns;
}

void BM_LoopListFrameRatio(benchmark::State& state) {
    LuaFill fill;
    double longNs = 0, shortNs = 0;
    for (auto _ : state) {
        longNs += FrameCost(100000, fill);
        shortNs += FrameCost(100, fill);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["long_frame_ns"] = longNs / n;
    state.counters["short_frame_ns"] = shortNs / n;
    state.counters["ratio"] = longNs / shortNs;
}
BENCHMARK(BM_LoopListFrameRatio)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
