/*
 * Ties callbacks to animations by turning clip lengths into delays; nothing here listens for a
 * clip to end. The animator methods look up the layer's current clips by name and take a length
 * from them, in some scaled by a factor. The delay then goes to a named call on the root, where a
 * later request under the same name replaces the earlier one, or, in SetAnimatorCallback, to the
 * main-thread queue, which is given no name to replace it by.
 */
#include "core/script/AnimTool.h"

#include <cstdio>

#include "core/root/GameCenter.h"
#include "core/threads/LoomSingleton.h"
#include "platform/animation/Animator.h"
#include "platform/scene/GameObject.h"

namespace TesselFrameWork {

namespace {

// The current clips of the layer named `clipName` (none for a missing animator or name).
std::vector<std::shared_ptr<Engine::AnimationClip>> CurrentClips(Engine::Animator* animator,
                                                                 const std::string& clipName, int layer) {
    std::vector<std::shared_ptr<Engine::AnimationClip>> found;
    if (!animator || clipName.empty())
        return found;
    for (const Engine::AnimatorClipInfo& info : animator->GetCurrentAnimatorClipInfo(layer))
        if (info.clip && info.clip->Name() == clipName)
            found.push_back(info.clip);
    return found;
}

// Replaces the delayed calls named `name` by `callback` after `delay`; at once without a root.
void Reschedule(const std::string& name, float delay, const AnimTool::Callback& callback) {
    // Without a root, or when the root does not take the new call, the callback runs before this
    // function returns, so callers must be ready for it to run inside their own call.
    GameCenter* root = GameCenter::Existing();
    if (root) {
        root->RemoveMainEvent(name);
        if (root->AddDelayMainEvent(name, delay, false, callback))
            return;
    }
    callback();
}

}  // namespace

std::string AnimTool::DelayText(float delay) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so delays that differ only beyond
    // that give the same text and share a timer name.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(delay));
    return text;
}

float AnimTool::GetAnimatorLength(Engine::Animator* animator, const std::string& clipName, int layerIndex) {
    const auto clips = CurrentClips(animator, clipName, layerIndex);
    return clips.empty() ? 0 : clips.front()->length();
}

void AnimTool::SetAnimatorCallback(Engine::Animator* animator, const std::string& clipName, int layerIndex,
                                   const Callback& callback) {
    const float length = GetAnimatorLength(animator, clipName, layerIndex);
    if (length > 0 && callback && LoomSingleton::QueueOnMainThread(length, callback))
        return;
    if (callback)
        callback();
}

void AnimTool::SetAnimatorGoCallback(Engine::GameObject* go, const std::string& clipName, int layer,
                                     const Callback& callback) {
    float length = 0;
    if (go && go->ActiveInHierarchy())
        length = GetAnimatorLength(go->GetComponent<Engine::Animator>(), clipName, layer);
    // Past this check the root exists, so the removal below needs no null test. A null callback
    // while the clip plays cancels the call pending under that name.
    if (length <= 0 || !GameCenter::Existing()) {
        if (callback)
            callback();
        return;
    }
    if (callback)
        Reschedule(clipName + "AnimtorCallback", length, callback);
    else
        GameCenter::Existing()->RemoveMainEvent(clipName + "AnimtorCallback");
}

void AnimTool::PlayAnimation(Engine::GameObject* go, const std::string& name, const Callback& callback) {
    Engine::Animation* animation = go ? go->GetComponent<Engine::Animation>() : nullptr;
    Engine::AnimationState* state = animation ? animation->GetState(name) : nullptr;
    if (!state || !state->clip)
        return;
    state->wrapMode = Engine::WrapMode::Default;
    animation->CrossFade(name);
    if (callback)
        Reschedule("PlayAnimation." + name, state->length(), callback);
}

void AnimTool::PlayAnimatorToFunction(Engine::Animator* animator, const std::string& clipName, int layerIndex,
                                      float value, const Callback& callback, const std::string& ex_str) {
    if (!callback)
        return;
    // Timer names contain the delay, so clips of one name but different lengths get a call each: 2
    // s and 3 s at value 0.5 give delays 1 and 1.5. Equal lengths give equal names, and the last
    // replaces the earlier ones.
    for (const auto& clip : CurrentClips(animator, clipName, layerIndex)) {
        const float delay = clip->length() * value;
        Reschedule(clipName + DelayText(delay) + ex_str, delay, callback);
    }
}

float AnimTool::PlayAnimator(Engine::Animator* animator, const std::string& clipName, int layerIndex,
                             float value, const Callback& callback, const std::string& ex_str) {
    if (!animator || clipName.empty())
        return 0;
    animator->Play(clipName);
    const auto clips = CurrentClips(animator, clipName, layerIndex);
    // With no matching current clip the callback is dropped, not run at once.
    if (clips.empty())
        return 0;
    const float delay = clips.front()->length() * value;
    if (callback)
        Reschedule(clipName + DelayText(delay) + ex_str, delay, callback);
    return delay;
}

}  // namespace TesselFrameWork
