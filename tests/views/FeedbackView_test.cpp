// The feedback form over its bundled template, the local server and the
// simulated Android layer: the e-mail, length and word rules, a submit with
// two gallery pictures (upload, then report, then thanks and restart), the
// refusals that send nothing, a photo removed after a failed upload, the
// back key without a view state, and a reopened form showing new pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "DevServer.h"
#include "core/config/AppConfig.h"
#include "core/config/KeyStore.h"
#include "core/device/DeceviceInfoManager.h"
#include "core/device/DeviceBridge.h"
#include "core/root/RootSteps.h"
#include "core/time/TimeTool.h"
#include "native/NativeAndroidCallback.h"
#include "native/SdkSingleton.h"
#include "net/HttpRequestMessage.h"
#include "net/HttpServerManager.h"
#include "net/StaticServer.h"
#include "net/root/NetRoot.h"
#include "platform/app/Application.h"
#include "platform/device/DeviceFacts.h"
#include "platform/http/HttpClient.h"
#include "platform/input/Input.h"
#include "platform/native/SimulatedAndroid.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "support/Golden.h"
#include "support/ScreenCapture.h"
#include "support/WaitFor.h"
#include "views/FeedbackView.h"
#include "views/ImageUtility.h"
#include "views/LoadingView.h"
#include "views/PromptBoxView.h"
#include "views/TipView.h"
#include "views/ViewsFixture.h"
#include "widgets/lists/ListComponents.h"
#include "widgets/lists/NormalList.h"

namespace {

using namespace TesselFrameWork;
using Engine::UI::TypingDriver;

// Checks the feedback form at two levels: its static rules are called directly, and the whole form
// is driven as a user would drive it. A form test opens the view, types, picks pictures and clicks
// submit, then steps frames until the local server has recorded requests at these two paths. The
// server's answers come back as tips, prompts or a closed form, which the test reads from `views`.
// The fixture prepares server, endpoints and root steps before the views wake, and resets the
// static state that would otherwise pass from one test to the next.
constexpr const char* kUpload = "/api/v1/upload/oss/";
constexpr const char* kReport = "/api/v1/user/feedback/";

TEST(FeedbackRules, EmailAddresses) {
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"first.last@ab.cd", true},
        {"a.b@cd.ef", true},
        {"a_b+c-d@e-f.gh.ij", true},
        {"a@bcd", false},
        {"a@b..cd", false},
        {"a..b@cd.ef", false},
        {"\xC3\xA9t\xC3\xA9@ex.fr", true},  // letters outside ASCII
        {"e\xCC\x81@ex.fr", true},          // a combining (non-spacing) mark
        {"a\xE0\xA4\x83@ex.fr", false},     // a spacing mark is no word character
        {"a\xC2\xB2@b.cd", false},          // superscript two is no decimal digit
        {"", false},
        {"a@b.cd ", false},
        {"\xFF@ab.cd", false},  // ill-formed UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeedbackView::IsValidEmail(c.address), c.valid) << c.address;
    // A long address is matched (no length cap) and a hard one ends at the limit as no match.
    EXPECT_TRUE(FeedbackView::IsValidEmail(std::string(5000, 'a') + "@b.cd"));
    // Six thousand characters that can be split in many ways, ending in a dot before the `@` and
    // with no domain, so no match exists. What counts is that the call comes back with false
    // instead of searching on or throwing.
    std::string hard;
    for (int i = 0; i < 3000; ++i)
        hard += "a.";
    EXPECT_FALSE(FeedbackView::IsValidEmail(hard + "@"));
}

TEST(FeedbackRules, LengthsCountUtf16UnitsAndCutsKeepSurrogatePairs) {
    const std::string smile = "\xF0\x9F\x98\x80";  // outside the basic plane: two units
    // Four UTF-8 bytes and one code point, but two UTF-16 units. The count follows neither the
    // bytes nor the code points.
    EXPECT_EQ(FeedbackView::Utf16Length(smile), 2);
    EXPECT_EQ(FeedbackView::Utf16Length("h\xC3\xA9"), 2);
    // 301 units with a limit of 300: the last letter goes.
    EXPECT_EQ(FeedbackView::CutToUtf16(std::string(300, 'a') + "b", 300), std::string(300, 'a'));
    // 299 letters and a pair make 301 units. A cut at 300 would split the pair, so the whole
    // character goes and 299 units remain.
    EXPECT_EQ(FeedbackView::CutToUtf16(std::string(299, 'a') + smile, 300), std::string(299, 'a'));
    // 298 letters and the pair make exactly 300, so the pair stays and just the "b" is cut.
    EXPECT_EQ(FeedbackView::CutToUtf16(std::string(298, 'a') + smile + "b", 300),
              std::string(298, 'a') + smile);
}

TEST(FeedbackRules, CaseTypesAndSensitiveWords) {
    // The indexes 10 and -1 get the code of index 0, 10000, so a choice without a code of its own
    // still yields a usable number.
    for (auto [index, code] :
         {std::pair{0, 10000}, {1, 10001}, {5, 10010}, {9, 40001}, {10, 10000}, {-1, 10000}})
        EXPECT_EQ(static_cast<int>(FeedbackView::SwitchChoose(index)), code) << index;
    // Case is levelled on the text but not on the list: "bad" finds "BAD", while a listed "BAD"
    // does not even find itself. This holds beyond ASCII too, as the accented pair shows. A number
    // in the list counts as its digits, an empty word matches nothing, and a setting that is not a
    // JSON array refuses nothing.
    struct Case {
        const char* words;
        const char* text;
        bool refused;
    } cases[] = {
        {R"(["bad"])", "so BAD here", true},
        {R"(["BAD"])", "BAD", false},
        {R"(["bad"])", "", false},
        {R"(["b\u00e9"])", "B\xC3\x89", true},
        {R"([7])", "x7", true},
        {R"([""])", "anything", false},
        {"bad", "bad", false},
        {"", "bad", false},
        {R"({"a":"bad"})", "bad", false},
    };
    for (const Case& c : cases) {
        AppConfig::SetSystemValue("SENSITIVE_WORDS", c.words);
        EXPECT_EQ(FeedbackView::IsHaveSensitiveWord(c.text), c.refused) << c.words << " / " << c.text;
    }
    // The setting is static and outlives this test, so the list of the last case must not stay
    // behind.
    AppConfig::SetSystemValue("SENSITIVE_WORDS", "");
}

// Holds the server and the helpers that act for the user. The void helpers use ASSERT macros,
// which leave just the helper on failure: the test itself goes on, and its later checks may then
// fail as a consequence.
class FeedbackViewTest : public TesselTest::ViewsFixture {
  protected:
    // The order matters. Endpoints, net steps and list components must be in place before
    // `ViewsFixture::SetUp`, while the Android bridge and its receiver object are set up after it.
    void SetUp() override {
        // The server and the HTTP stack before the root wakes (its steps run then).
        Engine::DeviceFacts::Reset();
        KeyStore::Instance().SetOverrideFile(ContentDir() / "config" / "keys.json");
        TesselDev::DevServer::Options options;
        options.contentDir = ContentDir();
        server = std::make_unique<TesselDev::DevServer>(options);
        // A failure here ends `SetUp`, yet gtest still calls `TearDown`, which uses `server`. The
        // pointer is already set by then.
        ASSERT_TRUE(server->Start()) << server->Error();
        // The reset comes before `SetEndpoints`, since the other way round it would wipe the local
        // server's address.
        AppConfig::ResetForTests();
        AppConfig::Endpoints endpoints;
        endpoints.defaultGameServer = server->BaseUrl();
        endpoints.publicServer = server->BaseUrl();
        AppConfig::SetEndpoints(endpoints);
        TimeTool::Reset();
        // These are static members, so values left by an earlier test in the same process would
        // carry over.
        HttpServerManager::TIME_OUT = HttpServerManager::DEFAULT_TIME_OUT;
        HttpServerManager::failedCount = 0;
        HttpRequestMessage::popedErrorWindow = false;
        InstallNetIntoRoot();
        Vexa::RegisterListComponents();
        ViewsFixture::SetUp();
        // The running platform Android with the native bridge and its receivers.
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        SdkSingleton::Instance()->Dispos();
        SdkSingleton::InstallAsDeviceBridge();
        DeceviceInfoManager::Instance()->InitSystemInfo();
        Engine::GameObject::Create(Engine::SimulatedAndroid::kDefaultCommonObject)->AddComponent<SdkCommon>();
        // The golden picture is compared at 432 by 768, so the screen has to have this size before
        // the form is laid out.
        Engine::Screen::SetResolution(432, 768);
        ImageUtility::ClearImageElement();
        // Gives the form tests a known list. One of them types "a BadWord here" to hit this word
        // in another case.
        AppConfig::SetSystemValue("SENSITIVE_WORDS", R"(["badword"])");
        Step();
    }
    // Client requests are aborted and held replies released before the server stops, so neither
    // side is left waiting for the other. One test also calls this by hand between its cases, so
    // it has to work several times in one test, each time after a `SetUp`.
    void TearDown() override {
        ImageUtility::ClearImageElement();
        Engine::Http::Client::Shared().AbortAll();
        server->ReleaseStalls();
        server->Stop();
        // The steps are kept by name in static state, not in the fixture. Left there, they would
        // still be present for the next test's root.
        RootSteps::Remove("Net.HttpManagers");
        RootSteps::Remove("Net.Statistics");
        DeviceBridge::Install(nullptr);
        ViewsFixture::TearDown();
        Engine::Http::Client::Shared().SetPoster(nullptr);
        AppConfig::ResetForTests();
        KeyStore::Instance().SetOverrideFile({});
        Engine::DeviceFacts::Reset();
    }
    // Without the environment variable the path is relative, so the tests then have to be started
    // from the directory that holds `content`.
    static std::filesystem::path ContentDir() {
        const char* source = std::getenv("TESSEL_SOURCE_DIR");
        return std::filesystem::path(source ? source : ".") / "content";
    }

    // Opens the form as the start screen's button does and lets it slide in.
    FeedbackView* Open() {
        FeedbackView::Open();
        FeedbackView* form = nullptr;
        // At least one frame runs, because `form` starts as null. The loop ends when the form
        // exists and has stopped sliding, or after 40 frames.
        for (int i = 0; i < 40 && !(form && !form->isInTween); ++i) {
            Step();
            const auto found = views->allWindows.find(LoadingView::kFeedbackView);
            if (found != views->allWindows.end())
                form = dynamic_cast<FeedbackView*>(found->second.mono.Get());
        }
        // ASSERT macros cannot be used in a function that returns a value. This one records the
        // failure and goes on, so callers check the result for null themselves.
        EXPECT_TRUE(form && !form->isInTween);
        return form;
    }
    // Sends down, up and click straight to the target's object without a hit test. A button hidden
    // behind another window would receive them too, so a test has to check visibility separately.
    void Click(Engine::Transform* target) {
        ASSERT_NE(target, nullptr);
        Engine::EventSystems::PointerEventData data;
        data.button = Engine::EventSystems::PointerEventData::InputButton::Left;
        using Kind = Engine::EventSystems::EventTriggerType;
        for (Kind kind : {Kind::PointerDown, Kind::PointerUp, Kind::PointerClick})
            Engine::EventSystems::ExecuteEvents::Execute(target->gameObject(), data, kind);
        Step();
    }
    void Enter(Engine::UI::InputField* field, const std::string& text) {
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(TypingDriver::Focus(*field));
        // Puts the caret at the end without selecting, so that the typed text is added to what the
        // field holds. To replace the contents a test uses `SetText`.
        field->MoveTextEnd(false);
        ASSERT_TRUE(TypingDriver::Type(text));
        Step();
        // Leaving the field ends the edit, and the frame after it lets the form react before the
        // test reads flags such as `isEmail`.
        field->DeactivateInputField();
        Step();
    }
    Engine::Transform* Cell(FeedbackView* form, int index) {
        return form->commandVexa->GetViewHolderByItemIndex(index);
    }
    // Picks a gallery picture through the last cell's "add" and the option bar.
    void PickPicture(FeedbackView* form) {
        // The cell with "add" follows the pictures, so its index equals their number: 0 in an
        // empty form, 2 after two pictures.
        const std::size_t before = form->pathDatas.size();
        Click(Cell(form, static_cast<int>(before))->Find("add"));
        Step(8);
        ASSERT_TRUE(form->isShowOption);
        EXPECT_FALSE(form->optionCamera->gameObject()->ActiveSelf()) << "the camera entry is hidden";
        Click(form->optionPhotot.Get());
        // The picked path arrives some frames after the click. The loop waits for the list to
        // grow, for 20 frames at most.
        for (int i = 0; i < 20 && form->pathDatas.size() == before; ++i)
            Step();
        ASSERT_EQ(form->pathDatas.size(), before + 1);
        Step(8);
    }
    // For anything that depends on a server reply, where a fixed number of frames would not be
    // reliable. The result has to be asserted, as the helper does not stop the test.
    template <typename Done>
    bool StepUntil(Done done) {
        return TesselTest::PollUntil(
            done, [this] { StepStill(1); }, "the feedback requests");
    }
    // Gives an empty string when there is no tip window or it has no text. It reads whatever the
    // registered window holds and does not check that the tip is on screen.
    std::string LastTip() {
        const auto found = views->allWindows.find(ViewManager::TIP_VIEW);
        auto* tip = found == views->allWindows.end() ? nullptr
                                                     : dynamic_cast<View::TipView*>(found->second.mono.Get());
        return tip && tip->contentTxt ? tip->contentTxt->text() : "";
    }
    // Null until such a box has been made. Like `LastTip`, it does not tell whether the box is
    // showing.
    View::PromptBoxView* SmallBox() {
        const auto found = views->allWindows.find(ViewManager::PROMPT_SMALL_BOX_VIEW);
        return found == views->allWindows.end()
                   ? nullptr
                   : dynamic_cast<View::PromptBoxView*>(found->second.mono.Get());
    }
    // `n` counts upload requests from 0, so after one failed attempt the second upload is
    // `Files(1)`. `at` throws if there were fewer. Parts without a file name are plain form fields
    // and are left out.
    std::vector<std::pair<std::string, std::string>> Files(std::size_t n) {
        std::vector<std::pair<std::string, std::string>> out;
        const auto requests = server->RequestsTo(kUpload);
        for (const auto& part : requests.at(n).form)
            if (!part.fileName.empty())
                out.emplace_back(part.fileName, part.content);
        return out;
    }
    // Binary mode keeps the bytes unchanged for the comparison. A path that cannot be opened gives
    // an empty string, not an error.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Made anew by each `SetUp`, so the recorded requests start from none, also in the test that
    // calls `SetUp` for each of its cases.
    std::unique_ptr<TesselDev::DevServer> server;
};

TEST_F(FeedbackViewTest, TwoPicturesGoUpThenTheReportQuotesTheirKeyThenTheFormThanksAndRestarts) {
    FeedbackView* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(views->CurrentPopWindow(), "FeedbackView");
    EXPECT_EQ(form->typeAndProblem->value(), 5) << "opened from the start screen: cannot enter the game";
    Enter(form->inputScroll.Get(), "help");
    Enter(form->emailInput.Get(), "a.b@cd.ef");
    EXPECT_TRUE(form->isDetails && form->isEmail);
    EXPECT_EQ(form->wordCount->text(), "4/300");
    PickPicture(form);
    PickPicture(form);
    ASSERT_EQ(form->commandVexa->Adapter()->GetItemsCount(), 3) << "one cell more than pictures";
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Cell(form, i)->Find("choose")->gameObject()->ActiveSelf()) << i;
    // The third cell is the one for adding, so it has no picture to show.
    EXPECT_FALSE(Cell(form, 2)->Find("choose")->gameObject()->ActiveSelf());

    const auto shot = TesselTest::CaptureNextFrame([this] { Step(); });
    EXPECT_TRUE(TesselTest::MatchesGolden(shot, 432, 768, "tests/views/golden/feedback_two_pictures.png", 2));

    // Copied before the submit, because the form empties its own list when it closes.
    const std::vector<std::string> paths = form->pathDatas;
    Click(form->submit.Get());
    // The report quotes the key from the upload's reply, so once it has arrived the upload is
    // already recorded and can be examined.
    ASSERT_TRUE(StepUntil([&] { return !server->RequestsTo(kReport).empty(); }));
    const auto uploads = server->RequestsTo(kUpload);
    ASSERT_EQ(uploads.size(), 1u);
    std::map<std::string, std::string> fields;
    for (const auto& part : uploads[0].form)
        if (part.fileName.empty())
            fields[part.name] = part.content;
    EXPECT_EQ(fields, (std::map<std::string, std::string>{{"type", "3001"}}));
    // The files are named by their position, not by their path on the device, and their bytes must
    // equal the picked files.
    EXPECT_EQ(Files(0), (std::vector<std::pair<std::string, std::string>>{
                            {"feedback0.jpg", Bytes(paths[0])}, {"feedback1.jpg", Bytes(paths[1])}}));
    // Compared as one string, so the order of the fields counts as well. The case type 10010 is
    // what `SwitchChoose` gives for the preset choice 5, and two pictures still yield one key.
    EXPECT_EQ(server->RequestsTo(kReport)[0].body,
              R"({"case_type":10010,"case_sence":100,"content":"help","source_id":0,"email":"a.b@cd.ef",)"
              R"("image_upload_key":"uploads/feedback0.jpg","uid":"","is_retry":0,"network_type":1,)"
              R"("device_platform":20,"device_name":"Android OS 13"})");
    // The list is emptied after a successful upload. After a failed one it is kept.
    EXPECT_TRUE(ImageUtility::feedbackFiles().empty());

    // The server records the report before the form has its reply, so the thanks need a wait of
    // their own.
    ASSERT_TRUE(StepUntil([&] {
        return SmallBox() && SmallBox()->contentTxt &&
               SmallBox()->contentTxt->text() == FeedbackView::kSubmitted;
    }));
    bool restarted = false;
    // Registered before the confirming click, since that click is what loads the scene.
    Engine::SceneManager::Register("Art.Scenes.Entrance", [&] { restarted = true; });
    ASSERT_TRUE(SmallBox()->confirmBtn);
    Step(4);  // past the box's open effect
    Click(SmallBox()->confirmBtn->transform());
    Step(6);
    EXPECT_FALSE(form->isShow) << "closed";
    EXPECT_TRUE(form->pathDatas.empty());
    EXPECT_TRUE(restarted);
}

TEST_F(FeedbackViewTest, BadAddressesListedWordsAndEmptyFieldsSendNothing) {
    FeedbackView* form = Open();
    ASSERT_NE(form, nullptr);
    Enter(form->emailInput.Get(), "a@bcd");
    EXPECT_FALSE(form->isEmail);
    // Full red and no green: the address is marked as wrong in the form itself, besides the
    // prompt.
    EXPECT_EQ(form->emailText->color().r, 1.0f);
    EXPECT_EQ(form->emailText->color().g, 0.0f);
    ASSERT_NE(SmallBox(), nullptr);
    EXPECT_EQ(SmallBox()->contentTxt->text(), FeedbackView::kInvalidEmail);
    Step(4);
    Click(SmallBox()->confirmBtn->transform());
    Step(4);

    Click(form->submit.Get());
    EXPECT_EQ(form->detailsText->color().r, 1.0f) << "an empty description is flagged";

    Enter(form->inputScroll.Get(), "a BadWord here");
    EXPECT_EQ(LastTip(), FeedbackView::kProhibited);
    // `Enter` would add to the "a@bcd" already there, so the text is replaced, and the check that
    // normally follows an edit is called by hand.
    form->emailInput->SetText("a@b.cd");
    form->CheckEmail("a@b.cd");
    // Both flags are true although the description holds a listed word. The refusal therefore has
    // to come from the submit, which looks for listed words itself.
    ASSERT_TRUE(form->isEmail && form->isDetails);
    views->CloseTipView();
    Step(4);
    Click(form->submit.Get());
    EXPECT_EQ(LastTip(), FeedbackView::kProhibited);
    // Gives a request sent by mistake time to reach the server before the two checks for none.
    StepStill(10);
    EXPECT_TRUE(server->RequestsTo(kReport).empty());
    EXPECT_TRUE(server->RequestsTo(kUpload).empty());
}

TEST_F(FeedbackViewTest, TheDescriptionStopsAt300Characters) {
    FeedbackView* form = Open();
    ASSERT_NE(form, nullptr);
    // Exactly 300 is allowed. The "b" typed next would make 301, which brings the tip and leaves
    // text and counter as they were.
    form->inputScroll->SetText(std::string(300, 'a'));
    EXPECT_EQ(form->wordCount->text(), "300/300");
    Enter(form->inputScroll.Get(), "b");
    EXPECT_EQ(form->inputScroll->text(), std::string(300, 'a'));
    EXPECT_EQ(form->wordCount->text(), "300/300");
    EXPECT_EQ(LastTip(), FeedbackView::kTooLong);
}

TEST_F(FeedbackViewTest, APhotoRemovedAfterAFailedUploadIsNotSent) {
    FeedbackView* form = Open();
    ASSERT_NE(form, nullptr);
    Enter(form->inputScroll.Get(), "help");
    Enter(form->emailInput.Get(), "a@b.cd");
    PickPicture(form);
    PickPicture(form);
    const std::string second = form->pathDatas[1];
    // The final 1 limits the failure to a single request, so the second submit can succeed without
    // a change to the server.
    server->SetFailure(kUpload, TesselDev::Failure::ServerError, 1);
    Click(form->submit.Get());
    // The HTTP tool tells the server's refusal in its tip.
    ASSERT_TRUE(StepUntil([&] { return !LastTip().empty(); }));
    EXPECT_EQ(server->RequestsTo(kUpload).size(), 1u);
    ASSERT_EQ(ImageUtility::feedbackFiles().size(), 2u) << "a failed upload keeps its files";
    EXPECT_EQ(form->pathDatas.size(), 2u) << "the form keeps its contents";
    // The windows left by the failure are closed first, so that the form is on top again for the
    // clicks below.
    views->ClosePromptBoxView();
    views->CloseCircleView();
    Step(6);

    Click(Cell(form, 0)->Find("choose/close"));
    Step(4);
    ASSERT_EQ(form->pathDatas, std::vector<std::string>{second});
    EXPECT_EQ(form->commandVexa->Adapter()->GetItemsCount(), 2);
    Click(form->submit.Get());
    ASSERT_TRUE(StepUntil([&] { return !server->RequestsTo(kReport).empty(); }));
    // The second picture now goes up as feedback0.jpg: names are given anew from the positions at
    // the time of the submit, and the file kept from the failed upload is not sent along.
    EXPECT_EQ(Files(1), (std::vector<std::pair<std::string, std::string>>{{"feedback0.jpg", Bytes(second)}}));
}

// Every way the report can fail ends with the HTTP tool's tip or prompt and
// the busy circle closed: the form keeps its inputs, a cancelled prompt
// leaves it on top, and a new submit goes out and is thanked (the earlier
// report, kept for a retry, is dropped).
TEST_F(FeedbackViewTest, AFailedReportClosesTheCircleKeepsTheInputsAndSubmitWorksAgain) {
    using Failure = TesselDev::Failure;
    struct Case {
        const char* name;
        Failure failure;
        bool prompt;  // the "Connection failed!" prompt, else a tip
    };
    const Case cases[] = {
        {"refuse", Failure::Refuse, false},      {"403", Failure::Forbidden, false},
        {"500", Failure::ServerError, false},    {"stall", Failure::Stall, false},
        {"truncated", Failure::Truncated, true}, {"notjson", Failure::NotJson, true},
        {"404", Failure::NotFound, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server and views. The first turn takes down what gtest set up,
        // and gtest's final `TearDown` matches the last `SetUp` made here.
        TearDown();
        SetUp();
        Engine::Http::Client::Shared().SetTimeOutScale(0.1);  // a stalled reply times out in 1.5 s
        FeedbackView* form = Open();
        ASSERT_NE(form, nullptr);
        Enter(form->inputScroll.Get(), "help me");
        Enter(form->emailInput.Get(), "a@b.cd");
        // Set without a count, so the failure lasts until it is changed to `None` below. A further
        // try of the same report fails too.
        server->SetFailure(kReport, c.failure);
        Click(form->submit.Get());
        auto box = [this] {
            const auto found = views->allWindows.find(ViewManager::PROMPT_BOX_VIEW);
            auto* shown = found == views->allWindows.end()
                              ? nullptr
                              : dynamic_cast<View::PromptBoxView*>(found->second.mono.Get());
            // A closed window stays in `allWindows`, so finding it there is not enough. It counts
            // as shown when its parent is the topmost root.
            return shown && shown->transform()->Parent() == views->highestRoot.Get() ? shown : nullptr;
        };
        // Told, and nothing left in flight or on the retry rotation (a 403 gets one more try).
        const HttpServerManager* manager = HttpServerManager::Get();
        ASSERT_NE(manager, nullptr);
        // Waiting for the message alone would be too early: a request still in flight or due for
        // another try could interfere with the second submit.
        ASSERT_TRUE(StepUntil([&] {
            return (!LastTip().empty() || box()) && manager->SendRequests().empty() &&
                   manager->FailedWaittingRequests().empty();
        }));
        EXPECT_EQ(box() != nullptr, c.prompt) << "tip: " << LastTip();
        // `at` throws if the circle was never made, so this also demands that the submit opened
        // it.
        const ViewMono* circle = views->allWindows.at(ViewManager::CIRCLE_VIEW).mono.Get();
        ASSERT_NE(circle, nullptr);
        EXPECT_NE(circle->transform()->Parent(), views->highestRoot.Get()) << "the circle is closed";
        EXPECT_TRUE(form->isShow);
        EXPECT_EQ(form->inputScroll->text(), "help me");
        EXPECT_EQ(form->emailInput->text(), "a@b.cd");
        // Just the cases with a prompt come here. It must be cancelled before the form can take
        // the next submit.
        if (View::PromptBoxView* prompt = box()) {
            Step(4);  // past its open effect
            Click(prompt->cancleBtn->transform());
            Step(4);
            EXPECT_EQ(views->CurrentPopWindow(), FeedbackView::kViewName) << "the form on top again";
        }

        server->SetFailure(kReport, Failure::None);
        Click(form->submit.Get());
        ASSERT_TRUE(StepUntil([&] {
            return SmallBox() && SmallBox()->contentTxt &&
                   SmallBox()->contentTxt->text() == FeedbackView::kSubmitted;
        }));
        EXPECT_TRUE(manager->FailedRequests().empty()) << "the failed report is not kept besides";
        // The client is shared by the whole process, so the shortened timeout must not reach later
        // tests.
        Engine::Http::Client::Shared().SetTimeOutScale(1);
    }
}

// A picked picture whose file has gone by the submit leaves the grid with a
// tip; nothing is sent until the reader submits again.
TEST_F(FeedbackViewTest, APictureWhoseFileIsGoneLeavesTheGridWithATip) {
    FeedbackView* form = Open();
    ASSERT_NE(form, nullptr);
    Enter(form->inputScroll.Get(), "help");
    Enter(form->emailInput.Get(), "a@b.cd");
    PickPicture(form);
    PickPicture(form);
    const std::string kept = form->pathDatas[1];
    // Deletes the file behind the form's back. `remove` returns true only if the file was there,
    // which also proves that the path was real.
    ASSERT_TRUE(std::filesystem::remove(form->pathDatas[0]));
    Click(form->submit.Get());
    StepStill(10);
    EXPECT_EQ(LastTip(), FeedbackView::kPictureGone);
    EXPECT_TRUE(server->RequestsTo(kUpload).empty());
    EXPECT_TRUE(server->RequestsTo(kReport).empty());
    // The submit drops the missing picture and keeps the other one, leaving two cells: that
    // picture and the one for adding.
    EXPECT_EQ(form->pathDatas, std::vector<std::string>{kept});
    EXPECT_EQ(form->commandVexa->Adapter()->GetItemsCount(), 2);

    views->CloseTipView();
    Click(form->submit.Get());
    ASSERT_TRUE(StepUntil([&] { return !server->RequestsTo(kReport).empty(); }));
    // Index 0, because the first submit stopped before any upload was made.
    EXPECT_EQ(Files(0), (std::vector<std::pair<std::string, std::string>>{{"feedback0.jpg", Bytes(kept)}}));
}

TEST_F(FeedbackViewTest, TheBackKeyClosesTheFormWithoutAViewStateAndAReopenedFormShowsNewPictures) {
    FeedbackView* form = Open();
    ASSERT_NE(form, nullptr);
    PickPicture(form);
    // The precondition of this test: with no view state to handle the key, the form has to be
    // closed by other means.
    ASSERT_EQ(views->viewState, nullptr);
    Engine::Input::SetKeyDown(Engine::KeyCode::Escape);
    Step(6);
    EXPECT_FALSE(form->isShow);
    EXPECT_NE(views->CurrentPopWindow(), "FeedbackView");
    EXPECT_TRUE(form->pathDatas.empty());
    EXPECT_TRUE(ImageUtility::feedbackFiles().empty());

    ASSERT_EQ(Open(), form) << "the window is reused";
    // One cell, the one for adding: nothing of the earlier picture came back with the reused
    // window.
    EXPECT_EQ(form->commandVexa->Adapter()->GetItemsCount(), 1);
    PickPicture(form);
    EXPECT_TRUE(Cell(form, 0)->Find("choose")->gameObject()->ActiveSelf())
        << "the kept cell shows the picture";
    // The form's own back button has to close it just as the key did.
    Click(form->back.Get());
    Step(6);
    EXPECT_FALSE(form->isShow);
}

}  // namespace
