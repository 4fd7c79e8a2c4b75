/*
 * Stores listeners in entries keyed by event kind and name, and runs them when the UI event system
 * reports an event. Listeners may change the entry list while it is being dispatched, so both
 * dispatch loops go by index and call a copy of the listeners. The script triggers build on the
 * same entries through OnNamed and OffNamed, which first join handler name and kind name into the
 * entry's name.
 */
#include "views/triggers/EventTriggers.h"

#include <algorithm>
#include <exception>

#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/ui/RectTransform.h"
#include "views/ViewManager.h"

namespace TesselFrameWork::TesselEvent {

namespace {

// The script stack of the moment, "" without a script host (never throws).
std::string ScriptStack() {
    GameCenter* root = GameCenter::Existing();
    LuaManager* host = root ? root->mLuaManager() : nullptr;
    if (!host)
        return "";
    // ButtonEventTrigger::Dispatch calls this while handling an exception; a second one thrown
    // here would escape it.
    try {
        return host->GetStack();
    } catch (const std::exception&) {
        return "";
    }
}

}  // namespace

std::string GetEventTriggerName(const std::string& name, EventTriggerType kind) {
    const char* kindName = Engine::EventSystems::EventKindName(kind);
    // A kind without a name leaves the handler name unchanged.
    return name + (kindName ? kindName : "");
}

void TriggerBase::OnDestroy() {
    // Cleared first, so IsDestroy already returns true when the callback runs.
    cach = nullptr;
    // Runs once: the callback is taken out before it runs.
    auto callback = std::move(onDiposFunc);
    onDiposFunc = nullptr;
    if (callback)
        callback();
}

// The pointer leads into the vector, so appending or removing entries can invalidate it.
EventEntry* TriggerBase::Find(EventTriggerType kind, const std::string& name) {
    for (EventEntry& entry : m_Delegates)
        if (entry.eventID == kind && entry.name == name)
            return &entry;
    return nullptr;
}

// Looking before appending keeps one entry per kind and name. The reference holds only until the
// list next changes.
EventEntry& TriggerBase::Take(EventTriggerType kind, const std::string& name) {
    if (EventEntry* found = Find(kind, name))
        return *found;
    EventEntry& made = m_Delegates.emplace_back();
    made.eventID = kind;
    made.name = name;
    return made;
}

void TriggerBase::RemoveKind(EventTriggerType kind) {
    std::erase_if(m_Delegates, [kind](const EventEntry& entry) { return entry.eventID == kind; });
}

void ButtonEventTrigger::Dispatch(EventTriggerType kind, BaseEventData& data) {
    try {
        // The length is read at every step: entries appended meanwhile run in this pass.
        for (std::size_t i = 0; i < m_Delegates.size(); ++i) {
            if (m_Delegates[i].eventID != kind)
                continue;
            // A copy: a listener may append to or clear the list.
            const auto listeners = m_Delegates[i].callback;
            listeners.InvokeRaising(&data);
        }
    } catch (const std::exception& error) {
        Engine::Logger::Instance().Error(std::string(error.what()) + "\r\n" + ScriptStack());
        return;
    }
    // Reached only when no listener threw, and also when no entry matched the kind.
    if (GameCenter::Existing())
        if (ViewManager* views = ViewManager::Current())
            views->OnEvent(kind);
}

void OtherEventTrigger::Dispatch(EventTriggerType kind, BaseEventData& data) {
    // With three entries at the start, a fourth appended by a listener waits for the next event.
    // If a listener clears the list, the second test ends the loop.
    const std::size_t count = m_Delegates.size();
    for (std::size_t i = 0; i < count && i < m_Delegates.size(); ++i) {
        if (m_Delegates[i].eventID != kind)
            continue;
        // The listener may remove the entry that owns these callbacks, so a copy is run.
        const auto listeners = m_Delegates[i].callback;
        listeners.InvokeRaising(&data);
    }
}

namespace {

template <typename Trigger>
bool OnNamed(Trigger& trigger, const std::string& name, EventTriggerType kind, TriggerListener action) {
    const std::string full = GetEventTriggerName(name, kind);
    // Must be asked before On, which creates the missing entry. A second call with the same name
    // and kind adds another listener and returns false.
    const bool made = trigger.GetEntry(kind, full) == nullptr;
    // The wrapper lets an empty action be registered without failing when the event arrives.
    trigger.On(kind, full, [action](BaseEventData* data) {
        if (action)
            action(data);
    });
    return made;
}

template <typename Trigger>
bool OffNamed(Trigger& trigger, const std::string& name, EventTriggerType kind) {
    EventEntry* entry = trigger.GetEntry(kind, GetEventTriggerName(name, kind));
    if (!entry)
        return false;
    // Only the listeners go; since the entry remains, a later OnNamed for it returns false.
    entry->callback.RemoveAllListeners();
    return true;
}

}  // namespace

bool LuaUIButtonEventTrigger::On(const std::string& name, EventTriggerType kind, TriggerListener action) {
    return OnNamed(*this, name, kind, std::move(action));
}

bool LuaUIButtonEventTrigger::Off(const std::string& name, EventTriggerType kind) {
    return OffNamed(*this, name, kind);
}

bool LuaUIEventTrigger::On(const std::string& name, EventTriggerType kind, TriggerListener action) {
    return OnNamed(*this, name, kind, std::move(action));
}

bool LuaUIEventTrigger::Off(const std::string& name, EventTriggerType kind) {
    return OffNamed(*this, name, kind);
}

void SetUpBoxCollider(Engine::GameObject* go) {
    if (!go)
        return;
    auto* box = go->GetComponent<Engine::BoxCollider2D>();
    if (!box)
        return;
    // An object with a plain transform keeps its collider size but still becomes a trigger.
    if (const auto* rect = dynamic_cast<const Engine::RectTransform*>(go->transform()))
        box->size = rect->sizeDelta();
    box->isTrigger = true;
}

void RegisterTriggerComponents() {
    Engine::ComponentType<UIButtonEventTrigger>("UIButtonEventTrigger");
    Engine::ComponentType<UIEventTrigger>("UIEventTrigger");
    Engine::ComponentType<LuaUIButtonEventTrigger>("LuaUIButtonEventTrigger");
    Engine::ComponentType<LuaUIEventTrigger>("LuaUIEventTrigger");
    Engine::ComponentType<BoxEventTrigger>("BoxEventTrigger");
    Engine::ComponentType<LuaBoxEventTrigger>("LuaBoxEventTrigger");
}

}  // namespace TesselFrameWork::TesselEvent
