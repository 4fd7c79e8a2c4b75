/*
 * Delays the busy spinner: OnRefresh queues a call that activates it, and OnReset removes that
 * call and hides the spinner, so a short wait ends without showing it.
 */
#include "views/CircleView.h"

#include "core/root/GameCenter.h"
#include "platform/scene/Transform.h"

namespace TesselFrameWork::View {

void CircleView::OnStart(const std::string&) {
    ViewComponent::OnStart();
    // A linked spinner is kept; the child is searched for only without one.
    if (!juhuaGo) {
        if (Engine::Transform* spinner = transform()->Find("JuHua"))
            juhuaGo = spinner->gameObject();
    }
    if (Engine::GameObject* spinner = juhuaGo.Get())
        spinner->SetActive(false);
}

void CircleView::OnRefresh(const std::string&) {
    isHide = false;
    GameCenter* root = GameCenter::Existing();
    if (!root)
        return;
    // The call captures this reference, not the view, and skips a spinner that has died meanwhile.
    const Engine::Ref<Engine::GameObject> spinner = juhuaGo;
    root->AddDelayMainEvent(kOpenJuhua, kSpinnerDelay, false, [spinner] {
        if (Engine::GameObject* live = spinner.Get())
            live->SetActive(true);
    });
}

void CircleView::OnReset(const std::string&) {
    SetViewComponents(2);
    if (GameCenter* root = GameCenter::Existing())
        root->RemoveMainEvent(kOpenJuhua);
    if (Engine::GameObject* spinner = juhuaGo.Get())
        spinner->SetActive(false);
}

}  // namespace TesselFrameWork::View
