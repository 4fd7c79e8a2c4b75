// The prompt box opened and closed on the start scene's view manager, with
// the bundled template: the window kept and reused (PopPromptBoxView, then
// ClosePromptBoxView, its open effect's tweens started each time) against
// making the template anew each time (the same load with start, title, text
// and buttons, then the instance destroyed). BM_PromptBoxReuseRatio reports
// both times per opening and their ratio (reused / anew).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "ViewBenchScene.h"
#include "views/PromptBoxView.h"
#include "views/ViewLoaderHelper.h"

namespace {

using namespace TesselFrameWork;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using View::PromptBoxView;

constexpr int kOpenings = 100;

class PopupScene : public TesselBench::ViewBenchScene {
  public:
    PopupScene()
        : ViewBenchScene("popups", [](const fs::path& content) {
              const fs::path windows = fs::path(TESSEL_SOURCE_DIR) / "content/Art/WindowView";
              fs::create_directories(content / "Art/WindowView");
              for (const auto& entry : fs::directory_iterator(windows))
                  fs::copy_file(entry.path(), content / "Art/WindowView" / entry.path().filename());
          }) {
        if (!ok_)
            return;
        Reused();
        ok_ = views_->allWindows.contains(ViewManager::PROMPT_BOX_VIEW);
    }

    void Reused() {
        views_->PopPromptBoxView(
            "Title", "The text of the prompt", "OK", [](Engine::EventSystems::BaseEventData*) {}, "Cancel",
            [](Engine::EventSystems::BaseEventData*) {});
        views_->ClosePromptBoxView();
    }
    void Anew() {
        PromptBoxView* made = nullptr;
        View::ViewLoaderHelper::LoadViewMono<PromptBoxView>(
            nullptr, ViewManager::PROMPT_BOX_VIEW, "PromptBoxView",
            [&made](PromptBoxView* box) {
                made = box;
                box->Show(ViewManager::Current()->highestRoot.Get());
                box->OpenEffect();
                box->SetTitle("Title");
                box->SetContent("The text of the prompt", false);
                box->SetButtons(
                    "OK", [](Engine::EventSystems::BaseEventData*) {}, "Cancel",
                    [](Engine::EventSystems::BaseEventData*) {});
            },
            true, false);
        // allViews keeps the reused box (its first view of the key stays).
        if (made)
            Engine::Object::DestroyImmediate(made->gameObject());
    }
};

void BM_PromptBoxReuseRatio(benchmark::State& state) {
    PopupScene& scene = TesselBench::ViewBenchScene::Shared<PopupScene>();
    if (!scene.ok()) {
        state.SkipWithError("the view scene did not start");
        return;
    }
    double reusedNs = 0, anewNs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kOpenings; ++i)
            scene.Reused();
        const auto between = Clock::now();
        for (int i = 0; i < kOpenings; ++i)
            scene.Anew();
        const auto end = Clock::now();
        scene.Frames(1);  // the effects' tweens and the destroyed objects go
        reusedNs += std::chrono::duration<double, std::nano>(between - start).count();
        anewNs += std::chrono::duration<double, std::nano>(end - between).count();
    }
    const double openings = static_cast<double>(state.iterations()) * kOpenings;
    state.counters["reused_us"] = reusedNs / openings / 1000;
    state.counters["anew_us"] = anewNs / openings / 1000;
    state.counters["ratio"] = reusedNs / anewNs;
}
BENCHMARK(BM_PromptBoxReuseRatio)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
