// The pooled sound object: one engine audio source on a copy of the sound
// template, its volume group and base volume, the completion and recycling
// callbacks the sound manager sets, and its fade (a TweenAnim). A play ends through the
// one-shot delayed call "AudioComplete " + MonoId on the root's scheduler, kept
// on the sound object's own list: sounds started together all complete on
// time (a list fires one one-shot a pass), and a start or stop looks at that
// list only. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/pool/RegenerantMono.h"
#include "core/scheduler/MessageOwner.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Ref.h"
#include "views/tween/TweenAnim.h"

namespace TesselFrameWork {

enum class PlayAudioEffect { None = 0, FadeIn = 1, FadeOut = 2 };

class AudioMono : public RegenerantMono {
  public:
    AudioMono() = default;
    // A copy keeps its settings but not its source or callbacks: the source is
    // the one on the copy's own object, found when the copy is taken.
    AudioMono(const AudioMono& other);

    std::optional<std::string> groupName;
    Engine::Ref<Engine::AudioSource> audioSource;
    std::function<void()> onComplete;
    std::function<void()> onRecycle;
    bool isWeb = false;
    float volume = 1;
    // The running fade: a float from 0 to 1 (or 1 to 0) over 1 s, id MonoId.
    std::shared_ptr<TweenAnim> tween;

    // The clip's length; 0 without a source or a clip.
    float Length() const;

    void PlaySound(float vol, bool loop, PlayAudioEffect effectType = PlayAudioEffect::None,
                   int32_t loopNum = 0, float duration = 0);
    void ChangeVolumeValue(float value);
    void Pause(bool isComplete);
    void Stop(bool isComplete, PlayAudioEffect effectType);
    void Stop(bool isComplete);
    // Scripts call it "Clone".
    AudioMono* CloneMono() const;
    // Volume 1, no group, source stopped and rewound, completion timer removed;
    // then the pooled object's re-parenting and layer.
    void Revert(Engine::Transform* parent, int layer) override;
    // None once disposed; the transform while the source has a clip; an object
    // without either disposes itself and gives none.
    Engine::Transform* getTrans() const override;

    void PlayEffect(PlayAudioEffect effectType, std::function<void()> callback);
    void Complete(bool isComplete);
    std::string TimerName() const { return "AudioComplete " + MonoId; }

  private:
    Engine::AudioSource* Source() const;
    MessageOwner TimerOwner() const;
    void RemoveTimer() const;
};

}  // namespace TesselFrameWork
