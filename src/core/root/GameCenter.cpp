/*
 * Carries the root object from wake-up through start-up to teardown. Awake replaces an older root,
 * builds the pools and starts a routine that makes the state machine after the first frame; once
 * resources have started, that machine leads to EnterGame. There the script state opens while the
 * server configuration is fetched, and whichever finishes second starts the scripts. Update then
 * drives the scheduler, the resources and the main-thread queue, and the delay methods feed pooled
 * messages to that scheduler. Many callbacks hold a Ref to the root, because they may run after it
 * is gone.
 */
#include "core/root/GameCenter.h"

#include <filesystem>
#include <fstream>

#include "core/config/AppConfig.h"
#include "core/debug/DebugManager.h"
#include "core/debug/Debugger.h"
#include "core/device/DeviceBridge.h"
#include "core/language/Language.h"
#include "core/pool/ViewHideRoot.h"
#include "core/root/AppEntrance.h"
#include "core/root/NetServices.h"
#include "core/root/ResourceServices.h"
#include "core/script/LuaManager.h"
#include "core/script/ViewManagerFace.h"
#include "core/startup/FSMManager.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/animation/Animator.h"
#include "platform/scene/SceneManager.h"

namespace TesselFrameWork {

namespace {

// At most 5 queued main-thread actions per frame.
void PumpMainThreadQueue() {
    if (LoomSingleton* loom = SingletonMono<LoomSingleton>::Instance())
        loom->update();
}

}  // namespace

// The current view manager's hidden root (null without a real view manager).
Engine::Transform* ViewHideRoot() {
    return ViewManagerFace::Current().ViewHideRoot();
}

void GameCenter::Awake() {
    // Clearing the flag in this branch lets the later check install this object as the current
    // root.
    if (initialized) {
        // An older root is alive: the app is restarting.
        initialized = false;
        GameCenter* old = instance.Get();
        // The old script state goes with the old root.
        if (LuaManager* host = SingletonMono<LuaManager>::Existing())
            host->Dispose();
        if (old && old != this) {
            // The old root releases its managers while its object still exists. The shared
            // instance is cleared before the destruction, so code run by it no longer finds the
            // old root there.
            old->Dispos();
            Engine::GameObject* oldObject = old->gameObject();
            instance = nullptr;
            if (oldObject)
                Engine::Object::DestroyImmediate(oldObject);
        }
    }
    RootSteps::Run(RootStage::WakeUp, *this);
    isStartLoading = true;
    SingletonMono<GameCenter>::Awake();  // CreateSingleton
    if (!initialized) {
        initialized = true;
        instance = this;
    }
    // The pools come first because MainThread is built on their message pool, the same one
    // AddDelay draws from.
    mPoolManager = std::make_shared<PoolManager>(trans.Get());
    mMainThread = std::make_unique<MainThread>(mPoolManager->mPoolMessage);
    _luaManager = SingletonMono<LuaManager>::Instance();
    // The application machine is the start-up flow's, once the routine made it.
    FSM::SetApplicationSource([] {
        // Finds the current root on each call instead of capturing this one, so the source keeps
        // working after a restart. It gives null until the routine has made the machine.
        GameCenter* root = GameCenter::Existing();
        return root && root->mFSMManager ? root->mFSMManager->fSM : nullptr;
    });
    StartRoutine(InitGameCenter());
}

// A manager set explicitly takes precedence over the singleton fetched in Awake.
LuaManager* GameCenter::mLuaManager() const {
    return _luaManagerSet ? _luaManagerSet : _luaManager.Get();
}

Engine::Routine GameCenter::InitGameCenter() {
    // Awake returns at this point, so mFSMManager stays null until the first frame ends; code that
    // can run earlier has to test it.
    co_await Engine::WaitForEndOfFrame{};
    Debugger::Open();
    mDebugManager = GetComponent<DebugManager>();
    if (!mDebugManager)
        mDebugManager = gameObject()->AddComponent<DebugManager>();
    RootSteps::Run(RootStage::AfterFirstFrameEnd, *this);
    mFSMManager = std::make_shared<FSMManager>("Game_FSM");
    // Without a view manager, or with startupRoad off, the routine ends with a machine that has
    // been made but not initialised, and no resources are started.
    if (mViewManager && startupRoad) {
        // After the background-task singleton, before the resource start.
        mViewManager->Init();
        InitAbResMgr();
    }
}

void GameCenter::InitAbResMgr() {
    std::error_code ec;
    // On Android a .nomedia file keeps the media scanner from listing the folder's contents.
    const std::filesystem::path marker = std::filesystem::path(UtilTool::AppAssetPath()) / ".nomedia";
    // The error_code overload does not throw; a failed check counts as absent and leads to the
    // attempt to create the file.
    if (!std::filesystem::exists(marker, ec)) {
        std::ofstream create(marker);
    }
    Engine::Ref<GameCenter> self(this);
    // Runs when the resource layer reports back, or at once when no such service is installed, so
    // the root and its machine are tested again.
    auto started = [self] {
        if (!self || !self->mFSMManager)
            return;
        GameCenter* root = self.Get();
        // EnterGame is handed over before Run, so it is already in place if the machine finishes
        // straight away.
        root->mFSMManager->Init([root](const std::shared_ptr<State>&) { root->EnterGame(); });
        if (root->mFSMManager->fSM)
            root->mFSMManager->fSM->Run();
    };
    if (ResourceServices* resources = ResourceServices::Installed())
        resources->StartResources(*this, started);
    else
        started();
}

void GameCenter::EnterGame() {
    ViewManagerFace& views = ViewManagerFace::Current();
    const int free = DeviceBridge::Current().GetFreeStorageSpace();
    // A reading of 49 stops start-up here with a prompt whose callback quits, before any script or
    // server step begins; 50 continues.
    if (free < 50) {
        Engine::Logger::Instance().Info("start-up: storage full (" + std::to_string(free) + ")");
        views.PopSmallPromptBoxView("", Language::English::lad_storage_space, Language::English::lag_ok,
                                    [this] { QuitGame(); });
        return;
    }
    // The panel may arrive only when the start effect ends, and the steps below do not wait for
    // it. That is why addSlider tests loadingView each time.
    ExchangeLoading([this](LoadingViewFace* view) {
        startLoading_ = view;
        startLoadingObject_ = view ? PanelObject(view) : nullptr;
        // Remembers that the view had a scene object, so PlayFeedbackButton can tell a destroyed
        // panel from one that never had an object.
        startLoadingIsComponent_ = startLoadingObject_ != nullptr;
    });
    // Reset before either step begins, since a step that completes inside its own call must still
    // be counted.
    stepNum_ = 0;
    Engine::Ref<GameCenter> self(this);
    auto addSlider = [self](float value) {
        if (!self)
            return;
        ViewManagerFace& v = ViewManagerFace::Current();
        if (v.loadingView)
            v.loadingView->AddSlider(value);
    };
    if (LuaManager* host = mLuaManager()) {
        host->OpenLuaVM(true, false, [self, addSlider] {
            if (!self)
                return;
            Engine::Logger::Instance().Info("start-up: script state open");
            addSlider(0.2f);
            self->CountStep();
        });
    }
    if (!mFSMManager)
        return;
    // The configuration request is nested in the address callback, so it starts only after the
    // address has arrived; the atlas preloads are issued in between without being waited for.
    mFSMManager->RequestServerAddress([self, addSlider] {
        if (!self || !self->mFSMManager)
            return;
        addSlider(0.05f);
        if (ResourceServices* resources = ResourceServices::Installed())
            for (const char* key : kCommonAtlases)
                resources->PreloadArchive(*self, key);
        self->mFSMManager->RequestServerConfig(
            [self, addSlider] {
                if (!self)
                    return;
                // A single shot after 15 seconds, armed once the configuration is in. The action
                // given to the loading view removes it by name, so the feedback button appears
                // only if loading takes longer than that.
                self->AddDelayMainEvent(kFeedbackButtonEvent, 15.0f, false, [self] {
                    if (self)
                        self->PlayFeedbackButton();
                });
                addSlider(0.1f);
                self->CountStep();
            },
            [](const std::string& api, int32_t code, const std::string& message) {
                // This path counts no step, so a failed request does not bring the scripts any
                // closer to starting.
                Engine::Logger::Instance().Warning("start-up: " + api + " failed (" + std::to_string(code) +
                                                   "): " + message);
                if (NetServices* net = NetServices::Installed())
                    net->ReportApiError(api, code, message);
            });
    });
}

void GameCenter::CountStep() {
    // The two steps may finish in either order. Testing for exactly 2 means the first call
    // returns, the second starts the scripts, and a third would return again.
    if (++stepNum_ != 2)
        return;
    if (LuaManager* host = mLuaManager()) {
        Engine::Logger::Instance().Info("start-up: starting the scripts");
        host->AppStart();
    }
}

void GameCenter::ExchangeLoading(std::function<void(LoadingViewFace*)> callback) {
    LoadingViewFace* panel = nullptr;
    if (Engine::Transform* found = transform()->Find(kStartLoadingPanel))
        panel = found->gameObject()->GetComponent<LoadingViewFace>();
    else
        panel = ViewManagerFace::Current().StandInLoadingPanel();
    Engine::Ref<GameCenter> self(this);
    Engine::Ref<Engine::GameObject> panelObject(panel ? PanelObject(panel) : nullptr);
    // Captured now, because later a null panelObject could mean either a destroyed object or a
    // panel that never had one.
    const bool component = panelObject != nullptr;
    auto continuation = [self, panel, panelObject, component, callback] {
        if (!self)
            return;
        // A panel that went with its object is not touched.
        LoadingViewFace* view = component && !panelObject ? nullptr : panel;
        if (view) {
            // The view manager gets the panel before it is shown.
            ViewManagerFace::Current().InitLoadingView(view);
            view->Show();
            view->Setting(
                [self] {
                    if (!self)
                        return;
                    self->RemoveMainEvent(kFeedbackButtonEvent);
                    if (ResourceServices* resources = ResourceServices::Installed())
                        resources->EndDamageCheck(*self);
                },
                1.0f);
        }
        // Runs with null as well when there is no usable panel, so the caller's stored view is
        // cleared and not left stale.
        if (callback)
            callback(view);
    };
    // When this returns false the entrance has taken the continuation and runs it at the clip's
    // end, so it is not also called here.
    if (IsEndStartEffect(continuation))
        continuation();
}

Engine::GameObject* GameCenter::PanelObject(LoadingViewFace* panel) {
    // A cross-cast from the interface to the component base: a panel that is not a scene component
    // gives null, as does a null panel.
    auto* component = dynamic_cast<Engine::Component*>(panel);
    return component ? component->gameObject() : nullptr;
}

void GameCenter::PlayFeedbackButton() {
    // A view whose scene object has gone must not be called, while one that never had an object is
    // still valid.
    if (!startLoading_ || (startLoadingObject_ == nullptr && startLoadingIsComponent_))
        return;
    Engine::Animator* animator = startLoading_->FeedbackButtonAnimator();
    if (!animator || !animator->IsAlive())
        return;
    Engine::GameObject* object = animator->gameObject();
    // A button that is already active is left alone, so its animation does not restart.
    if (!object || object->ActiveSelf())
        return;
    object->SetActive(true);
    animator->Play("FeedbackAnimation");
}

// True means the caller must go on by itself, as the callback has not been kept; false means it
// has been handed over.
bool GameCenter::IsEndStartEffect(const std::function<void()>& callback) {
    AppEntrance* entrance = gameObject()->GetComponent<AppEntrance>();
    if (!entrance || entrance->isFinishPlaying)
        return true;
    // This replaces the pending callback from AppEntrance::Start, the one that would set
    // isFinishPlaying.
    entrance->SetCallback(callback);
    return false;
}

void GameCenter::DestroyAppEntrance() {
    // Only the component is destroyed here; its OnDestroy takes the effect object with it.
    if (AppEntrance* entrance = gameObject()->GetComponent<AppEntrance>())
        Engine::Object::Destroy(entrance);
}

void GameCenter::RestartGame() {
    if (AppConfig::IsEnterHall())
        return;
    // A root woken by the new scene finds initialized still set and disposes this one in its
    // Awake.
    Engine::SceneManager::LoadScene("Art.Scenes.Entrance");
}

void GameCenter::QuitGame() {
    DeviceBridge::Current().AppExit();
}

void GameCenter::SaveErrorLog(const std::string& condition, const std::string& stackTrace,
                              Engine::LogType type) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form fills a local struct, so calls from different threads do not share a
    // buffer.
    localtime_r(&now, &local);
    // A stamp such as [12:34:56] takes 10 characters and the terminator, 11 of the 16.
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "[%H:%M:%S]", &local);
    std::string line = std::string(stamp) + "   " + Engine::LogTypeName(type) + ":" + condition;
    if (type == Engine::LogType::Error || type == Engine::LogType::Exception)
        line += stackTrace;
    const std::string path = UtilTool::GetSaveErrorLogFilePath();
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line << '\n';
    out.flush();
    // One test after the flush covers both a failed open and a failed write, since the stream
    // keeps its error state.
    if (!out)
        Engine::Logger::Instance().Error("cannot write the error log " + path);
}

void GameCenter::Update() {
    // Held for the pass: a callback may dispose this root and install a new scheduler.
    const std::shared_ptr<MessageHandle> scheduler = Singleton<MessageHandle>::Shared();
    // Without a scheduler the resource tick and the main-thread queue are skipped for this frame
    // too.
    if (!scheduler)
        return;
    scheduler->Update();
    if (ResourceServices* resources = ResourceServices::Installed())
        resources->FrameTick(*this);
    PumpMainThreadQueue();
}

void GameCenter::Dispos() {
    if (mFSMManager)
        mFSMManager->Dispos();
    // The HTTP managers drop their requests as they go.
    mHttpServerManager.reset();
    mHttpServer.reset();
    if (mMainThread) {
        mMainThread->Dispos();
        mMainThread.reset();
    }
    // Objects kept across the restart must not keep the old archives' assets
    // alive, and the next root starts from an empty cache estimate.
    if (mResManager) {
        // The service receives the root while mResManager is still set, so the reset has to
        // follow.
        if (ResourceServices* resources = ResourceServices::Installed())
            resources->DisposResources(*this);
        mResManager.reset();
    }
}

void GameCenter::OnApplicationQuit() {
    Dispos();
}

void GameCenter::OnApplicationPause(bool) {}

void GameCenter::OnApplicationFocus(bool) {}

MessagePtr GameCenter::AddDelay(const std::string& name, float delay, bool isloop, bool frames,
                                MessageCallback func) {
    MessageHandle* scheduler = Singleton<MessageHandle>::Instance();
    // Tested before a message is taken, so none leaves the pool without a scheduler to receive it.
    if (!scheduler || !mPoolManager)
        return nullptr;
    MessagePtr message = mPoolManager->mPoolMessage->PutOut("FrameMessage");
    if (!message)
        return nullptr;
    // The flag passed is the opposite of isloop: a one-shot event, with isloop false, passes true.
    message->SetMsgData(name, delay, "", "DelayMsg", std::move(func), !isloop, MessageUpdateType::Update,
                        nullptr, "", "", "", "");
    // True counts the delay in frames and false in seconds, so a delay of 30 is either 30 frames
    // or half a minute. It is set before the scheduler gets the message.
    message->isFrameOrSecond(frames);
    scheduler->AddGlobalEventHandle(message);
    return message;
}

MessagePtr GameCenter::AddDelayMainEvent(const std::string& name, float frameDelay, bool isloop,
                                         MessageCallback func) {
    return AddDelay(name, frameDelay, isloop, false, std::move(func));
}

MessagePtr GameCenter::AddDelayMainFrameEvent(const std::string& name, int32_t frameDelay, bool isloop,
                                              MessageCallback func) {
    // A float holds whole numbers exactly up to 16,777,216, so frame counts below that are not
    // rounded.
    return AddDelay(name, static_cast<float>(frameDelay), isloop, true, std::move(func));
}

void GameCenter::RemoveMainEvent(const std::string& name) {
    // An empty name removes nothing, so an event added without a name cannot be cancelled this
    // way.
    if (name.empty())
        return;
    if (MessageHandle* scheduler = Singleton<MessageHandle>::Instance())
        scheduler->RemoveEvtByName(name);
}

MessagePtr GameCenter::AddOwnerDelayEvent(const Engine::Ref<Engine::GameObject>& owner,
                                          const std::string& name, float delay, bool isloop,
                                          MessageCallback func) {
    MessageHandle* scheduler = Singleton<MessageHandle>::Instance();
    // A missing owner is refused before a message is taken from the pool.
    if (!scheduler || !mPoolManager || !owner)
        return nullptr;
    MessagePtr message = mPoolManager->mPoolMessage->PutOut("FrameMessage");
    if (!message)
        return nullptr;
    message->SetMsgData(name, delay, "", "DelayMsg", std::move(func), !isloop, MessageUpdateType::Update,
                        nullptr, "", "", "", "");
    message->isFrameOrSecond(false);
    // Filed under the owner and not globally, so RemoveOwnerEvent needs the same owner as well as
    // the name.
    scheduler->AddEventHandle(owner, message);
    return message;
}

void GameCenter::RemoveOwnerEvent(const Engine::Ref<Engine::GameObject>& owner, const std::string& name) {
    if (name.empty() || !owner)
        return;
    if (MessageHandle* scheduler = Singleton<MessageHandle>::Instance())
        scheduler->RemoveEvtByName(owner, name);
}

}  // namespace TesselFrameWork
