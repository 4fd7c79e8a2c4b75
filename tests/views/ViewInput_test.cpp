// ViewMono's UI event binding on a packed view: pointers injected through the
// event system, time on the stepped clock (0.1 s a frame), sounds counted in
// the sound manager's pool.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "ViewsFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "support/ScreenCapture.h"
#include "widgets/audio/AudioManager.h"
#include "widgets/audio/AudioMono.h"

namespace {

using namespace TesselFrameWork;
using Engine::EventSystems::BaseEventData;
using Kind = Engine::EventSystems::EventTriggerType;

// Checks how a view binds pointer, drag, press-scale, long-press, link and value-control handlers,
// and how it takes them off again. SetUp gives the root an audio manager with its own pool, shows
// the view, keeps its button and plays one sound in advance, so that tests count click sounds from
// zero. A typical test binds a handler through the view, injects pointer events, steps the clock
// so that tweens and timers run, then compares counters, scale, pixels or sounds. Where a binding
// itself is in question, its trigger entry is looked up by name.
class ViewInputTest : public TesselTest::ViewsFixture {
  public:
    void SetUp() override {
        ViewsFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        auto* templ = Engine::GameObject::Create("AudioTemplate");
        // The template must stay silent by itself: a source that plays on awake could add to what
        // Sounds() counts.
        templ->AddComponent<Engine::AudioSource>()->playOnAwake = false;
        templ->AddComponent<AudioMono>();
        pool = Engine::GameObject::Create("AudioPool");
        root->mAudioManager = std::make_shared<AudioManager>(pool->transform());
        root->mAudioManager->audioSource = Engine::Ref<Engine::GameObject>(templ);
        ViewMono* shown = ShowLeftView();
        ASSERT_NE(shown, nullptr);
        view = shown;
        Engine::Transform* found = view->transform()->Find("Panel/Button");
        ASSERT_NE(found, nullptr);
        button = found->gameObject();
        // The first play loads the sound's archive; later plays come from the pool at once.
        root->mAudioManager->PlayClickSound();
        // The load can take several frames, so this waits until the sound is really playing
        // instead of stepping a fixed number.
        StepUntil([&] { return Sounds() == 1; });
        ASSERT_EQ(Sounds(), 1);
        // The warm-up sound would otherwise still be playing and add one to the counts in the
        // tests.
        root->mAudioManager->StopAllSounds();
        Step();
        ASSERT_EQ(Sounds(), 0);
    }

    // Click sounds playing now in the sound manager's pool.
    int Sounds() {
        int playing = 0;
        // Inactive children are searched too. A source counts only while it plays with a clip set,
        // so a sound that has ended drops out and a check must come while it is still playing.
        for (auto* mono : pool->GetComponentsInChildren<AudioMono>(true))
            if (Engine::AudioSource* source = mono->audioSource.Get())
                playing += source->isPlaying() && source->clip() ? 1 : 0;
        return playing;
    }
    Engine::EventSystems::EventSystem& Events() { return *Engine::EventSystems::EventSystem::current(); }
    // Press and release fall in the same frame and only one frame follows, so a handler that waits
    // for a tween or timer needs further steps after this. The default point lies on the button.
    void Tap(Engine::Vector2 at = {270, 960}) {
        Events().PointerDown(0, at);
        Events().PointerUp(0, at);
        Step();
    }
    // The button's rendered width in screen pixels along its middle row.
    int ButtonWidth() {
        // The step runs inside the capture, so the pixels belong to the frame it draws. Only the
        // left 540 of the 1080 columns are scanned.
        const auto shot = TesselTest::CaptureNextFrame([this] { Step(); });
        int white = 0;
        for (int x = 0; x < 540; ++x) {
            const auto px = TesselTest::ScreenPixel(shot, x, 960);
            white += px.g > 100 ? 1 : 0;  // the button (tinted while pressed) on the red panel
        }
        return white;
    }
    // One static event, built without an event system and shared by its callers, for tests that
    // invoke an entry's callback themselves. No pointer position is set on it.
    static BaseEventData* Data() {
        static Engine::EventSystems::PointerEventData data(nullptr);
        return &data;
    }
    // Gives -1 when the trigger or the entry is missing, which keeps that case apart from 0, an
    // entry that exists but has no listeners left.
    static int Listeners(TesselEvent::IEventTrigger* trigger, Kind kind, const std::string& name) {
        TesselEvent::EventEntry* entry = trigger ? trigger->GetEntry(kind, name) : nullptr;
        return entry ? entry->callback.ListenerCount() : -1;
    }

    Engine::GameObject* pool = nullptr;
    ViewMono* view = nullptr;
    Engine::GameObject* button = nullptr;
};

TEST_F(ViewInputTest, ThrottledHandlersTakeOneTapPerLockAndEachRegistrationHasItsOwn) {
    int first = 0;
    int second = 0;
    // Both registrations use the same kind, object and name, so the test fails if the 3-frame lock
    // is kept per entry name instead of per registration.
    view->OnUI(
        Kind::PointerClick, button, "tap", [&](BaseEventData*) { ++first; }, 3);
    view->OnUI(Kind::PointerClick, button, "tap", [&](BaseEventData*) { ++second; });
    Tap();
    EXPECT_EQ(Sounds(), 2) << "one sound per registration that took the tap";
    Tap();
    EXPECT_EQ(first, 1) << "the second tap within 3 frames is ignored";
    EXPECT_EQ(second, 2) << "the other registration has no lock";
    EXPECT_EQ(Sounds(), 3) << "the ignored tap plays nothing";
    // Tap() has already stepped once after each tap; three more frames carry the clock past the
    // lock taken by the first one.
    Step(3);
    Tap();
    EXPECT_EQ(first, 2) << "a tap after the unlock is taken";
    EXPECT_TRUE(view->eventTriggers.count(button->GetInstanceID())) << "the button trigger is recorded";
}

TEST_F(ViewInputTest, KindsChooseTheTriggerAndDragsReportTheOffsetSilently) {
    // The refusal leaves nothing behind: the lookup with false, which does not create a trigger,
    // finds none on the button afterwards.
    EXPECT_FALSE(view->OnButtonUI(Kind::Scroll, button, "s", [](BaseEventData*) {}));
    EXPECT_EQ(TesselEvent::LuaUIEventTrigger::Get(button, false), nullptr)
        << "OnButtonUI binds no other kind";
    // The result tells whether the kind is accepted, not whether anything was bound, so a null
    // object still gives true.
    EXPECT_TRUE(view->OnButtonUI(Kind::PointerClick, nullptr, "s", [](BaseEventData*) {}));
    // OnUI accepts the kind that OnButtonUI refused and puts it on the other trigger type. The
    // entry is named by the given name plus the kind, "s" + "Scroll".
    view->OnUI(Kind::Scroll, button, "s", [](BaseEventData*) {});
    auto* ui = TesselEvent::LuaUIEventTrigger::Get(button, false);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(Listeners(ui, Kind::Scroll, "sScroll"), 1);

    std::vector<Engine::Vector2> offsets;
    view->OnDrag(button, "d", [&](Engine::Vector2 offset) { offsets.push_back(offset); });
    Events().PointerDown(0, {270, 960});
    Events().PointerMove(0, {300, 1000});
    Events().PointerMove(0, {330, 1040});
    Events().PointerUp(0, {330, 1040});
    Step(3);
    // back() needs a non-empty list, hence the assert. The last offset is (330 - 270, 1040 - 960)
    // = (60, 80); the final move alone would be (30, 40).
    ASSERT_FALSE(offsets.empty());
    EXPECT_EQ(offsets.back(), Engine::Vector2(60, 80)) << "position - press position";
    EXPECT_EQ(Sounds(), 0) << "a drag never plays the click sound";
}

TEST_F(ViewInputTest, EntryNamesCarryTheSuffixesAndEachOffRemovesItsOwn) {
    auto none = [](BaseEventData*) {};
    view->OnCustomScaleUI(button, "ok", none, std::nullopt, 0.9f);
    view->OnBackOrClose(button, "x", none);
    view->OnLongPressOrClickUI(button, "y", none, none);
    auto* trigger = TesselEvent::LuaUIButtonEventTrigger::Get(button, false);
    ASSERT_NE(trigger, nullptr);
    // Every name ends in its kind. Scale and long press have already added the kind once, as in
    // "ok" + "PointerDown" + "PointerDown", while back or close adds "Down" or "Up" and nothing
    // for the click. An off call must rebuild the same names to find its entries.
    const struct {
        Kind kind;
        const char* name;
        int group;  // 0 scale, 1 back or close, 2 long press
    } entries[] = {
        {Kind::PointerDown, "okPointerDownPointerDown", 0},
        {Kind::PointerUp, "okPointerUpPointerUp", 0},
        {Kind::PointerDown, "xDownPointerDown", 1},
        {Kind::PointerUp, "xUpPointerUp", 1},
        {Kind::PointerClick, "xPointerClick", 1},
        {Kind::PointerDown, "yPointerDownPointerDown", 2},
        {Kind::PointerUp, "yPointerUpPointerUp", 2},
        {Kind::PointerExit, "yPointerExitPointerExit", 2},
        {Kind::PointerClick, "yPointerClickPointerClick", 2},
    };
    for (const auto& e : entries)
        EXPECT_EQ(Listeners(trigger, e.kind, e.name), 1) << e.name;
    const std::function<void()> offs[] = {[&] { view->OffScaleUI(button, "ok"); },
                                          [&] { view->OffBackOrClose(button, "x"); },
                                          [&] { view->OffLongPressOrClickUI(button, "y"); }};
    // Removal is cumulative: after group 1 is off, groups 0 and 1 must read 0 and group 2 still 1.
    // Reading 0 and not -1 shows that the entries stay in place, emptied of listeners.
    for (int group = 0; group < 3; ++group) {
        offs[group]();
        for (const auto& e : entries)
            EXPECT_EQ(Listeners(trigger, e.kind, e.name), e.group <= group ? 0 : 1)
                << e.name << " after off " << group;
    }
}

TEST_F(ViewInputTest, PressScaleShrinksThenCallsBackOnlyWhenReleasedOverTheButton) {
    int calls = 0;
    view->OnScaleUI(button, "p", [&](BaseEventData*) { ++calls; });
    EXPECT_EQ(ButtonWidth(), 200);
    Events().PointerDown(0, {270, 960});
    // Three frames are 0.3 s, enough for the down tween to end. The width is then 0.9 x 200 = 180,
    // with one pixel allowed for the edges.
    Step(3);
    EXPECT_FLOAT_EQ(button->transform()->LocalScale().x, 0.9f);
    EXPECT_NEAR(ButtonWidth(), 180, 1) << "drawn 90 % wide after the down tween";
    EXPECT_EQ(Sounds(), 1) << "the sound comes when the down tween ends";
    Events().PointerUp(0, {270, 960});
    Step(3);
    EXPECT_FLOAT_EQ(button->transform()->LocalScale().x, 1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Sounds(), 1) << "the sound plays once";

    Events().PointerDown(0, {270, 960});
    Step(3);
    // The down tween has ended and sounded by now, so leaving the button before the release can
    // hold back only the callback.
    Events().PointerMove(0, {500, 300});
    Events().PointerUp(0, {500, 300});
    Step(3);
    EXPECT_EQ(calls, 1) << "released off the button: no callback";
    EXPECT_EQ(Sounds(), 2) << "but the press sounded";
}

TEST_F(ViewInputTest, PressSoundKeys) {
    const struct {
        std::optional<std::string> key;
        int sounds;
    } cases[] = {{std::nullopt, 1}, {std::string(""), 0}, {std::string(ViewInput::kClickSound), 1}};
    for (const auto& c : cases) {
        // The rounds share the name "k", so the previous handlers come off first or they would
        // sound as well. In the first round there is nothing to remove.
        view->OffScaleUI(button, "k");
        view->OnCustomScaleUI(
            button, "k", [](BaseEventData*) {}, c.key, 0.8f);
        // Sounds from earlier rounds may still be playing, so the difference is compared and not
        // the total.
        const int before = Sounds();
        Tap();
        // The sound waits for the end of the down tween, which Tap() with its single frame does
        // not reach.
        Step(4);
        EXPECT_EQ(Sounds() - before, c.sounds) << (c.key ? "'" + *c.key + "'" : "nil");
    }
}

TEST_F(ViewInputTest, ClickScaleIgnoresDragsAndBringsInputBackAfterARaisingCallback) {
    int calls = 0;
    // Counts before it throws, so calls shows that the handler ran and the later checks show what
    // a failing handler leaves behind.
    view->OnScaleUIExcludeDrag(button, "c", [&](BaseEventData*) {
        ++calls;
        throw std::runtime_error("handler failed");
    });
    Events().PointerDown(0, {270, 960});
    // 140 px between press and release turn the touch into a drag, although it may end where a
    // click would count.
    Events().PointerMove(0, {270, 1100});
    Events().PointerUp(0, {270, 1100});
    Step(4);
    EXPECT_EQ(calls, 0) << "a press that became a drag";
    EXPECT_FLOAT_EQ(button->transform()->LocalScale().x, 1.0f) << "and no click scale";

    Tap();
    Step(5);
    EXPECT_EQ(calls, 1);
    // This tap can be counted only if input was restored after the throw: a raycaster left
    // disabled gives no hits, and the button would not be reached.
    Tap();
    Step(5);
    EXPECT_EQ(calls, 2) << "input came back although the callback raised";
    auto* caster = views->viewCanvas->gameObject()->GetComponent<Engine::EventSystems::GraphicRaycaster>();
    EXPECT_TRUE(caster->Enabled());
}

TEST_F(ViewInputTest, ScaledBoxShrinksFromRestAndCallsBackOverTheBox) {
    int calls = 0;
    view->OnScaleBox(button, "b", [&](BaseEventData*) { ++calls; });
    auto* box = TesselEvent::LuaBoxEventTrigger::Get(button, false);
    ASSERT_NE(box, nullptr);
    // The box entries are invoked directly, without an injected pointer, so the place of the
    // release is supplied through the mouse position, here over the button.
    Engine::Input::SetMousePosition({270, 960, 0});
    box->GetEntry(Kind::PointerDown, "bPointerDownPointerDown")->callback.Invoke(Data());
    Step(3);
    EXPECT_FLOAT_EQ(button->transform()->LocalScale().x, 0.9f);
    box->GetEntry(Kind::PointerUp, "bPointerUpPointerUp")->callback.Invoke(Data());
    Step(3);
    EXPECT_FLOAT_EQ(button->transform()->LocalScale().x, 1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Sounds(), 1);
    // Box triggers are recorded in a map of their own, keyed by the object's instance id like
    // eventTriggers.
    EXPECT_TRUE(view->luaBoxEventTriggers.count(button->GetInstanceID()));
}

TEST_F(ViewInputTest, LongPressFiresOnceAndReleaseCancels) {
    int clicks = 0;
    int presses = 0;
    view->OnLongPressOrClickUI(
        button, "l", [&](BaseEventData*) { ++clicks; }, [&](BaseEventData*) { ++presses; });
    Events().PointerDown(0, {270, 960});
    // 12 frames are 1.2 s, past the 1 s limit with some room for rounding in the summed frame
    // times.
    Step(12);
    Events().PointerUp(0, {270, 960});
    Step();
    EXPECT_EQ(presses, 1) << "held 1 s";
    EXPECT_EQ(clicks, 0) << "no click after a long press";

    Tap();
    // The finger is already up, but the time is waited out all the same: a timer that the release
    // failed to cancel would fire in this span and raise presses to 2.
    Step(12);
    EXPECT_EQ(clicks, 1) << "a short tap";
    EXPECT_EQ(presses, 1);

    Events().PointerDown(0, {270, 960});
    // Held for 0.3 s, then off the button for 1.2 s with the finger still down, so only the exit
    // can have stopped the timer.
    Step(3);
    Events().PointerMove(0, {500, 300});
    Step(12);
    EXPECT_EQ(presses, 1) << "leaving the button before 1 s cancels";
    Events().PointerUp(0, {500, 300});
    Step();
}

TEST_F(ViewInputTest, ALinkClickGivesItsIndexAndText) {
    auto* rect = Engine::RectTransform::CreateObject("Links", view->transform()->Find("Panel"));
    rect->SetSizeDelta({500, 200});
    rect->SetAnchoredPosition({0, 400});
    auto* text = rect->gameObject()->AddComponent<Engine::UI::CanvasText>();
    text->SetFontSize(60);
    text->SetText("<link=a>Go</link> and <link=b>Stop</link>");
    std::vector<std::pair<int, std::string>> got;
    EXPECT_TRUE(
        view->OnTextProUI(Kind::PointerClick, rect->gameObject(), "t",
                          [&](int index, const std::string& link) { got.emplace_back(index, link); }));
    // The text's character and link data come from its layout, so that is forced now; without it
    // the reads below could find empty or outdated data.
    Engine::Canvas::ForceUpdateCanvases();
    const auto& info = text->textInfo();
    ASSERT_EQ(info.linkCount, 2);
    // Turns a character index into the screen point at the middle of its glyph, going from the
    // text's local space to the world and then through the view camera. Indices count shown
    // characters without the tags: in "Go and Stop", "Stop" takes 7 to 10 and "and" takes 3 to 5.
    auto screenOf = [&](int character) {
        const auto& c = info.characterInfo[character];
        const Engine::Vector3 world = text->transform()->TransformPoint((c.bottomLeft + c.topRight) * 0.5f);
        const Engine::Vector3 s = views->viewCamera->WorldToScreenPoint(world);
        return Engine::Vector2{s.x, s.y};
    };
    Tap(screenOf(9));  // "t" of "Stop"
    Tap(screenOf(4));  // "n" of "and": no link
    ASSERT_EQ(got.size(), 1u);
    // Link indices start at 0, so the second link gives 1. The text passed on is what the link
    // shows, not its id "b".
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[0].second, "Stop");
}

TEST_F(ViewInputTest, OffViewAllStopsValueControlsAndTriggersButNotDropDowns) {
    auto* controls = Engine::GameObject::Create("Controls");
    auto* field = controls->AddComponent<Engine::UI::InputField>();
    auto* scroll = Engine::GameObject::Create("Scroll")->AddComponent<Engine::UI::ScrollRect>();
    auto* slider = Engine::GameObject::Create("Slider")->AddComponent<Engine::UI::Slider>();
    auto* dropdown = Engine::GameObject::Create("Dropdown")->AddComponent<Engine::UI::Dropdown>();
    std::vector<std::string> heard;
    view->OnIptTMPChangeEvt(field, [&](const std::string& t) { heard.push_back("change " + t); });
    view->OnIptTMPEndEditEvt(field, [&](const std::string& t) { heard.push_back("end " + t); });
    view->OnScrollRectValueChanged(scroll, [&](Engine::Vector2) { heard.push_back("scroll"); });
    view->OnSliderValueChanged(slider, [&](float) { heard.push_back("slider"); });
    view->OnDropDownEvent(dropdown->transform(), 0,
                          [&](int i) { heard.push_back("drop " + std::to_string(i)); });
    int taps = 0;
    view->OnUI(Kind::PointerClick, button, "tap", [&](BaseEventData*) { ++taps; });
    auto* doomed = Engine::GameObject::Create("Doomed");
    view->OnUI(Kind::PointerClick, doomed, "tap", [](BaseEventData*) {});
    Engine::Object::DestroyImmediate(doomed);
    EXPECT_FALSE(view->eventTriggers.count(doomed->GetInstanceID()))
        << "a destroyed trigger leaves the registry";
    // Raises the control events in a fixed order, so heard can be compared as a whole list; the
    // tap is counted apart in taps.
    auto fire = [&] {
        field->onValueChanged.Invoke("a");
        field->onEndEdit.Invoke("b");
        scroll->onValueChanged().Invoke({0, 1});
        slider->onValueChanged.Invoke(0.5f);
        dropdown->onValueChanged.Invoke(2);
        Tap();
    };
    view->OffViewAll();
    fire();
    // The drop-down was bound through the same view, yet its handler is the one that survives
    // OffViewAll. Removing it takes its own OffDropDownEvent call.
    EXPECT_EQ(heard, std::vector<std::string>{"drop 2"});
    EXPECT_EQ(taps, 0) << "the recorded trigger is disabled";
    heard.clear();
    view->OnViewAll();
    fire();
    // "drop 2" must appear once: since its handler was never taken off, OnViewAll would double it
    // by binding it again.
    EXPECT_EQ(heard, (std::vector<std::string>{"change a", "end b", "scroll", "slider", "drop 2"}));
    EXPECT_EQ(taps, 1);
    // Both single off calls come after a full off and on, so they must also find handlers that
    // OnViewAll has put back.
    view->OffIptTMPChangeEvt(field);
    view->OffDropDownEvent(dropdown->transform());
    heard.clear();
    field->onValueChanged.Invoke("c");
    dropdown->onValueChanged.Invoke(1);
    EXPECT_TRUE(heard.empty());
}

// Leaves a long-press timer, a 5-frame lock and a press tween running on the button, then destroys
// it. Whatever falls due later must work from its own record without reaching for the dead object.
TEST_F(ViewInputTest, ATimerDueAfterItsButtonDiedTouchesOnlyItsRecord) {
    int presses = 0;
    view->OnLongPressOrClickUI(button, "l", nullptr, [&](BaseEventData*) { ++presses; });
    view->OnUI(
        Kind::PointerClick, button, "tap", [](BaseEventData*) {}, 5);
    view->OnScaleUI(button, "p", [](BaseEventData*) {});
    Events().PointerDown(0, {270, 960});
    Events().PointerUp(0, {270, 960});
    // The tap before this starts the lock and its release cancels the first long press. This
    // second press stays held, so exactly one long press is due.
    Events().PointerDown(0, {270, 960});
    Step();
    Engine::Object::DestroyImmediate(button);
    // 14 frames are 1.4 s, which outlasts the 5-frame lock, the tween and the 1 s long press, so
    // each comes due after the button is gone.
    Step(14);
    EXPECT_EQ(presses, 1) << "the long press of a held button still keeps its promise";
}

}  // namespace
