// The event triggers from C++: entries by (kind, name) with their listeners,
// Off of one entry and of a kind, entries appended during a dispatch, a
// throwing listener, the end callback, and the view manager's global UI event.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ViewsFixture.h"
#include "support/LogCapture.h"
#include "views/triggers/EventTriggers.h"

namespace {

using namespace TesselFrameWork;
using namespace TesselFrameWork::TesselEvent;
using Engine::EventSystems::EventTriggerType;
using Lines = std::vector<std::string>;

// Calls the trigger handlers directly and checks which listeners ran and in what order. Each test
// makes its triggers on new game objects and registers listeners from `Record`, which append a
// word to the shared `calls`. It then raises an event through `Click` or a handler such as
// `OnSubmit` and compares `calls` with the expected list. Global listeners registered through
// `views` write to the same list, so their order relative to a trigger's own entries shows as
// well. A test clears `calls` between passes unless it wants the passes added up.
class EventTriggersTest : public TesselTest::ViewsFixture {
  public:
    // A listener that appends `what` to `calls`.
    TriggerListener Record(const std::string& what) {
        // The word is copied into the lambda but `calls` is reached through `this`, so such a
        // listener must not run after the fixture is gone.
        return [this, what](BaseEventData*) { calls.push_back(what); };
    }
    void Click(ButtonEventTrigger* trigger) {
        PointerEventData data(Engine::EventSystems::EventSystem::current());
        trigger->OnPointerClick(data);
    }
    // Returns -1 for no entry and 0 for an entry without listeners, which lets a test tell a
    // dropped entry from one that was emptied and kept.
    static int Listeners(IEventTrigger* trigger, EventTriggerType kind, const std::string& name) {
        EventEntry* entry = trigger->GetEntry(kind, name);
        return entry ? entry->callback.ListenerCount() : -1;
    }

    Lines calls;
};

TEST_F(EventTriggersTest, EntriesByKindAndName) {
    auto* button = LuaUIButtonEventTrigger::Get(Engine::GameObject::Create("Button"));
    const EventTriggerType click = EventTriggerType::PointerClick;
    // `On` returns true when it makes a new entry. With the name first, the kind is joined to it:
    // "submit" with PointerClick is stored as "submitPointerClick".
    EXPECT_TRUE(button->On("submit", click, Record("first")));
    EXPECT_FALSE(button->On("submit", click, Record("second"))) << "the second On adds to the entry";
    EXPECT_TRUE(button->On("other", click, Record("other")));
    // With the kind first, the name is stored as given, so this entry is found later as plain
    // "down".
    button->On(EventTriggerType::PointerDown, "down", Record("down"));
    // Four calls of `On` give three entries, because "first" and "second" share one.
    ASSERT_EQ(button->triggers().size(), 3u);
    EXPECT_EQ(Listeners(button, click, "submitPointerClick"), 2);
    Click(button);
    EXPECT_EQ(calls, (Lines{"first", "second", "other"})) << "every entry of the kind, in list order";

    // Off of a name keeps the emptied entry; a later On reuses it.
    calls.clear();
    // The result tells whether an entry of that name was found, not whether it had listeners.
    EXPECT_TRUE(button->Off("submit", click));
    EXPECT_FALSE(button->Off("missing", click));
    EXPECT_EQ(Listeners(button, click, "submitPointerClick"), 0);
    // False, because the emptied entry is still in the list. "again" therefore runs in the old
    // place, ahead of "other".
    EXPECT_FALSE(button->On("submit", click, Record("again")));
    Click(button);
    EXPECT_EQ(calls, (Lines{"again", "other"}));

    // Off of a kind drops its entries; the others keep their order.
    button->Off(click);
    EXPECT_EQ(button->GetEntry(click, "submitPointerClick"), nullptr);
    EXPECT_EQ(button->GetEntry(click, "otherPointerClick"), nullptr);
    ASSERT_EQ(button->triggers().size(), 1u);
    EXPECT_EQ(button->triggers()[0].name, "down");
    calls.clear();
    Click(button);
    EXPECT_TRUE(calls.empty());

    // Off of one listener by its key, on the plain UI trigger.
    auto* ui = UIEventTrigger::Get(Engine::GameObject::Create("Field"));
    ui->Off(EventTriggerType::Drag);  // an empty list stays as it is
    // The last argument is the key by which `Off` removes a single listener: 7 goes and 8 stays,
    // so "kept" is the one word recorded.
    ui->On(EventTriggerType::Submit, "send", Record("keyed"), 7);
    ui->On(EventTriggerType::Submit, "send", Record("kept"), 8);
    ui->Off(EventTriggerType::Submit, "send", 7);
    BaseEventData data(Engine::EventSystems::EventSystem::current());
    calls.clear();
    ui->OnSubmit(data);
    EXPECT_EQ(calls, (Lines{"kept"}));
}

TEST_F(EventTriggersTest, AnEntryAppendedDuringADispatchRunsInThatPassOnlyOnButtonTriggers) {
    auto* button = UIButtonEventTrigger::Get(Engine::GameObject::Create("Button"));
    button->On(EventTriggerType::PointerClick, "a", [&](BaseEventData*) {
        calls.push_back("a");
        // The size is 1 just after the first "a", so the new entry is added once. It lands behind
        // the running one, and a loop that reads the length again on each turn still reaches it in
        // this pass.
        if (calls.size() == 1)
            button->On(EventTriggerType::PointerClick, "appended", Record("appended"));
    });
    Click(button);
    EXPECT_EQ(calls, (Lines{"a", "appended"}));

    calls.clear();
    auto* other = UIEventTrigger::Get(Engine::GameObject::Create("Other"));
    bool appended = false;
    other->On(EventTriggerType::Submit, "a", [&](BaseEventData*) {
        calls.push_back("a");
        // `exchange` returns the old value, false on the first run alone. Without the flag the
        // second `OnSubmit` would append another entry.
        if (!std::exchange(appended, true))
            other->On(EventTriggerType::Submit, "appended", Record("appended"));
    });
    BaseEventData data(Engine::EventSystems::EventSystem::current());
    other->OnSubmit(data);
    EXPECT_EQ(calls, (Lines{"a"})) << "the other triggers read the length once";
    other->OnSubmit(data);
    // `calls` was not cleared between the two passes: "a" from the first, then "a" and "appended"
    // from the second.
    EXPECT_EQ(calls, (Lines{"a", "a", "appended"}));

    // A listener that empties the list: the pass reads nothing past its end.
    calls.clear();
    // The list now holds "a", "appended" and this entry. `appended` is already true, so "a" adds
    // nothing more, and this listener runs third and removes the very entry it is called from.
    other->On(EventTriggerType::Submit, "clears", [&](BaseEventData*) {
        calls.push_back("clears");
        other->Off(EventTriggerType::Submit);
    });
    other->OnSubmit(data);
    EXPECT_EQ(calls, (Lines{"a", "appended", "clears"}));
    EXPECT_TRUE(other->triggers().empty());
}

TEST_F(EventTriggersTest, AThrowingListener) {
    auto* caller = Engine::GameObject::Create("Caller");
    // Registered for a different object than the button that is clicked. The click would still
    // reach it, so its missing word shows that the dispatch stopped early.
    views->OnUI(EventTriggerType::PointerClick, caller, Record("global"));
    auto* button = UIButtonEventTrigger::Get(Engine::GameObject::Create("Button"));
    button->On(EventTriggerType::PointerClick, "throws",
               [](BaseEventData*) { throw std::runtime_error("listener failed"); });
    button->On(EventTriggerType::PointerClick, "after", Record("after"));
    {
        // The capture spans just the failing click. `Click` returns normally, so the trigger
        // itself catches the exception and logs it.
        TesselTest::LogCapture log;
        Click(button);
        EXPECT_EQ(log.Count("listener failed\r\n"), 1) << "the message, then the stack";
    }
    EXPECT_TRUE(calls.empty()) << "the dispatch ends: no later entry, no global UI event";
    // Removes both the throwing entry and the old "after". Otherwise the next click would throw
    // again before reaching the new one.
    button->Off(EventTriggerType::PointerClick);
    button->On(EventTriggerType::PointerClick, "after", Record("after"));
    Click(button);
    // The order also shows that a trigger's own entries run before the global event.
    EXPECT_EQ(calls, (Lines{"after", "global"})) << "the next event dispatches as usual";

    // The other triggers let the exception go back to the event system.
    auto* other = UIEventTrigger::Get(Engine::GameObject::Create("Other"));
    other->On(EventTriggerType::Submit, "throws", [](BaseEventData*) { throw std::runtime_error("other"); });
    BaseEventData data(Engine::EventSystems::EventSystem::current());
    EXPECT_THROW(other->OnSubmit(data), std::runtime_error);
}

TEST_F(EventTriggersTest, DestroyRunsTheEndCallbackOnce) {
    struct Case {
        const char* name;
        bool immediate;
    };
    // Both ways of destroying an object must lead to the same single call.
    for (const Case c : {Case{"Destroy", false}, Case{"DestroyImmediate", true}}) {
        SCOPED_TRACE(c.name);
        Engine::GameObject* object = Engine::GameObject::Create("Owner");
        auto* trigger = LuaUIEventTrigger::Get(object);
        int ended = 0;
        bool destroyedInside = false;
        // The lambda refers to locals of this loop turn, so it has to run before the turn ends.
        // `IsDestroy` is read inside it because the trigger is not to be used once its object is
        // gone.
        trigger->onDiposFunc = [&] {
            ++ended;
            destroyedInside = trigger->IsDestroy();
        };
        EXPECT_FALSE(trigger->IsDestroy());
        if (c.immediate)
            Engine::Object::DestroyImmediate(object);
        else
            Engine::Object::Destroy(object);
        // Two frames let a delayed `Destroy` finish. After `DestroyImmediate` they would bring a
        // second call to light.
        Step(2);
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(destroyedInside) << "cach is cleared before the callback";
    }
    // A trigger added without Get has no cach: it counts as destroyed.
    EXPECT_TRUE(Engine::GameObject::Create("Plain")->AddComponent<UIEventTrigger>()->IsDestroy());
}

TEST_F(EventTriggersTest, TwoGlobalListenersOnOneObjectRunOnAClickOfAnyButtonTrigger) {
    Engine::GameObject* caller = Engine::GameObject::Create("Caller");
    views->OnUI(EventTriggerType::PointerClick, caller, Record("first"));
    views->OnUI(EventTriggerType::PointerClick, caller, Record("second"));
    views->OnUI(EventTriggerType::PointerDown, caller, Record("down"));
    auto* elsewhere = UIButtonEventTrigger::Get(Engine::GameObject::Create("Elsewhere"));
    // The clicked object is not the one the listeners were registered for: a global listener
    // answers to the kind of event, not to the place of the click.
    Click(elsewhere);
    EXPECT_EQ(calls, (Lines{"first", "second"})) << "a trigger with no entries of its own";
    calls.clear();
    // If the caller's own trigger held these listeners as well, the list would have four words
    // instead of two.
    Click(LuaUIButtonEventTrigger::Get(caller, false));
    EXPECT_EQ(calls, (Lines{"first", "second"}))
        << "the caller's own trigger runs them once, from the global event";

    // One call removes both click listeners of the caller, since it names the kind and the object
    // but no single listener.
    views->OffUI(EventTriggerType::PointerClick, caller);
    calls.clear();
    Click(elsewhere);
    EXPECT_TRUE(calls.empty());
    PointerEventData data(Engine::EventSystems::EventSystem::current());
    // `Click` raises PointerClick alone, so the down event is raised by hand.
    elsewhere->OnPointerDown(data);
    EXPECT_EQ(calls, (Lines{"down"})) << "the other kind stays registered";

    // A caller destroyed meanwhile is dropped, not called.
    Engine::Object::DestroyImmediate(caller);
    calls.clear();
    // The down listener was never taken off with `OffUI`, so the destroyed caller is the one
    // reason for it to stay silent.
    elsewhere->OnPointerDown(data);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
