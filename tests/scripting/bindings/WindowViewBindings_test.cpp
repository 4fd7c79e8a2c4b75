// The script face of the download message window and the open animations:
// mWindowView (loaded on first read, read-only), ShowBoxMessage's defaults
// and counts, the holder's calls, and arming and disarming the animations.
#include <gtest/gtest.h>

#include "platform/ui/CanvasText.h"
#include "scripting/bindings/Wraps.h"
#include "views/OpenAnims.h"
#include "views/ViewsFixture.h"
#include "views/WindowView.h"

namespace {

using namespace TesselFrameWork;

// The fixture's base supplies Run, Step, the script host and the views object. The helpers below
// turn script results into strings that the tests can compare.
class WindowViewBindingTest : public TesselTest::ViewsFixture {
  public:
    // The bindings go in before the base set-up runs. vm is assigned last and as a global, so the
    // later Run and Eval chunks reach the same view manager.
    void SetUp() override {
        InstallScriptBindings();
        ViewsFixture::SetUp();
        Run("vm = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance.mViewManager");
    }
    // An empty string means the chunk ran without error, so a test either compares with "" or
    // searches the message.
    std::string ErrorOf(const std::string& code) {
        auto status = host->Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message;
    }
    // Wrapping in tostring lets booleans and nil come back as text too, so a true field reads as
    // "true". The text is copied before the pop, because Lua keeps the pointer valid only while
    // the value is held.
    std::string Eval(const std::string& expression) {
        Run("__result = tostring(" + expression + ")");
        lua_State* L = host->Lua()->L();
        lua_getglobal(L, "__result");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
    // Needs a loaded window. A path that finds nothing gives false, just like an object that is
    // inactive itself or under an inactive parent.
    bool Active(const std::string& path) {
        Engine::Transform* part = views->windowView->transform()->Find(path);
        return part && part->gameObject()->ActiveInHierarchy();
    }
};

TEST_F(WindowViewBindingTest, TheWindowIsReadOnlyAndShowsItsModesByCount) {
    // Checked from C++, since a script read of mWindowView would load the window.
    EXPECT_EQ(views->windowView.Get(), nullptr);
    Run("w = vm.mWindowView");
    ASSERT_NE(views->windowView.Get(), nullptr) << "the first read loads it";
    EXPECT_EQ(Eval("w == vm.mWindowView"), "true");
    EXPECT_NE(ErrorOf("vm.mWindowView = nil").find("'TesselFrameWork.ViewManager.mWindowView' is read-only"),
              std::string::npos);

    Run("w:ShowBoxMessage()");
    EXPECT_TRUE(Active("NotReachable")) << "the object alone: no network";
    EXPECT_EQ(Eval("w.isRender"), "true");
    // hit is read with no Step in between, so the callback has to run inside the call.
    Run("hit = 0; w:ShowBoxMessage('1.1.1.0', function() hit = hit + 1 end, 5)");
    EXPECT_EQ(Eval("hit"), "1") << "mode 5 continues at once";
    EXPECT_EQ(ErrorOf("w:ShowBoxMessage('1.1.1.0', nil, 5)"), "") << "nil: nothing to continue";
    Run("w:ShowBoxMessage('1.1.1.0', function() hit = hit + 1 end, 121, '0', 'custom', {'OK'}, '0')");
    Engine::Transform* label = views->windowView->transform()->Find("NotReachable/Btn_Comfirm/Text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->gameObject()->GetComponent<Engine::UI::Text>()->text(), "OK");
    EXPECT_FALSE(Active("NotReachable/Btn_Refresh"));
    Run("w:ShowBoxMessage('1.1.1.0', nil, 4, '35.2', '', nil, '12.5')");
    EXPECT_TRUE(Active("UpdateChoice"));
    // The receiver w counts too: one plus the eight values written here makes 9. The nils in the
    // middle keep their places because later values follow them.
    EXPECT_NE(ErrorOf("w:ShowBoxMessage('1.1.1.0', nil, 4, '1', '', nil, '0', 'extra')")
                  .find("invalid arguments to method: TesselFrameWork.WindowView.ShowBoxMessage"),
              std::string::npos)
        << "9 values";
    Run("w:Hide()");
    EXPECT_EQ(Eval("w.isRender"), "false");

    Run("loaded = false; vm:LoadWindowView(function() loaded = true end)");
    EXPECT_EQ(Eval("loaded"), "true");
    Run("vm:DestroyWindowView()");
    EXPECT_EQ(views->windowView.Get(), nullptr);
    Step();
    EXPECT_EQ(Eval("vm.mWindowView ~= nil"), "true") << "made anew on the next read";
}

TEST_F(WindowViewBindingTest, ScriptsArmAndDisarmTheOpenAnimations) {
    lua_State* L = host->Lua()->L();
    // Pushed with its C++ type and stored as a global, so that the snippets can pass it as an
    // ordinary argument.
    Engine::Binding::PushObject<Engine::Transform>(L, Engine::GameObject::Create("Cover")->transform());
    lua_setglobal(L, "cover");
    Run("vm:AddBookAnim(cover)");
    EXPECT_NE(std::dynamic_pointer_cast<View::BookOpenAnim>(views->anim), nullptr);
    EXPECT_EQ(Eval("vm.anim ~= nil"), "true");
    // The book animation is still armed here, so arming another one has to replace it.
    Run("vm:AddRankingAnim(cover, function(object) before = object.name end)");
    EXPECT_NE(std::dynamic_pointer_cast<View::Anim::RankingOpenAnim>(views->anim), nullptr);
    Run("vm:AddLoadingAnim(Engine.Vector3(1, 2, 3))");
    auto slide = std::dynamic_pointer_cast<View::Anim::SlideLoadAnim>(views->anim);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->targetPos, Engine::Vector3(1, 2, 3));
    Run("vm:RemoveBookAni()");
    EXPECT_EQ(views->anim, nullptr);
    EXPECT_NE(ErrorOf("vm:AddBookAnim()"), "");

    Run("vm:AddRankingAnim(cover, function(object) before = object.name end)");
    Engine::Binding::PushObject<Engine::GameObject>(L, Engine::GameObject::Create("Ranking"));
    lua_setglobal(L, "opened");
    Run("done = false; vm:PlayAnim(opened, function() done = true end)");
    EXPECT_EQ(Eval("before"), "Ranking");
    // The limit of 20 steps turns an animation that never finishes into a failed check instead of
    // an endless loop.
    for (int i = 0; i < 20 && Eval("done") != "true"; ++i)
        Step();
    EXPECT_EQ(Eval("done"), "true");
    // No remove call was made: playing to the end disarms the animation.
    EXPECT_EQ(Eval("vm.anim == nil"), "true");
}

}  // namespace
