// The start scene the view benchmarks share: a content folder written by the
// benchmark and packed in a temporary folder, a player on a stepped clock,
// the resources and view components installed, and a root with the view
// scene beside it (no start-up road) whose archive manager has started. One
// scene per process (Shared): the root's singletons live as long as it does.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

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
#include "views/ViewManager.h"
#include "views/ViewScene.h"
#include "views/root/ViewsRoot.h"

namespace TesselBench {

class ViewBenchScene {
  public:
    // `name` names the temporary folder; `fill` writes the content folder.
    ViewBenchScene(const std::string& name, const std::function<void(const std::filesystem::path&)>& fill)
        : dir_(Dir(name)) {
        namespace fs = std::filesystem;
        using namespace TesselFrameWork;
        Engine::Logger::Instance().SetEnabled(false);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "content");
        fill(dir_ / "content");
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
    }
    virtual ~ViewBenchScene() = default;
    ViewBenchScene(const ViewBenchScene&) = delete;
    ViewBenchScene& operator=(const ViewBenchScene&) = delete;

    // The one scene of the kind, made on first use and removed at exit before
    // the engine's own statics go: the scene's objects, then its files.
    template <class Scene>
    static Scene& Shared() {
        static Scene* scene = nullptr;
        if (!scene) {
            scene = new Scene();
            std::atexit([] {
                const std::filesystem::path dir = scene->dir_;
                delete scene;
                Engine::RoutineRunner::Get().Clear();
                Engine::World::Get().Reset();
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            });
        }
        return *scene;
    }
    bool ok() const { return ok_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            player_->RunFrame();
    }

  protected:
    static std::filesystem::path Dir(const std::string& name) {
        return std::filesystem::temp_directory_path() /
               ("tessel-" + name + "-bench-" + std::to_string(::getpid()));
    }

    std::filesystem::path dir_;
    bool ok_ = false;
    std::unique_ptr<Engine::Player> player_;
    TesselFrameWork::GameCenter* root_ = nullptr;
    TesselFrameWork::ViewManager* views_ = nullptr;
};

}  // namespace TesselBench
