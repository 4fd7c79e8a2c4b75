// The loading screens: the start bar's raises, its wait below a target and
// its completion over frames, a run that never goes backwards, the two start
// kinds over the start effect (the random first target, the three parts in
// order, the background fade's time, the feedback button), and the story
// bar's steps, lead, creep, completion and close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/root/GameCenter.h"
#include "platform/device/DeviceFacts.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "resources/loading/MapManager.h"
#include "support/Golden.h"
#include "support/ScreenCapture.h"
#include "views/LoadingView.h"
#include "views/StartLoadingViews.h"
#include "views/StoryLoading.h"
#include "views/ViewsFixture.h"
#include "views/tween/MavrelTool.h"

namespace {

using namespace TesselFrameWork;

// Reads a content file below TESSEL_SOURCE_DIR, or below the working directory when that is not
// set. A file that cannot be opened gives an empty string, so a wrong directory shows up later as
// a template without content.
std::string ContentFile(const std::string& relative) {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "content" / relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads the two real prefabs for the start and story screens, and builds plain views by hand for
// tests that need only a bar and a label. Steps are frames of 0.1 s, which the frame counts in the
// tests rely on.
class LoadingScreensTest : public TesselTest::ViewsFixture {
  protected:
    void AddTemplates() override {
        AddFile("Art", "StartEffect_Prefab", "UI_StartEffect.prefab",
                ContentFile("Art/StartEffect_Prefab/UI_StartEffect.prefab"));
        AddFile("Art", "InsideGameWindowView", "UI_StoryLoading.prefab",
                ContentFile("Art/InsideGameWindowView/UI_StoryLoading.prefab"));
    }

    // A plain loading view with its two bars and labels under the highest root.
    LoadingView* PlainView() {
        // No member of the view is assigned here, so the child names are what tells the two
        // sliders and the two labels apart. They must stay as spelled, and the children must exist
        // before InitLoadingView runs.
        Engine::RectTransform* rect = Engine::RectTransform::CreateObject("Plain");
        rect->SetParent(views->highestRoot.Get(), false);
        for (const char* name : {"Slider-Progress", "StroySliderProgress"})
            Engine::RectTransform::CreateObject(name, rect)->gameObject()->AddComponent<Engine::UI::Slider>();
        for (const char* name : {"pro Text-Loading", "StoryTextLoading"})
            Engine::RectTransform::CreateObject(name, rect)
                ->gameObject()
                ->AddComponent<Engine::UI::CanvasText>();
        Engine::RectTransform::CreateObject("cat", rect);
        auto* view = rect->gameObject()->AddComponent<LoadingView>();
        views->InitLoadingView(view);
        return view;
    }
    // The cast gives null when the loading screen is of another type, so callers check the result
    // before using it.
    LoadingControl* StartPanel() {
        views->LoadLoadingView({});
        return dynamic_cast<LoadingControl*>(views->LoadingScreen());
    }
    static std::string Label(LoadingView* view) {
        return view->sliderText ? view->sliderText->text() : std::string("<none>");
    }
    MapManager* Maps() { return root->gameObject()->GetComponent<MapManager>(); }
};

// Follows one run with a total of 1: raises move the target, frames move the bar, and only a
// target at the total lets the run finish.
TEST_F(LoadingScreensTest, TheStartBarWaitsBelowItsTargetAndCompletesOverFramesAfterTheLastRaise) {
    LoadingView* view = PlainView();
    view->Show();
    int finished = 0;
    view->Setting([&] { ++finished; }, 1);
    EXPECT_EQ(Label(view), "Starting...0%");
    // The target stands at 0.04 after Setting. Four raises bring it to 0.84, and a fifth would
    // give 1.04, past the total of 1.
    for (int i = 0; i < 5; ++i)
        view->AddSlider(0.2f);
    EXPECT_NEAR(view->targetVal, 0.84f, 1e-5) << "the fifth raise would reach the total and is dropped";
    view->UpdateSlider(0.5f);
    EXPECT_NEAR(view->targetVal, 0.84f, 1e-5) << "a value below the target is ignored";
    // Ten seconds are far more than the bar needs, so it has settled. It rests just under the
    // target instead of reaching it.
    Step(100);
    EXPECT_LT(view->BarValue(), 0.84f);
    EXPECT_GT(view->BarValue(), 0.8f);
    EXPECT_EQ(finished, 0);
    // The percentage is cut, not rounded: a bar at 0.838 reads 83%.
    EXPECT_EQ(Label(view), "Starting..." + std::to_string(static_cast<int>(view->BarValue() * 100)) + "%");

    view->UpdateSlider(1);
    EXPECT_EQ(finished, 0) << "the bar completes over frames, not inside the call";
    // The two steps bracket the finish: not yet after 0.4 s, done after 0.7 s.
    Step(4);
    EXPECT_EQ(finished, 0);
    EXPECT_GT(view->BarValue(), 0.95f);
    Step(3);
    EXPECT_EQ(finished, 1) << "about half a second after the last raise";
    EXPECT_FALSE(view->isShow);
    EXPECT_FALSE(view->isRuning);
    Step(20);
    EXPECT_EQ(finished, 1) << "the finish runs once";
}

TEST_F(LoadingScreensTest, WithinARunTheBarNeverGoesBackwards) {
    // A fixed seed repeats the same mix of calls on each run, so a failure can be found again by
    // the run and call numbers in its message.
    std::mt19937 random(38);
    for (int run = 0; run < 20; ++run) {
        LoadingView* view = PlainView();
        view->Show();
        bool finished = false;
        view->Setting([&] { finished = true; }, 1);
        float last = view->BarValue();
        for (int call = 0; call < 60 && !finished; ++call) {
            // The range goes below 0 and above the total on purpose, so the calls include raises
            // that would pull the bar back or push it past the end.
            const float amount = std::uniform_real_distribution<float>(-0.3f, 1.1f)(random);
            switch (random() % 3) {
                case 0:
                    view->AddSlider(amount);
                    break;
                case 1:
                    view->UpdateSlider(amount);
                    break;
                default:
                    // Zero to three frames pass, so calls also come back to back with no frame
                    // between them.
                    Step(static_cast<int>(random() % 4));
            }
            // Once the run has finished, the view is closed and its value no longer belongs to the
            // run being compared.
            if (finished)
                break;
            ASSERT_GE(view->BarValue(), last) << "run " << run << ", call " << call;
            ASSERT_LE(view->BarValue(), 1.0f);
            last = view->BarValue();
        }
        // Whatever target the random calls left behind, a final value of 1 must still bring the
        // run to its finish within 100 frames.
        view->UpdateSlider(1);
        for (int i = 0; i < 100 && !finished; ++i)
            Step();
        EXPECT_TRUE(finished) << "run " << run;
        Engine::Object::Destroy(view->gameObject());
        Step();
    }
}

// A view can be started again while the event of its hidden run is still going. If both moved the
// bar, it would advance by twice speed times kStep in a frame.
TEST_F(LoadingScreensTest, ANewRunAfterAHideHasOneDriver) {
    LoadingView* view = PlainView();
    view->Show();
    view->Setting({}, 1);
    view->Hide();  // the hidden run's event goes on, as a hidden bar still completes
    view->Show();
    view->Setting({}, 1);
    // Read after Setting, so the difference covers just the one frame that follows.
    const float start = view->BarValue();
    Step();
    EXPECT_NEAR(view->BarValue() - start, view->speed * kStep, 1e-5) << "one step a frame, not two";
}

TEST_F(LoadingScreensTest, AStoryLoadUsesTheStoryBarAndHideClearsTheStoryFlag) {
    LoadingView* view = PlainView();
    ASSERT_NE(Maps(), nullptr);
    // The flag must be set before Show, since Show picks which of the two bars becomes the current
    // one.
    Maps()->isStory = true;
    view->Show();
    EXPECT_EQ(view->slider.Get(), view->story_Slider.Get());
    EXPECT_TRUE(view->load_Anim->ActiveSelf());
    view->Setting({}, 1);
    // The story label carries the number alone, without the "Starting..." of the start bar.
    EXPECT_EQ(Label(view), "0%");
    view->UpdateSlider(1);
    // Seven frames take the bar to its end, and the hide that follows clears the flag, switches
    // the animation off and puts the story label back to 0%. Without this the next load would
    // still count as a story load.
    Step(7);
    EXPECT_FALSE(Maps()->isStory);
    EXPECT_FALSE(view->load_Anim->ActiveSelf());
    EXPECT_EQ(view->story_SliderText->text(), "0%");
}

// Follows the start effect through its three parts. The bar's own completion and the caller's
// finish are separate moments here, with the end part between them.
TEST_F(LoadingScreensTest, TheStartScenesPanelPlaysTheStartEffectInOrderAndFinishesOnce) {
    // The first target is drawn at random, so the seed is fixed before the panel is made. The
    // checks still accept the whole range from 0.25 to 0.35.
    Engine::Random::InitState(38);
    LoadingControl* view = StartPanel();
    ASSERT_NE(view, nullptr) << "the start scene carries a LoadingControl";
    ASSERT_TRUE(view->startEffectObj) << "the start effect was instantiated under the view";
    ASSERT_TRUE(view->startAnimator && view->loadingAnimator && view->endAnimator);
    int finished = 0;
    view->Show();
    view->Setting([&] { ++finished; }, 1);
    EXPECT_GE(view->targetVal, 0.25f);
    EXPECT_LE(view->targetVal, 0.35f);
    EXPECT_TRUE(view->startAnimator->gameObject()->ActiveSelf()) << "the start part shows first";
    EXPECT_FALSE(view->loadingAnimator->gameObject()->ActiveSelf());
    // Counted once Setting has made its tweens. A tween made per frame would raise the count over
    // the next 12 frames.
    const std::size_t tweens = MavrelTool::allActiveTweens.size();
    Step(12);  // the start clip lasts 1 s
    EXPECT_EQ(MavrelTool::allActiveTweens.size(), tweens) << "running frames make no tween";
    EXPECT_FALSE(view->startAnimator->gameObject()->ActiveSelf());
    EXPECT_TRUE(view->loadingAnimator->gameObject()->ActiveSelf()) << "then the loop";
    // This label has no prefix and is rounded, unlike the plain view's: 0.296 reads 30 here, where
    // cutting would give 29.
    EXPECT_EQ(Label(view), std::to_string(static_cast<int>(std::lround(view->BarValue() * 100))));

    view->UpdateSlider(1);
    Step(7);
    EXPECT_EQ(finished, 0) << "the caller's finish waits for the end part";
    // The loop is sped up so that the end part need not wait for a full pass: 0.8 s becomes 0.16
    // s, about two frames.
    EXPECT_FLOAT_EQ(view->loadingAnimator->speed, 5);
    // The loop ends (0.8 s at speed 5), the end part shows and, half through
    // its 0.6 s clip, the caller's finish runs and the effect goes.
    for (int i = 0; i < 10 && !view->endAnimator->gameObject()->ActiveSelf(); ++i)
        Step();
    EXPECT_TRUE(view->endAnimator->gameObject()->ActiveSelf());
    // Four frames are 0.4 s, past the middle of the end clip at 0.3 s.
    Step(4);
    EXPECT_EQ(finished, 1);
    // The held reference tests false once the effect object is gone, so code that runs after the
    // finish must check it before use.
    EXPECT_FALSE(view->startEffectObj);
    EXPECT_FALSE(view->gameObject()->ActiveSelf());
    Step(10);
    EXPECT_EQ(finished, 1);
}

TEST_F(LoadingScreensTest, TheStartScreenMidwayLooksRight) {
    // The size is set before the panel is built and equals the size handed to the golden
    // comparison.
    Engine::Screen::SetResolution(216, 384);
    Engine::Random::InitState(38);
    LoadingControl* view = StartPanel();
    ASSERT_NE(view, nullptr);
    view->Show();
    view->Setting({}, 1);
    view->AddSlider(0.2f);
    Step(40);  // past the start part, into the loop, the bar near its target
    ASSERT_TRUE(view->loadingAnimator->gameObject()->ActiveSelf());
    // The capture steps the frame itself, so the picture shows the frame after the forty above.
    const auto shown = TesselTest::CaptureNextFrame([this] { Step(); });
    EXPECT_TRUE(TesselTest::MatchesGolden(shown, 216, 384, "tests/views/golden/start_loading_midway.png", 2));
}

TEST_F(LoadingScreensTest, TheBackgroundFadeStartsAtAFifthOfTheEndClip) {
    LoadingControl* view = StartPanel();
    ASSERT_NE(view, nullptr);
    // The button is switched on by hand, because the fade can only be seen to hide it if it was
    // showing.
    view->feedbackBtnAni->gameObject()->SetActive(true);
    view->EndLoadingAni();
    EXPECT_TRUE(view->feedbackBtnAni->gameObject()->ActiveSelf());
    Step(1);  // 0.1 s: 0.2 x 0.6 s is 0.12 s
    EXPECT_TRUE(view->feedbackBtnAni->gameObject()->ActiveSelf());
    // The second frame brings the time to 0.2 s, past the 0.12 s mark.
    Step(1);
    EXPECT_FALSE(view->feedbackBtnAni->gameObject()->ActiveSelf()) << "\"loadBGHide\" hid the button";
}

TEST_F(LoadingScreensTest, TheFeedbackButtonTellsTheScriptsAndOpensTheForm) {
    LoadingControl* view = StartPanel();
    ASSERT_NE(view, nullptr);
    Run(R"(NativeCallbackTool = {onCallbackfun = function(name, text) heard = name .. "/" .. text end})");
    Engine::Transform* button = view->startEffectObj->transform()->Find("feedBackAni/feedBackBtn");
    ASSERT_NE(button, nullptr);
    auto* trigger = button->gameObject()->GetComponent<TesselEvent::LuaUIButtonEventTrigger>();
    ASSERT_NE(trigger, nullptr);
    Engine::EventSystems::PointerEventData click(Engine::EventSystems::EventSystem::current());
    // The handler is called directly with a click event, so the test does not depend on where the
    // button lies on the screen.
    trigger->OnPointerClick(click);
    Step(3);
    lua_State* L = host->Lua()->L();
    lua_getglobal(L, "heard");
    // The string belongs to the Lua value on the stack, so it is compared before the pop. If the
    // callback never ran, the value is nil and lua_tostring gives a null pointer, which the
    // comparison reports as a failure.
    EXPECT_STREQ(lua_tostring(L, -1), "onLoadingFeedback/");
    lua_pop(L, 1);
    // The window is looked up by name in allWindows, so the check covers the request for the form,
    // not what the form shows.
    ASSERT_EQ(views->allWindows.count(LoadingView::kFeedbackView), 1u) << "the form was asked for";
}

// Checks the label by itself first, then a full run with two finish actions.
TEST_F(LoadingScreensTest, TheSteadyLabelStaysBelowAHundredUntilTheEnd) {
    Engine::RectTransform* rect = Engine::RectTransform::CreateObject("Steady");
    rect->SetParent(views->highestRoot.Get(), false);
    // The label sits one level down, under "Loading", and that parent is what GetProgressTrans
    // must return.
    Engine::RectTransform* loading = Engine::RectTransform::CreateObject("Loading", rect);
    Engine::RectTransform::CreateObject("progressText", loading)
        ->gameObject()
        ->AddComponent<Engine::UI::CanvasText>();
    auto* view = rect->gameObject()->AddComponent<SteadyLoadingView>();
    views->InitLoadingView(view);
    ASSERT_TRUE(view->startEffectObj);
    EXPECT_EQ(view->GetProgressTrans(), loading);
    int first = 0, second = 0;
    view->Show();
    view->Setting([&] { ++first; }, 1);
    view->Setting([&] { ++second; }, 1);
    struct Case {
        float shown;
        const char* label;
    };
    // Rounding would turn 0.995 into 100 before the bar is full. The value is cut instead, so
    // 99.99 still reads 99 and only a full 1.0 gives 100.
    for (const Case& c : {Case{0.5f, "50"}, Case{0.995f, "99"}, Case{0.9999f, "99"}, Case{1.0f, "100"}}) {
        // The shown value is written directly and the update called by hand, so no frame passes
        // and each label depends on its own value alone.
        view->sliderVal = c.shown;
        view->OnSliderTweenUpdate();
        EXPECT_EQ(Label(view), c.label) << c.shown;
    }
    // Puts the bar back to the middle after the 1.0 of the last case, so that completing the run
    // has a distance to cover.
    view->sliderVal = 0.5f;
    view->UpdateSlider(1);
    EXPECT_GE(view->speed, 0.2f);
    for (int i = 0; i < 20 && first == 0; ++i)
        Step();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1) << "a second Setting adds its finish";
    EXPECT_FALSE(view->gameObject()->ActiveSelf());
}

// ---- The story loading screen ----

class StoryLoadingTest : public LoadingScreensTest {
  protected:
    // The expectation records a wrong or missing screen, but null is still returned, so tests
    // assert on the result before reading its members.
    StoryLoading* Story() {
        auto* story = dynamic_cast<StoryLoading*>(views->mStoryLoading());
        EXPECT_NE(story, nullptr);
        return story;
    }
    std::string Text(StoryLoading* story) { return story->loadingText->text(); }
    static float Bar(StoryLoading* story) { return story->targetSlider->value(); }
};

// The shown progress first catches up with the reported one, then runs a little ahead of it, and
// after that depends on the download speed held in root->averageSpeed.
TEST_F(StoryLoadingTest, AFreshRunStepsToTheProgressLeadsAndThenCreeps) {
    StoryLoading* story = Story();
    ASSERT_TRUE(story && story->targetSlider && story->loadingText);
    root->averageSpeed = 20;
    story->StartLoading({});
    story->Show();
    // A reported 0.25 against a shown 0 is approached by 0.05 a frame, so it is reached on the
    // fifth.
    story->AddProgress(0.25f, 0);
    for (float expected : {0.05f, 0.10f, 0.15f, 0.20f, 0.25f}) {
        Step();
        EXPECT_NEAR(story->displayProgress, expected, 1e-5);
    }
    EXPECT_EQ(Text(story), "loading...25%");
    Step();
    EXPECT_NEAR(story->displayProgress, 0.30f, 1e-5) << "it leads by at most 0.05";
    const float led = story->displayProgress;
    // At a speed of 20, ten frames add 0.001 in all: from 0.30 to 0.301.
    Step(10);
    EXPECT_NEAR(story->displayProgress, led + 10 * 0.0001f, 1e-5) << "slow downloads creep";
    // The speed is changed in the middle of the run and takes effect without a new start.
    root->averageSpeed = 500;
    const float crept = story->displayProgress;
    Step(5);
    EXPECT_FLOAT_EQ(story->displayProgress, crept) << "fast downloads wait";
}

TEST_F(StoryLoadingTest, CompletionShowsAHundredAndRunsBothFinishActionsOnce) {
    StoryLoading* story = Story();
    ASSERT_TRUE(story);
    int first = 0, second = 0;
    // The action given to StartLoading and the one set afterwards are kept side by side, so the
    // second does not replace the first.
    story->StartLoading([&] { ++first; });
    story->SetFinishedCallback([&] { ++second; });
    story->SetProgress(0.5f);
    story->AddProgress(1, 0);
    // The step is chosen inside AddProgress, before a frame runs. From 0.5, steps of 0.1 reach 1
    // in five frames, within the seven allowed below.
    EXPECT_FLOAT_EQ(story->addValue, 0.1f);
    for (int i = 0; i < 7 && first == 0; ++i)
        Step();
    EXPECT_EQ(Text(story), "loading...100%");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    Step(5);
    EXPECT_EQ(first, 1);
    // 0.9 reported at a shown 0.85 steps by 0.001.
    story->SetProgress(0.85f);
    story->AddProgress(0.9f, 0);
    EXPECT_FLOAT_EQ(story->addValue, 0.001f);
}

// Closing does not hide the screen at once. The shown progress runs back to zero first, then the
// close action is called, and the screen hides one update later.
TEST_F(StoryLoadingTest, AClosedRunGoesBackToZeroThenCallsBackAndHides) {
    StoryLoading* story = Story();
    ASSERT_TRUE(story);
    int closed = 0, clicked = 0;
    story->StartLoading({});
    story->Show();
    story->ShowCloseBtn(
        true, [&] { ++closed; }, [&] { ++clicked; });
    story->SetProgress(0.42f);
    // Setting the flag directly starts the way back without a click on the button.
    story->loadingback = true;
    // Nine frames are enough to bring 0.42 down to 0, yet the action has not run and the screen
    // still shows.
    Step(9);
    EXPECT_FLOAT_EQ(story->displayProgress, 0);
    EXPECT_EQ(Text(story), "loading...0%");
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(story->isShow);
    Step();
    EXPECT_EQ(closed, 1) << "on the tenth frame";
    Step();
    EXPECT_FALSE(story->isShow) << "hidden at the next update";
}

TEST_F(StoryLoadingTest, TipsRotateEveryThreeSecondsAndANewRunHasOneDriver) {
    StoryLoading* story = Story();
    ASSERT_TRUE(story && story->newLoadingTips);
    // With no tips added, StartLoading must leave this text alone. The marker would show it being
    // cleared or overwritten.
    story->newLoadingTips->SetText("kept");
    story->StartLoading({});
    EXPECT_EQ(story->newLoadingTips->text(), "kept") << "no tips: the text keeps its content";
    story->AddLoopTips("one");
    story->AddLoopTips("two");
    // The run is started twice on purpose. With only two tips, a second rotation in the same time
    // would come back to "one", so the check for "two" below tells one driver from several.
    story->StartLoading({});
    story->StartLoading({});
    EXPECT_EQ(story->newLoadingTips->text(), "one");
    // At 0.1 s a frame this is 3.1 s, just past one change of tip.
    Step(31);
    EXPECT_EQ(story->newLoadingTips->text(), "two") << "one rotation in 3 s, not two";
    // Puts the shown progress back to 0, so the next frame can be measured from a known start. Two
    // bar events would move it to 0.10 instead of 0.05.
    story->SetProgress(0);
    story->AddProgress(0.1f, 0);
    Step();
    EXPECT_NEAR(story->displayProgress, 0.05f, 1e-5) << "one bar event, however many starts";
}

using NoTemplatesTest = TesselTest::ViewsFixture;

// This fixture is the base without the prefab files, so no story screen can be built. Loading
// still calls back, so a caller waiting for it can go on, while starting drops its action because
// there is no run that could finish.
TEST_F(NoTemplatesTest, WithoutAStoryTemplateTheLoadCallsBackAndTheStartDoesNot) {
    bool loaded = false, started = false;
    views->LoadStoryLoadingView([&] { loaded = true; });
    // No frame is stepped before this check, so the callback has to run inside the load call
    // itself.
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(views->storyLoading);
    EXPECT_EQ(views->mStoryLoading(), nullptr);
    views->StartStoryLoading([&] { started = true; });
    EXPECT_FALSE(started);
}

}  // namespace
