// The staggered grid's jump to its last item and its frames after the jump: a
// grid of 3 columns whose items are 100 to 250 units high, filled by a Lua
// function, with 100,000 items against one of 1,000. A first jump has to lay
// out (measure) every item up to the target, so its cost per laid-out item is
// compared; a frame after the jump, and a jump back to the start and to the
// last item again over the known layout, are compared as they stand. Each
// figure is the median of five rounds, the two sizes taking turns. Goal:
// every ratio at most 1.2.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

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
#include "widgets/lists/loop/LoopStaggeredGridView.h"

namespace {
using namespace Engine;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 200;
constexpr int kRejumps = 10;
constexpr int kRounds = 5;

using TesselBench::LuaFill;

struct Figures {
    double jumpNs = 0;    // the first jump to the last item
    double frameNs = 0;   // mean frame after it
    double rejumpNs = 0;  // to item 0 and back to the last over the known layout
};

double NsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

Figures Measure(int items, LuaFill& fill) {
    World::Get().Reset();
    ClockState::Get().Reset();
    Screen::SetResolution(1080, 1920);
    Figures f;
    {
        Player player(std::make_unique<SteppedClock>(1.0 / 60));
        RectTransform* root = RectTransform::CreateObject("Canvas");
        root->gameObject()->AddComponent<Canvas>();
        RectTransform* view = RectTransform::CreateObject("Grid", root);
        view->SetPivot({0, 1});
        view->SetSizeDelta({1000, 1600});
        auto* rect = view->gameObject()->AddComponent<Quillmere::QuillmereRect>();
        rect->horizontal = false;
        RectTransform* content = RectTransform::CreateObject("Content", view);
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 1});
        rect->SetContent(content);
        RectTransform* cell = RectTransform::CreateObject("Cell", root);
        cell->SetSizeDelta({320, 100});
        cell->gameObject()->AddComponent<UI::Image>();
        auto* grid = view->gameObject()->AddComponent<Quillmere::LoopStaggeredGridView>();
        grid->mItemPrefabDataList.push_back({cell->gameObject(), 0, 0});
        Quillmere::GridViewLayoutParam layout;
        layout.mColumnOrRowCount = 3;
        layout.mItemWidthOrHeight = 320;
        layout.mPadding1 = 10;
        layout.mPadding2 = 10;
        grid->InitListView(
            items, layout,
            [&fill](Quillmere::LoopStaggeredGridView* g, int index) -> Quillmere::LoopStaggeredGridViewItem* {
                auto* item = g->NewListViewItem("Cell");
                if (item)
                    item->CachedRectTransform()->SetSizeDelta(
                        {320, 100.0f + static_cast<float>((index * 37) % 151)});
                fill(index);
                return item;
            });
        player.RunFrame();
        auto start = Clock::now();
        grid->MovePanelToItemIndex(items - 1, 0);
        f.jumpNs = NsSince(start);
        player.RunFrame();
        start = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            // A slow drift up and down near the end keeps rows coming and going.
            grid->SetScrollOffset(grid->ScrollOffset() + ((i / 50) % 2 ? 12.0f : -12.0f));
            player.RunFrame();
        }
        f.frameNs = NsSince(start) / kFrames;
        start = Clock::now();
        for (int i = 0; i < kRejumps; ++i) {
            grid->MovePanelToItemIndex(0, 0);
            grid->MovePanelToItemIndex(items - 1, 0);
        }
        f.rejumpNs = NsSince(start) / (2 * kRejumps);
        player.Shutdown();
    }
    World::Get().Reset();
    Graphics::Reset();
    UI::ResetUI();
    ClockState::Get().Reset();
    return f;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StaggeredGridJumpRatio(benchmark::State& state) {
    LuaFill fill;
    const int kLong = static_cast<int>(state.range(0)), kShort = 1000;
    std::vector<double> longJump, shortJump, longFrame, shortFrame, longRejump, shortRejump;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const bool longFirst = round % 2 == 0;
            const Figures a = Measure(longFirst ? kLong : kShort, fill);
            const Figures b = Measure(longFirst ? kShort : kLong, fill);
            const Figures& l = longFirst ? a : b;
            const Figures& s = longFirst ? b : a;
            longJump.push_back(l.jumpNs);
            shortJump.push_back(s.jumpNs);
            longFrame.push_back(l.frameNs);
            shortFrame.push_back(s.frameNs);
            longRejump.push_back(l.rejumpNs);
            shortRejump.push_back(s.rejumpNs);
        }
    }
    const double lj = Median(longJump), sj = Median(shortJump);
    state.counters["long_jump_ms"] = lj / 1e6;
    state.counters["short_jump_ms"] = sj / 1e6;
    state.counters["jump_per_item_ratio"] = (lj / kLong) / (sj / kShort);
    state.counters["long_frame_ns"] = Median(longFrame);
    state.counters["short_frame_ns"] = Median(shortFrame);
    state.counters["frame_ratio"] = Median(longFrame) / Median(shortFrame);
    state.counters["long_rejump_ns"] = Median(longRejump);
    state.counters["short_rejump_ns"] = Median(shortRejump);
    state.counters["rejump_ratio"] = Median(longRejump) / Median(shortRejump);
}
BENCHMARK(BM_StaggeredGridJumpRatio)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
