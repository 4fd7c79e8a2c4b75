// The windows and standard pop-ups of the view manager's script face: the
// prompt boxes' forms chosen by count, the network prompt's default buttons,
// the error router by number, the circle and tip, and the window members; every
// operation that takes a script handler runs it.
#include <gtest/gtest.h>

#include "platform/ui/CanvasText.h"
#include "scripting/bindings/Wraps.h"
#include "views/PromptBoxView.h"
#include "views/TipView.h"
#include "views/ViewsFixture.h"

namespace {

using namespace TesselFrameWork;

// Drives the pop-up operations from Lua source and checks them from two sides: script globals read
// back as text, and the view objects found in `views->allWindows`. SetUp leaves the view manager
// in the Lua global `vm`, which the scripts rely on, so a test is a series of pops whose results
// are read between them. ErrorOf serves calls that may be refused, Eval reads values, and Box
// finds a prompt to inspect or answer. Later pops in a test act on the windows that earlier ones
// left behind, so the order of the lines matters.
class ViewPopupBindingsTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        // The bindings go in before the fixture starts, and `vm` is set last because that line
        // already goes through the bound types.
        InstallScriptBindings();
        ViewsFixture::SetUp();
        Run("vm = TesselFrameWork.SingletonMono_TesselFrameWork_GameCenter.Instance.mViewManager");
    }
    // The error's first line ("" when the code runs).
    std::string ErrorOf(const std::string& code) {
        // The message is cut at its first line break so that tests can compare it whole. Without a
        // break, `find` gives npos and `substr` keeps the full text.
        auto status = host->Runtime()->DoBuffer(code, "=test", false);
        return status ? std::string() : status.message.substr(0, status.message.find('\n'));
    }
    std::string Eval(const std::string& expression) {
        // The value passes through the global `__result`, overwritten by each call. Because of
        // `tostring`, a nil comes back as the text "nil" and not as "".
        Run("__result = tostring(" + expression + ")");
        lua_State* L = host->Lua()->L();
        lua_getglobal(L, "__result");
        // `lua_tostring` gives null for anything but a string or number, and a std::string must
        // not be built from null. The text is copied before the pop, since Lua owns the buffer.
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }
    // Gives null both when no window has the key and when its view is no prompt box. It looks up
    // with `find`, so asking for a window doesn't add an empty record to the map.
    View::PromptBoxView* Box(const char* key) {
        const auto found = views->allWindows.find(key);
        return found == views->allWindows.end()
                   ? nullptr
                   : dynamic_cast<View::PromptBoxView*>(found->second.mono.Get());
    }
};

TEST_F(ViewPopupBindingsTest, PromptBoxFormsAreChosenByCount) {
    const std::string invalid = "invalid arguments to method: TesselFrameWork.ViewManager.";
    for (const char* name : {"PopSmallPromptBoxView", "PopPromptBoxView"}) {
        const std::string call = std::string("vm:") + name;
        // The colon call passes `vm` itself, so three written values count as 4. A nil counts too:
        // the call below writes eight values and arrives as 9.
        EXPECT_EQ(ErrorOf(call + "('T', 'C', 'OK')"), invalid + name) << "4 arguments";
        EXPECT_EQ(ErrorOf(call + "('T', 'C', 'Y', nil, 'N', nil, false, 1)"), invalid + name)
            << "9 arguments";
    }
    Run("vm:PopSmallPromptBoxView('T', 'C', 'OK', function() end)");
    View::PromptBoxView* small = Box(ViewManager::PROMPT_SMALL_BOX_VIEW);
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->cancleBtn->ActiveSelf()) << "5 arguments: one button";
    EXPECT_EQ(small->contentTxt->text(), "C") << "plain text";
    // Seven written values plus `vm` make 8; the last one asks for rich text, which is why the
    // check moves from `contentTxt` to `contentTextMesh`. `small` is not looked up again, so this
    // also relies on the second pop reusing the first box.
    Run("vm:PopSmallPromptBoxView('T', '<b>R</b>', 'Y', function() end, 'N', function() end, true)");
    EXPECT_TRUE(small->cancleBtn->ActiveSelf()) << "8 arguments: two buttons";
    EXPECT_EQ(small->contentTextMesh->text(), "<b>R</b>") << "the rich text asked for";
    Run("vm:PopPromptBoxView('T', 'C', 'Y', function() end, 'N', function() end)");
    ASSERT_NE(Box(ViewManager::PROMPT_BOX_VIEW), nullptr);
    EXPECT_TRUE(Box(ViewManager::PROMPT_BOX_VIEW)->cancleBtn->ActiveSelf()) << "7 arguments: two buttons";
    EXPECT_EQ(ErrorOf("vm:PopPromptBoxViewAndCloseAction('T', 'C', 'OK', function() end, function() end)"),
              "");
    // These calls check that both closing forms are accepted, with and without a handler. That the
    // handler runs is checked in EveryOperationRunsTheHandlersAScriptPasses.
    EXPECT_EQ(ErrorOf("vm:ClosePromptBoxView()"), "");
    EXPECT_EQ(ErrorOf("vm:ClosePromptBoxView(function() closed = (closed or 0) + 1 end)"), "");
}

TEST_F(ViewPopupBindingsTest, TheNetworkPromptWithContentAloneShowsOneRetry) {
    Run("vm:PopGeneralNetWorkErrorView('lost')");
    View::PromptBoxView* box = Box(ViewManager::PROMPT_BOX_VIEW);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->confirmBtnTxt->text(), "Retry");
    EXPECT_FALSE(box->cancleBtn->ActiveSelf()) << "no second callback, one button";
    // The second button depends on its callback, not on its label: here the label is nil but a
    // callback is given, so the button shows and takes the default text.
    Run("vm:PopGeneralNetWorkErrorView('lost', 'Again', function() end, nil, function() end)");
    EXPECT_EQ(box->cancleBtnTxt->text(), "Cancel") << "nil is filled with the default";
    EXPECT_TRUE(box->cancleBtn->ActiveSelf());
}

TEST_F(ViewPopupBindingsTest, TheErrorRouterTakesNumbersAndTheTipAndCircleTheirDefaults) {
    // This router takes its kind as a plain number, which the typed router refuses.
    Run("vm:PopErrorViewAndReportServerFormLua('Connect failed', 2)");
    const auto tip = views->allWindows.find(ViewManager::TIP_VIEW);
    ASSERT_NE(tip, views->allWindows.end());
    auto* view = dynamic_cast<View::TipView*>(tip->second.mono.Get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->contentTxt->text(), "Connect failed");
    EXPECT_EQ(ErrorOf("vm:PopErrorViewAndReportServerFormLua('boom', 3)"), "");
    EXPECT_EQ(ErrorOf("vm:PopTipView(nil)"), "");
    // With `vm` this is 4 arguments, more than the operation has a form for.
    EXPECT_EQ(ErrorOf("vm:PopTipView('a', 1, 2)"),
              "invalid arguments to method: TesselFrameWork.ViewManager.PopTipView");
    // `shown` is read with no Step in between, so the handler is expected to have run by the time
    // the script ends.
    Run("shown = false; vm:PopCircleView(function() shown = true end)");
    EXPECT_EQ(Eval("shown"), "true");
    Run("vm:CloseCircleView(function() closedCircle = true end)");
    EXPECT_EQ(Eval("closedCircle"), "true");
    EXPECT_EQ(ErrorOf("vm:PreLoadCircleView()"), "");
}

TEST_F(ViewPopupBindingsTest, TheTypedErrorRouterTakesOnlyValuesTheFrameworkHandedOver) {
    lua_State* L = host->Lua()->L();
    // The enum values are made in C++ because a script number is not accepted in their place. Each
    // push is followed by `lua_setglobal`, which pops the value and leaves the stack level.
    Engine::Binding::Convert<ClientExceptionType>::Push(L, ClientExceptionType::NETWORK_ERROR);
    lua_setglobal(L, "networkError");
    Engine::Binding::Convert<ClientExceptionType>::Push(L, ClientExceptionType::NETWORK_TIMEOUT);
    lua_setglobal(L, "timeout");
    Engine::Binding::Convert<CrashType>::Push(L, CrashType::UNSMOOTH);
    lua_setglobal(L, "unsmooth");
    // Argument numbers in the message count `vm` as #1 and the text as #2, so the kind is #3 and
    // the crash type #4.
    EXPECT_EQ(
        ErrorOf("vm:PopErrorViewAndReportServer('x', 2)"),
        "bad argument #3 to 'PopErrorViewAndReportServer' (TesselFrameWork.ClientExceptionType expected, got "
        "number)")
        << "a number is no kind";
    EXPECT_EQ(
        ErrorOf("vm:PopErrorViewAndReportServer('x', networkError, 2)"),
        "bad argument #4 to 'PopErrorViewAndReportServer' (TesselFrameWork.CrashType expected, got number)")
        << "nor a crash type";
    const std::string invalid =
        "invalid arguments to method: TesselFrameWork.ViewManager.PopErrorViewAndReportServer";
    // Both ends of the accepted range are tried: `vm` and 'x' make 2, and nine written values with
    // `vm` make 10.
    EXPECT_EQ(ErrorOf("vm:PopErrorViewAndReportServer('x')"), invalid) << "2 values";
    EXPECT_EQ(ErrorOf("vm:PopErrorViewAndReportServer('x', timeout, unsmooth, true, '', nil, '', nil, 1)"),
              invalid)
        << "10 values";

    Run("vm:PopErrorViewAndReportServer('Connect failed', networkError)");
    const auto tip = views->allWindows.find(ViewManager::TIP_VIEW);
    ASSERT_NE(tip, views->allWindows.end());
    auto* shown = dynamic_cast<View::TipView*>(tip->second.mono.Get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->contentTxt->text(), "Connect failed") << "3 values: a tip";
    Run("vm:PopErrorViewAndReportServer('hidden', timeout, unsmooth, false, 'Again', function() end, 'Stop',"
        " function() end)");
    View::PromptBoxView* box = Box(ViewManager::PROMPT_BOX_VIEW);
    ASSERT_NE(box, nullptr) << "9 values: the network prompt";
    EXPECT_EQ(box->confirmBtnTxt->text(), "Again");
    EXPECT_EQ(box->cancleBtnTxt->text(), "Stop");
    EXPECT_TRUE(box->cancleBtn->ActiveSelf());
}

TEST_F(ViewPopupBindingsTest, WindowMembersAndFields) {
    EXPECT_EQ(Eval("vm:CanCloseWindow()"), "true") << "the object alone, an empty stack";
    EXPECT_EQ(Eval("vm:GetCurrentShowWindowResKey()"), "");
    Run("vm:PopWindow('Art.Views.A', 'A', function(view) opened = view end, false, false, true)");
    // Opening takes frames, so the handler's `opened` and the window's state are read after
    // stepping.
    Step(2);
    EXPECT_EQ(Eval("opened ~= nil"), "true");
    EXPECT_EQ(Eval("vm.popViewName"), "A");
    // Read before the IsWindowShow call below, because that query changes the flag as a side
    // effect.
    EXPECT_EQ(Eval("vm.isBeingWindow"), "true");
    EXPECT_EQ(Eval("vm:GetCurrentWindownName()"), "A");
    EXPECT_EQ(Eval("vm:GetCurrentShowWindowResKey()"), "Art.Views.A");
    EXPECT_EQ(Eval("vm:CanCloseWindow('Art.Views.A')"), "true");
    EXPECT_EQ(Eval("vm:IsWindowShow('Art.Views.A')"), "true");
    EXPECT_EQ(Eval("vm.isBeingWindow"), "false") << "IsWindowShow clears it";
    Run("vm.popHotPackage = true; vm.windowFlag = true");
    // Written by the script and read on the C++ object, which shows that the setters reach the
    // manager itself and not a script-side field.
    EXPECT_TRUE(views->popHotPackage);
    EXPECT_TRUE(views->windowFlag);
    Run("vm:CloseWindow('Art.Views.A', 'A', function() closed = true end)");
    EXPECT_EQ(Eval("closed"), "true");
    EXPECT_EQ(Eval("vm.popViewName"), "");
    EXPECT_EQ(Eval("vm:CurrentPopWindow()"), "UI_StartLoadingPanel") << "the start scene's panel stays last";
}

// Every window and pop-up operation that takes script functions hands them over
// as callbacks: each handler runs when its box is answered, its window opens or
// closes, or its circle comes and goes.
TEST_F(ViewPopupBindingsTest, EveryOperationRunsTheHandlersAScriptPasses) {
    // Which button the test presses after the call. None means the handler has to run without an
    // answer.
    enum class Answer { None, Confirm, Cancel };
    struct Case {
        const char* call;
        Answer answer;
        // The key of the box to answer, null when nothing is pressed.
        const char* box;
        // Text put after "ran." to form the condition: "a and ran.b" becomes `ran.a and ran.b`,
        // true once both handlers have run.
        const char* ran;
    };
    // Named strings, because the table keeps their `c_str()` pointers and these must stay valid
    // through the loop.
    const std::string big = ViewManager::PROMPT_BOX_VIEW;
    const std::string small = ViewManager::PROMPT_SMALL_BOX_VIEW;
    // The order counts: the CloseWindow case closes the window that the case before it opened.
    const Case cases[] = {
        // First: a circle that has its record already is not loaded again, nor its handler called.
        {"vm:PreLoadCircleView(true, function() ran.a = true end)", Answer::None, nullptr, "a"},
        {"vm:PopWindow('Art.Views.A', 'A', function(view) ran.a = view ~= nil end)", Answer::None, nullptr,
         "a"},
        {"vm:CloseWindow('Art.Views.A', 'A', function() ran.a = true end)", Answer::None, nullptr, "a"},
        {"vm:PopPromptBoxView('T', 'C', 'OK', function() ran.a = true end)", Answer::Confirm, big.c_str(),
         "a"},
        {"vm:PopPromptBoxView('T', 'C', 'Y', function() end, 'N', function() ran.a = true end)",
         Answer::Cancel, big.c_str(), "a"},
        {"vm:PopSmallPromptBoxView('T', 'C', 'OK', function() ran.a = true end)", Answer::Confirm,
         small.c_str(), "a"},
        {"vm:PopSmallPromptBoxView('T', 'C', 'Y', function() end, 'N', function() ran.a = true end, false)",
         Answer::Cancel, small.c_str(), "a"},
        {"vm:PopGeneralNetWorkErrorView('lost', 'Retry', function() ran.a = true end, 'Cancel', function() "
         "end)",
         Answer::Confirm, big.c_str(), "a"},
        {"vm:PopGeneralNetWorkErrorView('lost', 'Retry', function() end, 'Cancel', function() ran.a = true "
         "end)",
         Answer::Cancel, big.c_str(), "a"},
        {"vm:PopErrorViewAndReportServerFormLua('hidden', 1, 1, true, 'Again', function() ran.a = true end, "
         "'Stop', function() end)",
         Answer::Confirm, big.c_str(), "a"},
        {"vm:PopCircleView(function() ran.a = true end, 0.1, function() ran.b = true end)", Answer::None,
         nullptr, "a and ran.b"},
        {"vm:CloseCircleView(function() ran.a = true end)", Answer::None, nullptr, "a"},
        {"vm:PopPromptBoxView('T', 'C', 'OK', function() end); vm:ClosePromptBoxView(function() ran.a = true "
         "end)",
         Answer::None, nullptr, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A new table for each case, so a flag set by an earlier handler can't pass for this
        // one's.
        Run("ran = {}");
        Run(c.call);
        Step(2);
        if (c.answer != Answer::None) {
            View::PromptBoxView* box = Box(c.box);
            ASSERT_NE(box, nullptr);
            if (c.answer == Answer::Confirm)
                box->Confirm(nullptr);
            else
                box->Cancle(nullptr);
        }
        // Waits up to 40 steps and stops as soon as the flag is set. An unset flag reads "nil", so
        // it can't be taken for "true". The wait leaves time for handlers that come later than the
        // call, such as the second one of PopCircleView.
        for (int i = 0; i < 40 && Eval(std::string("ran.") + c.ran) != "true"; ++i)
            Step();
        EXPECT_EQ(Eval(std::string("ran.") + c.ran), "true");
        // Takes down a circle the case may have left, so the next case starts without it.
        Run("vm:CloseCircleView()");
        Step(2);
    }
}

}  // namespace
