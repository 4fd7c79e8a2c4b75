// TesselFrameWork.GameCenter: the root, its delayed-call API, the managers it
// holds and its materials.
#include <functional>

#include "characters/components/SpineManager.h"

#include "core/debug/DebugManager.h"
#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "core/startup/FSMManager.h"
#include "native/SdkSingleton.h"
#include "net/HttpServer.h"
#include "net/HttpServerManager.h"
#include "platform/app/Application.h"
#include "platform/binding/ClassBinder.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/ResManager.h"
#include "resources/crypto/CEncrypt.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/MapManager.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "views/LoadingView.h"
#include "views/ViewManager.h"
#include "widgets/audio/AudioManager.h"

namespace TesselFrameWork {

namespace {

// Ends the client. The native bridge has no exit call yet; the engine's quit
// stands in for it (the player runs no further frame).
void QuitGame(GameCenter*) {
    // The unnamed root parameter only gives the function its method shape on the root object; the
    // exit request goes to the SDK singleton and reads nothing from the root.
    SdkSingleton::Instance()->AppExit();
}

// The engine's log type reaches scripts as its number (Error 0 .. Exception 4).
void SaveErrorLog(GameCenter* root, const std::string& condition, const std::string& stackTrace, int type) {
    // A script may pass any integer, so a number outside 0 to 4 is replaced by Log before the
    // cast: 7 or -1 is saved as a Log entry, while 4 passes through unchanged. Without this the
    // cast would hand the root an enum value that matches no log type.
    if (type < 0 || type > 4)
        type = static_cast<int>(Engine::LogType::Log);
    root->SaveErrorLog(condition, stackTrace, static_cast<Engine::LogType>(type));
}

// The scene switcher on the root's object (read-only).
int GetMapManager(lua_State* L) {
    using namespace Engine::Binding;
    // The scene switcher is not read from a field of the root. Each read looks up the MapManager
    // component on the root's game object, so a script sees what is attached at that moment. The
    // inner 1 is the count of results left on the Lua stack.
    return Protect(L, [L] {
        return Detail::WithSelf<GameCenter>(L, 2, [L](GameCenter* root) {
            PushResult<MapManager*>(L, root->gameObject()->GetComponent<MapManager>());
            return 1;
        });
    });
}

// The download state is static in DownLoaderMgr; the unused root parameter lets scripts ask for it
// through the root object. IsHasShowErrorDownload below has the same shape.
bool IsHasDownload(GameCenter*) {
    return DownLoaderMgr::IsHasDownload();
}
bool IsHasShowErrorDownload(GameCenter*) {
    return DownLoaderMgr::IsHasShowErrorDownload();
}
// Adapts the script's callback to the one the root expects: the root reports a LoadingViewFace,
// scripts take a LoadingView. The lambda holds its own copy of the callback, so it stays valid if
// the root calls it after this function has returned.
void ExchangeLoading(GameCenter* root, std::function<void(LoadingView*)> callback) {
    root->ExchangeLoading([callback](LoadingViewFace* view) {
        // An empty std::function throws when it is called, so a missing callback is skipped. The
        // dynamic_cast gives null when the view is null or is not a LoadingView, and the callback
        // still runs with that null.
        if (callback)
            callback(dynamic_cast<LoadingView*>(view));
    });
}
// Passes the callback on without testing it, so an empty one reaches the root as it is.
bool IsEndStartEffect(GameCenter* root, std::function<void()> callback) {
    return root->IsEndStartEffect(callback);
}

// The start scene's view manager (nil while the root holds none, or only the recording views).
ViewManager* GetViewManager(GameCenter* root) {
    // dynamic_cast accepts a null pointer, so an empty field needs no test of its own. A script
    // can't tell an empty field from one that holds another kind of view manager, since both read
    // as nil.
    return dynamic_cast<ViewManager*>(root->mViewManager);
}
// Stores only the raw pointer: the view manager being replaced is neither released nor told here,
// and null clears the field.
void SetViewManager(GameCenter* root, ViewManager* views) {
    root->mViewManager = views;
}

// Returns a shared_ptr, so the caller becomes a further owner and the manager stays alive while
// that pointer is held, even if the root's field is changed meanwhile.
std::shared_ptr<ResManager> GetABResManager(GameCenter* root) {
    return root->mResManager;
}

}  // namespace

void TesselFrameWork_GameCenterWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The strings are the names scripts use and need not match the C++ names: IsHasDownload is
    // bound as isHasDownload, with a small first letter. Where a local function is bound in place
    // of a GameCenter method, as for SaveErrorLog or ExchangeLoading, it adapts the arguments
    // first. mMapManager is given no setter and mLuaManager is ReadOnly, so scripts can't replace
    // either of them.
    ClassBinder<GameCenter, SingletonMono<GameCenter>>(L, "GameCenter")
        .Function<&GameCenter::Dispos>("Dispos")
        .Function<&GameCenter::AddDelayMainFrameEvent>("AddDelayMainFrameEvent")
        .Function<&GameCenter::AddDelayMainEvent>("AddDelayMainEvent")
        .Function<&GameCenter::RemoveMainEvent>("RemoveMainEvent")
        .Function<&QuitGame>("QuitGame")
        .Function<&GameCenter::EnterGame>("EnterGame")
        .Function<&GameCenter::RestartGame>("RestartGame")
        .Function<&GameCenter::DestroyAppEntrance>("DestroyAppEntrance")
        .Function<&SaveErrorLog>("SaveErrorLog")
        .Function<&GameCenter::OnApplicationFocus>("OnApplicationFocus")
        .Function<&GameCenter::OnApplicationPause>("OnApplicationPause")
        .Function<&IsHasDownload>("isHasDownload")
        .Function<&IsHasShowErrorDownload>("IsHasShowErrorDownload")
        .Function<&GetABResManager>("GetABResManager")
        .Function<&IsEndStartEffect>("IsEndStartEffect")
        .Function<&ExchangeLoading>("ExchangeLoading")
        .Var<&GameCenter::mResManager>("mResManager")
        .Var<&GameCenter::mPoolManager>("mPoolManager")
        .Var<&GameCenter::mCEncrypt>("mCEncrypt")
        .Var<&GameCenter::mFSMManager>("mFSMManager")
        .VarGlue("mViewManager", &SelfGet<GameCenter, &GetViewManager>,
                 &SelfSet<GameCenter, ViewManager*, &SetViewManager>)
        .VarGlue("mMapManager", &GetMapManager, nullptr)
        .Var<&GameCenter::audioSource>("audioSource")
        .Var<&GameCenter::mAudioManager>("mAudioManager")
        .Var<&GameCenter::mHttpServer>("mHttpServer")
        .Var<&GameCenter::mHttpServerManager>("mHttpServerManager")
        .Var<&GameCenter::mSpineManager>("mSpineManager")
        .Var<&GameCenter::mDebugManager>("mDebugManager")
        .Var<&GameCenter::spineMat>("spineMat")
        .Var<&GameCenter::uiSpineMat>("uiSpineMat")
        .Var<&GameCenter::spinePropMat>("spinePropMat")
        .Var<&GameCenter::spineHiddenMat>("spineHiddenMat")
        .Var<&GameCenter::propMat>("propMat")
        .Var<&GameCenter::textMarkMat>("textMarkMat")
        .Var<&GameCenter::signInWithApple>("signInWithApple")
        .Var<&GameCenter::averageSpeed>("averageSpeed")
        .Var<&GameCenter::isStartLoading>("isStartLoading")
        .ReadOnly<&GameCenter::mLuaManager>("mLuaManager");
}

}  // namespace TesselFrameWork
