// The generic opening of a window (ViewManager::PopWindowOf): the record and
// the request's guards, the load or reuse of the view with its start, the
// stack record, the show under the window root and the fade-in, after which
// a "once" window or one that came from the hidden root is refreshed and the
// action runs. A view that cannot be made clears the loading mark (and
// isPoping for a "once" request), so the window can be asked for again; a
// hook that raises on the way (the start hooks, the refresh, also from an
// open animation's completion) ends the request the same way, logged, and
// keeps the made view for the next request. Main thread.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/log/Logger.h"
#include "views/ViewLoaderHelper.h"
#include "views/ViewManager.h"
#include "views/ViewMono.h"

namespace TesselFrameWork {

template <typename T>
void ViewManager::PopWindowOf(const std::string& resKey, const std::string& viewName, bool once, bool asyn,
                              std::function<void(T*)> action, bool isAndBack, bool cannotback) {
    if (windowFlag) {
        if (!GetCurrentShowWindowResKey().empty())
            return;
        windowFlag = false;
    }
    if (isPoping && once)
        return;
    T* view = nullptr;
    if (const auto found = allWindows.find(resKey); found != allWindows.end()) {
        if (found->second.isLoading)
            return;
        view = dynamic_cast<T*>(found->second.mono.Get());
        found->second.isLoading = true;
    } else {
        allWindows.emplace(resKey, ViewData{});
    }
    if (once)
        isPoping = true;
    Engine::Ref<ViewManager> self(this);
    auto arrived = [self, resKey, viewName, once, action, isAndBack, cannotback](T* made) {
        if (self)
            self->WindowArrived<T>(made, resKey, viewName, once, action, isAndBack, cannotback);
    };
    auto failed = [self, resKey, once] {
        if (!self)
            return;
        if (const auto found = self->allWindows.find(resKey); found != self->allWindows.end())
            found->second.isLoading = false;
        if (once)
            self->isPoping = false;
    };
    // The made view is the window's from the start: a start hook that raises leaves it for the next request.
    auto made = [self, resKey](T* instance) {
        if (self)
            self->allWindows[resKey].mono = Engine::Ref<ViewMono>(instance);
    };
    View::ViewLoaderHelper::LoadViewMono<T>(view, resKey, viewName, arrived, true, asyn, failed, made);
}

template <typename T>
void ViewManager::WindowArrived(T* view, const std::string& resKey, const std::string& viewName, bool once,
                                const std::function<void(T*)>& action, bool isAndBack, bool cannotback) {
    if (resKey != CIRCLE_VIEW && resKey != TIP_VIEW)
        isBeingWindow = true;
    popViewName = viewName;
    if (resKey != CIRCLE_VIEW) {
        bool recorded = false;
        for (const WindowStackData& open : windowStacks)
            recorded = recorded || open._resKey == resKey;
        if (!recorded)
            windowStacks.push_back(
                {viewName, resKey, isAndBack, cannotback, static_cast<int32_t>(windowStacks.size()) + 1});
    }
    allWindows[resKey] = ViewData{Engine::Ref<ViewMono>(view), false};
    const bool fromHidden = view->transform()->Parent() == viewHideRoot.Get();
    view->Show(upperRoot.Get());
    Engine::Ref<ViewManager> self(this);
    Engine::Ref<T> kept(view);
    View::ViewLoaderHelper::FadeIn(view, [self, kept, viewName, once, fromHidden, action] {
        if (!self)
            return;
        self->isPoping = false;
        T* shown = kept.Get();
        if (!shown)
            return;
        if ((once || fromHidden) && self->isRefresh) {
            // A refresh that raises ends this opening (the window stays up, closable); no view state is
            // touched.
            try {
                shown->OnRefresh(viewName);
            } catch (const std::exception& error) {
                Engine::Logger::Instance().Warning("views: the refresh of the window " + viewName +
                                                   " failed: " + error.what());
                return;
            }
        }
        if (action && kept)
            action(shown);
    });
}

}  // namespace TesselFrameWork
