// The audio source component, played headless on the frame clock: while it
// plays, each frame's Update moves `time` on by the frame's unscaled step
// (sound is not slowed by the time scale), wraps at the clip's end when
// looping and otherwise stops there and rewinds. Nothing is mixed or heard.
// Main thread only.
#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

namespace Engine {

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

class AudioSource final : public Component {
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);

    std::shared_ptr<AudioClip> clip() const { return clip_; }
    // A new clip stops the source and rewinds it.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // Starts from the current position (0 unless set or paused); without a clip nothing plays.
    void Play();
    // Keeps the position; UnPause goes on from there.
    void Pause();
    void UnPause();
    // Stops and rewinds.
    void Stop();

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    // Seconds into the clip; set values are clamped to 0..length (NaN is 0).
    float time() const { return time_; }
    void SetTime(float seconds);

    bool loop = false;
    float volume = 1;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float spread = 0;
    bool playOnAwake = true;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    std::shared_ptr<AudioClip> clip_;
    float time_ = 0;
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace Engine
