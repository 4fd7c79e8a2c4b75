// The view framework's script face: the view manager reached through the
// root, its argument forms and errors, the view state's constructors, the
// view hooks with the view as their first argument, and the triggers.
#include <gtest/gtest.h>

#include "scripting/bindings/Wraps.h"
#include "views/ViewsFixture.h"

namespace {

using namespace TesselFrameWork;

class ViewsBindingTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        InstallScriptBindings();
        ViewsFixture::SetUp();
        Run("vm = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance.mViewManager");
    }
    std::string ErrorOf(const std::string& code) {
        auto status = host->Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }
    // A scene object made here, as the script global `name`.
    void GlobalObject(const char* name) {
        lua_State* L = host->Lua()->L();
        Engine::Binding::PushObject<Engine::GameObject>(L, Engine::GameObject::Create(name));
        lua_setglobal(L, name);
    }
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
    Settle();
    Run(R"(
        reached = nil
        vm:TransView("BookView", function(view) reached = view end)
    )");
    Settle();
    EXPECT_EQ(Eval("reached ~= nil and reached.isLuaStart"), "true");
    EXPECT_EQ(Eval("vm.viewStateName"), "BookView");
    EXPECT_EQ(Eval("vm.viewState.backViewState.name or vm.lastViewStateName"), "HallView");
    EXPECT_EQ(Eval("vm.changeType == TesselFrameWork.ViewManager.ChangeType.Trans"), "true");
    Run("vm:BackView()");
    Settle();
    EXPECT_EQ(Eval("vm.changeType == TesselFrameWork.ViewManager.ChangeType.Back"), "true");
    EXPECT_EQ(Eval("vm.viewStateName"), "HallView");
    // The hooks get the view object itself.
    Run("HallView.OnRefresh = function(view, last) refreshedWith = view.isLuaStart end");
    Run("vm.viewState.view:OnRefresh('HallView')");
    EXPECT_EQ(Eval("refreshedWith"), "true");
}

TEST_F(ViewsBindingTest, ArgumentFormsAndErrors) {
    struct Case {
        const char* code;
        const char* error;  // "" when it runs
    };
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
    GlobalObject("go");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string error = ErrorOf(c.code);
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
    Engine::Binding::Push(L, std::make_shared<NodeState>());
    lua_setglobal(L, "node");
    Run(R"(made = TesselFrameWork.ViewState.New("Art.Views.A", node))");
    EXPECT_EQ(Eval("made.s_name"), "Entry");
    EXPECT_EQ(Eval("node:GetState('New State 1') ~= nil"), "true");
    Run("named = TesselFrameWork.ViewState.New('Art.Views.B', 'B', node)");
    EXPECT_EQ(Eval("named.s_name"), "B");
}

TEST_F(ViewsBindingTest, ScriptTriggersNameTheirEntries) {
    GlobalObject("go");
    GlobalObject("n");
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
    EXPECT_EQ(Eval("second"), "false");
    EXPECT_EQ(Eval("calls"), "11");
    EXPECT_EQ(Eval("emptied"), "true");
    EXPECT_EQ(Eval("unknown"), "false");
    EXPECT_EQ(Eval("t:GetEntry(Engine.EventSystems.EventTriggerType.Submit, 'submitSubmit') ~= nil"), "true");
    EXPECT_EQ(Eval("TesselFrameWork.TesselEvent.UIEventTrigger.Get(n, false)"), "nil");
}

}  // namespace
