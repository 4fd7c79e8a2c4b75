// A script hook that raises, in every slot, with and without an armed open
// animation (whose completion then runs the step), in a view of a change or
// in a "once" window: afterwards navigation, the busy circle and the window
// are all accepted again, and a retry reuses the one view object made.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ViewsFixture.h"
#include "platform/scene/GameObject.h"
#include "views/ViewWindows.h"

namespace {

using namespace TesselFrameWork;

class ViewRecoveryTest : public TesselTest::ViewsFixture {
  public:
    // HallView from the node's first state, BookView two-way from it.
    void HallAndBook() {
        ASSERT_NE(views->AddViewTransition("HallView", Key("HallView"), "", "Entry", false), nullptr);
        ASSERT_NE(views->AddViewTransition("BookView", Key("BookView"), "HallView", "Entry", true), nullptr);
        views->TransView("HallView");
        Settle();
        ASSERT_EQ(StateName(), "HallView");
    }
    std::string StateName() const { return views->viewState ? views->viewState->s_name : ""; }
    // Opens the window "C" as a "once" window; true once its action ran.
    bool OpenOnce() {
        bool opened = false;
        views->PopWindow(
            Key("C"), "C", [&opened](ViewMono*) { opened = true; }, true);
        for (int i = 0; i < 10 && !opened; ++i)
            Step();
        return opened;
    }
    // Steps until no change runs and no "once" window opens.
    void UntilIdle() {
        for (int i = 0; i < 40 && (views->IsTransing() || views->isPoping); ++i)
            Step();
    }
    // The view objects named `name` under the view manager's roots.
    int ObjectsNamed(const std::string& name) const {
        int found = 0;
        for (Engine::Transform* root : {views->viewHideRoot.Get(), views->viewRoot.Get(),
                                        views->upperRoot.Get(), views->highestRoot.Get()})
            for (int i = 0; root && i < root->ChildCount(); ++i)
                found += root->GetChild(i)->gameObject()->Name() == name ? 1 : 0;
        return found;
    }
    // A request to `to` with a callback; the name of the view it was called
    // with. Between frames, the change runs until `to` has finished.
    std::string TransTo(const std::string& to) {
        std::string seen = "<not called>";
        views->TransView(to,
                         [&seen](ViewMono* view) { seen = view ? view->gameObject()->Name() : "<none>"; });
        for (int i = 0; i < 30 && views->IsTransing(); ++i) {
            Step();
            if (!views->IsTransing()) {
                EXPECT_TRUE(StateName() == to && views->viewState->runingType == State::RuningType::Finish)
                    << "the change to " << to << " ended early, in " << StateName();
            }
        }
        Settle();
        EXPECT_EQ(StateName(), to);
        return seen;
    }
};

enum class Target { View, OnceWindow };

TEST_F(ViewRecoveryTest, ARaisingHookNeverLocksNavigationTheCircleOrTheWindow) {
    const char* const slots[] = {"OnRefresh", "OnHide", "OnShowback", "OnReset", "OnFinish", "OnStart"};
    for (const char* slot : slots)
        for (const bool animated : {false, true})
            for (const Target target : {Target::View, Target::OnceWindow}) {
                const std::string hook = slot;
                // A window runs no OnHide, OnShowback or OnFinish.
                if (target == Target::OnceWindow && hook != "OnStart" && hook != "OnRefresh" &&
                    hook != "OnReset")
                    continue;
                SCOPED_TRACE(hook + (animated ? " with an armed animation" : "") +
                             (target == Target::View ? " in a view" : " in a once window"));
                TearDown();
                SetUp();
                HallAndBook();
                auto arm = [&] {
                    if (animated)
                        views->AddLoadingAnim({300, 0, 0});
                };
                if (target == Target::View) {
                    // The raising view's module and the request that runs the hook; a
                    // Pop plays the armed animation on the fade-in, a Trans on the fade-outs.
                    if (hook == "OnStart" || hook == "OnRefresh" || hook == "OnFinish") {
                        Run("raising = 'BookView." + hook + "'");
                        arm();
                        views->PopView("BookView", {}, false);
                    } else if (hook == "OnHide") {
                        Run("raising = 'HallView.OnHide'");
                        arm();
                        views->PopView("BookView", {}, true);
                    } else if (hook == "OnReset") {
                        Run("raising = 'HallView.OnReset'");
                        arm();
                        views->TransView("BookView");
                    } else {  // OnShowback, before a back navigation
                        views->PopView("BookView", {}, false);
                        Settle();
                        Run("raising = 'HallView.OnShowback'");
                        arm();
                        try {
                            views->PrepareBackView();
                        } catch (const std::exception&) {
                            // the script error reaches the caller
                        }
                        views->BackView();
                    }
                } else if (hook == "OnReset") {
                    EXPECT_TRUE(OpenOnce());
                    Run("raising = 'C.OnReset'");
                    arm();
                    views->CloseWindow(Key("C"), "C");
                } else {
                    Run("raising = 'C." + hook + "'");
                    arm();
                    EXPECT_FALSE(OpenOnce()) << "the raise ends the opening";
                }
                UntilIdle();
                Run("raising = nil");
                EXPECT_FALSE(views->isPoping);
                if (views->IsTransing()) {
                    ADD_FAILURE() << "isTransView or the machine's lock left set";
                    continue;
                }

                // At once (a pending step of the ended change must not meddle): there and back.
                const std::string from = StateName();
                const std::string other = from == "HallView" ? "BookView" : "HallView";
                EXPECT_EQ(TransTo(other), other);
                EXPECT_EQ(TransTo(from), from);
                EXPECT_TRUE(OpenOnce()) << "the window";
                bool circle = false;
                views->PopCircleView([&] { circle = true; }, -1);
                Step(2);
                EXPECT_TRUE(circle) << "the busy circle";
                views->CloseCircleView();
                Step(2);
                for (const char* name : {"HallView", "BookView", "C"})
                    EXPECT_EQ(ObjectsNamed(name), 1) << name;
            }
}

}  // namespace
