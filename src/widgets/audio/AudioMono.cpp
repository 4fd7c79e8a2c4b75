/*
 * Runs one play of a pooled clip from start to end. PlaySound starts the source and, unless the
 * clip loops without limit, puts one delayed call on the root's scheduler. That call, Stop and
 * Pause all lead to Complete, which takes the callbacks off the object and runs them, so the
 * callbacks must be set before PlaySound: without a clip it completes at once. Fades run beside
 * this and change only the source's volume, not the stored base volume.
 */
#include "widgets/audio/AudioMono.h"

#include <algorithm>

#include "core/root/GameCenter.h"
#include "platform/scene/GameObject.h"

namespace TesselFrameWork {

AudioMono::AudioMono(const AudioMono& other)
    : RegenerantMono(other), groupName(other.groupName), isWeb(other.isWeb), volume(other.volume) {}

Engine::AudioSource* AudioMono::Source() const {
    return audioSource.Get();
}

float AudioMono::Length() const {
    Engine::AudioSource* source = Source();
    auto clip = source ? source->clip() : nullptr;
    return clip ? clip->length() : 0;
}

MessageOwner AudioMono::TimerOwner() const {
    return MessageOwner(gameObject());
}

void AudioMono::RemoveTimer() const {
    if (GameCenter* root = GameCenter::Existing())
        root->RemoveOwnerEvent(TimerOwner(), TimerName());
}

// A positive loopNum wins over duration, and either wins over the loop flag.
void AudioMono::PlaySound(float vol, bool loop, PlayAudioEffect effectType, int32_t loopNum, float duration) {
    Engine::AudioSource* source = Source();
    if (!source || !source->clip()) {
        Complete(true);
        return;
    }
    // The position already reached is taken off, so a 10 s clip resumed at 4 s waits 6 s.
    const float base = (duration > 0 ? duration : source->clip()->length()) - source->time();
    // A negative delay means no timer: an endless loop ends only through Stop, Pause or a later
    // start.
    float delay = -1;
    // loopNum counts the extra rounds: a 3 s clip from its start with loopNum 2 ends after 3 * (2
    // + 1) = 9 s.
    if (loopNum >= 1) {
        source->loop = true;
        // In float: a script's loop count may be the largest 32-bit integer.
        delay = base * (static_cast<float>(loopNum) + 1.0f);
    } else if (duration > 0) {
        // Looping fills a duration longer than the clip: 3 s of sound with duration 5 repeats and
        // is ended at 5 s.
        source->loop = true;
        delay = base;
    } else {
        source->loop = loop;
        if (!loop)
            delay = base;
    }
    // Every start drops an earlier completion of this object, so a reused
    // object never ends by a timer of its previous play.
    RemoveTimer();
    if (delay >= 0) {
        if (GameCenter* root = GameCenter::Existing()) {
            // The weak reference lets the call do nothing when the object is gone before the delay
            // is over.
            Engine::Ref<AudioMono> self(this);
            root->AddOwnerDelayEvent(TimerOwner(), TimerName(), delay, false, [self] {
                if (AudioMono* mono = self.Get())
                    mono->Complete(true);
            });
        }
    }
    source->rolloffMode = Engine::AudioRolloffMode::Linear;
    source->spread = 180;
    if (Engine::Transform* t = getTrans())
        t->SetLocalPosition({0, 0, 0});
    if (source->time() != 0 && source->isPaused())
        source->UnPause();
    else
        source->Play();
    // The base volume has to be set before the effect, because a fade scales it. With None,
    // PlayEffect still ends a fade left from before.
    ChangeVolumeValue(vol);
    PlayEffect(effectType, nullptr);
}

void AudioMono::ChangeVolumeValue(float value) {
    volume = value;
    if (Engine::AudioSource* source = Source())
        source->volume = value;
}

// At most one fade is kept, so the old one is killed first. With None the callback runs before
// this returns, which makes a stop without effect immediate.
void AudioMono::PlayEffect(PlayAudioEffect effectType, std::function<void()> callback) {
    if (tween) {
        tween->Kill(false);
        tween.reset();
    }
    if (effectType == PlayAudioEffect::None) {
        if (callback)
            callback();
        return;
    }
    tween = std::make_shared<TweenAnim>(MonoId);
    if (effectType != PlayAudioEffect::FadeIn && effectType != PlayAudioEffect::FadeOut)
        return;  // an unknown effect: the tween is kept, nothing runs
    const bool in = effectType == PlayAudioEffect::FadeIn;
    Engine::Ref<AudioMono> self(this);
    tween->DoTo(
        [self](float value) {
            // With a base volume of 0.8 and a fade value of 0.5 the source plays at 0.4. A base
            // volume changed during the fade is picked up at its next step.
            if (AudioMono* mono = self.Get(); mono && mono->audioSource)
                mono->audioSource.Get()->volume = mono->volume * value;
        },
        in ? 0.0f : 1.0f, in ? 1.0f : 0.0f, 1.0f, std::move(callback));
}

// Callbacks and fade are moved to locals and the members emptied before anything runs. A callback
// may therefore start a new play on this object or call Complete again without running the old
// callbacks twice or losing new ones.
void AudioMono::Complete(bool isComplete) {
    std::shared_ptr<TweenAnim> fade = std::move(tween);
    std::function<void()> complete = std::move(onComplete);
    std::function<void()> recycle = std::move(onRecycle);
    tween.reset();
    onComplete = nullptr;
    onRecycle = nullptr;
    // An object not in use drops its callbacks without running them.
    if (!IsUsed())
        return;
    if (isComplete && complete)
        complete();
    if (fade)
        fade->Kill(false);
    // Recycling comes last, so the completion callback still sees the object as it was played.
    if (recycle)
        recycle();
}

// With isComplete the effect is ignored. Otherwise the real stop is the effect's callback, so a
// fade-out stays audible until it ends.
void AudioMono::Stop(bool isComplete, PlayAudioEffect effectType) {
    if (isComplete) {
        Stop(true);
        return;
    }
    Engine::Ref<AudioMono> self(this);
    PlayEffect(effectType, [self] {
        if (AudioMono* mono = self.Get())
            mono->Stop(false);
    });
}

void AudioMono::Stop(bool isComplete) {
    if (Engine::AudioSource* source = Source(); source && source->isPlaying()) {
        RemoveTimer();
        source->Stop();
    }
    // Reached also when the source is not playing, so the callbacks are still released.
    Complete(isComplete);
}

// A pause keeps the source's position but ends the play for its owner: the recycle callback runs
// whatever isComplete says, and the completion callback is dropped when it is false.
void AudioMono::Pause(bool isComplete) {
    if (Engine::AudioSource* source = Source()) {
        RemoveTimer();
        source->Pause();
    }
    Complete(isComplete);
}

AudioMono* AudioMono::CloneMono() const {
    Engine::GameObject* object = getGo() ? getGo() : gameObject();
    if (!object)
        return nullptr;
    Engine::GameObject* copy = Engine::Object::Instantiate(object);
    AudioMono* mono = copy ? copy->GetComponent<AudioMono>() : nullptr;
    if (mono) {
        mono->mIsUsed = false;
        // The copy constructor leaves the source empty, so it is looked up on the new object; the
        // copy also starts as not in use.
        mono->audioSource = Engine::Ref<Engine::AudioSource>(copy->GetComponent<Engine::AudioSource>());
    }
    return mono;
}

// Callbacks, fade and isWeb are not reset here; Complete is what clears the first two.
void AudioMono::Revert(Engine::Transform* parent, int layer) {
    volume = 1;
    groupName.reset();
    if (Engine::AudioSource* source = Source()) {
        source->Stop();
        source->SetTime(0);
    }
    RemoveTimer();
    RegenerantMono::Revert(parent, layer);
}

Engine::Transform* AudioMono::getTrans() const {
    if (IsDispos())
        return nullptr;
    Engine::AudioSource* source = Source();
    if (source && source->clip())
        return RegenerantMono::getTrans();
    // This getter can change the object, hence the cast: after a null result the caller must treat
    // the object as disposed.
    const_cast<AudioMono*>(this)->Dispos();
    return nullptr;
}

}  // namespace TesselFrameWork
