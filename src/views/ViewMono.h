// The view base: the component on every screen's and window's root object.
// Each step of its life goes to the script module named after the view
// (module + ".OnAwake", ".OnStart", ".OnRefresh", ".OnReset", ".OnFinish",
// ".OnHide", ".OnShowback", ".OnDestroy") through the script host's
// CallFunction with (the view, the view manager's lastViewStateName); a
// missing function calls nothing, and the name is resolved by the host's
// table walk, never run as code. OnAwake and OnStart take the module from
// their argument (OnStart keeps it); every later hook uses the kept one.
// Script errors in a hook are raised to the caller. Hide parks the view under
// the view manager's hidden root, Show puts it under its view parent. Main
// thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Ref.h"
#include "views/ViewComponent.h"
#include "views/triggers/EventTriggers.h"

namespace TesselFrameWork {

class ViewMono : public ViewComponent {
  public:
    bool isLuaStart = false;
    bool isLuaAwake = false;
    std::string scriptName;
    // Triggers bound through this view, by the scene object's instance id.
    std::map<int64_t, TesselEvent::IEventTrigger*> eventTriggers;
    std::map<int64_t, TesselEvent::IEventTrigger*> luaBoxEventTriggers;
    // Parts placed on their own layers (may be empty).
    std::vector<Engine::Ref<ViewComponent>> viewComponents;
    // Set in the template: Unload never releases the view's archive.
    bool forbibUnload = false;
    bool isHide = false;
    bool isDispos = false;
    bool isResponseEvent = true;

    using ViewComponent::OnReset;
    using ViewComponent::OnStart;

    virtual void OnAwake(const std::string& luaScriptName);
    virtual void OnStart(const std::string& luaScriptName);
    virtual void OnRefresh(const std::string& luaScriptName);
    virtual void OnReset(const std::string& luaScriptName);
    virtual void OnFinish(const std::string& luaScriptName);
    virtual void OnHide();
    virtual void OnShowback();
    virtual void Hide();
    virtual void Show();
    virtual void Show(Engine::Transform* parent);

    // 0 starts every listed part, 1 places each under `parent` (nothing
    // without one), 2 puts each back; other values do nothing.
    void SetViewComponents(uint8_t state, Engine::Transform* parent = nullptr);
    // Places `go` on `layer` at `depth` through its ViewComponent (added,
    // started and listed when missing). Nothing for a missing object.
    void SetDepth(Engine::GameObject* go, LayerType layer, int32_t depth);
    void SetHighestDepth(Engine::GameObject* go, LayerType layer) { SetDepth(go, layer, kHighestDepth); }
    void SetLowestDepth(Engine::GameObject* go, LayerType layer) { SetDepth(go, layer, kLowestDepth); }
    using ViewComponent::SetDepth;
    using ViewComponent::SetHighestDepth;
    using ViewComponent::SetLowestDepth;
    // Releases the view's archive (MB released); 0 while shown or forbidden.
    float Unload(const std::string& resKey, const std::string& model);
    // Whether the object lives and the view was not disposed.
    bool IsViewAlive() const { return !isDispos && IsAlive(); }

  protected:
    void OnDestroy() override;
    // Calls module + suffix with (this view, lastViewStateName).
    void CallHook(const std::string& module, const char* suffix);
};

}  // namespace TesselFrameWork
