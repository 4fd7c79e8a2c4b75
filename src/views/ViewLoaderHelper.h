// Loads views by resource key under the view manager's hidden root and runs
// the open animation around fades. A live view (its object exists, not
// disposed) is reused: OnAwake once, then OnStart once when asked, then the
// action. Otherwise the resource manager makes an instance, which `made`
// (when given) receives before its start hook runs, so that its owner keeps
// it whatever the hook does; a missing one logs "加载异常" and the action is
// not called: `failed` runs when given (a window's request), else the waiting
// transition is ended by the view manager (ViewManager::EndFailedLoad). A
// hook that raises on the way (the start hooks, the action) ends a window's
// request through `failed` as well, after a log line; without `failed` it
// ends the change in the view manager's recovery. Main thread.
#pragma once

#include <functional>
#include <string>

#include "core/root/GameCenter.h"
#include "platform/scene/GameObject.h"
#include "resources/bundles/ResManager.h"
#include "views/ViewManager.h"
#include "views/ViewMono.h"

namespace TesselFrameWork::View {

class ViewLoaderHelper {
  public:
    static constexpr const char* kLoadFailed = "加载异常";

    template <typename T>
    static void LoadViewMono(T* view, const std::string& viewKey, const std::string& viewName,
                             std::function<void(T*)> action, bool toStart, bool asyn,
                             std::function<void()> failed = {}, std::function<void(T*)> made = {});
    static void LoadViewMono(ViewMono* view, const std::string& viewKey, const std::string& viewName,
                             std::function<void(ViewMono*)> action, bool toStart, bool asyn,
                             std::function<void()> failed = {}, std::function<void(ViewMono*)> made = {}) {
        LoadViewMono<ViewMono>(view, viewKey, viewName, std::move(action), toStart, asyn, std::move(failed),
                               std::move(made));
    }
    // The armed open animation on the view's object, or the callback at once.
    static void FadeIn(ViewMono* view, const std::function<void()>& callback);
    static void FadeOut(ViewMono* view, const std::function<void()>& callback);

  private:
    // Logs the failure and lets the view manager end the waiting transition.
    static void Failed(const std::string& viewKey, const std::function<void()>& failed = {});
    // Runs the hooks of a view's arrival: an error ends a window's request
    // through `failed`, a view state's change in the recovery.
    static void RunArrival(const std::function<void()>& failed, const std::function<void()>& step);
    // A made instance: named, its view component taken or added, recorded, started when asked.
    template <typename T>
    static void Arrived(ViewManager& manager, Engine::GameObject* object,
                        const std::shared_ptr<IInstanceAsset>& asset, const std::string& viewKey,
                        const std::string& viewName, const std::function<void(T*)>& action, bool toStart,
                        const std::function<void()>& failed, const std::function<void(T*)>& kept);
};

template <typename T>
void ViewLoaderHelper::LoadViewMono(T* view, const std::string& viewKey, const std::string& viewName,
                                    std::function<void(T*)> action, bool toStart, bool asyn,
                                    std::function<void()> failed, std::function<void(T*)> made) {
    if (view && view->IsViewAlive()) {
        RunArrival(failed, [&] {
            if (!view->isLuaAwake) {
                view->isLuaAwake = true;
                view->OnAwake(viewName);
            }
            if (toStart && !view->isLuaStart && view->IsAlive()) {
                view->isLuaStart = true;
                view->OnStart(viewName);
            }
            if (action && view->IsAlive())
                action(view);
        });
        return;
    }
    GameCenter* root = GameCenter::Existing();
    ViewManager* views = ViewManager::Current();
    if (!root || !root->mResManager || !views) {
        Failed(viewKey, failed);
        return;
    }
    Engine::Ref<ViewManager> manager(views);
    auto arrived = [manager, viewKey, viewName, action, toStart, failed, made](
                       Engine::GameObject* object, std::shared_ptr<IInstanceAsset> asset) {
        if (!object || !asset || !manager) {
            Failed(viewKey, failed);
            return;
        }
        // A hook that raises here (a later frame's arrival) ends the request too.
        RunArrival(failed, [&] {
            Arrived(*manager.Get(), object, asset, viewKey, viewName, action, toStart, failed, made);
        });
    };
    root->mResManager->LoadGameObject(viewKey, views->viewHideRoot.Get(),
                                      asyn ? LoadType::Asyn : LoadType::Sync, arrived);
}

template <typename T>
void ViewLoaderHelper::Arrived(ViewManager& manager, Engine::GameObject* object,
                               const std::shared_ptr<IInstanceAsset>& asset, const std::string& viewKey,
                               const std::string& viewName, const std::function<void(T*)>& action,
                               bool toStart, const std::function<void()>& failed,
                               const std::function<void(T*)>& kept) {
    asset->disposable(false);
    object->SetName(viewName);
    T* made = object->GetComponent<T>();
    if (!made)
        made = object->AddComponent<T>();
    if (!made) {
        Failed(viewKey, failed);
        return;
    }
    Engine::Ref<T> keep(made);
    manager.allViews.emplace(viewKey, Engine::Ref<ViewMono>(made));
    if (kept)
        kept(made);
    if (toStart) {
        made->isLuaStart = true;
        made->OnStart(viewName);
    } else {
        made->ViewComponent::OnStart();
    }
    if (!keep) {
        if (failed)
            failed();
        return;
    }
    made->transform()->SetLocalPosition(Engine::Vector3::Zero());
    made->transform()->SetLocalScale(Engine::Vector3::One());
    if (action)
        action(made);
}

}  // namespace TesselFrameWork::View
