// The recycling lists' per-frame cost does not grow with the item count: a
// normal and a content-sized list of 100,000 items against the same lists of
// 100, each flung every 30 frames over 600 frames, rows filled by a Lua
// function. BM_ListFrameRatio reports the mean frame cost of each and the ratio
// of the long list's to the short one's (goal: at most 1.1).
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

namespace {
using namespace Engine;
using namespace TesselFrameWork::Vexa;

constexpr int kFrames = 600;
constexpr int kFlingEvery = 30;

using TesselBench::LuaFill;

struct ListScene {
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
        auto rowFill = [&fill](int index, Transform*) { fill(index); };
        if (contentSized) {
            auto* a = view->gameObject()->AddComponent<ContentSizeModified>();
            auto* e = view->gameObject()->AddComponent<ContentSizeEntry>();
            auto* c = view->gameObject()->AddComponent<ContentSizeCommand>();
            a->_Params.Content = content;
            a->_Params.itemPrefab = row;
            c->modified = a;
            c->entry = e;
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
        adapter->ScrollTo(items / 2);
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
                adapter->decelerationA = (i / kFlingEvery) % 2 ? 3000.f / 0.98f : -3000.f / 0.98f;
                adapter->SetVelocity({0, (i / kFlingEvery) % 2 ? -3000.f : 3000.f});
            }
            adapter->Update();
            adapter->LateUpdate();
        }
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kFrames;
    }
};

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
    state.counters["ratio"] = longNs / shortNs;
    state.SetLabel(contentSized ? "content-sized" : "normal");
}
BENCHMARK(BM_ListFrameRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
