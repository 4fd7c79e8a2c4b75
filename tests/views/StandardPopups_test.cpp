// The standard pop-ups on the view scene with the bundled templates: the busy
// circle's input block, spinner delay and time-out; the prompt boxes'
// buttons, sizes, effects and the store prompt's hold; the tip's cut, its
// one-at-a-time rule, slide and text kinds; the network prompt and the error
// router.
#include <gtest/gtest.h>

#include "views/LoadingView.h"

#include <string>
#include <vector>

#include "DevServer.h"
#include "ViewsFixture.h"
#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/root/RootSteps.h"
#include "core/util/UtilTool.h"
#include "net/HttpServerManager.h"
#include "net/HttpTool.h"
#include "net/root/NetRoot.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "resources/clearing/FolderClearing.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/SharedLoadingState.h"
#include "support/Golden.h"
#include "support/LogCapture.h"
#include "support/ScreenCapture.h"
#include "support/WaitFor.h"
#include "views/CircleView.h"
#include "views/PromptBoxView.h"
#include "views/TipView.h"
#include "views/ViewWindows.h"

namespace {

using namespace TesselFrameWork;
using View::CircleView;
using View::PromptBoxView;
using View::TipView;
using EventData = Engine::EventSystems::BaseEventData;

class StandardPopupsTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        ViewsFixture::SetUp();
        // The tap coordinates in these tests are screen pixels for this size, so they hold only
        // while the resolution stays at 1080 x 1920.
        Engine::Screen::SetResolution(1080, 1920);
        Step();
    }
    // An injected tap at a screen point (origin lower left), then one frame.
    void ClickAt(float x, float y) {
        auto* events = Engine::EventSystems::EventSystem::current();
        ASSERT_NE(events, nullptr);
        events->PointerDown(0, {x, y});
        events->PointerUp(0, {x, y});
        // The frame belongs to the tap: each ClickAt also moves the clock on by 0.1 s, which the
        // timed tests have to count.
        Step();
    }
    template <typename T>
    T* Window(const char* key) {
        // The result is null both for a window that was not loaded and for one of another type. A
        // closed window is still found, so this tells nothing about what is on screen.
        const auto found = views->allWindows.find(key);
        return found == views->allWindows.end() ? nullptr : dynamic_cast<T*>(found->second.mono.Get());
    }
    // Being on screen is a matter of the parent: a closed view is kept and only moved out of the
    // highest root, so its pointer stays usable.
    bool Showing(ViewMono* view) { return view && view->transform()->Parent() == views->highestRoot.Get(); }
    PromptBoxView* Box() { return Window<PromptBoxView>(ViewManager::PROMPT_BOX_VIEW); }
    static float X(Engine::GameObject* object) { return object->transform()->LocalPosition().x; }
    // A missing text gives "?" so that the comparison fails with a readable message instead of
    // crashing the run.
    static std::string TextOf(Engine::UI::CanvasText* text) { return text ? text->text() : "?"; }
    // Counts the clicks on the Left view's button (at 270, 960).
    void CountLeftClicks(int& count) {
        ViewMono* left = ShowLeftView();
        ASSERT_NE(left, nullptr);
        Engine::Transform* button = left->transform()->Find("Panel/Button");
        ASSERT_NE(button, nullptr);
        // The listener holds a reference to the caller's counter, so the counter has to outlive
        // every tap made in the test.
        button->gameObject()->GetComponent<Engine::UI::Button>()->onClick.AddListener([&count] { ++count; });
    }
    // The big box's confirm button, one button (540, 835), two (749, 835); cancel (331, 835).
    void ClickConfirm(bool two = false) { ClickAt(two ? 749 : 540, 835); }
    void ClickCancel() { ClickAt(331, 835); }
};

TEST_F(StandardPopupsTest, TheBusyCircleBlocksAtOnceShowsItsSpinnerAfterAWhileAndTimesOut) {
    int clicks = 0;
    CountLeftClicks(clicks);
    // This tap proves that the button can be hit at all; without it, the blocked tap below would
    // also pass with a wrong coordinate.
    ClickAt(270, 960);
    ASSERT_EQ(clicks, 1) << "the view takes taps before the circle";

    bool shown = false;
    int timedOut = 0;
    // The first callback reports the opening and the last the time-out, with 15 seconds between
    // them.
    views->PopCircleView([&] { shown = true; }, 15, [&] { ++timedOut; });
    auto* circle = Window<CircleView>(ViewManager::CIRCLE_VIEW);
    ASSERT_TRUE(shown) << "opened synchronously";
    ASSERT_TRUE(Showing(circle));
    EXPECT_TRUE(views->windowStacks.empty()) << "the circle has no stack record";
    EXPECT_EQ(views->popViewName, "CirclesLoading");
    Step();  // the circle drawn once: 0.1 s
    // The tap steps a frame of its own, so the clock stands at 0.2 s afterwards and the next step
    // reaches 0.3 s.
    ClickAt(270, 960);
    EXPECT_EQ(clicks, 1) << "input is blocked before the spinner shows";
    ASSERT_TRUE(circle->juhuaGo);
    Step();  // 0.3 s
    EXPECT_FALSE(circle->juhuaGo->ActiveSelf()) << "no spinner before 0.4 s";
    Step(2);  // 0.5 s
    EXPECT_TRUE(circle->juhuaGo->ActiveSelf());

    Step(135);  // 14 s
    EXPECT_TRUE(Showing(circle));
    EXPECT_EQ(timedOut, 0);
    // The 15 s limit falls inside these frames, between 14 s and 15.5 s. The counter then shows
    // that the time-out called back once.
    Step(15);  // 15.5 s
    EXPECT_FALSE(Showing(circle));
    EXPECT_EQ(timedOut, 1);
    EXPECT_FALSE(circle->juhuaGo->ActiveSelf()) << "inactive again after the close";
    // With the circle gone the same tap gets through again, so the block ends together with the
    // view.
    ClickAt(270, 960);
    EXPECT_EQ(clicks, 2);

    // Shown again: the spinner waits its 0.4 s again; a negative duration never times out.
    views->PopCircleView({}, -1);
    EXPECT_TRUE(Showing(circle));
    EXPECT_FALSE(circle->juhuaGo->ActiveSelf());
    // These 250 frames are 25 s, well past the 15 s that ended the first showing.
    Step(250);
    EXPECT_TRUE(Showing(circle));
    bool closed = false;
    views->CloseCircleView([&] { closed = true; });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Showing(circle));
}

TEST_F(StandardPopupsTest, PreloadingTheCircleKeepsItParkedAndOnlyOnce) {
    int loaded = 0;
    // The preload creates the window and calls back within the call, so the view can be looked up
    // on the next line.
    views->PreLoadCircleView(false, [&] { ++loaded; });
    auto* circle = Window<CircleView>(ViewManager::CIRCLE_VIEW);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(circle->transform()->Parent(), views->viewHideRoot.Get());
    // A caller must not wait for this callback: once the view exists, the second call returns
    // without running it.
    views->PreLoadCircleView(false, [&] { ++loaded; });
    EXPECT_EQ(loaded, 1) << "a second preload is not called back";
    views->PopCircleView({}, -1);
    // Comparing the pointers shows that opening moved the parked view and did not build another.
    EXPECT_EQ(Window<CircleView>(ViewManager::CIRCLE_VIEW), circle) << "the preloaded view is reused";
    EXPECT_TRUE(Showing(circle));
}

TEST_F(StandardPopupsTest, OneButtonSitsInTheMiddleAndTwoSitApart) {
    views->PopPromptBoxView("Title", "Text", "OK", [](EventData*) {});
    PromptBoxView* box = Box();
    ASSERT_TRUE(Showing(box));
    EXPECT_FLOAT_EQ(X(box->confirmBtn.Get()), 0);
    EXPECT_FALSE(box->cancleBtn->ActiveSelf());
    EXPECT_EQ(TextOf(box->confirmBtnTxt.Get()), "OK");
    EXPECT_EQ(TextOf(box->titleTxt.Get()), "Title");
    EXPECT_EQ(TextOf(box->contentTxt.Get()), "Text");
    EXPECT_FALSE(views->CanCloseWindow("")) << "a prompt box forbids the back key";

    // The box is still open from the first call and is laid out again in place, so `box` keeps
    // pointing at the live view. The confirm button has to leave the middle and the hidden cancel
    // button has to come back.
    views->PopPromptBoxView(
        "Title", "Text", "Yes", [](EventData*) {}, "No", [](EventData*) {});
    EXPECT_FLOAT_EQ(X(box->confirmBtn.Get()), 209);
    EXPECT_FLOAT_EQ(box->confirmBtn->transform()->LocalPosition().z, 0);
    EXPECT_TRUE(box->cancleBtn->ActiveSelf());
    EXPECT_EQ(TextOf(box->cancleBtnTxt.Get()), "No");
}

TEST_F(StandardPopupsTest, TheContentGrowsTheBoxPastItsTextArea) {
    struct Case {
        float h;
        bool rich;
        Engine::Vector2 text, box;
    };
    const Engine::Vector2 content(600, 200), box(700, 400);
    // The area is 200 high and the box 400. Plain text of 250 gets 40 more for its own height,
    // 290, while the box grows by the 50 it exceeds the area. At 170 only the height with the 40
    // added, 210, exceeds the area, so text and box both grow by 10. Rich text keeps its area and
    // the box grows only by the bare excess, so 170 changes nothing.
    for (const Case& c : std::vector<Case>{{250, false, {600, 290}, {700, 450}},
                                           {100, false, {600, 200}, {700, 400}},
                                           {170, false, {600, 210}, {700, 410}},
                                           {250, true, {600, 200}, {700, 450}},
                                           {170, true, {600, 200}, {700, 400}}}) {
        const auto sizes = PromptBoxView::ContentSizes(content, box, c.h, c.rich);
        EXPECT_EQ(sizes.text, c.text) << c.h << (c.rich ? " rich" : " plain");
        EXPECT_EQ(sizes.box, c.box) << c.h << (c.rich ? " rich" : " plain");
    }
    // A real text of many lines grows the real box.
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines += "A line of the prompt\n";
    views->PopPromptBoxView("Title", lines, "OK", [](EventData*) {});
    PromptBoxView* shown = Box();
    ASSERT_NE(shown, nullptr);
    // Only the height may change; the comparison is with the size the box had before any text was
    // measured.
    EXPECT_GT(shown->bgTrans->sizeDelta().y, shown->boxStartSize.y);
    EXPECT_FLOAT_EQ(shown->bgTrans->sizeDelta().x, shown->boxStartSize.x);
}

TEST_F(StandardPopupsTest, PressesDuringTheEffectsAreIgnoredAndEachButtonClosesFirst) {
    int confirmed = 0, cancelled = 0;
    bool closedBeforeConfirm = false;
    views->PopPromptBoxView(
        "T", "C", "Yes",
        [&](EventData*) {
            ++confirmed;
            // Whether the box is gone is read at the moment of the callback, because checking
            // after the test's frames could not show which came first.
            closedBeforeConfirm = !Showing(Box());
        },
        "No", [&](EventData*) { ++cancelled; });
    // The box drops presses while this flag is set, so the test has to know that the effect is
    // running before it taps.
    ASSERT_TRUE(Box()->isPlayTween) << "the open effect runs";
    ClickConfirm(true);
    EXPECT_EQ(confirmed, 0) << "ignored during the open effect";
    Step(2);
    ASSERT_FALSE(Box()->isPlayTween);
    // The first tap starts the close effect and the next two land inside it. If they counted,
    // confirmed would reach 2 or cancelled 1.
    ClickConfirm(true);
    ClickCancel();
    ClickConfirm(true);
    Step(3);
    EXPECT_EQ(confirmed, 1) << "one close effect, one confirmation";
    EXPECT_EQ(cancelled, 0) << "ignored during the close effect";
    EXPECT_TRUE(closedBeforeConfirm);
    EXPECT_TRUE(views->CanCloseWindow(""));

    views->PopPromptBoxView(
        "T", "C", "Yes", [&](EventData*) { ++confirmed; }, "No", [&](EventData*) { ++cancelled; });
    // The open effect has to run out first, or the cancel press would be dropped like the early
    // confirm above.
    Step(3);
    ClickCancel();
    Step(3);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(Showing(Box()));
}

TEST_F(StandardPopupsTest, WhileTheStorePromptIsUpTheOneButtonBoxStaysAndAnswersEachPress) {
    // The flag alone puts the manager into the state of a store prompt, without a real update
    // having been found.
    views->popHotPackage = true;
    int pressed = 0;
    views->PopPromptBoxViewAndCloseAction(
        "Update", "A new version", "Update", [&](EventData*) { ++pressed; },
        [](EventData*) { ADD_FAILURE() << "the close action is never called"; });
    PromptBoxView* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isPlayTween) << "no open effect";
    EXPECT_FLOAT_EQ(box->group->alpha(), 1);
    Step();  // drawn once, so it takes taps
    // The box neither closes nor plays an effect between presses, so the same button answers three
    // times in a row.
    for (int i = 0; i < 3; ++i) {
        ClickConfirm();
        Step(3);
        EXPECT_EQ(pressed, i + 1);
    }
    EXPECT_TRUE(Showing(box));

    // The small box still closes.
    int small = 0;
    views->PopSmallPromptBoxView("Small", "Text", "OK", [&](EventData*) { ++small; });
    auto* smallBox = Window<PromptBoxView>(ViewManager::PROMPT_SMALL_BOX_VIEW);
    ASSERT_TRUE(Showing(smallBox));
    Step(3);
    // The small box has its button 105 below the screen's middle at 960, not where the big box has
    // it.
    ClickAt(540, 960 - 105);
    Step(3);
    EXPECT_EQ(small, 1);
    EXPECT_FALSE(Showing(smallBox));
    // The hold applies to presses on the big box only: confirming the small one closes the big one
    // too, although the flag is still set.
    EXPECT_FALSE(Showing(box)) << "a confirm closes both boxes";
}

TEST_F(StandardPopupsTest, ClosingThePromptBoxesCallsBackOncePerLoadedBox) {
    int calls = 0;
    // No box has been loaded yet, so the callback does not run at all; code that continues in it
    // would not go on.
    views->ClosePromptBoxView([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    views->PopPromptBoxView("T", "C", "OK", [](EventData*) {});
    views->ClosePromptBoxView([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    views->PopSmallPromptBoxView("T", "C", "OK", [](EventData*) {});
    views->ClosePromptBoxView([&] { ++calls; });
    // Both boxes are loaded by now, so this one call adds two. The big box counts although it was
    // closed before, since what matters is being loaded and not showing.
    EXPECT_EQ(calls, 3);
}

TEST_F(StandardPopupsTest, TheTipCutsLongTextsShowsOneAtATimeAndSlidesAway) {
    // At 250 characters the text is over the limit, and the tip keeps the first 200.
    views->PopTipView(std::string(250, 'a'));
    auto* tip = Window<TipView>(ViewManager::TIP_VIEW);
    ASSERT_TRUE(Showing(tip));
    EXPECT_EQ(TextOf(tip->contentTxt.Get()), std::string(200, 'a'));
    EXPECT_TRUE(tip->contentTxt->gameObject()->ActiveSelf()) << "rich text for latin";
    EXPECT_FALSE(tip->content_default->gameObject()->ActiveSelf());
    // The start height is minus two fifths of what remains of the screen: 1920 / 5 * -2 = -768
    // with nothing taken off. The later call with 100 gives 1820 / 5 * -2 = -728.
    EXPECT_FLOAT_EQ(tip->beginHeight, -768);
    EXPECT_FLOAT_EQ(tip->endHeight, -640);
    EXPECT_FLOAT_EQ(tip->content->anchoredPosition().y, -768);
    EXPECT_FALSE(views->CanCloseWindow(""));

    Step(10);  // 1 s
    // While a tip is up, a second one cannot replace its text, but its height still overwrites
    // beginHeight.
    views->PopTipView("second", 100);
    EXPECT_EQ(TextOf(tip->contentTxt.Get()), std::string(200, 'a')) << "the tip on screen keeps its text";
    EXPECT_FLOAT_EQ(tip->beginHeight, (1920 - 100) / 5.0f * -2);
    // The tip rests at first and then slides, so a position strictly between the two heights is
    // found only late in its life, here at 1.8 s.
    Step(8);  // 1.8 s: sliding
    const float sliding = tip->content->anchoredPosition().y;
    EXPECT_GT(sliding, tip->beginHeight);
    EXPECT_LT(sliding, tip->endHeight);
    Step(4);  // 2.2 s
    EXPECT_FALSE(Showing(tip));
    // This flag is what turns a second tip away, so it has to be cleared by the close or no
    // further tip would appear.
    EXPECT_FALSE(tip->isTipBeing);

    // One Han character is enough to switch the whole text to the plain label. The two labels are
    // never active together.
    views->PopTipView("你好 abc");
    EXPECT_TRUE(Showing(tip));
    EXPECT_TRUE(tip->content_default->gameObject()->ActiveSelf()) << "plain text for CJK";
    EXPECT_FALSE(tip->contentTxt->gameObject()->ActiveSelf());
    EXPECT_EQ(tip->content_default->text(), "你好 abc");
    views->PopTipView("");
    EXPECT_EQ(tip->content_default->text(), "你好 abc") << "an empty tip is dropped";
}

TEST_F(StandardPopupsTest, TheTipsCutNeverSplitsASurrogatePair) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // one pair of UTF-16 units
    struct Case {
        std::string text;
        std::size_t units;
        std::string cut;
    };
    // The limit counts UTF-16 units, not bytes. After 199 letters the emoji would need units 200
    // and 201, so it is dropped whole; after 198 it fits exactly. The accented letter and the Han
    // character are one unit each despite their two and three bytes. A byte that is not valid
    // UTF-8 counts as one unit and is kept as it is.
    for (const Case& c :
         std::vector<Case>{{"abc", 2, "ab"},
                           {std::string(199, 'a') + emoji, 200, std::string(199, 'a')},
                           {std::string(198, 'a') + emoji, 200, std::string(198, 'a') + emoji},
                           {"\xC3\xA9\xE4\xBD\xA0x", 2, "\xC3\xA9\xE4\xBD\xA0"},
                           {"a\xFFz", 2, "a\xFF"},
                           {"", 200, ""}})
        EXPECT_EQ(TipView::CutToUnits(c.text, c.units), c.cut) << c.text;
    EXPECT_TRUE(TipView::HasHanCharacter("a你"));
    // These two neighbours pin the upper end of the range: U+9FBB is the last character that
    // counts.
    EXPECT_TRUE(TipView::HasHanCharacter("\xE9\xBE\xBB"));   // U+9FBB
    EXPECT_FALSE(TipView::HasHanCharacter("\xE9\xBE\xBC"));  // U+9FBC
    EXPECT_FALSE(TipView::HasHanCharacter("\xE3\x81\x82"));  // a kana
    EXPECT_FALSE(TipView::HasHanCharacter("abc"));
}

TEST_F(StandardPopupsTest, TheNetworkPromptHasItsOwnTextsAndOneButtonWhileTheStartScreenShows) {
    int retried = 0, cancelled = 0;
    // The message passed in is replaced by the prompt's own text; only the button labels and
    // callbacks are used.
    views->PopGeneralNetWorkErrorView(
        "not shown", "Retry", [&] { ++retried; }, "Cancel", [&] { ++cancelled; });
    PromptBoxView* box = Box();
    ASSERT_TRUE(Showing(box));
    EXPECT_EQ(TextOf(box->titleTxt.Get()), "Network failed");
    EXPECT_EQ(TextOf(box->contentTxt.Get()), "Cannot connect to the server, please try again later.");
    EXPECT_EQ(TextOf(box->confirmBtnTxt.Get()), "Retry");
    EXPECT_EQ(TextOf(box->cancleBtnTxt.Get()), "Cancel");
    EXPECT_TRUE(box->cancleBtn->ActiveSelf());
    Step(3);
    ClickConfirm(true);
    Step(3);
    EXPECT_EQ(retried, 1);

    views->LoadLoadingView({});  // the start scene's panel
    ASSERT_NE(views->LoadingScreen(), nullptr);
    // The panel has to be loaded and shown, because the prompt looks at its state when it is
    // opened.
    views->LoadingScreen()->Show();
    views->PopGeneralNetWorkErrorView(
        "", "Retry", [&] { ++retried; }, "Cancel", [&] { ++cancelled; });
    EXPECT_FALSE(box->cancleBtn->ActiveSelf()) << "one button while the start loading screen shows";
    // Clearing the flag ends the start screen's influence, so the single button in the next check
    // cannot come from it.
    views->LoadingScreen()->isShow = false;

    // No callbacks are handed over, so there is nothing for a second button to do and the box
    // comes out with OK alone.
    views->PopErrorViewAndReportServer("late", ClientExceptionType::NETWORK_TIMEOUT, CrashType::CRASH, true,
                                       "", std::function<void()>(), "", std::function<void()>());
    EXPECT_EQ(TextOf(box->confirmBtnTxt.Get()), "OK");
    EXPECT_FALSE(box->cancleBtn->ActiveSelf());
}

TEST_F(StandardPopupsTest, TheErrorRouterShowsATipOrLogsByKind) {
    TesselTest::LogCapture log;
    // The kind arrives as a plain number: 2 shows the message as a tip, 3 logs it as a code
    // exception, and 7 does neither.
    views->PopErrorViewAndReportServerFormLua("Connect failed", 2);
    auto* tip = Window<TipView>(ViewManager::TIP_VIEW);
    ASSERT_TRUE(Showing(tip));
    EXPECT_EQ(TextOf(tip->contentTxt.Get()), "Connect failed");

    views->PopErrorViewAndReportServerFormLua("boom", 3);
    EXPECT_EQ(log.Count("CODE_EXCEPTION:boom"), 1);
    // Clearing the hot update would bring up the busy circle, so the circle's absence from the
    // loaded windows shows that no clear began.
    EXPECT_FALSE(views->allWindows.contains(ViewManager::CIRCLE_VIEW))
        << "no hot update clear outside a load";
    views->PopErrorViewAndReportServerFormLua("ignored", 7);
    views->PopErrorViewWithException("ignored", {});
    EXPECT_FALSE(views->allWindows.contains(ViewManager::PROMPT_BOX_VIEW));

    // While the start scene loads, a code exception clears the hot update: its manifest goes at once.
    const auto manifest =
        Engine::Application::DataPath() / "GameAsset" / UtilTool::AppPlatform() / "output.txt";
    // A manifest is put in place so that its disappearance can serve as the sign that a clear has
    // started.
    std::filesystem::create_directories(manifest.parent_path());
    std::ofstream(manifest) << "{}";
    views->PopErrorViewAndReportServerFormLua("again", 3);
    EXPECT_TRUE(std::filesystem::exists(manifest)) << "not while no scene loads";
    MapManagerFields scenes;
    // The router sees a load through these fields, so `scenes` has to stay alive for the call
    // below.
    scenes.isLoading = true;
    views->PopErrorViewAndReportServerFormLua("again", 3);
    // Both calls log, with and without a load; only the clearing depends on it.
    EXPECT_EQ(log.Count("CODE_EXCEPTION:again"), 2);
    EXPECT_FALSE(std::filesystem::exists(manifest));
    // The manifest goes within the call, but the folders are cleared in the background. Waiting
    // for that keeps the work from running on into the teardown.
    EXPECT_TRUE(TesselTest::PollUntil([] { return FolderClearing::Running() == 0; }, [this] { StepStill(); },
                                      "the hot update's clear"));
}

// A request through the HTTP tool with the busy circle, without automatic
// retries or the error display and with the standard time-out, to a local
// server that accepts it and never answers. The transfer's time-out runs in
// real time, which the stepped clock does not drive: its seconds are made
// tenths.
class StalledRequestTest : public StandardPopupsTest {
  public:
    void SetUp() override {
        // This has to precede the base set-up, since the root wakes in there and takes up the
        // request managers as it does.
        InstallNetIntoRoot();  // the waking root's request managers
        StandardPopupsTest::SetUp();
        const char* source = std::getenv("TESSEL_SOURCE_DIR");
        // A failed assertion leaves the set-up early with no server made, which is why the
        // teardown checks the pointer.
        ASSERT_NE(source, nullptr);
        KeyStore::Instance().SetOverrideFile(std::filesystem::path(source) / "content" / "config" /
                                             "keys.json");
        TesselDev::DevServer::Options options;
        options.contentDir = std::filesystem::path(source) / "content";
        server = std::make_unique<TesselDev::DevServer>(options);
        ASSERT_TRUE(server->Start()) << server->Error();
        AppConfig::Endpoints endpoints;
        // Both endpoints lead to the local server, whose address is read only after it has
        // started.
        endpoints.defaultGameServer = endpoints.publicServer = server->BaseUrl();
        AppConfig::SetEndpoints(endpoints);
        HttpServerManager::TIME_OUT = HttpServerManager::DEFAULT_TIME_OUT;
        // A time-out of 15 s then takes 1.5 s of real time.
        Engine::Http::Client::Shared().SetTimeOutScale(0.1);
    }
    void TearDown() override {
        // Requests still in flight are ended first, while the server and the objects their
        // callbacks use still exist.
        Engine::Http::Client::Shared().AbortAll();
        Engine::Http::Client::Shared().SetTimeOutScale(1);
        if (server) {
            // Requests the server is holding without an answer are let go before it is stopped.
            server->ReleaseStalls();
            server->Stop();
        }
        HttpServerManager::TIME_OUT = HttpServerManager::DEFAULT_TIME_OUT;
        // The registered step would otherwise give the request managers to the roots of later
        // tests, which do not ask for them.
        RootSteps::Remove("Net.HttpManagers");
        StandardPopupsTest::TearDown();
        AppConfig::ResetForTests();
        KeyStore::Instance().SetOverrideFile({});
    }
    // The configuration request with the busy circle and the error display on
    // and no automatic retries, counting its answers and failure codes.
    static void GetWithErrorsShown(int& successes, std::vector<int32_t>& failures) {
        // The answers arrive in later frames and write through these references, so the caller's
        // counter and list have to live until the request has ended.
        HttpTool::NewGet(
            "/batch/init/", [&successes](const std::string&) { ++successes; },
            [&failures](int32_t code, const std::string&, const std::string&) { failures.push_back(code); },
            true, true, {}, std::nullopt, 0);
    }
    std::unique_ptr<TesselDev::DevServer> server;
};

TEST_F(StalledRequestTest, TheCircleBlocksAtOnceShowsItsSpinnerAndClosesAtTheTimeOut) {
    constexpr const char* kPath = "/api/v1/batch/init/";
    // The failure is set before the send, so the very first request already meets it.
    server->SetFailure(kPath, TesselDev::Failure::Stall);
    int clicks = 0;
    CountLeftClicks(clicks);
    std::vector<int32_t> failures;
    ASSERT_EQ(HttpServerManager::TIME_OUT, 15);
    // The two flags turn the busy circle on and the error display off, and the closing 0 rules out
    // automatic retries, so a single failure is final.
    HttpTool::NewGet(
        "/batch/init/", nullptr,
        [&](int32_t code, const std::string&, const std::string&) { failures.push_back(code); }, true, false,
        {}, std::nullopt, 0);
    auto* circle = Window<CircleView>(ViewManager::CIRCLE_VIEW);
    ASSERT_TRUE(Showing(circle)) << "the circle opens with the send";
    Step();  // drawn once: 0.1 s
    ClickAt(270, 960);
    EXPECT_EQ(clicks, 0) << "input is blocked at once";
    EXPECT_FALSE(circle->juhuaGo->ActiveSelf()) << "no spinner before 0.4 s";
    Step(3);  // 0.5 s
    // The time-out lasts 1.5 s of real time: only frames that slow could have seen it.
    if (failures.empty()) {
        EXPECT_TRUE(circle->juhuaGo->ActiveSelf()) << "the spinner after 0.4 s";
    }
    // The transfer runs on real time, so the test keeps turning frames until the failure arrives
    // and does not count steps.
    ASSERT_TRUE(TesselTest::PollUntil([&] { return !failures.empty(); }, [this] { StepStill(); },
                                      "the request's time-out"));
    EXPECT_FALSE(Showing(circle)) << "closed by the time-out";
    EXPECT_EQ(failures, std::vector<int32_t>{HttpServerManager::ERROR_CODE});
    ClickAt(270, 960);
    // The count is 1 and not 2: the tap made under the circle was lost and not held back for
    // later.
    EXPECT_EQ(clicks, 1) << "input is back";
    Step(10);
    EXPECT_EQ(server->CountRequests(kPath), 1u) << "no automatic retry";
    EXPECT_EQ(failures.size(), 1u);
}

// With the error display on, a request that used up its tries is kept for a
// later send; it ends in a tip and no longer holds the circle. A time-out's
// failure text is the manager's envelope ("Connection Failed"): a tip, not
// the "Retry" prompt; the download watchdog sends the kept request again once
// nothing is in flight, and its answer closes the circle that send opened.
TEST_F(StalledRequestTest, WithErrorsShownATimedOutRequestTipsAndHoldsTheCircleUntilTheWatchdogResendsIt) {
    constexpr const char* kPath = "/api/v1/batch/init/";
    server->SetFailure(kPath, TesselDev::Failure::Stall);
    std::vector<int32_t> failures;
    int successes = 0;
    GetWithErrorsShown(successes, failures);
    auto* circle = Window<CircleView>(ViewManager::CIRCLE_VIEW);
    ASSERT_TRUE(Showing(circle));
    ASSERT_TRUE(TesselTest::PollUntil([&] { return !failures.empty(); }, [this] { StepStill(); },
                                      "the request's time-out"));
    // With the error display on, the same stalled request reports -1 here.
    EXPECT_EQ(failures, std::vector<int32_t>{-1});
    Step();
    auto* tip = Window<TipView>(ViewManager::TIP_VIEW);
    ASSERT_TRUE(Showing(tip)) << "the failure's message as a tip";
    EXPECT_EQ(TextOf(tip->contentTxt.Get()), "Connection Failed");
    EXPECT_FALSE(Showing(Box())) << "no Retry prompt for a failure with an envelope";
    EXPECT_FALSE(Showing(circle)) << "kept for a later send, the request no longer holds the circle";
    ASSERT_NE(HttpServerManager::Get(), nullptr);
    // The request is kept in this list after it has failed, and the resend takes it from there.
    EXPECT_EQ(HttpServerManager::Get()->FailedRequests().size(), 1u);

    // The server has to answer normally before the kept request goes out again, or the resend
    // would stall like the first.
    server->SetFailure(kPath, TesselDev::Failure::None);
    server->ReleaseStalls();
    // At 0.1 s a frame this is 5.5 s on the stepped clock, which is the one the watchdog's
    // interval follows.
    Step(55);  // past the watchdog's interval
    // The watchdog's update is called by hand, so the resend starts at a known point.
    DownLoaderMgr::OfRoot()->update();
    ASSERT_TRUE(TesselTest::PollUntil([&] { return successes == 1; }, [this] { StepStill(); }, "the resend"));
    // The first send and the resend make two; more would mean that the kept request went out
    // repeatedly.
    EXPECT_EQ(server->CountRequests(kPath), 2u);
    EXPECT_FALSE(Showing(circle)) << "closed by the answer";
    EXPECT_TRUE(HttpServerManager::Get()->FailedRequests().empty());
    EXPECT_EQ(failures.size(), 1u);
}

// A reply that does not read opens the "Retry" prompt; the request kept for
// it no longer holds the circle, so the prompt alone takes the taps.
TEST_F(StalledRequestTest, TheRetryPromptOverTheHeldCircleTakesItsTapsAndRetryResends) {
    constexpr const char* kPath = "/api/v1/batch/init/";
    // This failure is answered at once, unlike a stall, so the manager has a reply in hand that it
    // cannot read.
    server->SetFailure(kPath, TesselDev::Failure::NotFound);
    std::vector<int32_t> failures;
    int successes = 0;
    GetWithErrorsShown(successes, failures);
    ASSERT_TRUE(
        TesselTest::PollUntil([&] { return !failures.empty(); }, [this] { StepStill(); }, "the reply"));
    // The code differs from the -1 of a time-out, and with it the display: a prompt here, a tip
    // there.
    EXPECT_EQ(failures, std::vector<int32_t>{-3});
    auto* circle = Window<CircleView>(ViewManager::CIRCLE_VIEW);
    EXPECT_FALSE(Showing(circle)) << "the request kept for the user's retry does not hold it";
    PromptBoxView* box = Box();
    ASSERT_TRUE(Showing(box));
    EXPECT_EQ(TextOf(box->titleTxt.Get()), "Connection failed!");
    EXPECT_EQ(TextOf(box->confirmBtnTxt.Get()), "Retry");
    EXPECT_EQ(TextOf(box->cancleBtnTxt.Get()), "Cancel");

    server->SetFailure(kPath, TesselDev::Failure::None);
    // Without these frames the press would fall into the open effect and be ignored, and nothing
    // would be sent again.
    Step(3);  // the open effect
    ClickConfirm(true);
    Step(3);  // the close effect
    // The confirm callback runs after the close effect and sends the kept request, whose answer
    // then comes in real time.
    ASSERT_TRUE(TesselTest::PollUntil([&] { return successes == 1; }, [this] { StepStill(); }, "the resend"));
    EXPECT_EQ(server->CountRequests(kPath), 2u);
    EXPECT_FALSE(Showing(box));
    EXPECT_FALSE(Showing(circle)) << "closed by the answer";
}

TEST_F(StandardPopupsTest, APromptBoxOverAViewWithATipBelowIt) {
    // Half the reference in each direction keeps the layout's shape. The tap coordinates used
    // elsewhere do not fit this size, and the test makes no taps.
    Engine::Screen::SetResolution(540, 960);
    ASSERT_NE(ShowLeftView(), nullptr);
    views->PopPromptBoxView(
        "Network failed", "Cannot connect to the server, please try again later.", "Retry", [](EventData*) {},
        "Cancel", [](EventData*) {});
    views->PopTipView("Saved to your shelf");
    // At 0.6 s the box has finished opening and the tip is still there, since a tip takes about 2
    // s to go. More frames could catch it sliding or gone.
    Step(6);  // both effects ended
    const auto pixels = TesselTest::CaptureNextFrame([this] { Step(); });
    // The pixel count is asserted first, so a capture of the wrong size fails here and not as a
    // difference between pictures.
    ASSERT_EQ(pixels.size(), 540u * 960u);
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, 540, 960, "tests/views/golden/prompt_box_and_tip.png", 2));
}

}  // namespace
