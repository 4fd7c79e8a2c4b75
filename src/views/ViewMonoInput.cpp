// ViewMono's UI event binding: the binding, removal and switching
// operations over the caller's triggers, the value controls and the
// drop-downs. Listeners hold the caller by handle and their registration by
// shared record; nothing here keeps the view or the caller alive, and a
// listener or timer that outlives either only touches its record.
#include <exception>

#include "core/root/GameCenter.h"
#include "core/script/AnimTool.h"
#include "core/script/LuaManager.h"
#include "platform/input/Input.h"
#include "platform/log/Logger.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "views/ViewManager.h"
#include "views/ViewMono.h"
#include "views/tween/MavrelTool.h"
#include "views/tween/TweenAnim.h"
#include "widgets/audio/AudioManager.h"

namespace TesselFrameWork {

using Engine::EventSystems::BaseEventData;
using Engine::EventSystems::EventTriggerType;
using Engine::EventSystems::PointerEventData;
using TesselEvent::LuaBoxEventTrigger;
using TesselEvent::LuaUIButtonEventTrigger;
using TesselEvent::LuaUIEventTrigger;
using namespace ViewInput;

namespace {

// One registration: its throttle lock, settings and press state.
struct Registration {
    // Raised by PassThrottle and lowered by its timer. It stays false for bindings without a frame
    // interval.
    bool locked = false;
    // Length of the lock in frames; zero or a negative value turns the throttle off.
    int32_t intervalFrame = 0;
    std::string soundKey;
    // The scale a press shrinks from and a release grows back to. It stays at one unless
    // OnScaleBox stores the caller's own scale.
    Engine::Vector3 restScale = Engine::Vector3::One();
    // Tells the long-press timer, which runs after the event is over, whether the press is still
    // going on.
    bool pointerDown = false;
    // Marks that this press already ran its long-press callback, so the click that ends it is
    // ignored. The next PointerDown clears it.
    bool longPressFired = false;
};
using RegistrationPtr = std::shared_ptr<Registration>;

RegistrationPtr MakeRegistration(int32_t intervalFrame, const std::string& soundKey) {
    auto made = std::make_shared<Registration>();
    made->intervalFrame = intervalFrame;
    made->soundKey = soundKey;
    return made;
}

// Steps 1 and 2 of the throttle: false while locked; otherwise locks for
// intervalFrame frames ("ViewMono.AutoUnlock" unlocks this record only).
bool PassThrottle(const RegistrationPtr& reg) {
    if (reg->locked)
        return false;
    // With intervalFrame 10 the first event locks the record, schedules the unlock 10 frames later
    // and passes; events in between return false above. Without a root nobody could unlock, so the
    // event passes and no lock is taken.
    if (reg->intervalFrame > 0)
        if (GameCenter* root = GameCenter::Existing()) {
            reg->locked = true;
            // When the scheduler does not accept the timer, the lock is taken back at once;
            // otherwise the binding would stay silent for good.
            if (!root->AddDelayMainFrameEvent(kAutoUnlock, reg->intervalFrame, false,
                                              [reg] { reg->locked = false; }))
                reg->locked = false;
        }
    return true;
}

// Tests the numeric value, so it depends on the enum's order: values 0 to 4 count as pointer
// kinds. The answer decides between the button trigger and the general UI trigger.
bool IsPointerKind(EventTriggerType kind) {
    return static_cast<int>(kind) >= 0 && static_cast<int>(kind) <= 4;
}

// Pointer data that outlives the event (for callbacks after a tween); other
// data is passed on as it is (null for none).
std::shared_ptr<PointerEventData> KeepPointerData(BaseEventData* data) {
    // The copy is made while the event is still being handled, because tween and timer callbacks
    // run after it and could not use the original pointer.
    if (auto* pointer = dynamic_cast<PointerEventData*>(data))
        return std::make_shared<PointerEventData>(*pointer);
    // Callbacks that are handed the kept copy get null in this case, so they have to accept a null
    // event.
    return nullptr;
}

// The throttled handler with the sound by kind, and with the sound always.
TesselEvent::TriggerListener ByKind(const RegistrationPtr& reg, EventTriggerType kind, Action action) {
    // The throttle comes first, so an event that arrives during the lock neither sounds nor acts.
    // The lambda shares ownership of the record, which lets the lock last from one event to the
    // next.
    return [reg, kind, action](BaseEventData* data) {
        if (!PassThrottle(reg))
            return;
        ViewMono::PlayClickSound(kind, reg->soundKey);
        action(data);
    };
}
TesselEvent::TriggerListener Always(const RegistrationPtr& reg, Action action) {
    // Same order as ByKind but without the kind test, for listeners that are bound to a click
    // anyway.
    return [reg, action](BaseEventData* data) {
        if (!PassThrottle(reg))
            return;
        ViewMono::PlayClickSound(reg->soundKey);
        action(data);
    };
}

// Reads the pointer as it is now, not where the event took place; the two can differ once a tween
// has run in between.
Engine::Vector2 PointerPosition() {
    const Engine::Vector3 at = Engine::Input::mousePosition();
    return {at.x, at.y};
}

// Reports a callback's error as script errors are: routed through the script host, else logged.
void ReportCallbackError(const std::exception& error) {
    GameCenter* root = GameCenter::Existing();
    if (LuaManager* host = root ? root->mLuaManager() : nullptr)
        host->RouteScriptError(error.what());
    else
        Engine::Logger::Instance().Error(std::string("view input callback: ") + error.what());
}

Engine::UI::Image* HighlightImage(Engine::GameObject* caller) {
    // BG is tried before ClickIcon, and a child without an Image is passed over. If neither has
    // one the result is null, and FadeHighlight then does nothing.
    for (const char* child : {"BG", "ClickIcon"})
        if (Engine::Transform* found = caller->transform()->Find(child))
            if (auto* image = found->gameObject()->GetComponent<Engine::UI::Image>())
                return image;
    return nullptr;
}

void FadeHighlight(const Engine::Ref<Engine::UI::Image>& image, float from, float to) {
    // Both colours are white, so only the alpha moves. The image is resolved at the time of the
    // fade because it may have been destroyed since the binding.
    if (Engine::UI::Image* live = image.Get())
        MavrelTool::GetTweenAnim()->DoClorImage(live, {1, 1, 1, from}, {1, 1, 1, to}, kHighlightSeconds);
}

}  // namespace

// ---- common pieces ----------------------------------------------------------------

TweenAnim& ViewMono::scaleTween() {
    // The lookup runs on the first call only, and the static pointer then keeps the tween for the
    // rest of the program. All views share this one object.
    static const std::shared_ptr<TweenAnim> global = MavrelTool::GetGlobalTweenAnim(MavrelTool::BUTTON_ID);
    return *global;
}

void ViewMono::PlayClickSound(const std::string& soundKey) {
    if (soundKey.empty())
        return;
    // A missing root or audio manager means silence, not an error, so callers need no check of
    // their own.
    GameCenter* root = GameCenter::Existing();
    if (root && root->mAudioManager)
        root->mAudioManager->PlayClickSound(soundKey);
}

void ViewMono::PlayClickSound(EventTriggerType kind, const std::string& soundKey) {
    if (kind == EventTriggerType::PointerDown || kind == EventTriggerType::PointerClick)
        PlayClickSound(soundKey);
}

bool ViewMono::IsOverGameObject(Engine::GameObject* caller) {
    if (!caller || !caller->transform())
        return false;
    auto* events = Engine::EventSystems::EventSystem::current();
    if (!events)
        return false;
    // A fresh event object that carries only the position is enough for the ray; no real pointer
    // event is needed, which lets tween callbacks ask this question later.
    PointerEventData data(events);
    data.position = PointerPosition();
    std::vector<Engine::EventSystems::RaycastResult> hits;
    events->RaycastAll(data, hits);
    // A hit anywhere in the list counts, not just the first one, so an object drawn over the
    // caller does not hide it. Children count too: a ray that meets only the label inside a button
    // still finds the button.
    for (const auto& hit : hits)
        if (Engine::GameObject* object = hit.gameObject.Get())
            if (object == caller || object->transform()->IsChildOf(caller->transform()))
                return true;
    return false;
}

// The registry arrives as a pointer to member, so the same code fills eventTriggers and
// luaBoxEventTriggers, and the callback can later erase from the right map.
void ViewMono::Record(Registry registry, Engine::GameObject* caller, TesselEvent::IEventTrigger* trigger) {
    // onDiposFunc belongs to TriggerBase, hence the cast. A trigger of another type is not
    // recorded, since its entry could not be dropped when it ends.
    auto* base = dynamic_cast<TesselEvent::TriggerBase*>(trigger);
    if (!caller || !base)
        return;
    const int64_t id = caller->GetInstanceID();
    (this->*registry)[id] = Engine::Ref<TesselEvent::IEventTrigger>(trigger);
    // The trigger can outlive the view. Holding the view by handle makes the callback do nothing
    // in that case, where a captured this would dangle. The id is captured by value because the
    // caller may be gone by then.
    Engine::Ref<ViewMono> self(this);
    base->onDiposFunc = [self, registry, id] {
        if (ViewMono* view = self.Get())
            (view->*registry).erase(id);
    };
}

// ---- binding operations -----------------------------------------------------------

void ViewMono::OnUI(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName,
                    Action action, int32_t intervalFrame, const std::string& soundKey) {
    // Pointer kinds are handed over to the button trigger, so one caller can carry two trigger
    // components. This is why the off operations look at both.
    if (IsPointerKind(kind)) {
        OnButtonUI(kind, caller, methodName, std::move(action), intervalFrame, soundKey);
        return;
    }
    if (!caller || !action)
        return;
    LuaUIEventTrigger* trigger = LuaUIEventTrigger::Get(caller);
    auto reg = MakeRegistration(intervalFrame, soundKey);
    // The registry is touched only when On returns true; otherwise eventTriggers stays as it was.
    const bool made = trigger->On(methodName, kind, ByKind(reg, kind, action));
    if (made)
        Record(&ViewMono::eventTriggers, caller, trigger);
}

bool ViewMono::OnButtonUI(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName,
                          Action action, int32_t intervalFrame, const std::string& soundKey) {
    // The return value speaks about the kind, not about success: it tells the caller whether this
    // method is responsible for it.
    if (!IsPointerKind(kind))
        return false;
    if (!caller || !action)
        return true;
    LuaUIButtonEventTrigger* trigger = LuaUIButtonEventTrigger::Get(caller);
    auto reg = MakeRegistration(intervalFrame, soundKey);
    const bool made = trigger->On(methodName, kind, ByKind(reg, kind, action));
    if (made)
        Record(&ViewMono::eventTriggers, caller, trigger);
    return true;
}

void ViewMono::OnDrag(Engine::GameObject* caller, const std::string& methodName, Vector2Action action,
                      int32_t intervalFrame) {
    // Has to be tested here: the lambda below is never empty, so the check in OnUI could not
    // notice a missing callback.
    if (!action)
        return;
    // The drag kind never plays a sound, whatever the key.
    OnUI(
        EventTriggerType::Drag, caller, methodName,
        [action](BaseEventData* data) {
            auto* pointer = dynamic_cast<PointerEventData*>(data);
            // Gives the whole way from the press point, not the step since the last event. A press
            // at (100, 50) with the pointer now at (130, 40) yields (30, -10). Data that is not
            // pointer data yields a default vector.
            action(pointer ? pointer->position - pointer->pressPosition : Engine::Vector2{});
        },
        intervalFrame, kClickSound);
}

void ViewMono::OnBackOrClose(Engine::GameObject* caller, const std::string& methodName, Action action,
                             int32_t intervalFrame, const std::string& soundKey) {
    if (!caller || !action)
        return;
    LuaUIButtonEventTrigger* trigger = LuaUIButtonEventTrigger::Get(caller);
    // Looked up once at binding time, so a highlight child that is added later is not picked up.
    const Engine::Ref<Engine::UI::Image> highlight(HighlightImage(caller));
    // The suffixes "Down" and "Up" keep the two fades apart from the click entry, and
    // OffBackOrClose builds the same names to remove them. The fades are not throttled, so a press
    // still lights up while the click is locked.
    trigger->On(methodName + "Down", EventTriggerType::PointerDown,
                [highlight](BaseEventData*) { FadeHighlight(highlight, 0, 1); });
    trigger->On(methodName + "Up", EventTriggerType::PointerUp,
                [highlight](BaseEventData*) { FadeHighlight(highlight, 1, 0); });
    auto reg = MakeRegistration(intervalFrame, soundKey);
    // Always fits because this listener hears only PointerClick, so a sound test by kind would
    // change nothing.
    trigger->On(methodName, EventTriggerType::PointerClick, Always(reg, action));
    Record(&ViewMono::eventTriggers, caller, trigger);
}

void ViewMono::OnAnimUI(Engine::GameObject* caller, const std::string& animName,
                        const std::string& methodName, Action action, const std::string& soundKey) {
    if (!caller || !action)
        return;
    const Engine::Ref<Engine::GameObject> held(caller);
    // There is no registration here, so every click gets through without a throttle. To remove the
    // entry, OffUI needs the name with its "PointerClick" suffix.
    LuaUIButtonEventTrigger::Get(caller)->On(methodName + "PointerClick", EventTriggerType::PointerClick,
                                             [held, animName, action, soundKey](BaseEventData* data) {
                                                 PlayClickSound(soundKey);
                                                 action(data);
                                                 // The caller is resolved only after action has run,
                                                 // because action may destroy it.
                                                 AnimTool::PlayAnimation(held.Get(), animName, nullptr);
                                             });
}

void ViewMono::OnCustomScaleUI(Engine::GameObject* caller, const std::string& methodName, Action action,
                               const std::optional<std::string>& soundKey, float minScale) {
    if (!caller || !action)
        return;
    LuaUIButtonEventTrigger* trigger = LuaUIButtonEventTrigger::Get(caller);
    // Interval 0 leaves the throttle out. The record serves here to carry the sound key and the
    // rest scale to both listeners.
    auto reg = MakeRegistration(0, soundKey.value_or(kClickSound));
    const Engine::Ref<Engine::GameObject> held(caller);
    trigger->On(methodName + "PointerDown", EventTriggerType::PointerDown,
                [reg, held, minScale](BaseEventData*) {
                    Engine::GameObject* live = held.Get();
                    if (!live)
                        return;
                    // With minScale 0.9 the caller goes from scale 1 to 0.9 in 0.1 seconds. The
                    // sound is the tween's end callback, so it follows the shrink and does not
                    // mark the first touch.
                    scaleTween().DOScale(live->transform(), reg->restScale, reg->restScale * minScale,
                                         kPressSeconds, [reg] { PlayClickSound(reg->soundKey); });
                });
    const bool made =
        trigger->On(methodName + "PointerUp", EventTriggerType::PointerUp,
                    [reg, held, minScale, action](BaseEventData* data) {
                        Engine::GameObject* live = held.Get();
                        if (!live)
                            return;
                        auto kept = KeepPointerData(data);
                        // Starts from the shrunken scale, not from the current one, so a very
                        // quick tap jumps to minScale before it grows back.
                        scaleTween().DOScale(live->transform(), reg->restScale * minScale, reg->restScale,
                                             kPressSeconds, [held, kept, action] {
                                                 // The action waits for the end of the grow tween and
                                                 // runs only if the pointer is then over the caller.
                                                 // Sliding off the button before letting go therefore
                                                 // cancels it.
                                                 if (IsOverGameObject(held.Get()))
                                                     action(kept.get());
                                             });
                    });
    if (made)
        Record(&ViewMono::eventTriggers, caller, trigger);
}

void ViewMono::OnScaleUI(Engine::GameObject* caller, const std::string& methodName, Action action,
                         const std::string& soundKey) {
    // The string becomes a filled optional, so the fallback to the click sound does not apply here
    // and an empty key stays silent.
    OnCustomScaleUI(caller, methodName, std::move(action), soundKey, kDefaultMinScale);
}

void ViewMono::OnScaleUIExcludeDrag(Engine::GameObject* caller, const std::string& methodName, Action action,
                                    const std::string& soundKey) {
    if (!caller || !action)
        return;
    LuaUIButtonEventTrigger* trigger = LuaUIButtonEventTrigger::Get(caller);
    const Engine::Ref<Engine::GameObject> held(caller);
    const bool made = trigger->On(
        methodName + "PointerClick", EventTriggerType::PointerClick,
        [held, action, soundKey](BaseEventData* data) {
            Engine::GameObject* live = held.Get();
            if (!live)
                return;
            // Input is switched off for the whole effect, so no second click can start while it
            // runs. The two tweens take 0.1 seconds each, which puts the return of input about 0.2
            // seconds later, in back.
            if (ViewManager* views = ViewManager::Current())
                views->OffAllEvent();
            auto kept = KeepPointerData(data);
            const Engine::Vector3 rest = Engine::Vector3::One();
            // The steps are chained through end callbacks: shrink, sound, grow, action, input on.
            // Changing the order would let the action run before the button has visibly come back.
            scaleTween().DOScale(live->transform(), rest, rest * kDefaultMinScale, kPressSeconds,
                                 [held, kept, action, soundKey, rest] {
                                     PlayClickSound(soundKey);
                                     Engine::GameObject* button = held.Get();
                                     Engine::Transform* target = button ? button->transform() : nullptr;
                                     // Both endings share this closure, the normal one after the
                                     // grow tween and the early one for a destroyed caller, so
                                     // action and the switching on of input stay together.
                                     auto back = [kept, action] {
                                         // Input comes back whatever the callback does.
                                         try {
                                             action(kept.get());
                                         } catch (const std::exception& error) {
                                             // The error is reported and not passed on, so that
                                             // control reaches the call below that turns input on
                                             // again.
                                             ReportCallbackError(error);
                                         }
                                         if (ViewManager* views = ViewManager::Current())
                                             views->OnAllEvent();
                                     };
                                     // The caller can be destroyed during the shrink. There is
                                     // nothing left to grow then, so back is called directly;
                                     // leaving it out would keep input switched off.
                                     if (!target) {
                                         back();
                                         return;
                                     }
                                     scaleTween().DOScale(target, rest * kDefaultMinScale, rest,
                                                          kPressSeconds, back);
                                 });
        });
    if (made)
        Record(&ViewMono::eventTriggers, caller, trigger);
}

void ViewMono::OnScaleUI_Click(Engine::GameObject* caller, const std::string& methodName, Action action,
                               const std::string& soundKey, int32_t intervalFrame, float minScale) {
    if (!caller || !action)
        return;
    LuaUIButtonEventTrigger* trigger = LuaUIButtonEventTrigger::Get(caller);
    const Engine::Ref<Engine::GameObject> held(caller);
    const Engine::Vector3 rest = Engine::Vector3::One();
    // PointerDown and PointerUp only animate. Unlike in OnCustomScaleUI, the action belongs to the
    // click and does not wait for a tween.
    trigger->On(methodName + "PointerDown", EventTriggerType::PointerDown,
                [held, rest, minScale](BaseEventData*) {
                    if (Engine::GameObject* live = held.Get())
                        scaleTween().DOScale(live->transform(), rest, rest * minScale, kPressSeconds);
                });
    trigger->On(methodName + "PointerUp", EventTriggerType::PointerUp,
                [held, rest, minScale](BaseEventData*) {
                    if (Engine::GameObject* live = held.Get())
                        scaleTween().DOScale(live->transform(), rest * minScale, rest, kPressSeconds);
                });
    auto reg = MakeRegistration(intervalFrame, soundKey);
    // Only the click goes through the throttle, so during a lock the button still shrinks and
    // grows but gives no sound and no action.
    trigger->On(methodName + "PointerClick", EventTriggerType::PointerClick, Always(reg, action));
}

void ViewMono::OnScaleEffectUI_Click(Engine::GameObject* caller, const std::string& methodName, Action action,
                                     Engine::RectTransform* effectRoot, Vector2Action downAction,
                                     Vector2Action upAction, const std::string& soundKey,
                                     int32_t intervalFrame) {
    if (!caller || !action || !effectRoot)
        return;
    LuaUIButtonEventTrigger* trigger = LuaUIButtonEventTrigger::Get(caller);
    // effectRoot is a separate object with its own lifetime, so it is held by handle and tested
    // again at the press.
    const Engine::Ref<Engine::RectTransform> root(effectRoot);
    trigger->On(methodName + "PointerDown", EventTriggerType::PointerDown,
                [root, downAction](BaseEventData* data) {
                    auto* pointer = dynamic_cast<PointerEventData*>(data);
                    Engine::RectTransform* rect = root.Get();
                    if (!downAction || !pointer || !rect)
                        return;
                    ViewManager* views = ViewManager::Current();
                    Engine::Vector2 local;
                    // Turns the screen point of the press into effectRoot's own coordinates, so an
                    // effect can be placed there directly. The view camera is read at the time of
                    // the press; without a view manager a null camera is passed.
                    Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                        *rect, pointer->pressPosition, views ? views->viewCamera.Get() : nullptr, local);
                    downAction(local);
                });
    // This callback runs when the pointer leaves the caller and gets the raw screen position,
    // whereas downAction gets a point local to effectRoot.
    trigger->On(methodName + "PointerExit", EventTriggerType::PointerExit, [upAction](BaseEventData*) {
        if (upAction)
            upAction(PointerPosition());
    });
    auto reg = MakeRegistration(intervalFrame, soundKey);
    trigger->On(methodName + "PointerClick", EventTriggerType::PointerClick, Always(reg, action));
}

void ViewMono::OnLongPressOrClickUI(Engine::GameObject* caller, const std::string& methodName,
                                    Action clickAction, Action pressAction, const std::string& soundKey,
                                    int32_t intervalFrame) {
    // An empty callback is allowed here, since either half may be unwanted; both are tested where
    // they are called. The method name is required because the four entries are built from it.
    if (!caller || methodName.empty())
        return;
    LuaUIButtonEventTrigger* trigger = LuaUIButtonEventTrigger::Get(caller);
    auto reg = MakeRegistration(intervalFrame, soundKey);
    trigger->On(methodName + "PointerDown", EventTriggerType::PointerDown,
                [reg, pressAction](BaseEventData* data) {
                    // Both flags start afresh with each press, so a long press that fired earlier
                    // does not swallow the next click.
                    reg->pointerDown = true;
                    reg->longPressFired = false;
                    GameCenter* root = GameCenter::Existing();
                    if (!root)
                        return;
                    auto kept = KeepPointerData(data);
                    // Released after 0.4 seconds, a press has pointerDown false and its timer
                    // removed, so the click counts. Held for 1.2 seconds, the timer fires at 1.0,
                    // sets longPressFired and runs pressAction, and the click that follows is
                    // dropped.
                    root->AddDelayMainEvent(kLongPress, kLongPressSeconds, false, [reg, kept, pressAction] {
                        // The second test keeps another pending timer of the same record from
                        // firing twice within one press.
                        if (!reg->pointerDown || reg->longPressFired)
                            return;
                        reg->longPressFired = true;
                        if (pressAction)
                            pressAction(kept.get());
                    });
                });
    // Used for PointerUp and PointerExit alike, so leaving the button ends a long press just as
    // letting go does.
    auto release = [reg](BaseEventData*) {
        reg->pointerDown = false;
        // Every pending long press goes, those of other buttons included.
        if (GameCenter* root = GameCenter::Existing())
            root->RemoveMainEvent(kLongPress);
    };
    trigger->On(methodName + "PointerUp", EventTriggerType::PointerUp, release);
    trigger->On(methodName + "PointerExit", EventTriggerType::PointerExit, release);
    trigger->On(methodName + "PointerClick", EventTriggerType::PointerClick,
                [reg, clickAction](BaseEventData* data) {
                    // longPressFired has to be tested before PassThrottle. The other way round, a
                    // click that is then dropped would still start the lock and block the next
                    // real one.
                    if (reg->locked || reg->longPressFired)
                        return;
                    if (!PassThrottle(reg))
                        return;
                    PlayClickSound(reg->soundKey);
                    if (clickAction)
                        clickAction(data);
                });
}

bool ViewMono::OnTextProUI(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName,
                           LinkAction action, int32_t intervalFrame, const std::string& soundKey) {
    if (!IsPointerKind(kind))
        return false;
    if (!caller || !action)
        return true;
    // Found at binding time. If the caller has no CanvasText the handle is empty, and the listener
    // stops after the throttle and the sound.
    const Engine::Ref<Engine::UI::CanvasText> text(caller->GetComponent<Engine::UI::CanvasText>());
    auto reg = MakeRegistration(intervalFrame, soundKey);
    LuaUIButtonEventTrigger::Get(caller)->On(methodName, kind, [reg, kind, text, action](BaseEventData*) {
        if (!PassThrottle(reg))
            return;
        PlayClickSound(kind, reg->soundKey);
        Engine::UI::CanvasText* live = text.Get();
        if (!live)
            return;
        // Looked up by path for each event, so a camera that is created or replaced later is
        // found. When it is missing, the link search gets a null camera.
        Engine::GameObject* cameraObject = Engine::GameObject::Find("GameCenter/Camera");
        const Engine::Camera* camera = cameraObject ? cameraObject->GetComponent<Engine::Camera>() : nullptr;
        const int index = live->FindIntersectingLink(PointerPosition(), camera);
        const auto& links = live->textInfo().linkInfo;
        // The index is checked before it is used. With two links, 0 and 1 go on, while -1 and 2
        // return. Throttle and sound have already happened by then, so a tap beside the links
        // still sounds and locks.
        if (index < 0 || index >= static_cast<int>(links.size()))
            return;
        action(index, links[static_cast<std::size_t>(index)].linkText);
    });
    return true;
}

void ViewMono::OnBox(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName,
                     Action action, int32_t intervalFrame, const std::string& soundKey) {
    if (!caller || !action)
        return;
    // Every kind goes to the box trigger, without the split by pointer kind that OnUI makes. It is
    // recorded in a map of its own, so boxes can be switched apart from the UI.
    LuaBoxEventTrigger* trigger = LuaBoxEventTrigger::Get(caller);
    auto reg = MakeRegistration(intervalFrame, soundKey);
    const bool made = trigger->On(methodName, kind, ByKind(reg, kind, action));
    if (made)
        Record(&ViewMono::luaBoxEventTriggers, caller, trigger);
}

void ViewMono::OnScaleBox(Engine::GameObject* caller, const std::string& methodName, Action action,
                          const std::string& soundKey) {
    if (!caller || !action)
        return;
    LuaBoxEventTrigger* trigger = LuaBoxEventTrigger::Get(caller);
    auto reg = MakeRegistration(0, soundKey);
    // Taken from the caller at binding time, because a box need not have scale one. A box at scale
    // 2 shrinks to 1.8 and grows back to 2.
    reg->restScale = caller->transform()->LocalScale();
    const Engine::Ref<Engine::GameObject> held(caller);
    trigger->On(methodName + "PointerDown", EventTriggerType::PointerDown, [reg, held](BaseEventData*) {
        Engine::GameObject* live = held.Get();
        // A press counts only at rest scale. While a tween is still running the shrink is not
        // started again, which would make the box jump.
        if (!live || live->transform()->LocalScale() != reg->restScale)
            return;
        scaleTween().DOScale(live->transform(), reg->restScale, reg->restScale * kDefaultMinScale,
                             kPressSeconds);
    });
    const bool made = trigger->On(methodName + "PointerUp", EventTriggerType::PointerUp,
                                  [reg, held, action](BaseEventData* data) {
                                      Engine::GameObject* live = held.Get();
                                      if (!live)
                                          return;
                                      // The grow tween starts from the scale the box has right
                                      // now, so letting go in the middle of the shrink continues
                                      // smoothly.
                                      const Engine::Vector3 now = live->transform()->LocalScale();
                                      if (now == Engine::Vector3::One())
                                          return;
                                      auto kept = KeepPointerData(data);
                                      scaleTween().DOScale(live->transform(), now, reg->restScale,
                                                           kPressSeconds, [reg, held, kept, action] {
                                                               if (!IsOverGameObject(held.Get()))
                                                                   return;
                                                               // Sound and action both wait until the pointer is
                                                               // known to be still over the box, so a cancelled
                                                               // press stays silent.
                                                               PlayClickSound(reg->soundKey);
                                                               action(kept.get());
                                                           });
                                  });
    if (made)
        Record(&ViewMono::luaBoxEventTriggers, caller, trigger);
}

// ---- removal and switching --------------------------------------------------------

void ViewMono::OffUI(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName) {
    if (!caller)
        return;
    // OnUI may have put the entry on either trigger, so both are asked. With false as second
    // argument Get can return null, and then there is nothing to remove.
    if (LuaUIEventTrigger* ui = LuaUIEventTrigger::Get(caller, false))
        ui->Off(methodName, kind);
    if (LuaUIButtonEventTrigger* button = LuaUIButtonEventTrigger::Get(caller, false))
        button->Off(methodName, kind);
}

void ViewMono::OffBackOrClose(Engine::GameObject* caller, const std::string& methodName) {
    // The three names have to match those built in OnBackOrClose; a suffix changed there must be
    // changed here too.
    OffUI(EventTriggerType::PointerDown, caller, methodName + "Down");
    OffUI(EventTriggerType::PointerClick, caller, methodName);
    OffUI(EventTriggerType::PointerUp, caller, methodName + "Up");
}

void ViewMono::OffScaleUI(Engine::GameObject* caller, const std::string& methodName) {
    // Covers the two entries of OnCustomScaleUI and OnScaleUI. A "PointerClick" entry, such as
    // OnScaleUI_Click adds, is left in place and needs OffUI with its full name.
    OffUI(EventTriggerType::PointerDown, caller, methodName + "PointerDown");
    OffUI(EventTriggerType::PointerUp, caller, methodName + "PointerUp");
}

void ViewMono::OffLongPressOrClickUI(Engine::GameObject* caller, const std::string& methodName) {
    // One call for each of the four entries of OnLongPressOrClickUI. Leaving one out would keep a
    // listener that still works on the shared record.
    OffUI(EventTriggerType::PointerDown, caller, methodName + "PointerDown");
    OffUI(EventTriggerType::PointerClick, caller, methodName + "PointerClick");
    OffUI(EventTriggerType::PointerUp, caller, methodName + "PointerUp");
    OffUI(EventTriggerType::PointerExit, caller, methodName + "PointerExit");
}

void ViewMono::OffUIType(EventTriggerType kind, Engine::GameObject* caller) {
    if (!caller)
        return;
    // Uses the overload that takes no method name, so removal goes by kind alone, whichever
    // binding operation added the entry.
    if (LuaUIEventTrigger* ui = LuaUIEventTrigger::Get(caller, false))
        ui->Off(kind);
    if (LuaUIButtonEventTrigger* button = LuaUIButtonEventTrigger::Get(caller, false))
        button->Off(kind);
}

void ViewMono::OnUIAll(Engine::GameObject* caller) {
    if (!caller)
        return;
    // Asks the components on the caller directly and not the view's registry, so it also reaches
    // triggers that were not recorded there.
    if (LuaUIEventTrigger* ui = LuaUIEventTrigger::Get(caller, false))
        ui->OnAll();
    if (LuaUIButtonEventTrigger* button = LuaUIButtonEventTrigger::Get(caller, false))
        button->OnAll();
}

void ViewMono::OffUIAll(Engine::GameObject* caller) {
    if (!caller)
        return;
    if (LuaUIEventTrigger* ui = LuaUIEventTrigger::Get(caller, false))
        ui->OffAll();
    if (LuaUIButtonEventTrigger* button = LuaUIButtonEventTrigger::Get(caller, false))
        button->OffAll();
}

void ViewMono::SwitchAll(const std::map<int64_t, Engine::Ref<TesselEvent::IEventTrigger>>& registry,
                         bool on) {
    // A copy: switching may run code that changes the registry.
    const auto recorded = registry;
    for (const auto& [id, held] : recorded) {
        TesselEvent::IEventTrigger* trigger = held.Get();
        // The handle may be empty, or the object may still exist but be marked as destroyed; both
        // are skipped, since switching them would have no use.
        if (!trigger || trigger->IsDestroy())
            continue;
        if (on)
            trigger->OnAll();
        else
            trigger->OffAll();
    }
}

void ViewMono::OnUIAllView() {
    SwitchAll(eventTriggers, true);
}

void ViewMono::OffUIAllView() {
    SwitchAll(eventTriggers, false);
}

void ViewMono::OffBox(EventTriggerType kind, Engine::GameObject* caller, const std::string& methodName) {
    // Only the box trigger is asked, so a UI entry with the same name and kind on this caller
    // survives.
    if (LuaBoxEventTrigger* box = LuaBoxEventTrigger::Get(caller, false))
        box->Off(methodName, kind);
}

void ViewMono::OffBoxType(EventTriggerType kind, Engine::GameObject* caller) {
    if (LuaBoxEventTrigger* box = LuaBoxEventTrigger::Get(caller, false))
        box->Off(kind);
}

void ViewMono::OnBoxAll(Engine::GameObject* caller) {
    if (LuaBoxEventTrigger* box = LuaBoxEventTrigger::Get(caller, false))
        box->OnAll();
}

void ViewMono::OffBoxAll(Engine::GameObject* caller) {
    if (LuaBoxEventTrigger* box = LuaBoxEventTrigger::Get(caller, false))
        box->OffAll();
}

void ViewMono::OnBoxAllView() {
    SwitchAll(luaBoxEventTriggers, true);
}

void ViewMono::OffBoxAllView() {
    SwitchAll(luaBoxEventTriggers, false);
}

void ViewMono::OnViewAll() {
    OnUIAllView();
    OnBoxAllView();
    // Value controls are in neither registry; their listeners read this flag instead. Without it
    // they would stay mute after OffViewAll.
    isResponseEvent = true;
}

void ViewMono::OffViewAll() {
    OffUIAllView();
    OffBoxAllView();
    // Value-control listeners remain attached and merely stop passing events on, so OnViewAll can
    // bring them back without binding again.
    isResponseEvent = false;
}

// ---- value controls and drop-downs ------------------------------------------------

template <typename... Args>
std::function<void(Args...)> ViewMono::Gated(std::function<void(Args...)> callback) {
    // A control may outlive the view, so the view is held by handle and resolved for each event.
    // The flag is read at that moment as well, which makes a switch take effect on listeners that
    // were added long before.
    Engine::Ref<ViewMono> self(this);
    return [self, callback](Args... args) {
        ViewMono* view = self.Get();
        if (view && view->isResponseEvent && callback)
            callback(args...);
    };
}

// The wrapper from Gated is not kept, so a single callback cannot be taken off again;
// OffIptTMPChangeEvt clears the whole event instead. The same goes for the other value controls
// below.
void ViewMono::OnIptTMPChangeEvt(Engine::UI::InputField* field, TextAction callback) {
    if (field)
        field->onValueChanged.AddListener(Gated(std::move(callback)));
}
void ViewMono::OnIptTMPEndEditEvt(Engine::UI::InputField* field, TextAction callback) {
    if (field)
        field->onEndEdit.AddListener(Gated(std::move(callback)));
}
void ViewMono::OnIptTMPSelectEvt(Engine::UI::InputField* field, TextAction callback) {
    if (field)
        field->onSelect.AddListener(Gated(std::move(callback)));
}
void ViewMono::OnIptTMPDeselectEvt(Engine::UI::InputField* field, TextAction callback) {
    if (field)
        field->onDeselect.AddListener(Gated(std::move(callback)));
}
void ViewMono::OffIptTMPChangeEvt(Engine::UI::InputField* field) {
    if (field)
        field->onValueChanged.RemoveAllListeners();
}
void ViewMono::OffIptTMPEndEditEvt(Engine::UI::InputField* field) {
    if (field)
        field->onEndEdit.RemoveAllListeners();
}
void ViewMono::OffIptTMPOnSelectEvt(Engine::UI::InputField* field) {
    if (field)
        field->onSelect.RemoveAllListeners();
}
void ViewMono::OffIptTMPOnDeselectEvt(Engine::UI::InputField* field) {
    if (field)
        field->onDeselect.RemoveAllListeners();
}
// Gated deduces its argument types from the callback, so the same gate serves positions here, text
// above and numbers for the slider.
void ViewMono::OnScrollRectValueChanged(Engine::UI::ScrollRect* scrollView, Vector2Action callback) {
    if (scrollView)
        scrollView->onValueChanged().AddListener(Gated(std::move(callback)));
}
void ViewMono::OffScrollRectValueChangedEvt(Engine::UI::ScrollRect* scrollView) {
    if (scrollView)
        scrollView->onValueChanged().RemoveAllListeners();
}
void ViewMono::OnSliderValueChanged(Engine::UI::Slider* slider, FloatAction callback) {
    if (slider)
        slider->onValueChanged.AddListener(Gated(std::move(callback)));
}
void ViewMono::OffSliderValueChangedEvt(Engine::UI::Slider* slider) {
    if (slider)
        slider->onValueChanged.RemoveAllListeners();
}

namespace {

// Returns null both for a missing transform and for one without a Dropdown, so the operations
// below need just one test.
Engine::UI::Dropdown* DropdownOf(Engine::Transform* dropdown) {
    return dropdown ? dropdown->gameObject()->GetComponent<Engine::UI::Dropdown>() : nullptr;
}

}  // namespace

void ViewMono::OnDropDownEvent(Engine::Transform* dropdown, int32_t startVal, IntAction valueChange) {
    Engine::UI::Dropdown* control = DropdownOf(dropdown);
    if (!control)
        return;
    // Set before the listener is added, so that choosing the start value does not reach
    // valueChange as if the user had picked it.
    control->SetValue(startVal);
    // Captures only the callback and not the view, so it goes on working after the view has gone,
    // until OffDropDownEvent removes it.
    control->onValueChanged.AddListener([valueChange](int index) {
        if (valueChange)
            valueChange(index);
    });
}

void ViewMono::SetDropDownVal(Engine::Transform* dropdown, int32_t val) {
    if (Engine::UI::Dropdown* control = DropdownOf(dropdown))
        control->SetValue(val);
}

void ViewMono::AddDropDownVal(Engine::Transform* dropdown, const std::string& name,
                              std::shared_ptr<Engine::Sprite> image) {
    if (Engine::UI::Dropdown* control = DropdownOf(dropdown))
        control->AddOptions(std::vector<Engine::UI::Dropdown::OptionData>{{name, std::move(image)}});
}

void ViewMono::AddDropDownVals(Engine::Transform* dropdown, const std::vector<std::string>& names) {
    if (Engine::UI::Dropdown* control = DropdownOf(dropdown))
        control->AddOptions(names);
}

void ViewMono::OffDropDownEvent(Engine::Transform* dropdown) {
    if (Engine::UI::Dropdown* control = DropdownOf(dropdown))
        control->onValueChanged.RemoveAllListeners();
}

}  // namespace TesselFrameWork
