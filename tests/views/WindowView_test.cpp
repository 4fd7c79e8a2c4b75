// The download message window on the view scene, pressed by injected
// clicks: its modes and their buttons, the continuations of unanswered
// showings, the version test and mode 4's text, the holder, and the legacy
// downloader's time-out and failure boxes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ViewsFixture.h"
#include "core/config/AppConfig.h"
#include "core/device/DeviceBridge.h"
#include "platform/app/SystemServices.h"
#include "platform/device/DeviceFacts.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CanvasText.h"
#include "resources/legacy/DownLoad.h"
#include "support/Golden.h"
#include "support/LogCapture.h"
#include "support/ScreenCapture.h"
#include "support/WaitFor.h"
#include "views/WindowView.h"

namespace {

using namespace TesselFrameWork;
using Calls = std::vector<std::string>;

// Counts exit requests so that the quit buttons can be pressed without ending the test process.
class ExitBridge : public DeviceBridge {
  public:
    int exits = 0;
    void AppExit() override { ++exits; }
};

class WindowViewTest : public TesselTest::ViewsFixture {
  public:
    // The bridge is installed before any button can be pressed. mWindowView makes the window if
    // there is none, so every test begins with a loaded window that has not been shown.
    void SetUp() override {
        ViewsFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        DeviceBridge::Install(&bridge);
        Engine::SystemServices::Reset();
        window = views->mWindowView();
        ASSERT_NE(window, nullptr);
    }
    // The bridge is a member of the test object, so the global pointer to it is cleared before the
    // scene is torn down and the object dies.
    void TearDown() override {
        DeviceBridge::Install(nullptr);
        ViewsFixture::TearDown();
    }

    // The path starts below the window's root. A missing part fails the test but returns null, so
    // the callers check it and the test can go on.
    Engine::GameObject* Part(const std::string& path) const {
        Engine::Transform* found = window->transform()->Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found ? found->gameObject() : nullptr;
    }
    // Asks for the hierarchy, not the part's own switch: a button counts as inactive when its
    // panel is off, even if the button itself is on.
    bool Active(const std::string& path) const {
        Engine::GameObject* part = Part(path);
        return part && part->ActiveInHierarchy();
    }
    // The word for a missing text differs from an empty string, so a lost component cannot pass
    // for a cleared text.
    std::string TextOf(const std::string& path) const {
        Engine::GameObject* part = Part(path);
        auto* text = part ? part->GetComponent<Engine::UI::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    Engine::Vector3 Position(const std::string& path) const {
        Engine::GameObject* part = Part(path);
        return part ? part->transform()->LocalPosition() : Engine::Vector3(-1, -1, -1);
    }
    // A pointer press and release at the button's centre on the screen.
    void Click(const std::string& path) {
        // The button's position is read only after a frame, because a window that has just been
        // shown or moved has no valid layout yet. The press then goes through the event system by
        // screen position, so a button that cannot be hit on the screen receives nothing.
        Step();  // laid out on the screen
        Engine::GameObject* button = Part(path);
        ASSERT_NE(button, nullptr);
        const Engine::Vector3 at = views->viewCamera->WorldToScreenPoint(button->transform()->Position());
        auto* events = Engine::EventSystems::EventSystem::current();
        ASSERT_NE(events, nullptr);
        events->PointerDown(0, {at.x, at.y});
        events->PointerUp(0, {at.x, at.y});
        Step();
    }
    // A continuation that records its name.
    std::function<void()> Then(const std::string& name) {
        // The name is copied into the closure, because the continuation can run many frames later.
        // The entries in calls keep the order in which the continuations ran.
        return [this, name] { calls.push_back(name); };
    }
    bool Shown() const { return window->isRender && window->transform()->Parent() == views->upperRoot.Get(); }
    // Not the plain opposite of Shown: both the render flag and the parent have to agree, so a
    // window left halfway between the two states satisfies neither.
    bool Parked() const {
        return !window->isRender && window->transform()->Parent() == views->viewHideRoot.Get();
    }

    ExitBridge bridge;
    WindowView* window = nullptr;
    Calls calls;
};

// The two-button places, mirrored around the centre. A showing with one button puts it at x 0 on
// the same height.
const Engine::Vector3 kLeft(-89, -85.7f, 0);
const Engine::Vector3 kRight(89, -85.7f, 0);

TEST_F(WindowViewTest, TheTimeOutBoxRetriesOrQuits) {
    window->ShowBoxMessage("1.1.1.0", Then("retry"), 0);
    Step();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(views->upperRoot->GetChild(views->upperRoot->ChildCount() - 1), window->transform())
        << "the last child of the window layer";
    EXPECT_TRUE(Active("NotReachable"));
    EXPECT_FALSE(Active("FlowCheck") || Active("VersionNoNew") || Active("UpdateChoice"));
    EXPECT_EQ(TextOf("NotReachable/Text_Content"), WindowView::kTimeOutText);
    EXPECT_EQ(TextOf("NotReachable/Btn_Comfirm/Text"), "退出");
    EXPECT_EQ(TextOf("NotReachable/Btn_Refresh/Text"), "重试");
    EXPECT_EQ(Position("NotReachable/Btn_Comfirm"), kLeft);
    EXPECT_EQ(Position("NotReachable/Btn_Refresh"), kRight);

    Click("NotReachable/Btn_Refresh");
    EXPECT_EQ(calls, Calls{"retry"});
    EXPECT_TRUE(Parked());
    EXPECT_EQ(bridge.exits, 0);

    // This continuation is never answered: the quit button only asks the bridge to exit, so calls
    // still holds the single retry.
    window->ShowBoxMessage("1.1.1.0", Then("again"), 0);
    Click("NotReachable/Btn_Comfirm");
    EXPECT_EQ(bridge.exits, 1);
    EXPECT_EQ(calls, Calls{"retry"}) << "quitting continues nothing";
}

TEST_F(WindowViewTest, NoNetworkChecksTheNetworkAgainOnRefresh) {
    // The three showings pile up on one another. The second has no continuation but hides the
    // refresh button and sets the text, so the third must bring back the button and both positions
    // while the text "one" remains.
    window->ShowBoxMessage("1.1.1.0", Then("first"), 0);
    window->ShowBoxMessage("1.1.1.0", {}, 121, "0", "one", {"OK"});
    window->ShowBoxMessage("1.1.1.0", Then("mobile"), 1);
    EXPECT_EQ(TextOf("NotReachable/Text_Content"), "one") << "mode 1 keeps the texts shown before";
    EXPECT_TRUE(Active("NotReachable/Btn_Refresh")) << "after a one-button showing";
    EXPECT_EQ(Position("NotReachable/Btn_Comfirm"), kLeft);
    EXPECT_EQ(Position("NotReachable/Btn_Refresh"), kRight);

    // The network is set before the click because the refresh handler reads it at that moment. On
    // mobile data it only swaps the panel and keeps the continuations waiting for the
    // confirmation.
    Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    Click("NotReachable/Btn_Refresh");
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(Active("NotReachable"));
    EXPECT_TRUE(Active("FlowCheck")) << "mobile data: the confirmation in the same window";
    EXPECT_TRUE(calls.empty());
    Click("FlowCheck/Btn_Comfirm");
    EXPECT_EQ(calls, (Calls{"first", "mobile"})) << "every unanswered showing, in order";
    EXPECT_TRUE(Parked());

    // Mobile data is still set here, yet mode 1 opens its own panel regardless; the network is
    // looked at only when the refresh button is pressed.
    window->ShowBoxMessage("1.1.1.0", Then("wifi"), 1);
    Engine::Network::SetReachability(Engine::NetworkReachability::NotReachable);
    Click("NotReachable/Btn_Refresh");
    EXPECT_TRUE(Active("NotReachable")) << "still no network: the same panel again";
    EXPECT_EQ(calls.size(), 2u);
    // On a local network the refresh needs no confirmation and continues at once. The total of 3
    // shows that "first" and "mobile" were used up earlier and did not run again.
    Engine::Network::SetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Click("NotReachable/Btn_Refresh");
    EXPECT_EQ(calls.back(), "wifi");
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(Parked());
}

TEST_F(WindowViewTest, MobileDataShownTwiceContinuesBothOnOneClick) {
    // A second showing adds its continuation to the first one's, so a single click answers both,
    // oldest first.
    window->ShowBoxMessage("1.1.1.0", Then("a"), 2);
    window->ShowBoxMessage("1.1.1.0", Then("b"), 2);
    EXPECT_TRUE(Active("FlowCheck"));
    Click("FlowCheck/Btn_Comfirm");
    EXPECT_EQ(calls, (Calls{"a", "b"}));
    EXPECT_TRUE(Parked());
    // The window is parked by now, so this press must find nothing to run and the count stays at
    // 2.
    Click("FlowCheck/Btn_Comfirm");
    EXPECT_EQ(calls.size(), 2u) << "each continuation once";

    window->ShowBoxMessage("1.1.1.0", Then("c"), 2);
    // Cancelling asks for the exit and leaves "c" unanswered, so calls does not grow.
    Click("FlowCheck/Btn_Cancel");
    EXPECT_EQ(bridge.exits, 1);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(WindowViewTest, AShowingNeverRunsAnEarlierShowingsOtherHandler) {
    window->ShowBoxMessage("1.1.1.0", Then("timeout"), 0);
    // The new showing replaces the button's handler but keeps the waiting continuation. The same
    // button that quits in mode 0 therefore runs "timeout" and then "custom", with no exit.
    window->ShowBoxMessage("1.1.1.0", Then("custom"), 121, "0", "下载失败", {"继续"});
    EXPECT_EQ(TextOf("NotReachable/Text_Content"), "下载失败");
    EXPECT_EQ(TextOf("NotReachable/Btn_Comfirm/Text"), "继续");
    EXPECT_EQ(Position("NotReachable/Btn_Comfirm"), Engine::Vector3(0, -85.7f, 0));
    EXPECT_FALSE(Active("NotReachable/Btn_Refresh"));
    Click("NotReachable/Btn_Comfirm");
    EXPECT_EQ(bridge.exits, 0) << "mode 0's quit is not this showing's";
    EXPECT_EQ(calls, (Calls{"timeout", "custom"}));
    EXPECT_TRUE(Shown()) << "the one button continues without hiding";

    // The number of labels decides the layout and the meaning: with one, the button continues;
    // with two, the first moves left and quits while the second continues on the right.
    window->ShowBoxMessage("1.1.1.0", Then("two"), 121, "0", "两个", {"离开", "再试"});
    EXPECT_TRUE(Active("NotReachable/Btn_Refresh"));
    EXPECT_EQ(Position("NotReachable/Btn_Comfirm"), kLeft);
    EXPECT_EQ(Position("NotReachable/Btn_Refresh"), kRight);
    EXPECT_EQ(TextOf("NotReachable/Btn_Comfirm/Text"), "离开");
    EXPECT_EQ(TextOf("NotReachable/Btn_Refresh/Text"), "再试");
    Click("NotReachable/Btn_Refresh");
    EXPECT_EQ(calls.back(), "two");
    EXPECT_TRUE(Shown());
    Click("NotReachable/Btn_Comfirm");
    EXPECT_EQ(bridge.exits, 1) << "with two labels the first button quits";
}

TEST_F(WindowViewTest, OtherModesContinueAtOnceAndTheVersionPanelOpensTheStore) {
    // The continuation has run by the time ShowBoxMessage returns, without a click. The window is
    // still shown, with all four panels off.
    window->ShowBoxMessage("1.1.1.0", Then("seven"), 7);
    EXPECT_EQ(calls, Calls{"seven"});
    EXPECT_TRUE(Shown()) << "shown but empty";
    for (const char* panel : {"NotReachable", "FlowCheck", "VersionNoNew", "UpdateChoice"})
        EXPECT_FALSE(Active(panel)) << panel;

    // Mode 3 compares the given version with the app's own: 1.181.1 is not newer, so it continues
    // at once, while 1.182.0 below is newer because 182 is above 181 and opens the version panel.
    window->ShowBoxMessage("1.181.1", Then("same version"), 3);
    EXPECT_EQ(calls.back(), "same version");
    EXPECT_TRUE(Parked()) << "not newer: the window hides and continues";

    window->ShowBoxMessage("1.182.0", Then("never"), 3);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Active("VersionNoNew"));
    // Without a stored store address the link is built from the package name. The setting is read
    // at each click, so changing it between two presses changes the page without a new showing.
    Click("VersionNoNew/Btn_DownLoad");
    EXPECT_EQ(Engine::SystemServices::OpenedURLs(),
              std::vector<std::string>{"market://details?id=" + AppConfig::PackageName()});
    Engine::Settings::Shared().SetString(WindowView::kStoreUrlKey, "https://store.example/app");
    Click("VersionNoNew/Btn_DownLoad");
    EXPECT_EQ(Engine::SystemServices::OpenedURLs().back(), "https://store.example/app");
    EXPECT_TRUE(Shown()) << "the store page leaves the window";
    Click("VersionNoNew/Btn_Comfirm");
    EXPECT_EQ(bridge.exits, 1);
    // Only "seven" and "same version" have run; neither the store button nor the quit button
    // continues the newer version's showing.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(WindowViewTest, TheUpdateSizeMessageAndItsButtons) {
    // The fourth argument is the download size and the last one the extra space after unpacking;
    // the text and label arguments between them stay empty in this mode.
    window->ShowBoxMessage("1.1.1.0", Then("update"), 4, "35.2", "", {}, "12.5");
    EXPECT_TRUE(Active("UpdateChoice"));
    EXPECT_EQ(TextOf("UpdateChoice/Text_Content"),
              "当前存在游戏更新内容(共35.2MB)\n解压后约新增12.5MB，请预留足够空间\n"
              "<color=#999999ff>(建议在WiFi环境下更新)</color>");
    Click("UpdateChoice/Btn_Update");
    EXPECT_EQ(calls, Calls{"update"});
    EXPECT_TRUE(Parked());
    // ActiveSelf is asked on purpose: parking the window could hide the panel through its parent,
    // but the panel's own switch must be off too.
    EXPECT_FALSE(Part("UpdateChoice")->ActiveSelf());

    const std::string last = "\n<color=#999999ff>(建议在WiFi环境下更新)</color>";
    // The space must be a whole, finite number above zero, otherwise its line is left out:
    // "12.5MB" has trailing text and "-4" is negative. Accepted values are printed anew, so " 3.50
    // " becomes 3.5 and "1e3" becomes 1000.
    struct Case {
        const char* disk;
        const char* middle;  // "" for no middle line
    } cases[] = {{"0", ""},       {"12.5", "12.5"}, {" 3.50 ", "3.5"}, {"+2", "2"},
                 {"1e3", "1000"}, {"-4", ""},       {"abc", ""},       {"", ""},
                 {"inf", ""},     {"nan", ""},      {"12.5MB", ""},    {"0.0001", "0.0001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        const std::string middle =
            *c.middle ? std::string("\n解压后约新增") + c.middle + "MB，请预留足够空间" : std::string();
        EXPECT_EQ(WindowView::UpdateSizeMessage("7", c.disk), "当前存在游戏更新内容(共7MB)" + middle + last);
    }
    window->ShowBoxMessage("1.1.1.0", Then("quit"), 4, "1", "", {}, "0");
    Click("UpdateChoice/Btn_Cancel");
    EXPECT_EQ(bridge.exits, 1);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(WindowViewTest, TheUpdatePanelAsTheReaderSeesIt) {
    // The size must match the stored picture and is set before the showing, so the layout is made
    // for 540 by 960. One frame lays the window out and the following one is captured.
    Engine::Screen::SetResolution(540, 960);
    window->ShowBoxMessage("1.1.1.0", {}, 4, "35.2", "", {}, "12.5");
    Step();
    const auto pixels = TesselTest::CaptureNextFrame([this] { Step(); });
    // Stops here on an empty or partial capture, before the buffer is compared as a 540 by 960
    // picture.
    ASSERT_EQ(pixels.size(), 540u * 960u);
    EXPECT_TRUE(
        TesselTest::MatchesGolden(pixels, 540, 960, "tests/views/golden/window_update_choice.png", 2));
}

TEST_F(WindowViewTest, VersionsCompareAsNumbersPerPart) {
    struct Case {
        const char* given;
        const char* current;
        bool newer;
    } cases[] = {{"1.182.0", "1.181.1", true},
                 {"1.181.2", "1.181.1", true},
                 {"1.181.1", "1.181.1", false},
                 {"1.180.9", "1.181.1", false},
                 {"2.0", "1.181.1", true},
                 {"1.181.1.1", "1.181.1", true},
                 {"1.181.1.0", "1.181.1", false},
                 {"1.1.1.0", "1.181.1", false},
                 {"1.1000.0", "1.999.9", true},
                 {"01.0181.2", "1.181.1", true},
                 {"99999999999999999999.0", "1.181.1", true},
                 {"", "1.181.1", false},
                 {"1..2", "1.0", false},
                 {"1.2.", "1.0", false},
                 {"v2.0", "1.0", false},
                 {"2.0-beta", "1.0", false},
                 {"-2.0", "1.0", false},
                 {" 2.0", "1.0", false},
                 {"2.0", "not a version", false}};
    for (const Case& c : cases)
        EXPECT_EQ(WindowView::IsNewerVersion(c.given, c.current), c.newer) << c.given << " vs " << c.current;
    EXPECT_TRUE(window->CheckVersion("1.181.2")) << "against the app's own version " << AppConfig::apkVersion;
    EXPECT_FALSE(window->CheckVersion(AppConfig::apkVersion));
}

TEST_F(WindowViewTest, TheHolderLoadsOnceAndDestroyMakesANewOneNextTime) {
    EXPECT_EQ(views->mWindowView(), window);
    bool called = false;
    // The window is already loaded, yet the callback still runs, and before the call returns.
    views->LoadWindowView([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(views->windowView.Get(), window);
    // A loaded window waits under the hidden root until a showing moves it to the window layer.
    EXPECT_EQ(window->transform()->Parent(), views->viewHideRoot.Get());
    EXPECT_EQ(window->LogoPanel.Get(), window->gameObject());
    ASSERT_NE(window->listener6.Get(), nullptr);
    EXPECT_EQ(window->listener6->Name(), "Btn_DownLoad");

    views->DestroyWindowView();
    EXPECT_EQ(views->windowView.Get(), nullptr);
    // The holder is empty before this frame runs; the step gives the old object time to go before
    // a new window is made.
    Step();
    WindowView* again = views->mWindowView();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->gameObject()->GetInstanceID(), 0);
    // Part, Click and Shown all work on this member, so it has to point to the new window before
    // the helpers are used again.
    window = again;
    window->ShowBoxMessage("1.1.1.0", Then("fresh"), 2);
    Click("FlowCheck/Btn_Comfirm");
    EXPECT_EQ(calls, Calls{"fresh"});
}

// The message window's template left out of the archive.
class UnloadableWindowTest : public TesselTest::ViewsFixture {
  public:
    // At this point the template files are written but the archive is not yet packed, so deleting
    // the file keeps it out of the archive.
    void AddTemplates() override {
        std::filesystem::remove(content.Path() / "Art" / "WindowView" / "UI-GamePreorder.prefab");
    }
};

TEST_F(UnloadableWindowTest, TheHolderStaysEmptyAndEachAttemptLogs) {
    TesselTest::LogCapture log;
    int called = 0;
    views->LoadWindowView([&] { ++called; });
    EXPECT_EQ(called, 1) << "the callback runs in every case";
    EXPECT_FALSE(views->windowView);
    EXPECT_EQ(views->mWindowView(), nullptr);
    EXPECT_EQ(views->MessageWindow(), nullptr);
    // Three attempts are logged: LoadWindowView, mWindowView and MessageWindow. A failure is not
    // remembered, so each call tries again, while testing the holder on its own loads nothing.
    EXPECT_EQ(log.Count(std::string("the message window ") + WindowView::kResKey + " cannot be made"), 3);
}

// ---- the legacy downloader's boxes -----------------------------------------------

// A base URL on 127.0.0.1 that refuses every connection.
std::string RefusingBase() {
    // The port is left at 0, so the system picks a free one when binding, and getsockname reads
    // back which. The socket never listens and is closed, so a connection to that port is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
}

TEST_F(WindowViewTest, TheDownloadTimeOutBoxRetriesThroughTheWindow) {
    DownLoad* download = root->gameObject()->AddComponent<DownLoad>();
    download->Initialize(nullptr, RefusingBase(), "1.181.3", true, false, true, false);
    download->HandleDownLoad();
    // The refusal comes from a real socket in real time, so it is polled for. The request must be
    // over before the clock is sped up.
    TesselTest::PollUntil([&] { return Engine::Http::Client::Shared().InFlight() == 0; },
                          [&] { StepStill(); }, "the refused manifest request");
    // With one second per frame, 16 frames are enough to pass the 15 s limit. The small step is
    // restored before the click, because Click runs frames of its own and they would count towards
    // the retry's time-out.
    clock().SetStep(1.0);
    for (int i = 0; i < 16 && !window->isRender; ++i)
        Step();
    ASSERT_TRUE(Shown()) << "15 s without the manifest: the time-out box";
    EXPECT_EQ(TextOf("NotReachable/Text_Content"), WindowView::kTimeOutText);
    clock().SetStep(1.0 / 30);
    Click("NotReachable/Btn_Refresh");
    EXPECT_TRUE(Parked());
    EXPECT_EQ(bridge.exits, 0);
    EXPECT_FALSE(download->FailureShown());
    TesselTest::PollUntil([&] { return Engine::Http::Client::Shared().InFlight() == 0; },
                          [&] { StepStill(); }, "the retried manifest request");
    EXPECT_FALSE(Shown()) << "the retry's own time-out is 15 s away";
    // The downloader is removed while the window and the bridge still exist, so it cannot report
    // into a scene that is being torn down.
    Engine::Object::DestroyImmediate(download);
}

TEST_F(WindowViewTest, TheDownloadFailureBoxQuitsThroughTheWindow) {
    DownLoad* download = root->gameObject()->AddComponent<DownLoad>();
    download->Initialize(nullptr, RefusingBase(), "1.181.3", true, false, false, true);
    download->HandleDownLoad();
    // The clock step is left alone here: with these settings the refused request itself leads to
    // the failure box, without the 15 s wait.
    TesselTest::PollUntil([&] { return download->FailureShown(); }, [&] { StepStill(); }, "the failure box");
    ASSERT_TRUE(Shown());
    EXPECT_EQ(TextOf("NotReachable/Text_Content"), DownLoad::kFailedText);
    EXPECT_EQ(TextOf("NotReachable/Btn_Comfirm/Text"), DownLoad::kQuitText);
    // The failure box has a single button, and pressing it must ask for the exit, unlike the
    // single button of the plain message showing, which only continued.
    EXPECT_FALSE(Active("NotReachable/Btn_Refresh"));
    Click("NotReachable/Btn_Comfirm");
    EXPECT_EQ(bridge.exits, 1);
    Engine::Object::DestroyImmediate(download);
}

}  // namespace
