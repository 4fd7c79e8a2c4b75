/*
 * Turns elapsed time into playback positions for two components, passing each step and the owning
 * object to AdvanceClip. Animator keeps one current state index and one running time per layer,
 * and looks the states up in a shared controller on each call, so Rebind must size its layers to
 * the controller before they are used. Animation instead owns named states that carry their own
 * time, weight and enabled flag, and its Update writes back the time AdvanceClip returns. Playing
 * or stopping just changes this bookkeeping; the next Update acts on it.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/time/Time.h"

namespace Engine {

void RuntimeAnimatorController::AddState(int layer, State state) {
    // Layers run from 0 to 63; a state for another number is dropped without a word, which also
    // bounds the resize below.
    if (layer < 0 || layer > 63)
        return;
    // Adding to layer 3 of an empty controller makes layers 0 to 3; layers 0 to 2 stay without
    // states, and Rebind marks such layers with -1.
    if (static_cast<int>(layers_.size()) <= layer)
        layers_.resize(layer + 1);
    layers_[layer].push_back(std::move(state));
}

const std::vector<RuntimeAnimatorController::State>& RuntimeAnimatorController::States(int layer) const {
    // A shared empty list stands in for a layer out of range, so callers can loop over the
    // returned reference without checking the number first.
    static const std::vector<State> none;
    return layer >= 0 && layer < layerCount() ? layers_[layer] : none;
}

std::vector<std::shared_ptr<AnimationClip>> RuntimeAnimatorController::animationClips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (const auto& layer : layers_) {
        for (const State& s : layer) {
            // Clips are compared by pointer, so two different clips with the same name are both
            // kept.
            if (s.clip && std::find(out.begin(), out.end(), s.clip) == out.end())
                out.push_back(s.clip);
        }
    }
    return out;
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller) {
    controller_ = std::move(controller);
    Rebind();
}

void Animator::Rebind() {
    // Clearing first matters: a plain resize would keep the old state and time of the layers that
    // remain. Without a controller the list stays empty.
    layers_.clear();
    if (!controller_)
        return;
    layers_.resize(controller_->layerCount());
    for (int i = 0; i < controller_->layerCount(); ++i)
        layers_[i].state = controller_->States(i).empty() ? -1 : 0;
}

bool Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (!controller_)
        return false;
    // The controller may have gained layers since the last Rebind. Rebinding makes every index
    // below valid, but it also restarts the layers that were already playing.
    if (layers_.size() != static_cast<std::size_t>(controller_->layerCount()))
        Rebind();
    // A layer number past the last one matches no pass of this loop, so the call returns false and
    // changes no state.
    for (int l = 0; l < controller_->layerCount(); ++l) {
        if (layer >= 0 && l != layer)
            continue;
        const auto& states = controller_->States(l);
        for (int s = 0; s < static_cast<int>(states.size()); ++s) {
            if (states[s].name != stateName)
                continue;
            layers_[l].state = s;
            const float length = states[s].clip ? states[s].clip->length() : 0;
            // The stored time is in seconds: 1.5 on a 4 second clip starts at 6, halfway through
            // the second pass. NaN and infinity start at 0, and so does a state without a clip,
            // whose length is 0.
            layers_[l].time =
                normalizedTime > 0 && std::isfinite(normalizedTime) ? normalizedTime * length : 0;
            return true;
        }
    }
    return false;
}

void Animator::Update(float deltaTime) {
    if (!controller_)
        return;
    const float scaled = deltaTime * speed;
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        LayerState& layer = layers_[l];
        const auto& states = controller_->States(l);
        // Skips a layer without a state (-1) and an index the controller's list no longer covers.
        if (layer.state < 0 || layer.state >= static_cast<int>(states.size()))
            continue;
        const auto& state = states[layer.state];
        const float delta = scaled * state.speed;
        // Written as a negated test so that NaN is caught too. A zero or negative step leaves the
        // layer's time as it is, so a negative speed holds the state and does not play it
        // backwards.
        if (!(delta > 0) || !std::isfinite(delta))
            continue;
        const float length = state.clip ? state.clip->length() : 0;
        if (state.clip && length > 0) {
            // Events by the clip's local time; the state's own time keeps counting passes.
            const float local = std::fmod(layer.time, length);
            // A state that does not loop stops advancing its clip once its time reaches the
            // length. With a 2 second clip and a time of 5, the local time is 1, yet the clip is
            // past its end.
            const bool pastEnd = !state.loop && layer.time >= length;
            if (!pastEnd) {
                bool ended = false;
                AdvanceClip(*state.clip, gameObject(), local, delta, state.loop, ended);
            }
        }
        // Runs for states without a clip and for finished ones too; this is what lets
        // normalizedTime grow past 1.
        layer.time += delta;
    }
}

void Animator::Update() {
    if (IsAlive())
        Update(Time::DeltaTime());
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    std::vector<AnimatorClipInfo> out;
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size()))
        return out;
    const auto& states = controller_->States(layer);
    const int s = layers_[layer].state;
    // A layer plays one state without blending, so the result has at most one entry, at full
    // weight.
    if (s >= 0 && s < static_cast<int>(states.size()) && states[s].clip)
        out.push_back({states[s].clip, 1});
    return out;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    // The default info has an empty name, for which IsName is false whatever it is asked.
    if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size()))
        return info;
    const auto& states = controller_->States(layer);
    const int s = layers_[layer].state;
    if (s < 0 || s >= static_cast<int>(states.size()))
        return info;
    info.name = states[s].name;
    info.loop = states[s].loop;
    info.length = states[s].clip ? states[s].clip->length() : 0;
    info.normalizedTime = info.length > 0 ? layers_[layer].time / info.length : 0;
    return info;
}

bool Animator::GetBool(const std::string& name) const {
    // A name that was never set reads as false, and find does not add it to the map as operator[]
    // would.
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

Animation::Animation(const Animation& other)
    : Component(other),
      clip(other.clip),
      wrapMode(other.wrapMode),
      playAutomatically(other.playAutomatically) {
    // Each state is copied into a new object, so playing or stopping the copy leaves the
    // original's times and flags alone; the clips themselves stay shared.
    for (const auto& state : other.states_)
        states_.push_back(std::make_unique<AnimationState>(*state));
}

void Animation::AddClip(std::shared_ptr<AnimationClip> newClip, const std::string& name) {
    if (!newClip)
        return;
    // A name already in use gets just the new clip; its wrap mode, speed, time and enabled flag
    // stay.
    if (AnimationState* existing = (*this)[name]) {
        existing->clip = std::move(newClip);
        return;
    }
    auto state = std::make_unique<AnimationState>();
    state->name = name;
    // Must be read before newClip is moved from on the next line.
    state->wrapMode = newClip->wrapMode;
    state->clip = std::move(newClip);
    states_.push_back(std::move(state));
}

AnimationState* Animation::operator[](const std::string& name) {
    for (auto& s : states_) {
        if (s->name == name)
            return s.get();
    }
    return nullptr;
}

bool Animation::Play() {
    if (!clip)
        return false;
    // The default clip is found by its own name, so it must also have been added under that name;
    // otherwise this returns false.
    return Play(clip->Name());
}

bool Animation::Play(const std::string& name) {
    AnimationState* target = (*this)[name];
    // Leaving before the loop means an unknown name does not interrupt what is playing.
    if (!target)
        return false;
    for (auto& s : states_) {
        s->enabled = false;
        s->weight = 0;
    }
    target->enabled = true;
    target->weight = 1;
    target->time = 0;
    return true;
}

void Animation::CrossFade(const std::string& name, float /*fadeLength*/) {
    Play(name);
}

void Animation::Stop() {
    // Rewinds every state but leaves the weights, which Play sets again.
    for (auto& s : states_) {
        s->enabled = false;
        s->time = 0;
    }
}

bool Animation::isPlaying() const {
    for (const auto& s : states_) {
        if (s->enabled)
            return true;
    }
    return false;
}

bool Animation::IsPlaying(const std::string& name) const {
    for (const auto& s : states_) {
        if (s->name == name)
            return s->enabled;
    }
    return false;
}

void Animation::Update() {
    const float dt = Time::DeltaTime();
    // By index: a receiver may add states.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        AnimationState* state = states_[i].get();
        if (!state->enabled || !state->clip)
            continue;
        // A state's own mode wins; Default falls back to the component's mode, and if that is
        // Default too the clip plays once.
        WrapMode mode = state->wrapMode == WrapMode::Default ? wrapMode : state->wrapMode;
        const bool loop = mode == WrapMode::Loop || mode == WrapMode::PingPong;
        bool ended = false;
        // A receiver may replace the state's clip through AddClip while the clip is advancing;
        // this reference keeps the old one alive until the call ends.
        std::shared_ptr<AnimationClip> keep = state->clip;
        const float next = AdvanceClip(*keep, gameObject(), state->time, dt * state->speed, loop, ended);
        // Receivers have run by now, so the state is written only if this component is alive and
        // the slot still holds the same state.
        if (!IsAlive() || i >= states_.size() || states_[i].get() != state)
            return;
        state->time = next;
        // ClampForever stays enabled at its end, so isPlaying remains true; the other modes that
        // end are switched off and rewound.
        if (ended && mode != WrapMode::ClampForever) {
            state->enabled = false;
            state->time = 0;
        }
    }
}

}  // namespace Engine
