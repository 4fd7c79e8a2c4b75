#include "core/root/GameCenter.h"

#include "core/pool/ViewHideRoot.h"
#include "core/script/LuaManager.h"
#include "core/threads/LoomSingleton.h"

namespace TesselFrameWork {

namespace {

// At most 5 queued main-thread actions per frame.
void PumpMainThreadQueue() {
    if (LoomSingleton* loom = SingletonMono<LoomSingleton>::Instance())
        loom->update();
}

}  // namespace

// No view manager exists yet, so there is no hidden root to park instances under.
Engine::Transform* ViewHideRoot() {
    return nullptr;
}

void GameCenter::Awake() {
    if (initialized) {
        // An older root is alive: the app is restarting.
        initialized = false;
        GameCenter* old = instance.Get();
        if (old && old != this) {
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
    mPoolManager = std::make_shared<PoolManager>(trans.Get());
    mMainThread = std::make_unique<MainThread>(mPoolManager->mPoolMessage);
    _luaManager = SingletonMono<LuaManager>::Instance();
    StartRoutine(InitGameCenter());
}

LuaManager* GameCenter::mLuaManager() const {
    return _luaManagerSet ? _luaManagerSet : _luaManager.Get();
}

Engine::Routine GameCenter::InitGameCenter() {
    co_await Engine::WaitForEndOfFrame{};
    RootSteps::Run(RootStage::AfterFirstFrameEnd, *this);
}

namespace {
std::function<void(GameCenter&)>& FrameTick() {
    static std::function<void(GameCenter&)> tick;
    return tick;
}
}  // namespace

void GameCenter::SetFrameTick(std::function<void(GameCenter&)> tick) {
    FrameTick() = std::move(tick);
}

void GameCenter::Update() {
    // Held for the pass: a callback may dispose this root and install a new scheduler.
    const std::shared_ptr<MessageHandle> scheduler = Singleton<MessageHandle>::Shared();
    if (!scheduler)
        return;
    scheduler->Update();
    if (const auto tick = FrameTick())
        tick(*this);
    PumpMainThreadQueue();
}

void GameCenter::Dispos() {
    // The HTTP managers drop their requests as they go.
    mHttpServerManager.reset();
    mHttpServer.reset();
    if (mMainThread) {
        mMainThread->Dispos();
        mMainThread.reset();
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
    if (!scheduler || !mPoolManager)
        return nullptr;
    MessagePtr message = mPoolManager->mPoolMessage->PutOut("FrameMessage");
    if (!message)
        return nullptr;
    message->SetMsgData(name, delay, "", "DelayMsg", std::move(func), !isloop, MessageUpdateType::Update,
                        nullptr, "", "", "", "");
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
    return AddDelay(name, static_cast<float>(frameDelay), isloop, true, std::move(func));
}

void GameCenter::RemoveMainEvent(const std::string& name) {
    if (name.empty())
        return;
    if (MessageHandle* scheduler = Singleton<MessageHandle>::Instance())
        scheduler->RemoveEvtByName(name);
}

}  // namespace TesselFrameWork
