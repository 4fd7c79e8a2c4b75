/*
 * Keeps a playback position and two flags, playing_ and paused_, that are never both true. Play,
 * Pause and Stop change the flags, and Update moves the position only while playing_ is set. Each
 * such Update checks the clip again, so one that dies during play stops the source.
 */
#include "platform/audio/AudioSource.h"

#include <cmath>

#include "platform/time/Time.h"

namespace Engine {

// Playback state is left out: a copy of a playing source starts stopped at 0.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      loop(other.loop),
      volume(other.volume),
      rolloffMode(other.rolloffMode),
      spread(other.spread),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_) {}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_)
        return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::Play() {
    paused_ = false;
    playing_ = clip_ && clip_->IsAlive() && clip_->length() > 0;
}

void AudioSource::Pause() {
    if (playing_) {
        playing_ = false;
        paused_ = true;
    }
}

void AudioSource::UnPause() {
    if (paused_)
        Play();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::SetTime(float seconds) {
    const float length = clip_ ? clip_->length() : 0;
    // Negated so that NaN, which fails every comparison, also lands here.
    if (!(seconds > 0))
        time_ = 0;
    else
        time_ = seconds > length ? length : seconds;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip_)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Update() {
    if (!playing_)
        return;
    if (!clip_ || !clip_->IsAlive() || clip_->length() <= 0) {
        Stop();
        return;
    }
    const float length = clip_->length();
    time_ += Time::UnscaledDeltaTime();
    if (time_ < length)
        return;
    if (loop) {
        // Keeps the overshoot: 2.3 s in a 2 s clip goes on from 0.3.
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

}  // namespace Engine
