// TesselFrameWork.AudioManager, TesselFrameWork.AudioMono and
// TesselFrameWork.PlayAudioEffect: the sound manager, its pooled sound objects
// and the fade effects.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/audio/AudioManager.h"

namespace TesselFrameWork {

namespace {

using MonoCallback = std::function<void(AudioMono*)>;
using Action = std::function<void()>;

// Builds the manager under shared ownership, with the given parent passed straight to its
// constructor. The Form that names this function in Register lists no fallback value, so a script
// has to supply the parent.
std::shared_ptr<AudioManager> New(Engine::Transform* parent) {
    return std::make_shared<AudioManager>(parent);
}

// Flat version of the manager's method whose address Register can take. The Form for it lists two
// trailing values, an empty callback and false, which stand for complete and isBgm, so key, loop
// and callback are the arguments a script must give.
void PlaySound(AudioManager& m, const std::string& key, bool loop, MonoCallback callback,
               MonoCallback complete, bool isBgm) {
    // Both callbacks arrived by value and are moved on here, which spares a copy of their captured
    // state. Neither may be used after this line.
    m.PlaySound(key, loop, std::move(callback), std::move(complete), isBgm);
}
// Plays through a sound object the caller already holds, where PlaySound starts from a key. Its
// complete callback takes no argument, unlike the MonoCallback of the other two play functions.
// Fallback values begin at isBgm, so mono, loop and complete are required, while effect, loopNum,
// group and duration fall back to None, 0, an empty string and 0.
void PlayAudioSound(AudioManager& m, AudioMono* mono, bool loop, Action complete, bool isBgm,
                    PlayAudioEffect effect, int32_t loopNum, const std::string& group, float duration) {
    m.PlayAudioSound(mono, loop, std::move(complete), isBgm, effect, loopNum, group, duration);
}
// Takes url, md5, localPath, loop and callback as required arguments; the five after them have
// fallback values in Register. There is no group parameter here, so a group can be named only
// through PlayAudioSound.
void PlayWebSound(AudioManager& m, const std::string& url, const std::string& md5,
                  const std::string& localPath, bool loop, MonoCallback callback, MonoCallback finish,
                  bool isBgm, PlayAudioEffect effect, int32_t loopNum, float duration) {
    m.PlayWebSound(url, md5, localPath, loop, std::move(callback), std::move(finish), isBgm, effect, loopNum,
                   duration);
}

// AudioMono members.
void MonoPlaySound(AudioMono& a, float vol, bool loop, PlayAudioEffect effect, int32_t loopNum,
                   float duration) {
    // The order is volume, loop, effect, loop count, duration. Register supplies the last three as
    // None, 0 and 0, so a script may pass just volume and loop.
    a.PlaySound(vol, loop, effect, loopNum, duration);
}
// isComplete has no fallback value and must be passed; leaving out the effect means
// PlayAudioEffect::None.
void MonoStop(AudioMono& a, bool isComplete, PlayAudioEffect effect) {
    a.Stop(isComplete, effect);
}
void MonoRevert(AudioMono& a, Engine::Transform* parent, int32_t layer) {
    a.Revert(parent, layer);
}
// Hands back a plain pointer, so no ownership passes to the caller through this function.
Engine::Transform* MonoGetTrans(AudioMono& a) {
    return a.getTrans();
}
// Scripts reach this as "Clone", although the method underneath is CloneMono. Renaming either side
// means changing the string or this call, not both.
AudioMono* MonoClone(AudioMono& a) {
    return a.CloneMono();
}

}  // namespace

// Builds the script table for the manager. Single-signature methods go in through Function, and
// those with optional arguments through Overloads, where the values inside Form line up with the
// last parameters of the bound function. Adding, removing or reordering a trailing parameter
// therefore means changing the Form values too, or a value lands on the wrong parameter.
void TesselFrameWork_AudioManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // For example, PlaySound("a", true, cb) is completed with MonoCallback() and false, and
    // reaches the manager as key "a", loop true, callback cb, no completion callback and isBgm
    // false.
    ClassBinder<AudioManager>(L, "AudioManager")
        .Constructors(Form<&New>())
        .Overloads("AddMixPool", Form<&AudioManager::AddMixPool>(false))
        .Function<&AudioManager::AddMixWebPool>("AddMixWebPool")
        .Function<&AudioManager::Pop>("Pop")
        .Function<&AudioManager::PopWeb>("PopWeb")
        .Function<&AudioManager::push>("push")
        .Function<&AudioManager::PushWeb>("PushWeb")
        .Function<&AudioManager::Check>("Check")
        .Function<&AudioManager::Init>("Init")
        .Overloads("PlayClickSound",
                   Form<&AudioManager::PlayClickSound>(std::string(AudioManager::kClickKey)))
        .Overloads("PlaySound", Form<&PlaySound>(MonoCallback(), false))
        .Overloads("PlayAudioSound",
                   Form<&PlayAudioSound>(false, PlayAudioEffect::None, int32_t{0}, std::string(), 0.0f))
        .Overloads("PlayWebSound",
                   Form<&PlayWebSound>(MonoCallback(), false, PlayAudioEffect::None, int32_t{0}, 0.0f))
        .Function<&AudioManager::StopAllSounds>("StopAllSounds")
        .Overloads("StopSound", Form<&AudioManager::StopSound>(PlayAudioEffect::None))
        .Overloads("StopPlayingSound", Form<&AudioManager::StopPlayingSound>(false))
        .Function<&AudioManager::StopWebSound>("StopWebSound")
        .Overloads("StopPlayingWebSound", Form<&AudioManager::StopPlayingWebSound>(false))
        .Function<&AudioManager::GetGroupVol>("GetGroupVol")
        .Function<&AudioManager::SetGroupVol>("SetGroupVol")
        .Function<&AudioManager::LoadVol>("LoadVol")
        .Function<&AudioManager::SaveVol>("SaveVol")
        .Function<&AudioManager::Dispos>("Dispos")
        .Var<&AudioManager::parent>("parent")
        .Var<&AudioManager::playingAudio>("playingAudio")
        .Var<&AudioManager::playingBGM>("playingBGM")
        .Var<&AudioManager::audioSource>("audioSource")
        // The volume members are the class's overridable operations: the glue calls them virtually.
        .ReadOnly<&AudioManager::getAudioVol>("getAudioVol")
        .WriteOnly<&AudioManager::setAudioVol>("setAudioVol")
        .ReadOnly<&AudioManager::getMusicVol>("getMusicVol")
        .WriteOnly<&AudioManager::setMusicVol>("setMusicVol");
}

// Binds the pooled sound object with RegenerantMono as its base. Four of its methods with script
// arguments, and the two returning pointers, go through the flat Mono functions above;
// ChangeVolumeValue and Pause are bound directly.
void TesselFrameWork_AudioMonoWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<AudioMono, RegenerantMono>(L, "AudioMono")
        .Function<&MonoClone>("Clone")
        .Function<&MonoRevert>("Revert")
        .Overloads("PlaySound", Form<&MonoPlaySound>(PlayAudioEffect::None, int32_t{0}, 0.0f))
        .Function<&AudioMono::ChangeVolumeValue>("ChangeVolumeValue")
        .Function<&AudioMono::Pause>("Pause")
        .Overloads("Stop", Form<&MonoStop>(PlayAudioEffect::None))
        .Function<&MonoGetTrans>("getTrans")
        .Var<&AudioMono::groupName>("groupName")
        .Var<&AudioMono::audioSource>("audioSource")
        .Var<&AudioMono::onComplete>("onComplete")
        .Var<&AudioMono::onRecycle>("onRecycle")
        .Var<&AudioMono::isWeb>("isWeb")
        .Var<&AudioMono::volume>("volume")
        .ReadOnly<&AudioMono::Length>("Length");
}

// Publishes the effect values under the same names as in C++. Scripts use them for the effect
// arguments above, where None is the fallback throughout.
void TesselFrameWork_PlayAudioEffectWrap::Register(lua_State* L) {
    // Each name is tied to the enumerator itself and not to a number, so renumbering the
    // enumeration needs no change here, but a new enumerator stays unknown to scripts until it
    // gets a Value line.
    Engine::Binding::EnumBinder<PlayAudioEffect>(L, "PlayAudioEffect")
        .Value("None", PlayAudioEffect::None)
        .Value("FadeIn", PlayAudioEffect::FadeIn)
        .Value("FadeOut", PlayAudioEffect::FadeOut);
}

}  // namespace TesselFrameWork
