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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Ref.h"
#include "views/ViewComponent.h"
#include "views/triggers/EventTriggers.h"

namespace Engine {
class RectTransform;
class Sprite;
class Transform;
namespace UI {
class InputField;
class ScrollRect;
class Slider;
}  // namespace UI
}  // namespace Engine

namespace TesselFrameWork {

class TweenAnim;

// The input conventions of ViewMono's binding operations (ViewMonoInput.cpp):
// each operation puts the right trigger on the caller, adds named entries
// and wraps the callback with a frame throttle, the click sound, press
// effects or a long press. A registration's lock and flags live in a record
// shared by its listeners and its timers, so a timer that fires after the
// caller died touches only that record.
namespace ViewInput {
using EventData = Engine::EventSystems::BaseEventData;
using Action = std::function<void(EventData*)>;
using Vector2Action = std::function<void(Engine::Vector2)>;
using LinkAction = std::function<void(int, const std::string&)>;
using TextAction = std::function<void(const std::string&)>;
using FloatAction = std::function<void(float)>;
using IntAction = std::function<void(int)>;
// The resource key of the click sound.
inline constexpr const char* kClickSound = "Art.Click_Clip.click";
// Scheduler names of the throttle's unlock and of the long press.
inline constexpr const char* kAutoUnlock = "ViewMono.AutoUnlock";
inline constexpr const char* kLongPress = "ViewMono.OnLongPress";
inline constexpr float kLongPressSeconds = 1.0f;
inline constexpr float kPressSeconds = 0.1f;
inline constexpr float kHighlightSeconds = 0.05f;
inline constexpr float kDefaultMinScale = 0.9f;
}  // namespace ViewInput

class ViewMono : public ViewComponent {
  public:
    using EventTriggerType = Engine::EventSystems::EventTriggerType;
    using Action = ViewInput::Action;

    bool isLuaStart = false;
    bool isLuaAwake = false;
    std::string scriptName;
    // Triggers bound through this view, by the scene object's instance id.
    // A trigger recorded here gets an onDiposFunc that drops its id again.
    std::map<int64_t, Engine::Ref<TesselEvent::IEventTrigger>> eventTriggers;
    std::map<int64_t, Engine::Ref<TesselEvent::IEventTrigger>> luaBoxEventTriggers;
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

    // ---- UI event binding (ViewMonoInput.cpp) ----
    // The global tween "button_id" that runs every press-scale effect.
    static TweenAnim& scaleTween();
    // A non-empty key plays once through the root's AudioManager::PlayClickSound.
    static void PlayClickSound(const std::string& soundKey = ViewInput::kClickSound);
    // The same for the kinds PointerDown and PointerClick only.
    static void PlayClickSound(EventTriggerType kind, const std::string& soundKey = ViewInput::kClickSound);
    // Whether a UI ray at the current pointer position hits caller or an object below it.
    static bool IsOverGameObject(Engine::GameObject* caller);

    void OnUI(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName, Action action,
              int32_t intervalFrame = 0, const std::string& soundKey = ViewInput::kClickSound);
    // True for the pointer kinds (also when nothing was bound), false for the others.
    bool OnButtonUI(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName,
                    Action action, int32_t intervalFrame = 0,
                    const std::string& soundKey = ViewInput::kClickSound);
    void OnDrag(Engine::GameObject* caller, const std::string& methodName, ViewInput::Vector2Action action,
                int32_t intervalFrame = 0);
    void OnBackOrClose(Engine::GameObject* caller, const std::string& methodName, Action action,
                       int32_t intervalFrame = 0, const std::string& soundKey = ViewInput::kClickSound);
    void OnAnimUI(Engine::GameObject* caller, const std::string& animName, const std::string& methodName,
                  Action action, const std::string& soundKey = ViewInput::kClickSound);
    // A missing key (nullopt) plays the click sound; an empty one plays nothing.
    void OnCustomScaleUI(Engine::GameObject* caller, const std::string& methodName, Action action,
                         const std::optional<std::string>& soundKey, float minScale);
    void OnScaleUI(Engine::GameObject* caller, const std::string& methodName, Action action,
                   const std::string& soundKey = ViewInput::kClickSound);
    void OnScaleUIExcludeDrag(Engine::GameObject* caller, const std::string& methodName, Action action,
                              const std::string& soundKey = ViewInput::kClickSound);
    void OnScaleUI_Click(Engine::GameObject* caller, const std::string& methodName, Action action,
                         const std::string& soundKey = ViewInput::kClickSound, int32_t intervalFrame = 0,
                         float minScale = ViewInput::kDefaultMinScale);
    void OnScaleEffectUI_Click(Engine::GameObject* caller, const std::string& methodName, Action action,
                               Engine::RectTransform* effectRoot, ViewInput::Vector2Action downAction,
                               ViewInput::Vector2Action upAction,
                               const std::string& soundKey = ViewInput::kClickSound,
                               int32_t intervalFrame = 0);
    void OnLongPressOrClickUI(Engine::GameObject* caller, const std::string& methodName, Action clickAction,
                              Action pressAction, const std::string& soundKey = ViewInput::kClickSound,
                              int32_t intervalFrame = 0);
    bool OnTextProUI(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName,
                     ViewInput::LinkAction action, int32_t intervalFrame = 0,
                     const std::string& soundKey = ViewInput::kClickSound);
    void OnBox(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName,
               Action action, int32_t intervalFrame = 0,
               const std::string& soundKey = ViewInput::kClickSound);
    void OnScaleBox(Engine::GameObject* caller, const std::string& methodName, Action action,
                    const std::string& soundKey = ViewInput::kClickSound);

    void OffUI(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName);
    void OffBackOrClose(Engine::GameObject* caller, const std::string& methodName);
    void OffScaleUI(Engine::GameObject* caller, const std::string& methodName);
    void OffLongPressOrClickUI(Engine::GameObject* caller, const std::string& methodName);
    void OffUIType(EventTriggerType kind, Engine::GameObject* caller);
    void OnUIAll(Engine::GameObject* caller);
    void OffUIAll(Engine::GameObject* caller);
    void OnUIAllView();
    void OffUIAllView();
    void OffBox(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName);
    void OffBoxType(EventTriggerType kind, Engine::GameObject* caller);
    void OnBoxAll(Engine::GameObject* caller);
    void OffBoxAll(Engine::GameObject* caller);
    void OnBoxAllView();
    void OffBoxAllView();
    void OnViewAll();
    void OffViewAll();

    // Value controls: the callback hears the control while isResponseEvent holds;
    // each off operation removes every run-time listener of that event.
    void OnIptTMPChangeEvt(Engine::UI::InputField* field, ViewInput::TextAction callback);
    void OnIptTMPEndEditEvt(Engine::UI::InputField* field, ViewInput::TextAction callback);
    void OnIptTMPSelectEvt(Engine::UI::InputField* field, ViewInput::TextAction callback);
    void OnIptTMPDeselectEvt(Engine::UI::InputField* field, ViewInput::TextAction callback);
    void OffIptTMPChangeEvt(Engine::UI::InputField* field);
    void OffIptTMPEndEditEvt(Engine::UI::InputField* field);
    void OffIptTMPOnSelectEvt(Engine::UI::InputField* field);
    void OffIptTMPOnDeselectEvt(Engine::UI::InputField* field);
    void OnScrollRectValueChanged(Engine::UI::ScrollRect* scrollView, ViewInput::Vector2Action callback);
    void OffScrollRectValueChangedEvt(Engine::UI::ScrollRect* scrollView);
    void OnSliderValueChanged(Engine::UI::Slider* slider, ViewInput::FloatAction callback);
    void OffSliderValueChangedEvt(Engine::UI::Slider* slider);

    // Drop-downs on the given transform (nothing without one); not gated by isResponseEvent.
    void OnDropDownEvent(Engine::Transform* dropdown, int32_t startVal, ViewInput::IntAction valueChange);
    void SetDropDownVal(Engine::Transform* dropdown, int32_t val);
    void AddDropDownVal(Engine::Transform* dropdown, const std::string& name,
                        std::shared_ptr<Engine::Sprite> image = nullptr);
    void AddDropDownVals(Engine::Transform* dropdown, const std::vector<std::string>& names);
    void OffDropDownEvent(Engine::Transform* dropdown);

  protected:
    void OnDestroy() override;
    // Calls module + suffix with (this view, lastViewStateName).
    void CallHook(const std::string& module, const char* suffix);

  private:
    using Registry = std::map<int64_t, Engine::Ref<TesselEvent::IEventTrigger>> ViewMono::*;
    // Records `trigger` of `caller` in the registry; its end drops the id again.
    void Record(Registry registry, Engine::GameObject* caller, TesselEvent::IEventTrigger* trigger);
    static void SwitchAll(const std::map<int64_t, Engine::Ref<TesselEvent::IEventTrigger>>& registry,
                          bool on);
    // Wraps a value-control callback with the isResponseEvent gate.
    template <typename... Args>
    std::function<void(Args...)> Gated(std::function<void(Args...)> callback);
};

}  // namespace TesselFrameWork
