// The script face of views' input and of the animation components: argument
// counts and defaults of ViewMono's handlers, the gesture callbacks, AnimTool
// and CurveAnim, with pointers injected through the event system.
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/device/DeviceFacts.h"
#include "scripting/bindings/Wraps.h"
#include "views/CurveAnim.h"
#include "views/TouchReceiver.h"
#include "views/ViewsFixture.h"

namespace {

using namespace TesselFrameWork;

// Shows one view and exposes it and its button to Lua, so that script handlers can be driven by
// pointer events injected from C++.
class ViewInputBindingTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        // The bindings are installed before the base fixture's set-up, which has to find them in
        // place.
        InstallScriptBindings();
        ViewsFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        ViewMono* shown = ShowLeftView();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use view and
        // button without checking them.
        ASSERT_NE(shown, nullptr);
        view = shown;
        button = view->transform()->Find("Panel/Button")->gameObject();
        lua_State* L = host->Lua()->L();
        Engine::Binding::PushObject<ViewMono>(L, view);
        lua_setglobal(L, "view");
        Engine::Binding::PushObject<Engine::GameObject>(L, button);
        lua_setglobal(L, "button");
        Run("Click = Engine.EventSystems.EventTriggerType.PointerClick");
    }
    // An empty result means that the code ran through; otherwise it is the Lua error message.
    // Tests that expect an error compare against the empty string.
    std::string ErrorOf(const std::string& code) {
        auto status = host->Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }
    // The value travels through the global __result. Its text is copied before the pop, because
    // Lua only guarantees the pointer while the value is on the stack.
    std::string Eval(const std::string& expression) {
        Run("__result = tostring(" + expression + ")");
        lua_State* L = host->Lua()->L();
        lua_getglobal(L, "__result");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
    // Down and up at one point make a click. The position lies on the view's button at the 1080 x
    // 1920 resolution set above.
    void Tap() {
        auto* events = Engine::EventSystems::EventSystem::current();
        events->PointerDown(0, {270, 960});
        events->PointerUp(0, {270, 960});
        Step();
    }

    ViewMono* view = nullptr;
    Engine::GameObject* button = nullptr;
};

TEST_F(ViewInputBindingTest, HandlerCountsAndDefaults) {
    // The count of five includes the view itself, which the colon passes as the first argument.
    Run("n = 0; view:OnUI(Click, button, 'a', function(d) n = n + 1 end)");
    Tap();
    Tap();
    EXPECT_EQ(Eval("n"), "2") << "5 arguments: no throttle";
    // The second tap comes well within the throttle of 3, so it is dropped and the count stays at
    // 1.
    Run("m = 0; view:OnUI(Click, button, 'b', function(d) m = m + 1 end, 3, '')");
    Tap();
    Tap();
    EXPECT_EQ(Eval("m"), "1") << "7 arguments: the given throttle";
    EXPECT_NE(ErrorOf("view:OnUI(Click, button, 'c', function() end, 0, '', 1)")
                  .find("invalid arguments to method: TesselFrameWork.View.ViewMono.OnUI"),
              std::string::npos);
    // Drag is not an event that OnButtonUI handles; it answers false instead of raising.
    EXPECT_EQ(Eval("view:OnButtonUI(Engine.EventSystems.EventTriggerType.Drag, button, 'd', function() end)"),
              "false");
    EXPECT_EQ(Eval("view:IsOverGameObject(nil)"), "false");

    Run("view:OnScaleUI_Click(button, 's', function() end)");
    Engine::EventSystems::EventSystem::current()->PointerDown(0, {270, 960});
    // The scale is read while the pointer is still down, after a few frames for it to take effect.
    // The release that follows restores the button for the next case.
    Step(3);
    EXPECT_FLOAT_EQ(button->transform()->LocalScale().x, 0.9f) << "4 arguments: 0.9";
    Engine::EventSystems::EventSystem::current()->PointerUp(0, {270, 960});
    Step(3);
    Run("view:OnScaleUI_Click(button, 't', function() end, '', 0, 0.5)");
    // The press handler of 's' is stored under its name plus the event, hence sPointerDown. Left
    // in place, it would pull the scale to 0.9 while 't' asks for 0.5.
    Run("view:OffUI(Engine.EventSystems.EventTriggerType.PointerDown, button, 'sPointerDown')");
    Engine::EventSystems::EventSystem::current()->PointerDown(0, {270, 960});
    Step(3);
    EXPECT_FLOAT_EQ(button->transform()->LocalScale().x, 0.5f) << "7 arguments: its minScale";
    Engine::EventSystems::EventSystem::current()->PointerUp(0, {270, 960});
    Step(3);

    Run("drags = {}; view:OnDrag(button, 'g', function(v) drags[#drags + 1] = v.x .. ',' .. v.y end)");
    auto* events = Engine::EventSystems::EventSystem::current();
    events->PointerDown(0, {270, 960});
    events->PointerMove(0, {300, 1000});
    events->PointerUp(0, {300, 1000});
    Step();
    // The handler receives the movement, not the position: 300 - 270 = 30 and 1000 - 960 = 40. The
    // last entry is read, so the number of calls does not matter.
    EXPECT_EQ(Eval("drags[#drags]"), "30,40");
}

TEST_F(ViewInputBindingTest, GesturesAnimToolAndCurveAnim) {
    auto* receiver = button->AddComponent<TouchReceiver>();
    auto* tool = button->AddComponent<UITouchTool>();
    lua_State* L = host->Lua()->L();
    Engine::Binding::PushObject<UITouchTool>(L, tool);
    lua_setglobal(L, "tool");
    Run("tool.clickAction = function(x, y) clicked = x .. ',' .. y end");
    // The receiver picks up the touch tool on its own object during a frame; a tap before this
    // step would have no one to go to.
    Step();
    EXPECT_EQ(receiver->Processer(), tool);
    Tap();
    EXPECT_EQ(Eval("clicked"), "270,960");
    EXPECT_EQ(Eval("tool.Touch.RotateRatio"), "0.25");

    // Without an animator the length is 0 and the callback is dropped. The frames that follow
    // would reveal one that was merely delayed.
    EXPECT_EQ(Eval("TesselFrameWork.AnimTool.PlayAnimator(nil, 'Run', 0, 1, function() ran = true end)"),
              "0");
    Step(5);
    EXPECT_EQ(Eval("ran"), "nil") << "nothing scheduled";

    auto* curve = Engine::GameObject::Create("Curved")->AddComponent<CurveAnim>();
    Engine::Binding::PushObject<CurveAnim>(L, curve);
    lua_setglobal(L, "curve");
    EXPECT_EQ(Eval("curve.Duration"), "0");
    EXPECT_EQ(Eval("curve.IsPlaying"), "false");
    EXPECT_NE(ErrorOf("curve.Duration = 3"), "") << "read-only";
    // The order matters: the scale part is switched on first, ResetAnim then works out the
    // duration, which goes from 0 to 1, and Play starts it.
    Run("curve.ScaleAni = true; curve:ResetAnim(); curve:Play(false)");
    EXPECT_EQ(Eval("curve.Duration"), "1");
    EXPECT_EQ(Eval("curve.IsPlaying"), "true");
}

}  // namespace
