#include "core/script/AnimTool.h"

#include "core/root/GameCenter.h"
#include "platform/animation/Animator.h"
#include "platform/scene/GameObject.h"

namespace TesselFrameWork {

void AnimTool::SetAnimatorGoCallback(Engine::GameObject* go, const std::string& clipName, int layer,
                                     const std::function<void()>& callback) {
    float length = 0;
    if (go && go->ActiveInHierarchy())
        if (Engine::Animator* animator = go->GetComponent<Engine::Animator>())
            for (const Engine::AnimatorClipInfo& info : animator->GetCurrentAnimatorClipInfo(layer))
                if (info.clip && info.clip->Name() == clipName) {
                    length = info.clip->length();
                    break;
                }
    GameCenter* root = GameCenter::Existing();
    if (length <= 0 || !root) {
        if (callback)
            callback();
        return;
    }
    const std::string name = clipName + "AnimtorCallback";
    root->RemoveMainEvent(name);
    root->AddDelayMainEvent(name, length, false, callback);
}

}  // namespace TesselFrameWork
