// The script callback channel and the native message receivers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "NativeFixture.h"
#include "core/util/UtilTool.h"
#include "native/NativeAndroidCallback.h"
#include "platform/app/Application.h"
#include "platform/image/PngFile.h"
#include "platform/log/Logger.h"
#include "platform/native/NativeMessages.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "support/RecordingViews.h"

namespace TesselTest {
namespace {

using TesselFrameWork::SdkSingleton;
using ::testing::HasSubstr;

using ChannelTest = NativeFixture;

// Splits on whitespace, which undoes the join in Events() only while no event name or text holds a
// space. The payloads sent by the tests that use it are written without spaces for that reason.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

TEST_F(ChannelTest, TwelveEventsArriveFiveAFrameInOrder) {
    // The next Step runs frame FrameCount() + 1, so this is the frame in which the first event can
    // arrive.
    const int first = Engine::Time::FrameCount() + 1;
    for (int i = 1; i <= 12; ++i)
        SdkSingleton::invokeLuaCallback("e" + std::to_string(i), i == 12 ? "" : "t");
    EXPECT_EQ(Events(), "");  // never inside the call
    Step(3);
    std::string expected;
    // Five events go out per frame, so event i lands in frame first + (i - 1) / 5: e5 gives 4 / 5
    // = 0 and still comes in the first frame, e6 gives 1, and e11 and e12 give 2. That is why
    // three steps are enough.
    for (int i = 1; i <= 12; ++i)
        expected += (i > 1 ? " e" : "e") + std::to_string(i) + "=" + (i == 12 ? "" : "t") + "@" +
                    std::to_string(first + (i - 1) / 5);
    EXPECT_EQ(Events(), expected);  // "" arrives as "", not as nil
}

TEST_F(ChannelTest, AHandlerErrorEndsTheFrameAndTheRestFollowNextFrame) {
    // The wrapper calls the recording handler before it raises the error, so e2 still shows up in
    // the record. The error therefore tests what happens to the events behind it, not to e2
    // itself.
    Lua("local keep = NativeCallbackTool.onCallbackfun\n"
        "function NativeCallbackTool.onCallbackfun(name, text)\n"
        "  keep(name, text)\n"
        "  if name == 'e2' then error('handler failed') end\n"
        "end");
    const int first = Engine::Time::FrameCount() + 1;
    for (int i = 1; i <= 5; ++i)
        SdkSingleton::invokeLuaCallback("e" + std::to_string(i), "");
    Step(2);
    const std::string f1 = std::to_string(first), f2 = std::to_string(first + 1);
    // e1 and e2 share the first frame, and the error in e2 ends that frame's delivery although
    // five events would fit. e3 to e5 come one frame later, and e2 is not delivered a second time.
    EXPECT_EQ(Events(), "e1=@" + f1 + " e2=@" + f1 + " e3=@" + f2 + " e4=@" + f2 + " e5=@" + f2);
}

TEST_F(ChannelTest, EventsWithoutAnOpenStateOrAHandlerAreLost) {
    // This manager never gets OpenLuaVM, so it has no open script state. The host must be put back
    // before the end of the test, because the root would otherwise keep a pointer to a destroyed
    // local.
    TesselFrameWork::LuaManager fresh;
    root->SetLuaManager(&fresh);
    SdkSingleton::invokeLuaCallback("early", "x");
    Step();
    root->SetLuaManager(&host);
    // A frame with the working host in place shows that "early" was dropped in the frame before
    // and not held back until a state was open.
    Step();
    EXPECT_EQ(Events(), "");
    Lua("NativeCallbackTool = nil");
    SdkSingleton::invokeLuaCallback("unheard", "x");
    Step();
    // The new handler records names only. Were "unheard" still queued, it would appear in `events`
    // during the next step, so the empty result proves that it was discarded when no handler
    // existed.
    Lua("NativeCallbackTool = {onCallbackfun = function(n, t) events[#events + 1] = n end}");
    Step();
    EXPECT_EQ(Events(), "");
}

TEST_F(ChannelTest, EventsFromWorkerThreadsAllArriveEachThreadInOrder) {
    constexpr int kThreads = 4, kEach = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                SdkSingleton::invokeLuaCallback("t" + std::to_string(t), std::to_string(i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // All senders are joined by now, so the queue is complete. At five events a frame, 4 * 1000
    // events need 800 frames, and one more is run as a margin.
    Step(kThreads * kEach / 5 + 1);
    std::vector<int> next(kThreads, 0);
    int count = 0;
    for (const std::string& event : Split(Events())) {
        // An event looks like "t2=17@31": the digit at index 1 is the thread, and the text starts
        // at index 3 and ends before the '@'. This parsing holds only for single-digit thread
        // numbers, so kThreads must not exceed 10.
        const int t = event[1] - '0';
        const int i = std::stoi(event.substr(3, event.find('@') - 3));
        // Each thread's numbers must come without gaps or repeats. Order between threads is left
        // open, since it depends on scheduling.
        ASSERT_EQ(i, next[t]) << event;
        next[t] += 1;
        ++count;
    }
    // The order check alone would still pass if the last events of a thread were lost, so the
    // total is compared too.
    EXPECT_EQ(count, kThreads * kEach);
}

TEST_F(ChannelTest, SignInResultsBecomeTwoEventsOrNone) {
    // Five messages give five events: each login result with an "id" yields two, the two results
    // without a readable id yield none, and the failure yields one. A numeric id arrives as text,
    // 123 becoming "123", while the whole JSON is passed on unchanged.
    Engine::NativeMessages::Send("SdkCommon", "ThirdLoginFinish", R"({"id":123,"name":"x"})");
    Engine::NativeMessages::Send("SdkCommon", "ThirdLoginFinish", R"({"name":"no id"})");
    Engine::NativeMessages::Send("SdkCommon", "ThirdLoginFinish", "not json");
    Engine::NativeMessages::Send("SdkCommon", "ThirdLoginFinish", R"({"id":"u-7"})");
    Engine::NativeMessages::Send("SdkCommon", "ThirdLoginFailed", "cancelled");
    Step(3);
    std::vector<std::string> names;
    // Cuts off the "@frame" part, because this test is about names and texts and not about timing.
    for (const std::string& e : Split(Events()))
        names.push_back(e.substr(0, e.find('@')));
    EXPECT_THAT(names, ::testing::ElementsAre(R"(UpdateUserInfo={"id":123,"name":"x"})",
                                              "LoginSuccessCallBack=123", R"(UpdateUserInfo={"id":"u-7"})",
                                              "LoginSuccessCallBack=u-7", "LoginFailedCallBack=cancelled"));
}

TEST_F(ChannelTest, OfferWallNoticesHandleTheSpinnerBeforeTheScriptsHear) {
    auto& views = TesselTest::RecordingViews::Shared();
    // Records the state of the circle view at the moment of delivery in place of the frame number.
    // The handler looks up __circle_open only when it is called, so registering that function
    // afterwards is early enough.
    Lua("function NativeCallbackTool.onCallbackfun(name, text)\n"
        "  events[#events + 1] = name .. '=' .. text .. '@' .. tostring(__circle_open())\n"
        "end");
    lua_register(host.Lua()->L(), "__circle_open", [](lua_State* L) {
        lua_pushboolean(L, TesselTest::RecordingViews::Shared().circleOpen);
        return 1;
    });
    sdk().ConnectToTapjoy("user");
    Step(2);
    sdk().ShowContent();
    Step(2);
    // Two frames after ShowContent the circle may still be open or may already have been closed
    // again, so either state is accepted here.
    EXPECT_TRUE(views.circleOpen || !views.circleCalls.empty());
    Step(4);
    // Both events carry "false", so the circle was already closed when the script heard of them.
    // Closing it after the event would turn this into "true".
    EXPECT_EQ(Events(), "OnTJConnectSuccess=@false reward_tapjoy=@false");
    EXPECT_THAT(views.circleCalls,
                ::testing::ElementsAre("PopCircleView", "CloseCircleView", "CloseCircleView"));
}

TEST_F(ChannelTest, UnreadableMessagesAreCaughtAndLogged) {
    std::vector<std::string> errors;
    // The listener writes to a local vector by reference, so it has to be unsubscribed before the
    // test ends.
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& m, const std::string&, Engine::LogType type) {
            if (type == Engine::LogType::Error)
                errors.push_back(m);
        });
    sdk().chooseType = TesselFrameWork::ChooseType::camera;
    // The trailing "x" makes the whole number unreadable; its leading digits are not used. The
    // next message is valid JSON but an array, which is refused because an object is needed.
    Engine::NativeMessages::Send("SdkCommon", "OnPermissionRequestSuccess", "10086x");
    Engine::NativeMessages::Send("SdkCommon", "ThirdLoginFinish", "[1, 2]");
    Engine::NativeMessages::Send("SdkCommon", "OnEditInfoBack", "nobody listens");
    Step(2);
    Engine::Logger::Instance().Unsubscribe(id);
    // Two errors for three messages: a text that no callback waits for is dropped without an
    // error. The check is an ASSERT because the lines below index into the vector.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("not a decimal integer"));
    EXPECT_THAT(errors[1], HasSubstr("not a JSON object"));
    // The pending type is camera, yet the unreadable permission code led to no call into the
    // Android layer.
    EXPECT_THAT(layer().CallTexts(), ::testing::IsEmpty());
    EXPECT_EQ(Events(), "");
}

TEST_F(ChannelTest, ForwardedNoticesAndThePermissionTip) {
    // Wrapping the key in brackets makes the shown tip reveal which language key was looked up,
    // without depending on a real text table.
    TesselFrameWork::UtilTool::SetLanguageTextSource([](const std::string& key) { return "[" + key + "]"; });
    for (const char* notice : {"OnReceiveException", "onNetworkChangeBack", "OnAdMobRevenueCallback",
                               "OnDeepLinkCallback", "OnTJConnectFailed"})
        Engine::NativeMessages::Send("NativeAndroidCallback", notice, "payload");
    Engine::NativeMessages::Send("NativeAndroidCallback", "OnNonePermissionTips", "ignored");
    Step(2);
    // The text source is static and would outlast this test, so it is cleared again.
    TesselFrameWork::UtilTool::SetLanguageTextSource({});
    std::vector<std::string> names;
    for (const std::string& e : Split(Events()))
        names.push_back(e.substr(0, e.find('@')));
    // Five notices were sent but four events are expected: OnTJConnectFailed does not reach the
    // scripts. OnNonePermissionTips gives no event either, only the tip, and its payload is not
    // used.
    EXPECT_THAT(names,
                ::testing::ElementsAre("OnReceiveException=payload", "onNetworkChangeBack=payload",
                                       "OnAdMobRevenueCallback=payload", "OnDeepLinkCallback=payload"));
    EXPECT_THAT(TesselTest::RecordingViews::Shared().shownTips, ::testing::ElementsAre("[lag_permission]"));
}

TEST_F(ChannelTest, ACameraRequestAsksForBothPermissionsThenDeliversThePicture) {
    Table(R"({"permissions": {"android.permission.WRITE_EXTERNAL_STORAGE": "ask",
                              "android.permission.CAMERA": "ask"}})");
    std::shared_ptr<TesselFrameWork::PictureTexture> picture;
    std::string path;
    sdk().OpenCameraHandler(
        [&](const std::shared_ptr<TesselFrameWork::PictureTexture>& t, const std::string& p) {
            picture = t;
            path = p;
        },
        false, "SdkCommon");
    Step(6);
    // Read only after six frames, because with both permissions set to "ask" the request goes
    // through several answers before the camera opens.
    const auto calls = layer().CallTexts();
    std::vector<std::string> asked;
    for (const auto& c : calls) {
        for (const char* name : {"requestPermission", "openCamera"}) {
            // Keeps the call from the method name on, which drops the class prefix, and skips
            // other calls such as the permission checks.
            if (auto at = c.find(name); at != std::string::npos)
                asked.push_back(c.substr(at));
        }
    }
    // The order matters: storage is asked for with code 10086, then the camera with 10087, and
    // only then does openCamera run. The last five arguments are those of the uncropped form.
    EXPECT_THAT(asked,
                ::testing::ElementsAre(
                    "requestPermission(string \"android.permission.WRITE_EXTERNAL_STORAGE\", int 10086)",
                    "requestPermission(string \"android.permission.CAMERA\", int 10087)",
                    "openCamera(int 9, int 16, int 720, int 1280, boolean false)"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 720);
    EXPECT_EQ(picture->height, 1280);
    // Reading the file back shows that the path given to the callback names a real picture and not
    // just a label.
    EXPECT_EQ(Engine::PngFile::Read(path).width, 720);

    // A refused permission ends the request without a callback.
    Table(R"({"permissions": {"android.permission.WRITE_EXTERNAL_STORAGE": "refuse"}})");
    // Clears the picture from the first request; otherwise the check after the refusal would see
    // the old one.
    picture = nullptr;
    sdk().OpenPhotoHandler([&](const auto& t, const auto&) { picture = t; }, false, "SdkCommon");
    Step(6);
    EXPECT_FALSE(picture);
    // A picture file that cannot be read calls nothing.
    Engine::NativeMessages::Send("SdkCommon", "OnImageBack", (dataDir().Path() / "missing.png").string());
    Step(3);
    EXPECT_FALSE(picture);
}

TEST_F(ChannelTest, AdsAndTheDatePickerAnswerThroughTheirNotices) {
    // Availability changes as soon as the load call returns, with no frame in between, while the
    // matching notices reach the scripts only in later frames.
    EXPECT_FALSE(sdk().isRewardVideoAvailable("unit"));
    sdk().loadRewardVideo("unit");
    EXPECT_TRUE(sdk().isRewardVideoAvailable("unit"));
    sdk().loadInterstitial("a");
    // Ready means both units are loaded: with only "a" loaded the answer is still false.
    EXPECT_FALSE(sdk().isAllInterstitialReady("a", "b"));
    sdk().loadInterstitial("b");
    EXPECT_TRUE(sdk().isAllInterstitialReady("a", "b"));
    Step(2);
    sdk().showRewardVideo("unit");
    // The first show uses up the loaded ad, so the second one fails. This gives one closed and one
    // show-failed notice for the same unit and leaves it unavailable at the end.
    sdk().showRewardVideo("unit");
    // The month is passed through unshifted: 11 goes in and "2026-11-27" comes back.
    sdk().OpenDatePicker(2026, 11, 27);
    Step(3);
    std::vector<std::string> names;
    for (const std::string& e : Split(Events()))
        names.push_back(e.substr(0, e.find('@')));
    EXPECT_THAT(names,
                ::testing::ElementsAre("OnAdMobVideoLoadSuccess=unit", "OnAdMobInterstitialLoadSuccess=a",
                                       "OnAdMobInterstitialLoadSuccess=b", "OnAdMobVideoClosed=unit",
                                       "OnAdMobVideoShowFailed=unit", "OnDatePickerCallback=2026-11-27"));
    EXPECT_FALSE(sdk().isRewardVideoAvailable("unit"));
}

TEST_F(ChannelTest, TheInputAreaCallbacksAreStoredOffAndroidToo) {
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Linux);
    std::vector<std::string> seen;
    sdk().OnShowInputArea(
        "c", "h", "b", 10, [&](const std::string& t) { seen.push_back("change " + t); },
        [&](const std::string& t) { seen.push_back("send " + t); });
    // Off Android the input area makes no Java call, but both callbacks are kept, so the messages
    // below still reach them: the first callback gets the changing text, the second the sent one.
    EXPECT_THAT(layer().CallTexts(), ::testing::IsEmpty());
    Engine::NativeMessages::Send("SdkCommon", "GetChangeContent", "ab");
    Engine::NativeMessages::Send("SdkCommon", "OnEditInfoBack", "abc");
    Engine::NativeMessages::Send("SdkCommon", "OnKeyBoardShow", "600");
    Step();
    EXPECT_THAT(seen, ::testing::ElementsAre("change ab", "send abc"));
    // The callbacks work on Linux, but the height getter still gives its fallback of 0 although a
    // message with 600 arrived.
    EXPECT_EQ(sdk().GetKeyBoardHeight(), 0);
}

TEST_F(ChannelTest, CrashReportsFromAnyThreadWhileTheFieldsChange) {
    std::vector<std::thread> reporters;
    for (int t = 0; t < 4; ++t) {
        reporters.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                sdk().ReportCrash("thread " + std::to_string(t));
        });
    }
    for (int i = 0; i < 200; ++i) {
        sdk().setCrashUid("uid-" + std::to_string(i));
        sdk().set_crashOtherMsg("other-" + std::to_string(i));
        // Turns the switch off for i = 0, 7, 14 and so on. Reports made in those moments may leave
        // no call, so the test checks the form of the recorded reports and not their number.
        sdk().set_IS_SDK(i % 7 != 0);
    }
    for (auto& thread : reporters)
        thread.join();
    sdk().set_IS_SDK(true);
    for (const std::string& line : layer().RunLog()) {
        if (line.rfind("crash", 0) == 0) {
            // The whole line must match, so a mixture of two values would fail. The uid and the
            // other message are optional because a thread can report before the first value is
            // set.
            EXPECT_THAT(
                line, ::testing::MatchesRegex(R"(crash reportCrash\(string "(other-[0-9]+)?#thread [0-3]", )"
                                              R"(string "(uid-[0-9]+)?", boolean false\))"));
        }
    }
    // Calls made on the worker threads must have released their Java handles as well.
    EXPECT_EQ(layer().OpenHandles(), 0);
}

}  // namespace
}  // namespace TesselTest
