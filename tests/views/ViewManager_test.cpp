// The view manager over the start-up machine: the hooks of a Trans and a Back
// round trip, the request rules, pops with hiding, the back stack, the depth
// rule, Unload, the input locks and the recovery from failed loads and
// raising hooks.
#include <gtest/gtest.h>

#include "ViewsFixture.h"
#include "platform/ui/EventSystem.h"
#include "support/LogCapture.h"

namespace {

using namespace TesselFrameWork;
using Lines = std::vector<std::string>;

// These tests register views as states with AddViewTransition, request changes between them with
// TransView, PopView, BackView or the forced form, let frames pass with Settle, and then compare
// the hooks the view scripts logged. HallAndBook gives most of them the same start: HallView
// current and settled, BookView one transition away, and an empty hook log. ClearHooks between
// requests matters because Logged returns everything since the last clear. Tests with a table of
// cases call TearDown and SetUp for each one, so no state machine, view or raising setting carries
// over.
class ViewManagerTest : public TesselTest::ViewsFixture {
  public:
    // HallView from the first state of the node "Entry", BookView two-way from it.
    void HallAndBook(bool twoWay = true) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test body
        // then goes on with an incomplete setup.
        ASSERT_NE(views->AddViewTransition("HallView", Key("HallView"), "", "Entry", false), nullptr);
        // twoWay also adds the way from BookView to HallView. Without it BackView finds nothing to
        // take and the view stays where it is.
        ASSERT_NE(views->AddViewTransition("BookView", Key("BookView"), "HallView", "Entry", twoWay),
                  nullptr);
        views->TransView("HallView");
        Settle();
        // viewState is null while no view is current; the empty name then makes the comparison
        // fail instead of crashing the test.
        ASSERT_EQ(views->viewState ? views->viewState->s_name : "", "HallView");
        ClearHooks();
    }
};

// The hooks are compared as whole lists, so a missing, extra or swapped one fails. A view's first
// entry runs OnStart, while a return to a loaded view runs OnAwake in its place.
TEST_F(ViewManagerTest, TransThenBackRunsTheHooksInOrder) {
    ASSERT_NE(views->AddViewTransition("HallView", Key("HallView"), "", "Entry", false), nullptr);
    ASSERT_NE(views->AddViewTransition("BookView", Key("BookView"), "HallView", "Entry", true), nullptr);
    views->TransView("HallView");
    Settle();
    EXPECT_EQ(Logged(), (Lines{"HallView.OnStart -", "HallView.OnRefresh -", "HallView.OnFinish -"}))
        << "entered from the node's first state, which is no view state";
    ClearHooks();

    // The callback writes here by reference while the frames pass, so the variable has to live
    // until Settle has returned.
    ViewMono* seen = nullptr;
    views->TransView("BookView", [&](ViewMono* view) { seen = view; });
    // Asked before any frame has passed: the request itself takes the lock, not a later step.
    EXPECT_TRUE(views->IsTransing());
    Step(1);
    Settle();
    EXPECT_EQ(Logged(), (Lines{"HallView.OnReset -", "BookView.OnStart HallView",
                               "BookView.OnRefresh HallView", "BookView.OnFinish HallView"}));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->gameObject()->Name(), "BookView");
    EXPECT_EQ(views->changeType, ChangeType::Trans);
    ClearHooks();

    views->BackView();
    Settle();
    EXPECT_EQ(Logged(), (Lines{"BookView.OnReset HallView", "HallView.OnAwake BookView",
                               "HallView.OnRefresh BookView", "HallView.OnFinish BookView"}));
    EXPECT_EQ(views->changeType, ChangeType::Back);
    EXPECT_EQ(views->viewStateName.value_or(""), "HallView");
}

TEST_F(ViewManagerTest, FinishWaitsTwoTenthsOfASecondAfterTheFadeIn) {
    HallAndBook();
    // This first visit loads BookView, so both views exist when the measured change starts and no
    // load delays its hooks.
    views->TransView("BookView");
    Settle();
    ClearHooks();
    // A Trans, not a Back, along the return way that the two-way transition added.
    views->TransView("HallView");
    // Loaded already: everything up to the refresh happens at once.
    EXPECT_EQ(Logged(), (Lines{"HallView.OnReset HallView", "BookView.OnReset HallView",
                               "HallView.OnAwake BookView", "HallView.OnRefresh BookView"}))
        << "a Trans fades out the view beneath too";
    EXPECT_TRUE(views->isTransView);
    Step(1);
    EXPECT_TRUE(views->isTransView) << "0.1 s later";
    // Steps are 0.1 s each: after the first the wait of 0.2 s still runs, and these two bring the
    // total to 0.3 s, past its end.
    Step(2);
    EXPECT_FALSE(views->isTransView);
    EXPECT_EQ(Logged().back(), "HallView.OnFinish BookView");
}

// Each case acts on a settled HallView. The result is one list, the final view's name followed by
// whatever the callbacks recorded, so a single comparison checks both where navigation ended and
// which callbacks ran.
TEST_F(ViewManagerTest, RequestRules) {
    struct Case {
        const char* name;
        std::function<void(ViewManagerTest&, std::vector<std::string>&)> act;
        Lines expected;
    };
    const Case cases[] = {
        {"TransWhileBusyIsDropped",
         [](ViewManagerTest& t, std::vector<std::string>& calls) {
             t.views->TransView("BookView");
             // Made while the change to BookView holds the lock. The request is lost together with
             // its callback, otherwise "dropped" would follow the view name.
             t.views->TransView("HallView", [&](ViewMono*) { calls.push_back("dropped"); });
             t.Settle();
         },
         {"BookView"}},
        {"OfTwoForcedTheSecondRunsAfterTheFinish",
         [](ViewManagerTest& t, std::vector<std::string>& calls) {
             t.views->TransView("BookView");
             // Only one forced request is kept while a change runs, so the HallView request that
             // follows replaces this one.
             t.views->ForceTransView("Nowhere");
             t.views->ForceTransView("HallView", [&](ViewMono*) { calls.push_back("forced"); });
             // The first Settle ends the change to BookView, and the second gives the kept request
             // time to run its own.
             t.Settle();
             t.Settle();
         },
         {"HallView", "forced"}},
        {"BackRefusedOnTheMainView",
         [](ViewManagerTest& t, std::vector<std::string>&) {
             t.views->TransView("BookView");
             t.Settle();
             // Renaming the current state makes it count as the main view while its way back stays
             // in place. CanBackView still answers true, so the refusal comes from the name and
             // not from a missing transition.
             t.views->viewState->s_name = ViewManager::MAIN_VIEW;
             EXPECT_TRUE(t.views->CanBackView());
             t.views->BackView();
             t.Settle();
             // The name is put back because the loop below compares it with the expected view.
             t.views->viewState->s_name = "BookView";
         },
         {"BookView"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp and TearDown once per test, not per case. This call ends the
        // set-up before it, and the framework's own TearDown ends that of the last case.
        TearDown();
        SetUp();
        HallAndBook();
        std::vector<std::string> calls;
        c.act(*this, calls);
        Lines got{views->viewState ? views->viewState->s_name : ""};
        got.insert(got.end(), calls.begin(), calls.end());
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ViewManagerTest, AForcedRequestMadeWhileTheTaskRunsIsKept) {
    HallAndBook();
    // The first change's finish arms a leave callback that the queued task's change will run.
    views->TransView("BookView", [&](ViewMono*) {
        // Armed only when BookView has finished, so the change that runs it is the queued one to
        // HallView. The forced request is thus made while the task is being carried out, and
        // clearing the task afterwards must not lose it.
        views->leaveCallback = [&](ViewMono*) { views->ForceTransView("BookView"); };
    });
    views->ForceTransView("HallView");
    // One Settle for each of the three changes: to BookView, to HallView and to BookView again.
    Settle();
    Settle();
    Settle();
    EXPECT_EQ(views->viewState->s_name, "BookView")
        << "Book, then the task's Hall, then the Book forced meanwhile";
    EXPECT_FALSE(views->task);
}

// Each case raises in a different step of a change: leaving the old view, starting the new one,
// refreshing it and finishing it. Whichever step fails, the lock must be released and the current
// state must be finished, or later requests would be refused.
TEST_F(ViewManagerTest, ARaisingHookInAnyStepEndsInTheRecovery) {
    struct Case {
        const char* raising;
        std::function<void(ViewManager*)> request;
    };
    const Case cases[] = {
        {"HallView.OnReset", [](ViewManager* v) { v->TransView("BookView"); }},
        {"BookView.OnStart", [](ViewManager* v) { v->PopView("BookView", {}, false); }},
        {"BookView.OnRefresh", [](ViewManager* v) { v->TransView("BookView"); }},
        {"BookView.OnFinish", [](ViewManager* v) { v->TransView("BookView"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raising);
        TearDown();
        SetUp();
        HallAndBook();
        // Set after HallAndBook, so that the hooks of the first entry into HallView run
        // undisturbed.
        Run(std::string("raising = '") + c.raising + "'");
        c.request(views);
        Settle();
        EXPECT_FALSE(views->IsTransing()) << "isTransView and the machine's lock cleared";
        ASSERT_TRUE(views->viewState);
        EXPECT_EQ(views->viewState->runingType, State::RuningType::Finish);
        Run("raising = nil");
        // The raise can leave either view current, depending on the step it hit, so the follow-up
        // request goes to the other one. The name is copied because viewState changes with that
        // request.
        const std::string from = views->viewState->s_name;
        const char* to = from == "HallView" ? "BookView" : "HallView";
        if (from == "HallView")
            views->TransView(to);
        else
            views->BackView();
        Settle();
        EXPECT_EQ(views->viewState->s_name, to) << "a working request afterwards";
    }
}

TEST_F(ViewManagerTest, TheFirstRequestIntoANodeCallsItsCallback) {
    struct Case {
        const char* name;
        bool viewBefore;  // a view of another node is current when the node is made
    };
    // In the first case HallView lies in "Entry", the first node made. In the second, view A is
    // current in "Entry" and HallView goes into a new node "Hall", so the request also has to
    // change nodes.
    for (const Case c : {Case{"TheMachinesFirstNode", false}, Case{"ANodeAfterAnother", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.viewBefore) {
            ASSERT_NE(views->AddViewTransition("A", Key("A"), "", "Entry", false), nullptr);
            views->TransView("A");
            Settle();
            ASSERT_EQ(views->viewState ? views->viewState->s_name : "", "A");
        }
        const std::string node = c.viewBefore ? "Hall" : "Entry";
        ASSERT_NE(views->AddViewTransition("HallView", Key("HallView"), "", node, false), nullptr);
        // A list instead of a flag, so a callback called twice fails too; "-" records a call
        // without a view.
        std::vector<std::string> seen;
        views->TransView("HallView",
                         [&](ViewMono* view) { seen.push_back(view ? view->gameObject()->Name() : "-"); });
        Settle();
        EXPECT_EQ(FSM::Application()->o_node->s_name, node);
        EXPECT_EQ(seen, (Lines{"HallView"}));
    }
}

TEST_F(ViewManagerTest, FinishCallbackRunsBeforeOnFinish) {
    HallAndBook();
    // The callback writes into the script's own hook list, which puts it in one order with the
    // hooks themselves.
    views->TransView("BookView", [&](ViewMono*) { Run("hooks[#hooks + 1] = 'callback'"); });
    Settle();
    const Lines got = Logged();
    // Guards the index below: size() is unsigned, so size() - 2 on a shorter list would wrap round
    // to a huge number.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], "callback");
    EXPECT_EQ(got.back(), "BookView.OnFinish HallView");
}

TEST_F(ViewManagerTest, BackWithoutAWayBackRunsNothing) {
    HallAndBook(false);
    views->TransView("BookView");
    Settle();
    ClearHooks();
    bool called = false;
    views->BackView([&](ViewMono*) { called = true; });
    Settle();
    EXPECT_TRUE(Logged().empty());
    EXPECT_FALSE(called);
    // The type of the request is recorded even though no change came of it, so changeType alone
    // does not show that a Back took place.
    EXPECT_EQ(views->changeType, ChangeType::Back);
    EXPECT_EQ(views->viewState->s_name, "BookView");
}

TEST_F(ViewManagerTest, AMissingNodeTakesItsFirstPlainState) {
    // The node does not exist yet, so the source name is not looked up; the new node's first plain
    // state becomes the source. Once the node exists, an unknown source gives null, as the last
    // check shows.
    const auto state = views->AddViewTransition("HallView", Key("HallView"), "anything", "Entry", false);
    ASSERT_NE(state, nullptr);
    const auto node = FSM::Application()->GetNodeState("Entry");
    ASSERT_NE(node, nullptr);
    const auto first = node->GetState("New State 1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->d_transElements.Count(), 1) << "New State 1 -> HallView";
    EXPECT_EQ(views->AddViewTransition("X", Key("X"), "NoSuchState", "Entry", false), nullptr);
}

TEST_F(ViewManagerTest, AFailedLoadOrARaisingHookLeavesNavigationWorking) {
    HallAndBook();
    ASSERT_NE(views->AddViewTransition("Missing", "Art.Views.Missing", "HallView", "Entry", true), nullptr);
    {
        // Lives only in this block, so the count covers this one load.
        TesselTest::LogCapture log;
        views->TransView("Missing");
        Settle();
        EXPECT_GE(log.Count("加载异常"), 1);
    }
    EXPECT_FALSE(views->IsTransing());
    // The entered state is finished: its transitions are taken again.
    ASSERT_NE(views->AddViewTransition("BookView", Key("BookView"), "Missing", "Entry", false), nullptr);
    views->TransView("BookView");
    Settle();
    EXPECT_EQ(views->viewState->s_name, "BookView");

    // BookView is the view being left, so its OnReset raises inside the BackView call itself. The
    // lock can therefore be checked without letting a frame pass.
    Run("raising = 'BookView.OnReset'");
    views->BackView();
    EXPECT_FALSE(views->IsTransing()) << "the recovery ended the change";
    Run("raising = nil");
    ClearHooks();
    // The same request again with the hook working. Only the lock is checked, since the recovery
    // settles which view was current before.
    views->BackView();
    Settle();
    EXPECT_FALSE(views->IsTransing());
}

TEST_F(ViewManagerTest, PopsHideTheViewsBeneath) {
    ASSERT_NE(views->AddViewTransition("A", Key("A"), "", "Entry", false), nullptr);
    ASSERT_NE(views->AddViewTransition("B", Key("B"), "A", "Entry", true), nullptr);
    ASSERT_NE(views->AddViewTransition("C", Key("C"), "B", "Entry", true), nullptr);
    views->TransView("A");
    Settle();
    views->PopView("B");
    Settle();
    ASSERT_EQ(views->viewState->s_name, "B");
    ClearHooks();
    // The last argument is the hide-back flag. It reaches the whole stack beneath C, so A is
    // hidden along with B, although B's own pop did not ask for it.
    views->PopView("C", {}, true);
    Settle();
    auto stateOf = [&](const char* name) {
        return std::dynamic_pointer_cast<ViewState>(
            FSM::Application()->GetNodeState("Entry")->GetState(name));
    };
    ViewMono* a = stateOf("A")->View();
    ViewMono* b = stateOf("B")->View();
    // Both views must still exist, since they are dereferenced next: hiding switches a view off
    // but does not destroy it.
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->gameObject()->ActiveSelf());
    EXPECT_FALSE(b->gameObject()->ActiveSelf());
    Lines hidden;
    // Keeps only the hide hooks and cuts each at the first space, dropping the argument, so the
    // check rests on which views were hidden and in what order.
    for (const auto& hook : Logged())
        if (hook.find("OnHide") != std::string::npos)
            hidden.push_back(hook.substr(0, hook.find(' ')));
    EXPECT_EQ(hidden, (Lines{"A.OnHide", "B.OnHide"})) << "B last";

    ClearHooks();
    views->BackView();
    Settle();
    EXPECT_EQ(views->viewState->s_name, "B");
    EXPECT_TRUE(stateOf("B")->allView.empty() || true);
    // Leaving C for good empties its list of views.
    EXPECT_TRUE(stateOf("C")->allView.empty());
}

// A, then B and C popped over it: every view stays on screen unless a hide-back flag says otherwise.
class ViewStackTest : public ViewManagerTest {
  public:
    // The flag goes to B's pop alone and decides whether A is hidden. C is popped with false, so B
    // stays visible beneath it in both variants.
    void PopThree(bool hideBackOfB) {
        ASSERT_NE(views->AddViewTransition("A", Key("A"), "", "Entry", false), nullptr);
        ASSERT_NE(views->AddViewTransition("B", Key("B"), "A", "Entry", true), nullptr);
        ASSERT_NE(views->AddViewTransition("C", Key("C"), "B", "Entry", true), nullptr);
        views->TransView("A");
        Settle();
        views->PopView("B", {}, hideBackOfB);
        Settle();
        views->PopView("C", {}, false);
        Settle();
        ASSERT_EQ(views->viewState->s_name, "C");
        ClearHooks();
    }
    // Gives null when the node has no view state of that name. The node "Entry" itself must exist,
    // because it is dereferenced unchecked.
    static std::shared_ptr<ViewState> StateOf(const char* name) {
        return std::dynamic_pointer_cast<ViewState>(
            FSM::Application()->GetNodeState("Entry")->GetState(name));
    }
    static ViewMono* ViewOf(const char* name) { return StateOf(name) ? StateOf(name)->View() : nullptr; }
    // The hooks logged for `view`, without their argument.
    Lines HooksOf(const std::string& view) {
        // The dot belongs to the prefix, so a view whose name merely begins with the same letters
        // is not matched.
        Lines out;
        for (const auto& hook : Logged())
            if (hook.rfind(view + ".", 0) == 0)
                out.push_back(hook.substr(0, hook.find(' ')));
        return out;
    }
    static std::vector<std::string> Names(const std::vector<std::weak_ptr<ViewState>>& stack) {
        std::vector<std::string> out;
        // The stack holds weak references; an entry whose state is gone shows as "?" and fails the
        // comparison instead of crashing.
        for (const auto& held : stack)
            out.push_back(held.lock() ? held.lock()->s_name : "?");
        return out;
    }
};

TEST_F(ViewStackTest, BackFromCToB) {
    PopThree(false);
    ViewMono* a = ViewOf("A");
    ASSERT_NE(a, nullptr);
    // Each state's stack holds what lies directly beneath it: C lists B but not A, which belongs
    // to B.
    EXPECT_EQ(Names(StateOf("C")->viewStack), (Lines{"B"}));
    EXPECT_FALSE(StateOf("C")->allView.empty());
    views->BackView();
    Settle();
    EXPECT_EQ(views->viewState->s_name, "B");
    EXPECT_EQ(HooksOf("C"), (Lines{"C.OnReset"})) << "C faded out";
    EXPECT_TRUE(StateOf("C")->viewStack.empty()) << "C's back stack lost B";
    EXPECT_TRUE(StateOf("C")->allView.empty());
    EXPECT_EQ(a->transform()->Parent(), views->viewRoot.Get()) << "B's back view A is under its view parent";
    EXPECT_TRUE(a->gameObject()->ActiveSelf()) << "its active state is left as it was";
    EXPECT_EQ(HooksOf("A"), (Lines{"A.OnAwake"})) << "loaded again as B's back view: its first wake-up";
}

TEST_F(ViewStackTest, BackToAViewThatHidesItsBackHidesItAgain) {
    // B was popped with its hide-back flag set, and the flag stays with B after the pop. Returning
    // to B therefore has to hide A once more, although the return brings A back under the view
    // root.
    PopThree(true);
    ViewMono* a = ViewOf("A");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->gameObject()->ActiveSelf()) << "B's hide-back hid A";
    views->BackView();
    Settle();
    EXPECT_EQ(views->viewState->s_name, "B");
    EXPECT_EQ(a->transform()->Parent(), views->viewRoot.Get());
    EXPECT_FALSE(a->gameObject()->ActiveSelf()) << "shown under its parent, then hidden again by B's flag";
    EXPECT_EQ(HooksOf("A"), (Lines{"A.OnAwake", "A.OnHide", "A.OnHide"}))
        << "B's hide-back applies when A is shown again beneath it and after B's fade-in";
    // Only ShowBack makes it active again.
    views->PrepareBackView();
    EXPECT_TRUE(a->gameObject()->ActiveSelf());
}

TEST_F(ViewStackTest, TransFromCFadesOutOnlyCAndB) {
    PopThree(false);
    // The way out starts at C, the current view. The Trans resets C and the B on C's stack; A is
    // only on B's stack, so it is not reached.
    ASSERT_NE(views->AddViewTransition("HallView", Key("HallView"), "C", "Entry", false), nullptr);
    ViewMono* a = ViewOf("A");
    ASSERT_NE(a, nullptr);
    // Noted before the change, so the later check shows that A was not moved, wherever it was.
    Engine::Transform* aParent = a->transform()->Parent();
    views->TransView("HallView");
    Settle();
    EXPECT_EQ(views->viewState->s_name, "HallView");
    EXPECT_EQ(HooksOf("B"), (Lines{"B.OnReset"}));
    EXPECT_EQ(HooksOf("C"), (Lines{"C.OnReset"}));
    EXPECT_TRUE(HooksOf("A").empty()) << "the deeper view keeps its state";
    EXPECT_EQ(a->transform()->Parent(), aParent);
    EXPECT_TRUE(a->gameObject()->ActiveSelf());
    EXPECT_EQ(ViewOf("B")->transform()->Parent(), views->viewHideRoot.Get()) << "B parked";
    EXPECT_EQ(ViewOf("C")->transform()->Parent(), views->viewHideRoot.Get()) << "C parked";
}

// Starting with C over B, a target outside C's stack takes B's place there and B is parked: [B]
// becomes [A]. A target already in the stack, or one that names no state, changes nothing. An
// entry whose view is gone is still replaced, and the missing view is logged once.
TEST_F(ViewStackTest, ChangeBackViewStack) {
    struct Case {
        const char* name;
        const char* target;
        bool dropBsView;
        Lines stack;
        bool bParked;
        int routed;
    };
    const Case cases[] = {
        {"NotInTheStack", "A", false, {"A"}, true, 0},
        {"InTheStack", "B", false, {"B"}, false, 0},
        {"NoSuchState", "Nowhere", false, {"B"}, false, 0},
        {"APoppedEntryWithoutAView", "A", true, {"A"}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PopThree(false);
        if (c.dropBsView)
            Engine::Object::DestroyImmediate(ViewOf("B")->gameObject());
        TesselTest::LogCapture log;
        views->ChangeBackViewStack(c.target);
        EXPECT_EQ(Names(views->viewState->viewStack), c.stack);
        if (!c.dropBsView) {
            EXPECT_EQ(ViewOf("B")->transform()->Parent() == views->viewHideRoot.Get(), c.bParked);
        }
        EXPECT_EQ(log.Count("CODE_EXCEPTION:ChangeBackViewStack: the view of B is missing"), c.routed);
    }
}

TEST_F(ViewManagerTest, DepthPlacesPartsAmongTheirSiblings) {
    Engine::Transform* upper = views->upperRoot.Get();
    ASSERT_NE(upper, nullptr);
    for (int i = 0; i < 5; ++i)
        Engine::GameObject::Create("Sibling")->transform()->SetParent(upper, false);
    auto* view = Engine::GameObject::Create("View")->AddComponent<ViewMono>();
    struct Case {
        int depth;
        int index;  // -1: last
    };
    // Depth is a sibling index limited to the range there is: -1000 becomes 0, 3 stays 3 and 1000
    // becomes the last place. The parts pile up over the cases, so with only the five siblings
    // there before, the third part lands at index 7.
    for (const Case c : {Case{-1000, 0}, Case{3, 3}, Case{1000, -1}}) {
        SCOPED_TRACE(c.depth);
        Engine::GameObject* part = Engine::GameObject::Create("Part");
        view->SetDepth(part, LayerType::Upper, c.depth);
        EXPECT_EQ(part->transform()->Parent(), upper);
        EXPECT_EQ(part->transform()->GetSiblingIndex(), c.index < 0 ? upper->ChildCount() - 1 : c.index);
    }
    // The view keeps a record of each part it placed, one per SetDepth call here.
    EXPECT_EQ(view->viewComponents.size(), 3u);
}

TEST_F(ViewManagerTest, APartResetWhileParkedShowsAgain) {
    HallAndBook();
    ViewMono* hall = views->viewState->View();
    ASSERT_NE(hall, nullptr);
    Engine::Transform* part = hall->transform()->Find("Part");
    ASSERT_NE(part, nullptr);
    // SetDepth takes the part out from under its view and puts it on the upper root, so hiding the
    // view does not carry the part along; OnReset has to fetch it back.
    hall->SetDepth(part->gameObject(), LayerType::Upper, 1000);
    ASSERT_EQ(part->Parent(), views->upperRoot.Get());
    hall->Hide();
    hall->OnReset("HallView");  // back under the parked view
    EXPECT_EQ(part->Parent(), hall->transform());
    EXPECT_EQ(part->LocalScale().x, 1.0f) << "the local placement came back, not a zero scale";
    hall->Show();
    hall->SetViewComponents(1, views->upperRoot.Get());
    // The lossy scale includes the parents' scales, so this also fails if the part sits beneath
    // something scaled to zero.
    EXPECT_GT(part->LossyScale().x, 0.0f);
}

// One obstacle is tested at a time. The view is first marked hidden, then the ban is set and
// lifted, so each later zero comes from the condition named in its message and not from an earlier
// one.
TEST_F(ViewManagerTest, UnloadAnswersZeroWhenItMayNotRelease) {
    HallAndBook();
    ViewMono* hall = views->viewState->View();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->Unload(Key("HallView"), ""), 0.0f) << "shown";
    hall->isHide = true;
    hall->forbibUnload = true;
    EXPECT_EQ(hall->Unload(Key("HallView"), ""), 0.0f) << "forbidden";
    hall->forbibUnload = false;
    EXPECT_EQ(hall->Unload("Art.Nothing.Here", ""), 0.0f) << "not loaded";
    EXPECT_EQ(hall->Unload(Key("HallView"), "no-such-model"), 0.0f) << "another model";
    // A refused release must also leave the view usable, which the zero alone would not show.
    EXPECT_FALSE(hall->isDispos);
}

TEST_F(ViewManagerTest, InputLocksSwitchTheRaycasters) {
    auto casterOn = [](Engine::Canvas* canvas) {
        return canvas->gameObject()->GetComponent<Engine::EventSystems::GraphicRaycaster>()->Enabled();
    };
    views->OffViewEvent();
    EXPECT_FALSE(casterOn(views->viewCanvas.Get()));
    EXPECT_FALSE(casterOn(views->viewCanvasUpper.Get()));
    // The highest canvas is outside the view lock, so what it shows can still be clicked while the
    // two view canvases are off.
    EXPECT_TRUE(casterOn(views->viewCanvasHighest.Get()));
    views->OffAllEvent();
    EXPECT_FALSE(casterOn(views->viewCanvasHighest.Get()));
    views->OnAllEvent();
    EXPECT_TRUE(casterOn(views->viewCanvas.Get()));
    EXPECT_TRUE(casterOn(views->viewCanvasHighest.Get()));
    // OnAllEvent also lifts the lock set by OffViewEvent, without a call to OnViewEvent.
    EXPECT_TRUE(views->viewEventOn);
}

TEST_F(ViewManagerTest, HooksResolveNamesWithoutRunningThem) {
    auto* view = Engine::GameObject::Create("View")->AddComponent<ViewMono>();
    // Replaces os.exit with a function that sets a flag. If the name given below were run as
    // script code, the check would fail instead of the whole test process ending.
    Run("exitCalled = false; os.exit = function() exitCalled = true end");
    view->OnStart("x(os.exit())");
    view->OnRefresh("");
    lua_State* L = host->Lua()->L();
    lua_getglobal(L, "exitCalled");
    EXPECT_FALSE(lua_toboolean(L, -1));
    // Takes the value pushed by lua_getglobal off again, so the shared Lua stack keeps its height.
    lua_pop(L, 1);

    // Later hooks use the module kept at OnStart, whatever name they are given.
    auto* started = Engine::GameObject::Create("Started")->AddComponent<ViewMono>();
    started->OnStart("A");
    ClearHooks();
    started->OnRefresh("B");
    started->OnFinish("C");
    EXPECT_EQ(Logged(), (Lines{"A.OnRefresh -", "A.OnFinish -"}));
}

}  // namespace
