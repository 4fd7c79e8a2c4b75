/*
 * Moves the app between scenes in asynchronous stages: load the archive behind a key, load the
 * scene it names, then do the follow-up work. LoadMap and LoadStoryView park the finish action in
 * finishCallback and hand over to LoadSceneArchive, whose report records the scene name and starts
 * IEDoTask or StartLoading. Both routines read mapName, so the name must be recorded before they
 * start. LoadMap switches view events off; for the hall and chapter scenes the routines do not
 * switch them on again, so EndLoading, EndStoryLoading or EndCallback has to follow.
 */
#include "resources/loading/MapManager.h"

#include <exception>
#include <random>

#include "core/device/DeceviceInfoManager.h"
#include "core/root/GameCenter.h"
#include "core/script/PooledManagers.h"
#include "core/script/ViewManagerFace.h"
#include "platform/app/Application.h"
#include "platform/log/Logger.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/ResManager.h"

namespace TesselFrameWork {

namespace {

// Null while no GameCenter exists, so callers test the result before using it.
ResManager* Resources() {
    GameCenter* root = GameCenter::Existing();
    return root ? root->mResManager.get() : nullptr;
}

// A key naming the entrance scene asks for a restart.
bool IsRestart(const std::string& key) {
    return key.find(SceneNames::kEntrance) != std::string::npos;
}

}  // namespace

void MapManager::LoadMap(const std::string& tarMapRes, bool useProgress, Action begin, Action finish,
                         std::optional<std::string> tag) {
    // A request made during a running switch is dropped: neither begin nor finish is called for
    // it.
    if (isLoading || mapName == tarMapRes)
        return;
    // The key was already requested, so finish is called directly; begin is skipped and the stored
    // finishCallback stays as it was.
    if (!mapRes.empty() && mapRes == tarMapRes) {
        if (finish)
            finish();
        return;
    }
    finishCallback = std::move(finish);
    useLoading = useProgress;
    ViewManagerFace& views = ViewManagerFace::Current();
    views.OffViewEvent();
    SpineManagerCheck().ClearExchange();
    isStory = tag.has_value();
    if (begin)
        begin();
    mapRes = tarMapRes;

    if (useProgress) {
        Engine::Ref<MapManager> self(this);
        // The archive load waits until the loading view exists. SetEnd comes before Show, so the
        // view already has its end action when it appears.
        views.LoadLoadingView([self, tarMapRes] {
            if (!self)
                return;
            self->SetEnd();
            if (LoadingViewFace* view = ViewManagerFace::Current().mLoadingView())
                view->Show();
            self->LoadSceneArchive(tarMapRes, false);
        });
        return;
    }
    WebTextrueMgrFields* webCache = WebTextrueMgrFields::Current();
    if (IsRestart(tarMapRes)) {
        HttpToolFields::DisposeAllReq();
        HttpToolFields::open = false;
        if (webCache)
            webCache->parseLoad = true;
        if (DownLoaderMgrFields* downloads = DownLoaderMgrFields::Current())
            downloads->ClearDownload();
        // A restart loads no archive. IEDoTask takes the scene from mapName, so the reset has to
        // come before the routine starts.
        ResetToEntrance();
        StartRoutine(IEDoTask());
        return;
    }
    // Old assets are released before the new archive is requested, which keeps the two sets from
    // piling up in memory.
    if (webCache) {
        webCache->UnloadAssets(true);
        webCache->ClearZipDatas();
        webCache->DisposSpineAssets();
    }
    if (ResManager* resources = Resources())
        resources->UnloadAssets();
    SpineManagerCheck().Check();
    AudioManagerCheck().Check();
    LoadSceneArchive(tarMapRes, false);
}

void MapManager::LoadStoryView(const std::string& tarMapRes, bool useProgress, Action begin, Action finish,
                               std::optional<std::string> tag) {
    if (isLoading && mapName == tarMapRes)
        return;
    if (!mapRes.empty() && mapRes == tarMapRes) {
        if (finish)
            finish();
        return;
    }
    finishCallback = std::move(finish);
    useLoading = useProgress;
    SpineManagerCheck().ClearExchange();
    isStory = tag.has_value();
    if (begin)
        begin();
    if (!useProgress) {
        // Nothing is loaded, so the end is reported at once rather than never.
        if (auto done = std::move(finishCallback)) {
            finishCallback = {};
            done();
        }
        return;
    }
    // Recorded only past the early return above: a call without progress loads nothing, and
    // storing its key would make a later real request look already done.
    mapRes = tarMapRes;
    isLoading = true;
    if (ResManager* resources = Resources())
        resources->UnloadAssets();
    LoadSceneArchive(tarMapRes, true);
}

void MapManager::LoadSceneArchive(const std::string& tarMapRes, bool storyRoute) {
    ResManager* resources = Resources();
    Engine::Ref<MapManager> self(this);
    // Runs when the archive load reports, possibly much later, hence the check that the manager
    // still exists. The bundle itself is ignored; only the scene name matters. The story route
    // sets the frame rate here because StartLoading does not.
    auto reported = [self, storyRoute](BundlePtr, const std::string& name) {
        if (!self)
            return;
        self->EnterScene(name);
        if (storyRoute) {
            self->SetTargetFrameRate();
            self->StartRoutine(self->StartLoading());
        } else {
            self->StartRoutine(self->IEDoTask());
        }
    };
    if (!resources) {
        // Without a resource manager the scene of the key's last part is still asked for.
        const size_t dot = tarMapRes.rfind('.');
        // The part after the last dot is the scene name: "a.b.Room" gives "Room", and a key
        // without a dot is used whole.
        reported(nullptr, dot == std::string::npos ? tarMapRes : tarMapRes.substr(dot + 1));
        return;
    }
    resources->LoadAB(tarMapRes, LoadType::Asyn, reported);
}

// Marks the switch as running and leaves it to the loading view's end action to clear the mark, so
// LoadMap refuses new requests until then.
void MapManager::SetEnd() {
    isLoading = true;
    if (LoadingViewFace* view = ViewManagerFace::Current().mLoadingView()) {
        Engine::Ref<MapManager> self(this);
        view->Setting(
            [self] {
                if (self)
                    self->isLoading = false;
            },
            1);
    }
}

// An unregistered scene only logs a warning; the tasks, camera, frame rate and finish action still
// follow, so the caller is not left waiting.
Engine::Routine MapManager::IEDoTask() {
    asyncOperation =
        Engine::SceneManager::IsRegistered(mapName) ? Engine::SceneManager::LoadSceneAsync(mapName) : nullptr;
    if (!asyncOperation)
        Engine::Logger::Instance().Warning("MapManager: no scene named " + mapName);
    if (asyncOperation) {
        // The wait holds its own shared pointer, so it does not depend on the asyncOperation
        // member staying unchanged.
        auto operation = asyncOperation;
        Engine::WaitUntil loaded{[operation] { return operation->isDone(); }};
        co_await loaded;
        asyncOperation = nullptr;
    }
    if (!tasks.empty()) {
        // An empty queue does not end this loop; only finishTask does, so whoever queues tasks
        // must also set it. With three tasks queued, three frames run one each and later frames
        // idle until the flag is seen. Tasks still queued at that point are discarded unrun.
        for (;;) {
            if (finishTask) {
                tasks.clear();
                finishTask = false;
                break;
            }
            ExecuteTask();
            Engine::WaitForNextFrame next;
            co_await next;
        }
    }
    SetCamera();
    SetTargetFrameRate();
    // The member is emptied before the call, so a finish action that starts another switch can
    // store a new callback without it being wiped afterwards.
    if (auto done = std::move(finishCallback)) {
        finishCallback = {};
        done();
    }
    ViewManagerFace::Current().isTransView = false;
}

Engine::Routine MapManager::StartLoading() {
    asyncOperation =
        Engine::SceneManager::IsRegistered(mapName) ? Engine::SceneManager::LoadSceneAsync(mapName) : nullptr;
    if (asyncOperation) {
        std::uniform_real_distribution<float> share(0.2f, 0.3f);
        // The fixed seed gives the same sequence of starting shares in each run of the program,
        // each between 0.2 and 0.3.
        static std::minstd_rand random(7);
        const float begun = share(random);
        if (StoryLoadingFace* story = ViewManagerFace::Current().mStoryLoading())
            story->AddProgress(begun, 0);
        auto operation = asyncOperation;
        Engine::WaitUntil loaded{[operation] { return operation->isDone(); }};
        co_await loaded;
        asyncOperation = nullptr;
    } else {
        // With no scene to load, one frame still passes before finish is reported.
        Engine::WaitForNextFrame next;
        co_await next;
    }
    SetCamera();
    if (auto done = std::move(finishCallback)) {
        finishCallback = {};
        done();
    }
}

bool MapManager::ExecuteTask() {
    if (tasks.empty())
        return false;
    if (LoadingViewFace* view = ViewManagerFace::Current().mLoadingView())
        view->AddSlider(0.2f);
    // Taken off the queue before it runs, so a task may add further tasks without disturbing this
    // one. Each executed task moves the bar by 0.2, so three tasks add 0.6.
    Action task = std::move(tasks.front());
    tasks.pop_front();
    if (task)
        task();
    return true;
}

void MapManager::SetCamera() {
    ViewManagerFace& views = ViewManagerFace::Current();
    if (mapName == SceneNames::kHall) {
        views.hallCanvas = Engine::GameObject::Find("LobbyRoot");
        if (views.viewCamera)
            views.viewCamera->SetClearFlags(Engine::CameraClearFlags::Skybox);
    } else if (mapName == SceneNames::kChapter) {
        if (views.viewCamera)
            views.viewCamera->SetClearFlags(Engine::CameraClearFlags::Depth);
    } else {
        // Scenes other than the hall and the chapter get their view events back here, with no End
        // call needed.
        EndCallback();
    }
}

void MapManager::SetTargetFrameRate() {
    // A failure here is logged and swallowed; otherwise it would leave IEDoTask before the finish
    // action is called.
    try {
        if (mapName == SceneNames::kHall) {
            Engine::Application::SetTargetFrameRate(60);
            if (ResManager* resources = Resources(); resources && resources->textrueMgr)
                resources->textrueMgr->UnloadAssets(true);
        } else if (mapName == SceneNames::kChapter) {
            using Tier = DeceviceInfoManager::DecviceType;
            const Tier tier = DeceviceInfoManager::Instance()->GetDecevieTpye();
            // The conditional applies to the whole "or" test: high and middle tiers get 60, the
            // remaining tiers 30.
            Engine::Application::SetTargetFrameRate(tier == Tier::HIGH || tier == Tier::MIDDLE ? 60 : 30);
        } else {
            Engine::Application::SetTargetFrameRate(60);
        }
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error(std::string("MapManager: setting the frame rate failed: ") +
                                         e.what());
    }
}

void MapManager::EndLoading() {
    if (WebTextrueMgrFields* webCache = WebTextrueMgrFields::Current())
        webCache->DisposLow();
    ViewManagerFace::Current().OnViewEvent();
    if (useLoading)
        if (LoadingViewFace* view = ViewManagerFace::Current().mLoadingView())
            view->UpdateSlider(1);
}

void MapManager::EndStoryLoading(Action callback) {
    if (WebTextrueMgrFields* webCache = WebTextrueMgrFields::Current())
        webCache->DisposLow();
    ViewManagerFace::Current().OnViewEvent();
    if (!useLoading)
        return;
    StoryLoadingFace* story = ViewManagerFace::Current().mStoryLoading();
    if (!story)
        return;
    // Attached before the progress is filled, so the callback is in place when the view reaches
    // its end. It is handed over only if the switch used progress and the story view exists.
    if (callback)
        story->SetFinishedCallback(std::move(callback));
    story->AddProgress(1, 0);
}

void MapManager::EndCallback() {
    ViewManagerFace::Current().OnViewEvent();
}

}  // namespace TesselFrameWork
