// TesselFrameWork.GameCenter: the root, its delayed-call API and the managers
// it holds so far.
#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "native/SdkSingleton.h"
#include "platform/app/Application.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/audio/AudioManager.h"

namespace TesselFrameWork {

namespace {

// Ends the client. The native bridge has no exit call yet; the engine's quit
// stands in for it (the player runs no further frame).
void QuitGame(GameCenter*) {
    SdkSingleton::Instance()->AppExit();
}

}  // namespace

void TesselFrameWork_GameCenterWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<GameCenter, SingletonMono<GameCenter>>(L, "GameCenter")
        .Function<&GameCenter::Dispos>("Dispos")
        .Function<&GameCenter::AddDelayMainFrameEvent>("AddDelayMainFrameEvent")
        .Function<&GameCenter::AddDelayMainEvent>("AddDelayMainEvent")
        .Function<&GameCenter::RemoveMainEvent>("RemoveMainEvent")
        .Function<&QuitGame>("QuitGame")
        .Function<&GameCenter::OnApplicationFocus>("OnApplicationFocus")
        .Function<&GameCenter::OnApplicationPause>("OnApplicationPause")
        .Var<&GameCenter::mPoolManager>("mPoolManager")
        .Var<&GameCenter::audioSource>("audioSource")
        .Var<&GameCenter::mAudioManager>("mAudioManager")
        .Var<&GameCenter::averageSpeed>("averageSpeed")
        .Var<&GameCenter::isStartLoading>("isStartLoading")
        .ReadOnly<&GameCenter::mLuaManager>("mLuaManager");
}

}  // namespace TesselFrameWork
