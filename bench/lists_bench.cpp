// The recycling lists' per-frame cost does not grow with the item count: a
// normal and a content-sized list of 100,000 items against the same lists of
// 100, each flung every 30 frames over 600 frames, rows filled by a Lua
// function. BM_ListFrameRatio reports the mean frame cost of each and the ratio
// of the long list's to the short one's (goal: at most 1.1).
//
// BM_ListCountChange: a count change of a normal list (and of a loop list) to
// 2,000,000,000 items against one to 1,000, from a list of 100: the time of
// the change (with the rows it fills) and the heap it keeps afterwards. Goal:
// at most 2x the time and at most 10 MB more than the change to 1,000.
#include <malloc.h>

#include <chrono>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "LuaRowFill.h"
#include "platform/device/DeviceFacts.h"
#include "platform/render/Graphics.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "platform/time/ClockState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "widgets/lists/ContentSizeList.h"
#include "widgets/lists/NormalList.h"
#include "widgets/lists/loop/LoopListView2VexaProxy.h"

namespace {
using namespace Engine;
using namespace TesselFrameWork::Vexa;

constexpr int kFrames = 600;
// 600 / 30 gives 20 flings of alternating direction, so the list is pushed equally often each way.
constexpr int kFlingEvery = 30;

using TesselBench::LuaFill;

// Holds one list in the global World and steps it by hand. Two scenes must not be alive together:
// the destructor resets the world, graphics, UI and clock that both would share.
struct ListScene {
    // Points at whichever adapter the constructor added, so Run drives both kinds of list through
    // one base class. The struct does not free it.
    Com::Carrowin::Vexa::Core::VexaCore* adapter = nullptr;

    ListScene(int items, bool contentSized, LuaFill& fill) {
        Screen::SetResolution(1080, 1920);
        RectTransform* root = RectTransform::CreateObject("Canvas");
        root->gameObject()->AddComponent<Canvas>();
        RectTransform* view = RectTransform::CreateObject("List", root);
        view->SetSizeDelta({1000, 1600});
        RectTransform* content = RectTransform::CreateObject("Content", view);
        RectTransform* row = RectTransform::CreateObject("Row", content);
        row->SetSizeDelta({1000, 100});
        row->gameObject()->AddComponent<UI::Image>();
        for (const char* part : {"Title", "Body"}) {
            RectTransform* child = RectTransform::CreateObject(part, row);
            child->SetSizeDelta({1000, 50});
        }
        // Keeps a reference to `fill`, so the LuaFill must outlive the scene. Only the index is
        // passed on; the row's Transform is ignored.
        auto rowFill = [&fill](int index, Transform*) { fill(index); };
        if (contentSized) {
            auto* a = view->gameObject()->AddComponent<ContentSizeModified>();
            auto* e = view->gameObject()->AddComponent<ContentSizeEntry>();
            auto* c = view->gameObject()->AddComponent<ContentSizeCommand>();
            a->_Params.Content = content;
            a->_Params.itemPrefab = row;
            c->modified = a;
            c->entry = e;
            // InitVexa is given only the count and the fill function, so the content, the row
            // prefab and the links to the adapter and entry are set before it.
            c->InitVexa(items, rowFill);
            adapter = a;
        } else {
            auto* a = view->gameObject()->AddComponent<NormalModified>();
            auto* e = view->gameObject()->AddComponent<NormalEntry>();
            auto* c = view->gameObject()->AddComponent<NormalCommand>();
            a->_Params.Content = content;
            a->_Params.itemPrefab = row;
            c->modified = a;
            c->entry = e;
            c->InitVexa(items, rowFill);
            adapter = a;
        }
        // Starting in the middle leaves room both ways. A fling of 3000 units a second has 30
        // frames of 1/60 s before the next one, so unless it speeds up it covers at most 1,500
        // units, or 15 rows 100 high. Even the 100-item list, starting at item 50, then stays off
        // its ends.
        adapter->ScrollTo(items / 2);
        // No Player runs here to advance the clock, so each frame sees this fixed step however
        // long it really takes.
        ClockState::Get().unscaledDeltaTime = 1.0f / 60;
    }
    ~ListScene() {
        World::Get().Reset();
        Graphics::Reset();
        UI::ResetUI();
        ClockState::Get().Reset();
    }
    // Mean nanoseconds per frame over the flung frames.
    double Run() {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            if (i % kFlingEvery == 0) {
                adapter->needRun = true;
                // The sign is opposite to the velocity's: frame 0 (0 / 30 = 0, even) sets velocity
                // 3000 and about -3061 here, frame 30 (1, odd) sets -3000 and about 3061.
                adapter->decelerationA = (i / kFlingEvery) % 2 ? 3000.f / 0.98f : -3000.f / 0.98f;
                adapter->SetVelocity({0, (i / kFlingEvery) % 2 ? -3000.f : 3000.f});
            }
            // Only the adapter is stepped, Update before LateUpdate as in a frame, so canvas
            // drawing and other components' updates stay out of the cost.
            adapter->Update();
            adapter->LateUpdate();
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kFrames;
    }
};

// Argument 0 runs the normal list, 1 the content-sized one. Building and clearing the scenes
// counts in the benchmark's own time but not in the counters, which sum only what Run returns.
void BM_ListFrameRatio(benchmark::State& state) {
    const bool contentSized = state.range(0) == 1;
    LuaFill fill;
    double longNs = 0, shortNs = 0;
    for (auto _ : state) {
        {
            ListScene scene(100000, contentSized, fill);
            longNs += scene.Run();
        }
        {
            ListScene scene(100, contentSized, fill);
            shortNs += scene.Run();
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["long_frame_ns"] = longNs / n;
    state.counters["short_frame_ns"] = shortNs / n;
    // Both sums cover equally many runs, so n cancels: 220,000 ns against 200,000 ns gives 1.1.
    state.counters["ratio"] = longNs / shortNs;
    state.SetLabel(contentSized ? "content-sized" : "normal");
}
BENCHMARK(BM_ListFrameRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Bytes the heap holds now.
double HeapInUse() {
    // Large blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so
    // both are added. The fields of mallinfo2 are size_t, where the int fields of mallinfo would
    // wrap on a heap of several gigabytes.
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// A normal list or a proxy-driven loop list of 100 rows 100 high in a
// viewport of 1000 x 1600, rows filled by a Lua function.
struct CountScene {
    // The constructor sets exactly one of these two pointers, and Change picks its call by testing
    // `proxy`.
    NormalCommand* command = nullptr;
    Quillmere::LoopListView2VexaProxy* proxy = nullptr;

    CountScene(bool loop, LuaFill& fill) {
        Screen::SetResolution(1080, 1920);
        RectTransform* root = RectTransform::CreateObject("Canvas");
        root->gameObject()->AddComponent<Canvas>();
        RectTransform* view = RectTransform::CreateObject("List", root);
        view->SetSizeDelta({1000, 1600});
        RectTransform* content = RectTransform::CreateObject("Content", view);
        RectTransform* row = RectTransform::CreateObject("Row", loop ? root : content);
        row->SetSizeDelta({1000, 100});
        row->gameObject()->AddComponent<UI::Image>();
        if (loop) {
            view->SetPivot({0, 1});
            auto* rect = view->gameObject()->AddComponent<Quillmere::QuillmereRect>();
            rect->horizontal = false;
            content->SetAnchorMin({0, 1});
            content->SetAnchorMax({0, 1});
            content->SetPivot({0, 1});
            rect->SetContent(content);
            auto* list = view->gameObject()->AddComponent<Quillmere::LoopListView2>();
            Quillmere::ItemPrefabConfData conf;
            conf.mItemPrefab = row->gameObject();
            list->mItemPrefabDataList.push_back(conf);
            proxy = view->gameObject()->AddComponent<Quillmere::LoopListView2VexaProxy>();
            // Set before InitListView, so that rows filled during the initial build can go through
            // Lua too. `fill` is held by reference and must outlive the scene.
            proxy->onUpdateViewsHolder = [&fill](Quillmere::VexaItemViewHolderProxy h,
                                                 Quillmere::VexaItemViewHolderProxy) { fill(h.ItemIndex()); };
            proxy->InitListView(100);
        } else {
            auto* a = view->gameObject()->AddComponent<NormalModified>();
            auto* e = view->gameObject()->AddComponent<NormalEntry>();
            command = view->gameObject()->AddComponent<NormalCommand>();
            a->_Params.Content = content;
            a->_Params.itemPrefab = row;
            command->modified = a;
            command->entry = e;
            command->InitVexa(100, [&fill](int index, Transform*) { fill(index); });
        }
    }
    // The benchmark runs once for each argument in one process, so the second run must not start
    // with the first list's objects still in the world.
    ~CountScene() {
        World::Get().Reset();
        Graphics::Reset();
        UI::ResetUI();
        ClockState::Get().Reset();
    }
    void Change(int count) {
        if (proxy)
            proxy->ChangeItemCountToSpecified(count, false);
        else
            command->RequestChangeItemCountToSpecified(count);
    }
};

// Alternates the small and the huge change on one scene and keeps separate sums of time and heap
// growth. An exception from the measured change ends the run as an error, with no counters
// reported.
void BM_ListCountChange(benchmark::State& state) {
    const bool loop = state.range(0) == 1;
    // Still fits an int, whose largest value is 2,147,483,647.
    constexpr int kHuge = 2000000000;
    constexpr int kRounds = 5;
    LuaFill fill;
    double smallNs = 0, hugeNs = 0, smallBytes = 0, hugeBytes = 0;
    for (auto _ : state) {
        CountScene scene(loop, fill);
        for (int round = 0; round < kRounds; ++round) {
            for (const int count : {1000, kHuge}) {
                // Undoes the previous change outside the timing. Without it the huge change would
                // start from 1,000 items and the next small one from 2,000,000,000.
                scene.Change(100);
                const double before = HeapInUse();
                const auto start = std::chrono::steady_clock::now();
                try {
                    scene.Change(count);
                } catch (const std::exception& e) {
                    state.SkipWithError(e.what());
                    return;
                }
                // The time is taken before the heap is read, so HeapInUse's own work is not
                // measured.
                const double ns =
                    std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                        .count();
                const double kept = HeapInUse() - before;
                (count == kHuge ? hugeNs : smallNs) += ns;
                (count == kHuge ? hugeBytes : smallBytes) += kept;
            }
        }
    }
    const double n = static_cast<double>(state.iterations()) * kRounds;
    state.counters["to_1000_us"] = smallNs / n / 1e3;
    state.counters["to_2e9_us"] = hugeNs / n / 1e3;
    state.counters["time_ratio"] = hugeNs / smallNs;
    // Decimal megabytes: 50,000,000 extra bytes over 5 rounds show as 10, the limit of the goal.
    state.counters["extra_heap_MB"] = (hugeBytes - smallBytes) / n / 1e6;
    state.SetLabel(loop ? "loop list" : "normal");
}
BENCHMARK(BM_ListCountChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
