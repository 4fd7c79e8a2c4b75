// Windows over the view scene: the stack and the top window's name, the
// back-key rule CanCloseWindow, re-opening an open window, "once" requests,
// a failed load, and the back key's route to the script modules.
#include <gtest/gtest.h>

#include "ViewsFixture.h"
#include "core/device/DeviceBridge.h"
#include "platform/input/Input.h"
#include "support/LogCapture.h"
#include "views/ViewWindows.h"

namespace {

using namespace TesselFrameWork;
using Lines = std::vector<std::string>;

// Keeps the crash reports in memory so that a test can read the text of a script error raised by a
// key press.
class CrashBridge : public DeviceBridge {
  public:
    std::vector<std::string> reports;
    void ReportCrash(const std::string& log) override { reports.push_back(log); }
};

class ViewWindowsTest : public TesselTest::ViewsFixture {
  public:
    // Opens the window of the view template `name` as `viewName`; true once its action ran.
    bool Open(const std::string& name, const std::string& viewName, bool once = false, bool back = false,
              bool cannotback = false) {
        bool opened = false;
        views->PopWindowOf<ViewMono>(
            Key(name), viewName, once, true, [&opened](ViewMono*) { opened = true; }, back, cannotback);
        // A dropped request never runs its action, so after ten frames the answer is false. The
        // windowFlag test relies on that to prove a request was refused.
        for (int i = 0; i < 10 && !opened; ++i)
            Step();
        return opened;
    }
    void Close(const std::string& name, const std::string& viewName) {
        bool closed = false;
        // The action has to run before CloseWindow returns, as no frame is stepped before the
        // assertion. For a window that was never loaded it does not run, so such a case must call
        // CloseWindow directly.
        views->CloseWindow(Key(name), viewName, [&] { closed = true; });
        ASSERT_TRUE(closed);
    }
    // Brings the view state to HallView and empties the hook list, so later expectations see only
    // what happens after the hall is up.
    void Hall() {
        ASSERT_NE(views->AddViewTransition("HallView", Key("HallView"), "", "Entry", false), nullptr);
        views->TransView("HallView");
        Settle();
        ASSERT_EQ(views->viewState ? views->viewState->s_name : "", "HallView");
        ClearHooks();
    }
    void Escape() {
        // The key press is seen by the one frame that follows; a further Step without a new
        // SetKeyDown routes nothing.
        Engine::Input::SetKeyDown(Engine::KeyCode::Escape);
        Step();
    }
};

TEST_F(ViewWindowsTest, TheStackNamesTheTopWindowAndReopeningKeepsItsRecord) {
    ASSERT_TRUE(Open("A", "A", false, true));
    ASSERT_TRUE(Open("B", "B"));
    EXPECT_EQ(views->popViewName, "B");
    EXPECT_TRUE(views->isBeingWindow);
    ASSERT_EQ(views->windowStacks.size(), 2u);
    // The second of two records carries index 2, one more than its position in the vector.
    EXPECT_EQ(views->windowStacks[1]._index, 2);
    EXPECT_EQ(views->GetCurrentShowWindowResKey(), Key("B"));
    // The first opening logs no OnAwake for either window; that hook comes with the next opening
    // of the same window.
    EXPECT_EQ(Logged(), (Lines{"A.OnStart -", "A.OnRefresh -", "B.OnStart -", "B.OnRefresh -"}));
    EXPECT_EQ(views->allWindows.at(Key("A")).mono->transform()->Parent(), views->upperRoot.Get());
    ClearHooks();

    // This time the back flag is left false, but the record from the first opening still says
    // true. Re-opening changes the top name to A while the order and flags of the stack stay as
    // they were.
    ASSERT_TRUE(Open("A", "A"));
    EXPECT_EQ(Logged(), (Lines{"A.OnAwake -"})) << "its first awake, no refresh while it is open";
    ASSERT_EQ(views->windowStacks.size(), 2u) << "its old record stays";
    EXPECT_EQ(views->windowStacks[0]._resKey, Key("A"));
    EXPECT_TRUE(views->windowStacks[0]._isAndroidBack);
    EXPECT_EQ(views->popViewName, "A");
    ClearHooks();

    // With a key, the answer follows that window's own record: A was opened with the back flag, B
    // was not, and C has no record that could refuse.
    EXPECT_TRUE(views->CanCloseWindow(Key("A")));
    EXPECT_FALSE(views->CanCloseWindow(Key("B"))) << "opened without the back key";
    EXPECT_TRUE(views->CanCloseWindow(Key("C"))) << "no open record";
    Close("B", "B");
    EXPECT_EQ(views->popViewName, "A");
    // A closed window is moved under the hidden root and stays in allWindows, which is why the
    // next opening can reuse it.
    EXPECT_EQ(views->allWindows.at(Key("B")).mono->transform()->Parent(), views->viewHideRoot.Get());
    Close("A", "A");
    EXPECT_EQ(views->popViewName, "");
    EXPECT_FALSE(views->isBeingWindow);
    EXPECT_EQ(views->GetCurrentShowWindowResKey(), "");
    EXPECT_EQ(Logged(), (Lines{"B.OnReset -", "A.OnReset -"}));
    ClearHooks();

    ASSERT_TRUE(Open("B", "B"));
    EXPECT_EQ(Logged(), (Lines{"B.OnAwake -", "B.OnRefresh -"}))
        << "back from the hidden root: refreshed, not started again";
    // The order of these two checks matters: the call answers true and clears isBeingWindow as a
    // side effect, so the flag is read afterwards.
    EXPECT_TRUE(views->IsWindowShow(Key("B")));
    EXPECT_FALSE(views->isBeingWindow) << "IsWindowShow clears the flag even when it answers true";
    EXPECT_FALSE(views->IsWindowShow(Key("C")));
}

TEST_F(ViewWindowsTest, AWindowThatForbidsBackBlocksEveryKey) {
    ASSERT_TRUE(Open("A", "A", false, true));
    ASSERT_TRUE(Open("B", "TipView", false, false, true));
    // The empty key, the back-enabled A, the tip itself and the unopened C are all refused,
    // because one record with cannotback overrules whatever the asked window allows.
    for (const std::string& key : {std::string(), Key("A"), Key("B"), Key("C")})
        EXPECT_FALSE(views->CanCloseWindow(key)) << "key '" << key << "'";
    Close("B", "TipView");
    EXPECT_TRUE(views->CanCloseWindow(""));
    EXPECT_TRUE(views->CanCloseWindow(Key("A")));

    bool called = false;
    views->CloseWindow(Key("C"), "C", [&] { called = true; });
    EXPECT_FALSE(called) << "a window never loaded: no action";
}

TEST_F(ViewWindowsTest, OnceRequestsWaitForTheFirstAndAFailedLoadCanBeAskedAgain) {
    int opened = 0;
    // Three requests are made before any frame runs. The first sets isPoping, the second is
    // dropped because a once request is pending, and the third is dropped because A's record is
    // still loading, so opened ends at 1, not 3.
    views->PopWindow(
        Key("A"), "A", [&](ViewMono*) { ++opened; }, true);
    views->PopWindow(
        Key("B"), "B", [&](ViewMono*) { ++opened; }, true);
    views->PopWindow(Key("A"), "A", [&](ViewMono*) { ++opened; });
    EXPECT_TRUE(views->isPoping);
    Step(6);
    EXPECT_EQ(opened, 1) << "the second once request and the one for a loading record are dropped";
    EXPECT_FALSE(views->isPoping);
    EXPECT_EQ(views->allWindows.count(Key("B")), 0u);

    TesselTest::LogCapture log;
    // The failure leaves a record for the key with isLoading false. That is what separates it from
    // the dropped request for A above: the second attempt loads again and the log count goes from
    // 1 to 2.
    views->PopWindow(
        Key("Missing"), "Missing", [&](ViewMono*) { ++opened; }, true);
    Step(6);
    EXPECT_EQ(log.Count(View::ViewLoaderHelper::kLoadFailed), 1);
    EXPECT_FALSE(views->isPoping) << "a failed once request lets the next one in";
    EXPECT_FALSE(views->allWindows.at(Key("Missing")).isLoading);
    views->PopWindow(
        Key("Missing"), "Missing", [&](ViewMono*) { ++opened; }, true);
    Step(6);
    EXPECT_EQ(log.Count(View::ViewLoaderHelper::kLoadFailed), 2) << "asked again, loaded again";
    ASSERT_TRUE(Open("B", "B", true));
    // Open uses a flag of its own, so this counter still holds only the very first window.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(views->isTransView) << "a window's failure is no transition's";
}

// Back navigation closes the tip first; the tip's close never takes an armed open animation.
TEST_F(ViewWindowsTest, BackNavigationClosesTheTip) {
    struct Case {
        const char* name;
        std::function<void(ViewManager*)> act;
        const char* state;  // the view state afterwards
    };
    // All three acts close the tip. Only BackView also leaves the book, so it ends on HallView
    // while the other two stay on BookView.
    const Case cases[] = {
        {"PrepareBackView", [](ViewManager* v) { v->PrepareBackView(); }, "BookView"},
        {"BackView", [](ViewManager* v) { v->BackView(); }, "HallView"},
        {"CloseTipViewWithAnArmedAnimation",
         [](ViewManager* v) {
             // The animation is armed before the close; if the tip's close used it up, anim would
             // be null at the end of the case.
             v->AddLoadingAnim({300, 0, 0});
             v->CloseTipView();
         },
         "BookView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh scene, and the test framework has already run SetUp once, so the
        // old scene is torn down first. SetUp assigns views anew, which is why the acts take the
        // manager as an argument.
        TearDown();
        SetUp();
        Hall();
        ASSERT_NE(views->AddViewTransition("BookView", Key("BookView"), "HallView", "Entry", true), nullptr);
        views->PopView("BookView", {}, false);
        Settle();
        views->PopTipView("tip on the book");
        Step();
        ASSERT_EQ(views->GetCurrentWindownName(), "TipView");
        // Proves that the tip blocks the back key before the act, so the true answer after it can
        // only come from the tip's record leaving.
        ASSERT_FALSE(views->CanCloseWindow());
        c.act(views);
        // Checked before Settle, so the record must go inside the call; the same check after the
        // settling shows that nothing puts it back.
        EXPECT_TRUE(views->windowStacks.empty()) << "the tip's record goes at once";
        EXPECT_TRUE(views->CanCloseWindow());
        Settle();
        Step(10);
        EXPECT_EQ(views->viewState->s_name, c.state);
        EXPECT_TRUE(views->windowStacks.empty());
        if (std::string(c.name) == "CloseTipViewWithAnArmedAnimation") {
            EXPECT_NE(views->anim, nullptr) << "still armed for the next view's fade";
        }
    }
}

// An open window or tip whose object is destroyed leaves the window stack.
TEST_F(ViewWindowsTest, ADestroyedWindowAndTipLeaveTheStack) {
    ASSERT_TRUE(Open("A", "A", false, true));
    views->PopTipView("a tip");
    Step();
    ASSERT_EQ(views->windowStacks.size(), 2u);
    ASSERT_FALSE(views->CanCloseWindow());
    // DestroyImmediate takes effect without a frame, so the stack and the names must be right
    // directly after the loop. The tip goes first, then the window below it, which covers removal
    // from the top and removal of the last record.
    for (const std::string& key : {std::string(ViewManager::TIP_VIEW), Key("A")})
        Engine::Object::DestroyImmediate(views->allWindows.at(key).mono->gameObject());
    EXPECT_TRUE(views->windowStacks.empty());
    EXPECT_TRUE(views->CanCloseWindow());
    EXPECT_EQ(views->popViewName, "");
    EXPECT_FALSE(views->isBeingWindow);
    bool closed = false;
    // The destroyed window counts as never loaded: the close finds no view and its action is not
    // run.
    views->CloseWindow(Key("A"), "A", [&] { closed = true; });
    EXPECT_FALSE(closed) << "no view to close";
    ASSERT_TRUE(Open("A", "A")) << "made anew";
    EXPECT_EQ(views->GetCurrentShowWindowResKey(), Key("A"));
}

TEST_F(ViewWindowsTest, WindowFlagDropsRequestsWhileAWindowShows) {
    ASSERT_TRUE(Open("A", "A"));
    // The flag refuses B only while A is showing. Once A is closed the next request gets through
    // and clears the flag, so it does not have to be reset by hand.
    views->windowFlag = true;
    EXPECT_FALSE(Open("B", "B"));
    EXPECT_TRUE(views->windowFlag);
    Close("A", "A");
    ASSERT_TRUE(Open("B", "B"));
    EXPECT_FALSE(views->windowFlag);
}

TEST_F(ViewWindowsTest, TheBackKeyGoesToTheTopWindowsModule) {
    // Every handler appends to the list back, so the text shows which modules were asked and in
    // which order. The comparisons with the module table check that it arrives as the first
    // argument. ViewTool gets a name instead.
    Run(R"(
back = {}
TermsCtrl = {OnKeyBack = function() back[#back + 1] = "Terms" end}
PrivacyCtrl = {OnKeyBack = function() back[#back + 1] = "Privacy" end}
PrivacyClauseCtrl = {CallLuaIsPopBing = function(t)
  back[#back + 1] = "Clause " .. tostring(t == PrivacyClauseCtrl)
  return clauseUp == true
end}
ShopWindow = {OnKeyBack = function(t)
  if shopRaises then error("shop failed") end
  back[#back + 1] = "Shop " .. tostring(t == ShopWindow)
end}
ViewTool = {OnKeyBack = function(name) back[#back + 1] = "ViewTool " .. tostring(name) end}
)");
    // Returns what was recorded since the last call and empties the list. The text is copied into
    // a std::string before the pop, because Lua's pointer is only good while the value is on the
    // stack.
    auto route = [&] {
        Run("backText = table.concat(back, ',') back = {}");
        lua_State* L = host->Lua()->L();
        lua_getglobal(L, "backText");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    };
    Hall();
    ASSERT_TRUE(Open("A", "ShopWindow"));
    Escape();
    // clauseUp is still nil, so the clause module answers false and the key travels on to the
    // window's module, found under the view name ShopWindow and not under the template key A.
    EXPECT_EQ(route(), "Terms,Privacy,Clause true,Shop true");
    Step();
    EXPECT_EQ(route(), "") << "once per key press";

    // With true the clause module takes the key for itself and the window's module is not called.
    Run("clauseUp = true");
    Escape();
    EXPECT_EQ(route(), "Terms,Privacy,Clause true");
    Run("clauseUp = false");

    views->isTransView = true;
    Escape();
    EXPECT_EQ(route(), "") << "nothing during a transition";
    views->isTransView = false;

    // The bridge is a local object, so it is removed right after the key press. That comes before
    // the assertions, since a failed ASSERT returns early and would leave a pointer to a dead
    // object installed.
    CrashBridge bridge;
    DeviceBridge::Install(&bridge);
    Run("shopRaises = true");
    Escape();
    DeviceBridge::Install(nullptr);
    ASSERT_EQ(bridge.reports.size(), 1u);
    EXPECT_NE(bridge.reports[0].find("shop failed"), std::string::npos) << bridge.reports[0];
    EXPECT_NE(bridge.reports[0].find("\n"), std::string::npos);
    Run("shopRaises = false");
    // The modules asked before the shop window recorded their names before the error; this call
    // throws those entries away so the next expectation starts empty.
    route();

    Close("A", "ShopWindow");
    // Template B is opened under the name TipView. For that name the key goes to ViewTool with the
    // view state's name, HallView, which is why the test began in the hall.
    ASSERT_TRUE(Open("B", "TipView"));
    Escape();
    EXPECT_EQ(route(), "Terms,Privacy,Clause true,ViewTool HallView")
        << "a tip on top: the view state's tool";
}

}  // namespace
