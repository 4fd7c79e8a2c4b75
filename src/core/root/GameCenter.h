// The root of the running client: a component on the start scene's object,
// kept across scene loads, from which the framework reaches its managers. It
// sets up the pool manager and the main scheduler when it wakes, pumps the
// scheduler once per frame (then the main-thread queue) and offers the
// delayed-call API. A new root disposes an older one (the app's restart).
//
// Delayed calls: names are not unique (a second call under a name in use adds
// a second message; callers that want "replace" remove the name first);
// RemoveMainEvent removes every message of the name; at most one one-shot call
// fires per frame; frame delays of 0 and 1 both fire in the first pass; second
// delays follow scaled time (a time scale of 0 halts them). A one-shot message
// is out of the list while its callback runs, so the callback may schedule
// under its own name. Main thread only: other threads go through
// LoomSingleton::_QueueOnMainThread.
//
// Managers of the layers above the core are held through forward-declared
// types and made by the start-up steps those layers install (RootSteps.h):
// wake-up steps run in the wake-up, the others in the initialisation routine
// after the first end of frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/debug/DebugManager.h"
#include "core/pool/PoolManager.h"
#include "core/root/RootSteps.h"
#include "core/scheduler/IMessage.h"
#include "core/scheduler/MainThread.h"
#include "core/singleton/SingletonMono.h"
#include "platform/log/Logger.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Ref.h"

namespace Engine {
class GameObject;
class Material;
}  // namespace Engine

namespace TesselFrameWork {

class AudioManager;
class SpineManager;
class CEncrypt;
class FSMManager;
class ViewManagerFace;
class LoadingViewFace;
class HttpServer;
class HttpServerManager;
class LuaManager;
class ResManager;

class GameCenter : public SingletonMono<GameCenter> {
  public:
    GameCenter() = default;

    // Fields of the root: the managers it owns or is handed. The sign-in
    // component joins here when its layer gives it to the root.
    std::unique_ptr<MainThread> mMainThread;
    std::shared_ptr<PoolManager> mPoolManager;  // scripts may replace it
    // The shared RC5 cipher, made and keyed by the resources' start-up step;
    // null until then (or when that layer is not installed).
    std::shared_ptr<CEncrypt> mCEncrypt;
    // The two HTTP request managers, made by the HTTP stack's wake-up step.
    std::shared_ptr<HttpServerManager> mHttpServerManager;
    std::shared_ptr<HttpServer> mHttpServer;
    // The resource manager, made by the resources' wake-up step; null until then.
    std::shared_ptr<ResManager> mResManager;
    // The start-up flow and its machine "Game_FSM", made by the initialisation routine.
    std::shared_ptr<FSMManager> mFSMManager;
    // The view manager: set by the start scene's ViewManager component (or a
    // test's recording views). Without one the start-up stops after the
    // initialisation routine (no resource start, no start-up flow).
    ViewManagerFace* mViewManager = nullptr;
    // False when the program starts the resources and the scripts itself
    // (the client without a game server): the initialisation routine then
    // neither initialises the view manager nor starts the resources.
    bool startupRoad = true;
    // The developer console on the root's object, from the initialisation routine on.
    Engine::Ref<DebugManager> mDebugManager;
    Engine::Ref<Engine::GameObject> audioSource;
    // The sound manager, made by the widgets' start-up step under the root's
    // "AudioPool" child with `audioSource` as its template.
    std::shared_ptr<AudioManager> mAudioManager;
    // The character manager, made by the characters' start-up step under the
    // root's "SpinePool" child and handed the three character materials.
    std::shared_ptr<SpineManager> mSpineManager;
    // Character materials by colour type (0 plain, 1 to 3 recolourable): world
    // and UI; the material of sprites and props in characters; the props'
    // own. The characters' step makes them from the character shader when
    // the root carries none.
    std::vector<std::shared_ptr<Engine::Material>> spineMat;
    std::vector<std::shared_ptr<Engine::Material>> uiSpineMat;
    std::shared_ptr<Engine::Material> spinePropMat;
    std::shared_ptr<Engine::Material> propMat;
    // Materials the scene may hand in for scripts: hidden characters and text marks.
    std::shared_ptr<Engine::Material> spineHiddenMat;
    std::shared_ptr<Engine::Material> textMarkMat;
    // The native sign-in component, once the native layer gives it (none before).
    Engine::Ref<Engine::Component> signInWithApple;
    // Running average download speed in KB/s.
    double averageSpeed = 0;
    // True while the start loading screen is up.
    bool isStartLoading = false;

    // The script host: the one the start-up set, else the LuaManager singleton
    // made at wake-up while it lives (null once it has been disposed).
    LuaManager* mLuaManager() const;
    // Hands the root's calls to another host (the host must outlive the
    // setting or be cleared first); null goes back to the singleton.
    void SetLuaManager(LuaManager* host) { _luaManagerSet = host; }
    // The live root, or null; never makes one.
    static GameCenter* Existing() { return instance.Get(); }

    // One-shot (or, with `isloop`, repeating) call of `func` after `frameDelay`
    // seconds of scaled game time. Null when there is no main scheduler.
    MessagePtr AddDelayMainEvent(const std::string& name, float frameDelay, bool isloop,
                                 MessageCallback func);
    // The same with the delay counted in frames.
    MessagePtr AddDelayMainFrameEvent(const std::string& name, int32_t frameDelay, bool isloop,
                                      MessageCallback func);
    // Removes every message of the name; nothing without a main scheduler or for an empty name.
    void RemoveMainEvent(const std::string& name);
    // The same two on the owner's own list: a list fires at most one one-shot
    // a pass, so callers with many calls due together (one per sound) keep each
    // on its own object's list, and removing by name visits that list only.
    // Nothing (null) for an owner that is gone.
    MessagePtr AddOwnerDelayEvent(const Engine::Ref<Engine::GameObject>& owner, const std::string& name,
                                  float delay, bool isloop, MessageCallback func);
    void RemoveOwnerEvent(const Engine::Ref<Engine::GameObject>& owner, const std::string& name);

    // Releases the start-up machine, the HTTP managers, the main scheduler
    // (pending delayed calls never run) and, last, the resource manager once
    // its loaded archives and web cache entries are disposed
    // (ResourceServices::DisposResources).
    // The pool manager stays.
    void Dispos() override;

    // The start of the game once the start-up machine reached "LoginState":
    // the storage check, the start loading screen, then the two tracks
    // (script state; game server and system configuration) joined before the
    // scripts start.
    void EnterGame();
    // Finds the start loading screen (the component of the root's descendant
    // kStartLoadingPanel; a body without a start scene stands in with its
    // own), adopts, shows and starts it once the start effect has ended, and
    // hands it (or null) to `callback`.
    void ExchangeLoading(std::function<void(LoadingViewFace*)> callback);
    static constexpr const char* kStartLoadingPanel = "ViewCanvasHighest/View/UI_StartLoadingPanel";
    // The delayed call that shows the loading screen's feedback button.
    static constexpr const char* kFeedbackButtonEvent = "ReadyPlayFeedbackBtnAni";
    // True when no start effect plays; the start scene carries none yet.
    bool IsEndStartEffect(const std::function<void()>& callback);
    void DestroyAppEntrance();
    // Loads the start scene again unless the hall is shown.
    void RestartGame();
    // The native layer's exit, or the engine's quit.
    void QuitGame();
    // Appends one line to the hourly error log.
    void SaveErrorLog(const std::string& condition, const std::string& stackTrace, Engine::LogType type);
    // The four common atlas archives preloaded once a game server answered
    // (ResourceServices::PreloadArchive).
    static constexpr const char* kCommonAtlases[] = {"Art.Common_01_Atlas.Common_01",
                                                     "Art.Common_02_Atlas.Common_02", "Art.Main_Atlas.Main",
                                                     "Art.Profile_Quest_Atlas.Main"};
    // The steps of the two tracks counted so far (the scripts start at 2).
    uint8_t stepNum() const { return stepNum_; }

    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

  protected:
    // Wake-up: disposes an older root, runs the wake-up steps, makes the pool
    // manager, the main scheduler and the script host and starts the
    // initialisation routine.
    void Awake() override;
    // The frame pump: one scheduler pass, then the main-thread queue.
    void Update() override;

  private:
    void OnApplicationQuit() override;
    // Waits for the end of the wake-up's frame, then runs the steps installed
    // for that point. The managers the core owns itself join here as they land.
    Engine::Routine InitGameCenter();
    // The resource start: the ".nomedia" marker, then the start-up machine.
    void InitAbResMgr();
    void CountStep();
    // "ReadyPlayFeedbackBtnAni": the remembered screen's inactive feedback
    // button is activated and plays "FeedbackAnimation".
    void PlayFeedbackButton();
    static Engine::GameObject* PanelObject(LoadingViewFace* panel);
    MessagePtr AddDelay(const std::string& name, float delay, bool isloop, bool frames, MessageCallback func);

    Engine::Ref<LuaManager> _luaManager;
    LuaManager* _luaManagerSet = nullptr;
    uint8_t stepNum_ = 0;
    // The screen ExchangeLoading handed over, and its object when it is a component.
    LoadingViewFace* startLoading_ = nullptr;
    Engine::Ref<Engine::GameObject> startLoadingObject_;
    bool startLoadingIsComponent_ = false;
};

}  // namespace TesselFrameWork
