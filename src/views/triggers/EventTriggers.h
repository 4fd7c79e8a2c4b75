// Event triggers: components on UI objects that take the UI event system's
// events and hand them to named entries (kind, name, listeners). Button
// triggers take the five pointer kinds, the other triggers the drag, drop,
// scroll, selection, move, submit and cancel kinds.
//
// Button dispatch visits entries by index, reading the list's length again at
// every step, so entries a listener appends run in the same pass; a listener
// that throws ends the dispatch (logged as message, "\r\n", stack) and no
// global UI event follows. Otherwise, after the pass, the view manager's
// global UI event of that kind runs (ViewManager::OnEvent). The other dispatch
// reads the length once and lets exceptions go to the event system; entries
// removed meanwhile are never read past the list's end.
//
// The script triggers (LuaUIButtonEventTrigger, LuaUIEventTrigger) name their
// entries handler name + kind name ("submitClick" + "PointerClick"). Box
// triggers size the object's 2D box collider to its rectangle when they start.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/physics2d/Collider2D.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"

namespace TesselFrameWork::TesselEvent {

using Engine::EventSystems::BaseEventData;
using Engine::EventSystems::EventTriggerType;
using Engine::EventSystems::PointerEventData;

// The engine's trigger entry with a name.
struct EventEntry : Engine::EventSystems::EventTrigger::Entry {
    std::string name;
};

using TriggerListener = std::function<void(BaseEventData*)>;

// Pointer event data of the view manager's global UI event.
class GlobalPointerEventData : public PointerEventData {
  public:
    using PointerEventData::PointerEventData;
};

class IEventTrigger {
  public:
    virtual ~IEventTrigger() = default;
    virtual void OnAll() = 0;
    virtual void OffAll() = 0;
    // Adds the listener to the entry (kind, name), made and appended when
    // missing. Returns the listener's id; a non-zero `key` names its source.
    virtual int On(EventTriggerType kind, const std::string& name, TriggerListener listener,
                   std::uintptr_t key = 0) = 0;
    // Removes the listeners of `key` from the entry (kind, name).
    virtual void Off(EventTriggerType kind, const std::string& name, std::uintptr_t key) = 0;
    // Every entry of the kind loses its listeners and leaves the list.
    virtual void Off(EventTriggerType kind) = 0;
    virtual EventEntry* GetEntry(EventTriggerType kind, const std::string& name) = 0;
    virtual bool IsDestroy() const = 0;
};

// The shared part of both trigger families: the entries and the end callback.
class TriggerBase : public Engine::Component {
  public:
    // The entries (`triggers`).
    std::vector<EventEntry>& triggers() { return m_Delegates; }
    // Runs once when the component is destroyed, after `cach` is cleared.
    std::function<void()> onDiposFunc;
    // The scene object the trigger was added to by Get.
    Engine::Ref<Engine::GameObject> cach;

  protected:
    void OnDestroy() override;
    EventEntry* Find(EventTriggerType kind, const std::string& name);
    EventEntry& Take(EventTriggerType kind, const std::string& name);
    void RemoveKind(EventTriggerType kind);
    bool Destroyed() const { return !cach; }

    std::vector<EventEntry> m_Delegates;
};

class ButtonEventTrigger : public TriggerBase,
                           public Engine::EventSystems::IPointerEnterHandler,
                           public Engine::EventSystems::IPointerExitHandler,
                           public Engine::EventSystems::IPointerDownHandler,
                           public Engine::EventSystems::IPointerUpHandler,
                           public Engine::EventSystems::IPointerClickHandler {
  public:
    void OnPointerEnter(PointerEventData& data) override { Dispatch(EventTriggerType::PointerEnter, data); }
    void OnPointerExit(PointerEventData& data) override { Dispatch(EventTriggerType::PointerExit, data); }
    void OnPointerDown(PointerEventData& data) override { Dispatch(EventTriggerType::PointerDown, data); }
    void OnPointerUp(PointerEventData& data) override { Dispatch(EventTriggerType::PointerUp, data); }
    void OnPointerClick(PointerEventData& data) override { Dispatch(EventTriggerType::PointerClick, data); }

  protected:
    void Dispatch(EventTriggerType kind, BaseEventData& data);
};

class OtherEventTrigger : public TriggerBase,
                          public Engine::EventSystems::IDragHandler,
                          public Engine::EventSystems::IDropHandler,
                          public Engine::EventSystems::ISelectHandler,
                          public Engine::EventSystems::IDeselectHandler,
                          public Engine::EventSystems::IScrollHandler,
                          public Engine::EventSystems::IMoveHandler,
                          public Engine::EventSystems::IUpdateSelectedHandler,
                          public Engine::EventSystems::IInitializePotentialDragHandler,
                          public Engine::EventSystems::IBeginDragHandler,
                          public Engine::EventSystems::IEndDragHandler,
                          public Engine::EventSystems::ISubmitHandler,
                          public Engine::EventSystems::ICancelHandler {
  public:
    void OnDrag(PointerEventData& data) override { Dispatch(EventTriggerType::Drag, data); }
    void OnDrop(PointerEventData& data) override { Dispatch(EventTriggerType::Drop, data); }
    void OnSelect(BaseEventData& data) override { Dispatch(EventTriggerType::Select, data); }
    void OnDeselect(BaseEventData& data) override { Dispatch(EventTriggerType::Deselect, data); }
    void OnScroll(PointerEventData& data) override { Dispatch(EventTriggerType::Scroll, data); }
    void OnMove(Engine::EventSystems::AxisEventData& data) override {
        Dispatch(EventTriggerType::Move, data);
    }
    void OnUpdateSelected(BaseEventData& data) override { Dispatch(EventTriggerType::UpdateSelected, data); }
    void OnInitializePotentialDrag(PointerEventData& data) override {
        Dispatch(EventTriggerType::InitializePotentialDrag, data);
    }
    void OnBeginDrag(PointerEventData& data) override { Dispatch(EventTriggerType::BeginDrag, data); }
    void OnEndDrag(PointerEventData& data) override { Dispatch(EventTriggerType::EndDrag, data); }
    void OnSubmit(BaseEventData& data) override { Dispatch(EventTriggerType::Submit, data); }
    void OnCancel(BaseEventData& data) override { Dispatch(EventTriggerType::Cancel, data); }

  protected:
    void Dispatch(EventTriggerType kind, BaseEventData& data);
};

// Get(go, add): go's trigger of class T or of a class derived from it; with
// `add`, one is added (and `cach` set) when there is none.
template <typename T>
T* GetTrigger(Engine::GameObject* go, bool add) {
    if (!go)
        return nullptr;
    if (T* found = go->GetComponent<T>())
        return found;
    if (!add)
        return nullptr;
    T* made = go->AddComponent<T>();
    if (made)
        made->cach = go;
    return made;
}

// The IEventTrigger operations over a trigger's entries, names taken as given.
template <typename Base>
class NamedTrigger : public Base, public IEventTrigger {
  public:
    void OnAll() final { this->SetEnabled(true); }
    void OffAll() final { this->SetEnabled(false); }
    int On(EventTriggerType kind, const std::string& name, TriggerListener listener,
           std::uintptr_t key = 0) final {
        return this->Take(kind, name).callback.AddListener(std::move(listener), key);
    }
    void Off(EventTriggerType kind, const std::string& name, std::uintptr_t key) override {
        if (EventEntry* entry = this->Find(kind, name))
            entry->callback.RemoveListenerWithKey(key);
    }
    void Off(EventTriggerType kind) override { this->RemoveKind(kind); }
    EventEntry* GetEntry(EventTriggerType kind, const std::string& name) final {
        return this->Find(kind, name);
    }
    bool IsDestroy() const final { return this->Destroyed(); }
};

class UIButtonEventTrigger : public NamedTrigger<ButtonEventTrigger> {
  public:
    static UIButtonEventTrigger* Get(Engine::GameObject* go, bool add = true) {
        return GetTrigger<UIButtonEventTrigger>(go, add);
    }
};

class UIEventTrigger : public NamedTrigger<OtherEventTrigger> {
  public:
    static UIEventTrigger* Get(Engine::GameObject* go, bool add = true) {
        return GetTrigger<UIEventTrigger>(go, add);
    }
};

// Handler naming of the script triggers.
std::string GetEventTriggerName(const std::string& name, EventTriggerType kind);

class LuaUIButtonEventTrigger : public UIButtonEventTrigger {
  public:
    static LuaUIButtonEventTrigger* Get(Engine::GameObject* go, bool add = true) {
        return GetTrigger<LuaUIButtonEventTrigger>(go, add);
    }
    using UIButtonEventTrigger::Off;
    using UIButtonEventTrigger::On;
    // Adds `action` to the entry name + kind name; true when the entry was made.
    bool On(const std::string& name, EventTriggerType kind, TriggerListener action);
    // Empties that entry (it stays); true when it existed.
    bool Off(const std::string& name, EventTriggerType kind);
};

class LuaUIEventTrigger : public UIEventTrigger {
  public:
    static LuaUIEventTrigger* Get(Engine::GameObject* go, bool add = true) {
        return GetTrigger<LuaUIEventTrigger>(go, add);
    }
    using UIEventTrigger::Off;
    using UIEventTrigger::On;
    bool On(const std::string& name, EventTriggerType kind, TriggerListener action);
    bool Off(const std::string& name, EventTriggerType kind);
};

// Sizes the object's 2D box collider to its rectangle and makes it a trigger collider.
void SetUpBoxCollider(Engine::GameObject* go);

class BoxEventTrigger : public UIEventTrigger {
  public:
    static BoxEventTrigger* Get(Engine::GameObject* go, bool add = true) {
        return GetTrigger<BoxEventTrigger>(go, add);
    }

  protected:
    void Start() override { SetUpBoxCollider(gameObject()); }
};

class LuaBoxEventTrigger : public LuaUIEventTrigger {
  public:
    static LuaBoxEventTrigger* Get(Engine::GameObject* go, bool add = true) {
        return GetTrigger<LuaBoxEventTrigger>(go, add);
    }

  protected:
    void Start() override { SetUpBoxCollider(gameObject()); }
};

// "UIButtonEventTrigger", "UIEventTrigger", the script and box triggers in the component registry.
void RegisterTriggerComponents();

}  // namespace TesselFrameWork::TesselEvent
