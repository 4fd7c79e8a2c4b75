/*
 * Hands out tween objects and keeps the static state they share: the current tween, the global
 * speed and the registry scanned for reuse by id. TweenAnim passes the tween of each animating
 * call to SetCurrentTween, which stamps the speed on it, and its lookup by id calls Register to
 * prune and extend the registry. The remaining methods add or destroy sequence components or
 * forward to the library's global controls.
 */
#include "views/tween/MavrelTool.h"

#include <algorithm>

#include "views/tween/SequenceAnim.h"

namespace TesselFrameWork {

using namespace Engine::Tweening;

TweenPtr MavrelTool::currentTweener;
float MavrelTool::speed = 1;
std::vector<std::shared_ptr<TweenAnim>> MavrelTool::allActiveTweens;

std::shared_ptr<TweenAnim> MavrelTool::GetTweenAnim() {
    return std::make_shared<TweenAnim>("");
}

std::shared_ptr<TweenAnim> MavrelTool::GetTweenAnim(const std::string& id) {
    return std::make_shared<TweenAnim>(id);
}

std::shared_ptr<TweenAnim> MavrelTool::GetTweenAnim(const std::string& id, bool autoKill, bool autoPlay) {
    auto anim = std::make_shared<TweenAnim>(id);
    anim->autoKill = autoKill;
    anim->autoPlay = autoPlay;
    return anim;
}

std::shared_ptr<TweenAnim> MavrelTool::GetGlobalTweenAnim(const std::string& id, bool autoKill,
                                                          bool autoPlay) {
    auto anim = GetTweenAnim(id, autoKill, autoPlay);
    anim->isGlobal = true;
    return anim;
}

void MavrelTool::SetCurrentTween(const TweenPtr& tween) {
    // A null tween leaves the current one in place; this happens when Animate finds a sequence,
    // which empties the object's tweener.
    if (!tween)
        return;
    tween->timeScale = speed;
    currentTweener = tween;
}

void MavrelTool::ChangeSpeed(float newSpeed) {
    // A refused speed must not reach the tween, so the check comes first. Tweens other than the
    // current one keep their scale until their next animating call.
    if (!SetSpeed(newSpeed))
        return;
    if (currentTweener)
        currentTweener->timeScale = newSpeed;
}

bool MavrelTool::SetSpeed(float newSpeed) {
    if (!Tweens::AcceptsTimeScale(newSpeed, "speed"))
        return false;
    speed = newSpeed;
    return true;
}

float MavrelTool::GetSpeed() {
    return speed;
}

void MavrelTool::Register(const std::shared_ptr<TweenAnim>& anim) {
    // An entry only the registry holds, with no live tween, can never match
    // nor be reached again: dropping it keeps every scan's result.
    std::erase_if(allActiveTweens, [](const std::shared_ptr<TweenAnim>& entry) {
        // A use count of 1 is the registry's own reference. With a second owner the entry stays
        // even when its tween is dead, as that owner may animate it again.
        return !entry || (entry.use_count() == 1 && (!entry->tweener || !entry->tweener->IsActive()));
    });
    if (anim && std::find(allActiveTweens.begin(), allActiveTweens.end(), anim) == allActiveTweens.end())
        allActiveTweens.push_back(anim);
}

SequenceAnim* MavrelTool::CreateSequence(Engine::GameObject* target, bool isCreate) {
    if (!target)
        return nullptr;
    // With isCreate set the search is skipped, so a target can carry several sequences.
    if (!isCreate)
        if (SequenceAnim* existing = target->GetComponent<SequenceAnim>())
            return existing;
    return target->AddComponent<SequenceAnim>();
}

void MavrelTool::DestroySequence(SequenceAnim* sequence) {
    if (sequence)
        Engine::Object::Destroy(sequence);
}

void MavrelTool::InitDT(bool recycleAllByDefault, bool useSafeMode) {
    InitDT(recycleAllByDefault, useSafeMode, 100, 100);
}

void MavrelTool::InitDT(bool recycle, bool useSafeMode, int tweensCap, int seqCap) {
    Tweens::Init(recycle, useSafeMode, tweensCap, seqCap);
}

void MavrelTool::DisposAllTween(bool complete) {
    Tweens::KillAll(complete);
}

void MavrelTool::CompleteAllTweens(bool withCallback) {
    Tweens::CompleteAll(withCallback);
}

void MavrelTool::ClearCachedTweens() {
    Tweens::ClearCachedTweens();
}

void MavrelTool::ClearAllTweens(bool destroy) {
    Tweens::Clear(destroy);
}

float MavrelTool::Evaluate(Ease easeType, float time, float duration, float overshootOrAmplitude,
                           float period, const EaseFunction& customEase) {
    // The qualified name is needed: a plain Evaluate would find this member first and call itself
    // without end.
    return Engine::Tweening::Evaluate(easeType, time, duration, overshootOrAmplitude, period, customEase);
}

void MavrelTool::Reset() {
    currentTweener.reset();
    speed = 1;
    allActiveTweens.clear();
    // The casts pick the overload, since a bare nullptr fits both pointer types.
    MavrelExtension::LinkTweener(static_cast<Engine::Transform*>(nullptr));
    MavrelExtension::LinkTweener(static_cast<Engine::UI::CanvasText*>(nullptr));
}

}  // namespace TesselFrameWork
