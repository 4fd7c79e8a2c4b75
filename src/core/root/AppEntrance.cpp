/*
 * Marks the start effect as finished when its clip ends, and destroys the effect object together
 * with this component.
 */
#include "core/root/AppEntrance.h"

#include "core/script/AnimTool.h"

namespace TesselFrameWork {

void AppEntrance::Start() {
    isFinishPlaying = false;
    // The Ref turns the callback into a no-op if the component goes before the clip ends.
    SetCallback([self = Engine::Ref<AppEntrance>(this)] {
        if (self && self->startEffect)
            self->isFinishPlaying = true;
    });
}

void AppEntrance::SetCallback(const std::function<void()>& callback) {
    AnimTool::SetAnimatorGoCallback(startEffect.Get(), kClip, 0, callback);
}

void AppEntrance::OnDestroy() {
    if (Engine::GameObject* effect = startEffect.Get())
        Engine::Object::Destroy(effect);
    startEffect = {};
}

}  // namespace TesselFrameWork
