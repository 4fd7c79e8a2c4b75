// The prompt box opened and closed on the start scene's view manager, with
// the bundled template: the window kept and reused (PopPromptBoxView, then
// ClosePromptBoxView, its open effect's tweens started each time) against
// making the template anew each time (the same load with start, title, text
// and buttons, then the instance destroyed). BM_PromptBoxReuseRatio reports
// both times per opening and their ratio (reused / anew).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "Packer.h"
#include "core/root/GameCenter.h"
#include "platform/app/Application.h"
#include "platform/log/Logger.h"
#include "platform/player/FrameClock.h"
#include "platform/player/Player.h"
#include "platform/routine/RoutineRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/root/ResourcesRoot.h"
#include "views/PromptBoxView.h"
#include "views/ViewLoaderHelper.h"
#include "views/ViewManager.h"
#include "views/ViewScene.h"
#include "views/root/ViewsRoot.h"

namespace {

using namespace TesselFrameWork;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using View::PromptBoxView;

constexpr int kOpenings = 100;

class PopupScene {
  public:
    PopupScene() {
        Engine::Logger::Instance().SetEnabled(false);
        dir_ = Dir();
        fs::remove_all(dir_);
        const fs::path windows = fs::path(TESSEL_SOURCE_DIR) / "content/Art/WindowView";
        fs::create_directories(dir_ / "content/Art/WindowView");
        for (const auto& entry : fs::directory_iterator(windows))
            fs::copy_file(entry.path(), dir_ / "content/Art/WindowView" / entry.path().filename());
        ok_ = TesselPack::Pack({dir_ / "content", dir_ / "package", ""}).ok();
        Engine::Application::SetDataPath(dir_ / "data");
        Engine::Application::SetPackagePath(dir_ / "package");
        player_ = std::make_unique<Engine::Player>(std::make_unique<Engine::SteppedClock>(0.1));
        InstallResourcesIntoRoot();
        RegisterViewComponents();
        root_ = Engine::GameObject::Create("GameCenter")->AddComponent<GameCenter>();
        root_->startupRoad = false;
        views_ = BuildViewScene(root_->gameObject());
        views_->Init();
        bool ready = false;
        root_->mResManager->bundleMgr->Init([&] { ready = true; });
        for (int i = 0; i < 12 && !ready; ++i)
            player_->RunFrame();
        ok_ = ok_ && ready;
        Reused();
        ok_ = ok_ && views_->allWindows.contains(ViewManager::PROMPT_BOX_VIEW);
    }
    static PopupScene& Shared() {
        static PopupScene* scene = nullptr;
        if (!scene) {
            scene = new PopupScene();
            std::atexit([] {
                delete scene;
                Engine::RoutineRunner::Get().Clear();
                Engine::World::Get().Reset();
                std::error_code ec;
                fs::remove_all(Dir(), ec);
            });
        }
        return *scene;
    }
    bool ok() const { return ok_; }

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
    static fs::path Dir() {
        return fs::temp_directory_path() / ("tessel-popups-bench-" + std::to_string(::getpid()));
    }
    void Frame() { player_->RunFrame(); }

  private:
    fs::path dir_;
    bool ok_ = false;
    std::unique_ptr<Engine::Player> player_;
    GameCenter* root_ = nullptr;
    ViewManager* views_ = nullptr;
};

void BM_PromptBoxReuseRatio(benchmark::State& state) {
    PopupScene& scene = PopupScene::Shared();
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
        scene.Frame();  // the effects' tweens and the destroyed objects go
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
