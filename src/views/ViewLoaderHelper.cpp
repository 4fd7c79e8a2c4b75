/*
 * Ends failed loads, contains errors raised by arrival hooks and passes fades to the view manager.
 * A given `failed` callback marks a request whose owner ends it alone; without one, the view
 * manager has to release its own transition state.
 */
#include "views/ViewLoaderHelper.h"

#include <exception>

#include "platform/log/Logger.h"

namespace TesselFrameWork::View {

void ViewLoaderHelper::Failed(const std::string& viewKey, const std::function<void()>& failed) {
    Engine::Logger::Instance().Error(std::string(kLoadFailed) + " " + viewKey);
    if (failed)
        failed();
    else if (ViewManager* views = ViewManager::Current())
        views->EndFailedLoad();
}

void ViewLoaderHelper::RunArrival(const std::function<void()>& failed, const std::function<void()>& step) {
    if (!failed) {
        // Guarded sends an error to the manager's recovery. With no manager the step runs bare,
        // and its error reaches the caller.
        if (ViewManager* views = ViewManager::Current())
            views->Guarded("the arrival of a view", step);
        else
            step();
        return;
    }
    try {
        step();
    } catch (const std::exception& error) {
        Engine::Logger::Instance().Warning(std::string("views: the arrival of a window failed: ") +
                                           error.what());
        failed();
    }
}

void ViewLoaderHelper::FadeIn(ViewMono* view, const std::function<void()>& callback) {
    ViewManager* views = ViewManager::Current();
    // The callback still runs when there is nothing to animate, so a caller waiting for the fade
    // goes on.
    if (!views || !view) {
        if (callback)
            callback();
        return;
    }
    views->PlayAnim(view->gameObject(), callback);
}

void ViewLoaderHelper::FadeOut(ViewMono* view, const std::function<void()>& callback) {
    // Fading out plays the same armed animation as fading in.
    FadeIn(view, callback);
}

}  // namespace TesselFrameWork::View
