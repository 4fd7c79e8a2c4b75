// The view framework's script face: the view manager reached through the
// root, its argument forms and errors, the view state's constructors, the
// view hooks with the view as their first argument, and the triggers.
#include <gtest/gtest.h>

#include "scripting/bindings/Wraps.h"
#include "views/ViewsFixture.h"

namespace {

using namespace TesselFrameWork;

// Exercises navigation, view states and event triggers by running Lua chunks and then reading the
// globals those chunks set. SetUp stores the view manager as `vm`; GlobalObject supplies the scene
// objects that triggers attach to and must run before the chunk that names them. Navigation is
// given time with Settle between transitions, while the trigger tests dispatch by hand and read
// the counts straight away. The last test is about lifetime: event data kept by a script has to
// refuse use after its dispatch.
class ViewsBindingTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        InstallScriptBindings();
        ViewsFixture::SetUp();
        Run("vm = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance.mViewManager");
    }
    // Returns the whole message, which can hold more than the error itself, so callers search in
    // it with `find`. An empty string means the code ran.
    std::string ErrorOf(const std::string& code) {
        auto status = host->Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }
    // A scene object made here, as the script global `name`.
    void GlobalObject(const char* name) {
        // The same name serves as the object's name and the Lua global. `lua_setglobal` pops the
        // pushed handle, leaving the stack as it was.
        lua_State* L = host->Lua()->L();
        Engine::Binding::PushObject<Engine::GameObject>(L, Engine::GameObject::Create(name));
        lua_setglobal(L, name);
    }
    // Turns any script value into text: true gives "true" and nil gives "nil".
    std::string Eval(const std::string& expression) {
        Run("__result = tostring(" + expression + ")");
        lua_State* L = host->Lua()->L();
        lua_getglobal(L, "__result");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
};

TEST_F(ViewsBindingTest, ScriptsNavigateThroughTheRootsViewManager) {
    Run(R"(
        local hall = vm:AddViewTransition("HallView", "Art.Views.HallView", "", "Entry", false)
        vm:AddViewTransition("BookView", "Art.Views.BookView", "HallView", "Entry", true)
        vm:TransView("HallView")
    )");
    // The first transition has to be over before the second starts, or the state to go back to
    // would not be HallView yet.
    Settle();
    Run(R"(
        reached = nil
        vm:TransView("BookView", function(view) reached = view end)
    )");
    Settle();
    EXPECT_EQ(Eval("reached ~= nil and reached.isLuaStart"), "true");
    EXPECT_EQ(Eval("vm.viewStateName"), "BookView");
    // Either record of the earlier state will do: Lua's `or` falls through to `lastViewStateName`
    // when the back state's name is nil. A nil `backViewState` would raise an error instead.
    EXPECT_EQ(Eval("vm.viewState.backViewState.name or vm.lastViewStateName"), "HallView");
    EXPECT_EQ(Eval("vm.changeType == TesselFrameWork.ViewManager.ChangeType.Trans"), "true");
    Run("vm:BackView()");
    Settle();
    EXPECT_EQ(Eval("vm.changeType == TesselFrameWork.ViewManager.ChangeType.Back"), "true");
    EXPECT_EQ(Eval("vm.viewStateName"), "HallView");
    // The hooks get the view object itself.
    Run("HallView.OnRefresh = function(view, last) refreshedWith = view.isLuaStart end");
    // The hook was replaced after the view had opened, so this call also shows that the script
    // table is looked up at call time. `refreshedWith` turns true only if the first argument is
    // the view, as the string 'HallView' has no such field.
    Run("vm.viewState.view:OnRefresh('HallView')");
    EXPECT_EQ(Eval("refreshedWith"), "true");
}

TEST_F(ViewsBindingTest, ArgumentFormsAndErrors) {
    struct Case {
        const char* code;
        const char* error;  // "" when it runs
    };
    // In the first case the extra number makes a fourth argument, counting `vm`. A nil in the
    // callback's place is accepted, as the PopView case shows.
    const Case cases[] = {
        {"vm:TransView('A', nil, 1)", "invalid arguments to method: TesselFrameWork.ViewManager.TransView"},
        {"vm:TransView('A')", ""},
        {"vm:PopView('A', nil, true)", ""},
        {"TesselFrameWork.ViewState.New('Art.Views.A', 'x', 'y')",
         "invalid arguments to ctor method: TesselFrameWork.ViewState.New"},
        {"TesselFrameWork.TesselEvent.UIEventTrigger.Get(go):Off(Engine.EventSystems.EventTriggerType.Drag, "
         "'x', 1)",
         "invalid arguments to method: TesselFrameWork.TesselEvent.UIEventTrigger.Off"},
    };
    // The last case's script uses `go`, so it has to exist before the loop.
    GlobalObject("go");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string error = ErrorOf(c.code);
        // An empty expected text means the code must run; otherwise the text need only occur
        // somewhere in the message.
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
    EXPECT_EQ(Eval("TesselFrameWork.ViewManager.LayerType.Upper == "
                   "TesselFrameWork.ViewManager.LayerType.IntToEnum(1)"),
              "true");
}

TEST_F(ViewsBindingTest, ViewStateNewWithAKeyAndANodeMakesTheEntry) {
    // A node without states of its own.
    lua_State* L = host->Lua()->L();
    // The shared pointer made here is a temporary, so the script's handle is what keeps the node
    // alive afterwards.
    Engine::Binding::Push(L, std::make_shared<NodeState>());
    lua_setglobal(L, "node");
    Run(R"(made = TesselFrameWork.ViewState.New("Art.Views.A", node))");
    EXPECT_EQ(Eval("made.s_name"), "Entry");
    // The node began without states, so finding one under this name shows that the constructor
    // added an entry to the node it was given.
    EXPECT_EQ(Eval("node:GetState('New State 1') ~= nil"), "true");
    // With three arguments the middle one names the state, replacing the default "Entry".
    Run("named = TesselFrameWork.ViewState.New('Art.Views.B', 'B', node)");
    EXPECT_EQ(Eval("named.s_name"), "B");
}

TEST_F(ViewsBindingTest, ScriptTriggersNameTheirEntries) {
    GlobalObject("go");
    GlobalObject("n");
    // Two listeners go under one name and kind, the submit fires both, and a second submit follows
    // the removal. The sum tells which ran: 1 + 10 = 11, where a failed removal would give 22.
    Run(R"(
        t = TesselFrameWork.TesselEvent.LuaUIEventTrigger.Get(go)
        calls = 0
        first = t:On("submit", Engine.EventSystems.EventTriggerType.Submit, function() calls = calls + 1 end)
        second = t:On("submit", Engine.EventSystems.EventTriggerType.Submit, function() calls = calls + 10 end)
        t:OnSubmit(nil)
        emptied = t:Off("submit", Engine.EventSystems.EventTriggerType.Submit)
        unknown = t:Off("other", Engine.EventSystems.EventTriggerType.Submit)
        t:OnSubmit(nil)
    )");
    EXPECT_EQ(Eval("first"), "true");
    // False means that the entry was there already, not that the listener was refused: its 10 is
    // part of the sum below.
    EXPECT_EQ(Eval("second"), "false");
    EXPECT_EQ(Eval("calls"), "11");
    EXPECT_EQ(Eval("emptied"), "true");
    EXPECT_EQ(Eval("unknown"), "false");
    // An entry's key is the given name followed by the kind, "submit" + "Submit". The entry stays
    // after Off has emptied it.
    EXPECT_EQ(Eval("t:GetEntry(Engine.EventSystems.EventTriggerType.Submit, 'submitSubmit') ~= nil"), "true");
    // With false as second argument, Get looks for a trigger without adding one, so a bare object
    // gives nil.
    EXPECT_EQ(Eval("TesselFrameWork.TesselEvent.UIEventTrigger.Get(n, false)"), "nil");
}

TEST_F(ViewsBindingTest, TheTriggersVariableReadsAndReplacesTheEntries) {
    GlobalObject("go");
    // `saved` is taken before the list is replaced and must keep its entries alive. The first
    // submit meets an empty list and the second the restored one, so `calls` ends at 1; the Drag
    // listener's 10 would show up if kinds were mixed.
    Run(R"(
        local kinds = Engine.EventSystems.EventTriggerType
        t = TesselFrameWork.TesselEvent.LuaUIEventTrigger.Get(go)
        calls = 0
        t:On("a", kinds.Submit, function() calls = calls + 1 end)
        t:On("b", kinds.Drag, function() calls = calls + 10 end)
        count = t.triggers.Length
        saved = t.triggers
        t.triggers = {}
        emptied = t.triggers.Length
        t:OnSubmit(nil)
        t.triggers = saved
        t:OnSubmit(nil)
        found = t:GetEntry(kinds.Submit, "aSubmit") ~= nil
    )");
    EXPECT_EQ(Eval("count"), "2");
    EXPECT_EQ(Eval("emptied"), "0");
    EXPECT_EQ(Eval("calls"), "1") << "only after the saved entries came back";
    EXPECT_EQ(Eval("found"), "true");
    // A value that is no list is refused, and the message names the variable.
    EXPECT_NE(ErrorOf("t.triggers = 5").find("triggers"), std::string::npos);
}

TEST_F(ViewsBindingTest, EventDataIsGoneOnceItsDispatchEnds) {
    GlobalObject("go");
    GlobalObject("inner");
    GlobalObject("caller");
    // The outer listener stores its data in the global `kept` and dispatches the same data again
    // through `t2`. The end of that inner dispatch must not retire the handle, as the outer
    // listener still reads `used`. After the outer dispatch both a field and a method are tried,
    // inside `pcall` so that the chunk goes on and the messages can be read.
    Run(R"(
        local kinds = Engine.EventSystems.EventTriggerType
        t = TesselFrameWork.TesselEvent.LuaUIEventTrigger.Get(go)
        t2 = TesselFrameWork.TesselEvent.LuaUIEventTrigger.Get(inner)
        t2:On("inner", kinds.Submit, function(d) innerSame = rawequal(d, kept) end)
        t:On("outer", kinds.Submit, function(data)
            kept = data
            usedBefore = data.used
            data:Use()
            t2:OnSubmit(data)
            usedAfter = data.used
        end)
        t:OnSubmit(nil)
        fieldOk, fieldError = pcall(function() return kept.used end)
        methodOk, methodError = pcall(function() kept:Use() end)
    )");
    EXPECT_EQ(Eval("usedBefore"), "false");
    EXPECT_EQ(Eval("innerSame"), "true") << "a nested dispatch of the same data shares its handle";
    EXPECT_EQ(Eval("usedAfter"), "true") << "and leaves it usable in the outer listener";
    EXPECT_EQ(Eval("fieldOk"), "false");
    EXPECT_NE(Eval("fieldError")
                  .find("attempt to use Engine.EventSystems.BaseEventData after the call it was "
                        "lent to"),
              std::string::npos)
        << Eval("fieldError");
    EXPECT_EQ(Eval("methodOk"), "false");
    EXPECT_NE(Eval("methodError").find("after the call it was lent to"), std::string::npos)
        << Eval("methodError");

    // Pointer data of the global UI event, made on the dispatcher's stack, twice at one address.
    Run(R"(
        seen = {}
        vm:OnUI(Engine.EventSystems.EventTriggerType.PointerClick, caller, function(data)
            seen[#seen + 1] = data
            fresh = #seen == 1 or not rawequal(data, seen[1])
            x = data.position.x
        end)
    )");
    // The click happens on another object than `caller`, since the handler was registered for the
    // global event.
    auto* clicked = TesselEvent::UIButtonEventTrigger::Get(Engine::GameObject::Create("Clicked"));
    for (int i = 0; i < 2; ++i) {
        // Declared inside the loop, so it is destroyed each turn and the next one can take the
        // same address. A handle remembered by address would then come back stale, which `fresh`
        // would show.
        Engine::EventSystems::PointerEventData data(Engine::EventSystems::EventSystem::current());
        clicked->OnPointerClick(data);
        EXPECT_EQ(Eval("fresh"), "true");
    }
    EXPECT_EQ(Eval("#seen"), "2");
    EXPECT_EQ(Eval("x"), "0");
    // Both stored handles are tried after the loop, so the second dispatch must not have revived
    // the first.
    EXPECT_NE(ErrorOf("return seen[1].position").find("after the call it was lent to"), std::string::npos);
    EXPECT_NE(ErrorOf("return seen[2].pointerId").find("after the call it was lent to"), std::string::npos);
}

}  // namespace
