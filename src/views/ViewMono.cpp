/*
 * Carries a view through its life by pairing local state with calls into its script module. Each
 * lifecycle method updates flags or parts first and then goes through CallHook, so the script sees
 * the new state. OnStart stores scriptName, which the hooks after it rely on, so it has to come
 * before them. Hide and Show move the transform between two parents and keep isHide current, and
 * Unload reads that flag before it releases anything.
 */
#include "views/ViewMono.h"

#include <algorithm>

#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "platform/binding/AnyValue.h"
#include "platform/ui/RectTransform.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "views/ViewManager.h"

namespace TesselFrameWork {

void ViewMono::CallHook(const std::string& module, const char* suffix) {
    GameCenter* root = GameCenter::Existing();
    LuaManager* host = root ? root->mLuaManager() : nullptr;
    if (!host)
        return;
    ViewManager* views = ViewManager::Current();
    std::vector<Engine::Binding::AnyValue> args;
    // The argument list has two entries in either case: without a state name an empty value fills
    // the second place, so script functions can count on the same signature.
    args.push_back(Engine::Binding::AnyValue::Object(this));
    if (views && views->lastViewStateName)
        args.emplace_back(*views->lastViewStateName);
    else
        args.emplace_back();
    host->CallFunction(module + suffix, args);
}

void ViewMono::OnAwake(const std::string& luaScriptName) {
    CallHook(luaScriptName, ".OnAwake");
}

void ViewMono::OnStart(const std::string& luaScriptName) {
    ViewComponent::OnStart();
    // State 0 starts the listed parts before the script's OnStart, which can then use them.
    SetViewComponents(0);
    scriptName = luaScriptName;
    CallHook(scriptName, ".OnStart");
}

void ViewMono::OnRefresh(const std::string&) {
    isHide = false;
    CallHook(scriptName, ".OnRefresh");
}

void ViewMono::OnReset(const std::string&) {
    SetViewComponents(2);
    CallHook(scriptName, ".OnReset");
}

void ViewMono::OnFinish(const std::string&) {
    CallHook(scriptName, ".OnFinish");
}

void ViewMono::OnHide() {
    isHide = true;
    CallHook(scriptName, ".OnHide");
}

void ViewMono::OnShowback() {
    isHide = false;
    CallHook(scriptName, ".OnShowback");
}

void ViewMono::OnDestroy() {
    // Set before anything else, so IsViewAlive is already false while the stack removal and the
    // script hook run.
    isDispos = true;
    // An open window that dies leaves the window stack.
    if (ViewManager* views = ViewManager::Current())
        views->ForgetWindowView(this);
    try {
        if (GameCenter::Existing() && GameCenter::Existing()->mLuaManager())
            CallHook(scriptName, ".OnDestroy");
    } catch (...) {
        // Routed by the script host already; the maps are cleared whatever happened.
        eventTriggers.clear();
        luaBoxEventTriggers.clear();
        throw;
    }
    eventTriggers.clear();
    luaBoxEventTriggers.clear();
}

void ViewMono::Hide() {
    isHide = true;
    // Without a captured transform only the flag changes; Show(parent) is where such a view gets
    // its base OnStart.
    if (!Captured())
        return;
    ViewManager* views = ViewManager::Current();
    if (Engine::Transform* hidden = views ? views->viewHideRoot.Get() : nullptr)
        transform()->SetParent(hidden, true);
}

void ViewMono::Show() {
    // The view root is only the default. Show(parent) stores the parent it was given, so a later
    // plain Show returns the view there.
    if (!view_parent) {
        ViewManager* views = ViewManager::Current();
        view_parent = views ? views->viewRoot.Get() : nullptr;
    }
    Show(view_parent.Get());
    isHide = false;
}

void ViewMono::Show(Engine::Transform* parent) {
    view_parent = parent;
    if (!Captured())
        ViewComponent::OnStart();
    Engine::Transform* own = transform();
    own->SetParent(parent, false);
    own->SetLocalScale(Engine::Vector3::One());
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(own))
        rect->SetSizeDelta(Engine::Vector2(0, 0));
}

void ViewMono::SetViewComponents(uint8_t state, Engine::Transform* parent) {
    // A copy: a part's hook may change the list.
    const auto parts = viewComponents;
    for (const auto& part : parts) {
        if (!part)
            continue;
        switch (state) {
            case 0:
                part->OnStart();
                break;
            case 1:
                if (parent)
                    part->OnCanvasRender(parent);
                break;
            case 2:
                part->OnReset();
                break;
            default:
                // An unknown state ends the loop at the first live part.
                return;
        }
    }
}

void ViewMono::SetDepth(Engine::GameObject* go, LayerType layer_, int32_t depth_) {
    if (!go)
        return;
    ViewComponent* part = go->GetComponent<ViewComponent>();
    if (!part) {
        part = go->AddComponent<ViewComponent>();
        part->OnStart();
        // Checked after OnStart has run, so a part already in the list is not entered twice and
        // SetViewComponents visits it once.
        const bool listed = std::any_of(viewComponents.begin(), viewComponents.end(),
                                        [part](const auto& held) { return held.Get() == part; });
        if (!listed)
            viewComponents.emplace_back(part);
    }
    part->SetDepth(layer_, depth_);
}

float ViewMono::Unload(const std::string& resKey, const std::string& model) {
    if (!isHide || forbibUnload)
        return 0;
    GameCenter* root = GameCenter::Existing();
    if (!root || !root->mResManager || !root->mResManager->bundleMgr)
        return 0;
    bool disposed = false;
    // DisposView reports through disposed. The flag here is only ever raised, so a call that
    // disposes nothing leaves an earlier true in place.
    const float released = root->mResManager->bundleMgr->DisposView(resKey, model, disposed);
    if (disposed)
        isDispos = true;
    return released;
}

}  // namespace TesselFrameWork
