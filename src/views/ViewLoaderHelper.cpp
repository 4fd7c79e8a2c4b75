#include "views/ViewLoaderHelper.h"

#include "platform/log/Logger.h"

namespace TesselFrameWork::View {

void ViewLoaderHelper::Failed(const std::string& viewKey, const std::function<void()>& failed) {
    Engine::Logger::Instance().Error(std::string(kLoadFailed) + " " + viewKey);
    if (failed)
        failed();
    else if (ViewManager* views = ViewManager::Current())
        views->EndFailedLoad();
}

void ViewLoaderHelper::FadeIn(ViewMono* view, const std::function<void()>& callback) {
    ViewManager* views = ViewManager::Current();
    if (!views || !view) {
        if (callback)
            callback();
        return;
    }
    views->PlayAnim(view->gameObject(), callback);
}

void ViewLoaderHelper::FadeOut(ViewMono* view, const std::function<void()>& callback) {
    FadeIn(view, callback);
}

}  // namespace TesselFrameWork::View
