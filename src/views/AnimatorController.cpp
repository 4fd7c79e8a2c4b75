/*
 * Binds actions to animation clips by name and runs them when the animation system reports an
 * event. AddEvent writes both halves of a binding: an event on the clip that carries the clip's
 * name as its string, and the action under the same name in one of two maps. OnAnimationEvent
 * later follows that string back from the event to the action. Awake finds the animator; while
 * that reference is empty, Show, Hide, AddEvent and SetBool do nothing. CleanAllEvent reaches the
 * clips through the animator, so OnDestroy calls it before dropping the reference.
 */
#include "views/AnimatorController.h"

#include <exception>

#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/ui/Image.h"
#include "views/AnimComponent.h"

namespace TesselFrameWork {

namespace {

// The first clip with this name wins; null when there is no controller or no match.
std::shared_ptr<Engine::AnimationClip> ClipNamed(const Engine::Animator& animator, const std::string& name) {
    const auto controller = animator.runtimeAnimatorController();
    if (!controller)
        return nullptr;
    for (const auto& clip : controller->animationClips())
        if (clip && clip->Name() == name)
            return clip;
    return nullptr;
}

void RunAction(const std::map<std::string, AnimatorController::Action>& actions,
               const std::string& clipName) {
    // A name without an entry is ignored, and so is an empty function, which would throw when
    // called.
    auto found = actions.find(clipName);
    if (found == actions.end() || !found->second)
        return;
    const auto action = found->second;  // the action may change the map
    action();
}

}  // namespace

void AnimatorController::Awake() {
    Engine::Animator* animator = gameObject()->GetComponent<Engine::Animator>();
    if (!animator)
        return;
    // A missing controller or clip leaves firstClip null but anim is still set, so Show enables
    // the animator and skips Play.
    if (const auto controller = animator->runtimeAnimatorController()) {
        const auto clips = controller->animationClips();
        if (!clips.empty())
            firstClip = clips.front();
    }
    anim = Engine::Ref<Engine::Animator>(animator);
}

void AnimatorController::OnDestroy() {
    CleanAllEvent();
    anim = nullptr;
}

void AnimatorController::Show() {
    Engine::Animator* animator = anim.Get();
    if (!animator)
        return;
    animator->SetEnabled(true);
    if (firstClip)
        animator->Play(firstClip->Name(), -1, 0);
    animator->Update(0);
}

void AnimatorController::Hide() {
    if (Engine::Animator* animator = anim.Get())
        animator->SetEnabled(false);
}

void AnimatorController::AddEvent(Action action, const std::string& clipName, int progress) {
    Engine::Animator* animator = anim.Get();
    if (!action || clipName.empty() || !animator || (progress != 0 && progress != 1))
        return;
    const auto clip = ClipNamed(*animator, clipName);
    if (progress == 1) {
        // Without a matching clip no event is added, yet the action is still stored. Two calls for
        // "Open" with actions a and b leave a in the map and two events on the clip, and each of
        // those events runs a.
        if (clip)
            clip->AddEvent({clip->length(), "EndCallback", clipName});
        endActions.emplace(clipName, std::move(action));
    } else {
        if (clip)
            clip->AddEvent({0, "StartCallback", clipName});
        startActions.emplace(clipName, std::move(action));
    }
    animator->Rebind();
}

void AnimatorController::StartCallback(const std::string& clipName) {
    RunAction(startActions, clipName);
}

void AnimatorController::EndCallback(const std::string& clipName) {
    RunAction(endActions, clipName);
}

void AnimatorController::SetBool(const std::string& key, bool value) {
    Engine::Animator* animator = anim.Get();
    if (key.empty() || !animator || animator->GetBool(key) == value)
        return;
    animator->SetBool(key, value);
}

void AnimatorController::CleanAllEvent() {
    Engine::Animator* animator = anim.Get();
    // Without a controller the function leaves early and both maps keep their actions.
    const auto controller = animator ? animator->runtimeAnimatorController() : nullptr;
    if (!controller)
        return;
    // An exception ends here, so OnDestroy still goes on to drop anim.
    try {
        startActions.clear();
        endActions.clear();
        for (const auto& clip : controller->animationClips())
            if (clip)
                clip->ClearEvents();
    } catch (const std::exception& error) {
        Engine::Logger::Instance().Error(std::string("清除事件失败 ") + error.what());
    }
}

void AnimatorController::OnAnimationEvent(const Engine::AnimationEvent& event) {
    // These names must match the strings AddEvent writes; other events are ignored.
    if (event.functionName == "StartCallback")
        StartCallback(event.stringParameter);
    else if (event.functionName == "EndCallback")
        EndCallback(event.stringParameter);
}

void RegisterAnimatorComponents() {
    Engine::ComponentType<AnimatorController>("AnimatorController");
    Engine::ComponentType<AnimatorEvent>("AnimatorEvent");
    Engine::ComponentType<AnimComponent>("AnimComponent")
        .Field("stop", &AnimComponent::stop)
        .Field("speed", &AnimComponent::speed)
        .Link("image", &AnimComponent::image);
}

}  // namespace TesselFrameWork

void AnimatorEvent::AniEvent(const std::string& clipName) {
    auto found = allCilp.find(clipName);
    if (found == allCilp.end() || !found->second)
        return;
    // Copied because the action may replace or remove its own entry, which would destroy the
    // function while it runs.
    const auto action = found->second;
    action();
}

void AnimatorEvent::OnAnimationEvent(const Engine::AnimationEvent& event) {
    if (event.functionName == "AniEvent")
        AniEvent(event.stringParameter);
}
