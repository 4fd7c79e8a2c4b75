// The normal list over the recycling adapter: initialisation and count
// requests through the command and entry, recycling, pull reports and the
// direction lock, coasting with the speed-end callback and sleep, the lock
// state, and scrolling to a page.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ListFixture.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/ui/Image.h"
#include "widgets/lists/ListComponents.h"
#include "widgets/lists/NormalList.h"

namespace TesselTest {
namespace {

using Com::Carrowin::Vexa::Core::ELockDir;
using Com::Carrowin::Vexa::Core::EOutSideType;
using Com::Carrowin::Vexa::Core::EVexaState;
using TesselFrameWork::Vexa::NormalCommand;
using TesselFrameWork::Vexa::NormalEntry;
using TesselFrameWork::Vexa::NormalModified;

// The three channels repeat every 5, 3 and 7 rows, so two rows share a colour only when their
// indices differ by a multiple of 105. Row 3 gives (0.75, 0, 0.5), which the page test looks for
// on the screen.
Engine::Color RowColour(int index) {
    return Engine::Color(static_cast<float>(index % 5) / 4.0f, static_cast<float>(index % 3) / 2.0f,
                         static_cast<float>(index % 7) / 6.0f, 1);
}

// The component pointers are borrowed from the list's object. They go stale when the canvas is
// destroyed, so a test that does this has to call Build again before it uses them.
class NormalListTest : public ListFixture {
  protected:
    // The adapter, entry and command sit on one object, and the command is handed both others.
    // Nothing is initialised yet, which leaves a test room to change _Params, subscribe to events
    // or give the entry its callbacks before Init runs.
    void Build(float width = 300, float height = 500) {
        MakeListObject("List", width, height);
        adapter = view->gameObject()->AddComponent<NormalModified>();
        entry = view->gameObject()->AddComponent<NormalEntry>();
        command = view->gameObject()->AddComponent<NormalCommand>();
        adapter->_Params.Content = content;
        adapter->_Params.itemPrefab = prefab;
        command->modified = adapter;
        command->entry = entry;
    }
    void Init(int count) {
        // The filler records the index and paints the row, so a test can check both which rows
        // were bound and what ends up on the screen.
        command->InitVexa(count, [this](int index, Engine::Transform* row) {
            filled.push_back(index);
            row->gameObject()->GetComponent<Engine::UI::Image>()->SetColor(RowColour(index));
        });
    }
    // A set drops the order of the holders, so tests compare which rows are shown and can read the
    // lowest one from begin().
    std::set<int> Visible() const {
        std::set<int> out;
        for (const auto& vh : *adapter->GetVisibleItems())
            out.insert(vh->ItemIndex());
        return out;
    }
    // Zero when the content's start lies on the viewport's start, positive when the content is
    // pulled past it, and negative once scrolled: -600 puts row 6 of 100 units at the start.
    double Inset() const { return adapter->ContentVirtualInsetFromViewportStart(); }

    NormalModified* adapter = nullptr;
    NormalEntry* entry = nullptr;
    NormalCommand* command = nullptr;
    std::vector<int> filled;
};

TEST_F(NormalListTest, InitialisationRequestsTheBeginCountThenTheScriptsCountAndFillsTheVisibleRows) {
    Build();
    std::vector<int> requested;
    // The subscription has to come before Init, because both count requests are raised inside
    // InitVexa.
    command->ItemCountChangeRequested.Add([&](int count) { requested.push_back(count); });
    Init(20);
    EXPECT_EQ(requested, (std::vector<int>{8, 20}));
    EXPECT_EQ(adapter->GetItemsCount(), 20);
    // Rows of 100 units fill the 500 viewport exactly, so five are visible and no sixth row is
    // partly shown.
    EXPECT_EQ(Visible(), (std::set<int>{0, 1, 2, 3, 4}));
    // The pass for the begin count can also add to this record, so just the last five fills are
    // compared, and as a set because their order does not matter.
    EXPECT_EQ(std::set<int>(filled.end() - 5, filled.end()), (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(command->AdaptersCount(), 1);
    EXPECT_FALSE(prefab->gameObject()->ActiveSelf()) << "the template is hidden";

    // A second initialisation keeps one set of subscriptions and takes the new count and filler.
    int again = 0;
    command->InitVexa(6, [&](int, Engine::Transform*) { ++again; });
    EXPECT_EQ(requested.back(), 6);
    EXPECT_EQ(adapter->GetItemsCount(), 6);
    // One fill for each of the five visible rows. A second subscription left over from the first
    // initialisation would fill them more than once.
    EXPECT_EQ(again, 5);

    // Scrolling recycles rows: no more than a window's worth of row objects exist.
    command->InitVexa(200, nullptr);
    adapter->ScrollTo(150);
    EXPECT_EQ(*Visible().begin(), 150);
    // The extra 1 is the hidden template, which stays a child of the content. The other children
    // must all be held as visible or recyclable, so a row that leaks out of both lists breaks the
    // sum.
    EXPECT_EQ(content->ChildCount(), 1 + adapter->VisibleItemsCount() + adapter->RecyclableItemsCount());
    EXPECT_LE(adapter->VisibleItemsCount() + adapter->RecyclableItemsCount(), 12);
    EXPECT_EQ(command->GetItemIndexInViewHolder(adapter->GetItemViewsHolderIfVisible(150)->root.Get()), 150);
    EXPECT_EQ(command->GetViewHolderByItemIndex(3), nullptr) << "scrolled out of view";
}

TEST_F(NormalListTest, CountChecksRaiseOnlyInsideTheirBounds) {
    Build();
    Init(5);
    std::vector<std::pair<char, int>> raised;
    command->AddItemRequested.Add([&](int i) { raised.emplace_back('+', i); });
    command->RemoveItemRequested.Add([&](int i) { raised.emplace_back('-', i); });
    // The bool overload picks an end of the list: with 5 items, true adds at 5, after the last,
    // and removes 4, the last, while false adds at 0. The int overload refuses an index out of
    // range, and the remove bound is one tighter than the add bound because index 5 holds no item.
    struct Case {
        std::function<void()> call;
        std::vector<std::pair<char, int>> expected;
    } cases[] = {
        {[&] { command->AddItemWithChecks(true); }, {{'+', 5}}},
        {[&] { command->AddItemWithChecks(false); }, {{'+', 0}}},
        {[&] { command->AddItemWithChecks(6); }, {}},
        {[&] { command->AddItemWithChecks(-1); }, {}},
        {[&] { command->RemoveItemWithChecks(true); }, {{'-', 4}}},
        {[&] { command->RemoveItemWithChecks(5); }, {}},
        {[&] { command->RemoveItemWithChecks(-1); }, {}},
        {[&] { command->RequestChangeItemCountToSpecified(-1); }, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Back to 5 items without raising the watched events.
        command->RequestChangeItemCountToSpecified(5);
        raised.clear();
        cases[i].call();
        EXPECT_EQ(raised, cases[i].expected) << "case " << i;
    }
    // The entry's handlers apply the requests: the models and rows grow together.
    command->RequestChangeItemCountToSpecified(5);
    // Index 5 equals the count, so this appends. The adapter's count and the models' count are
    // both checked, since a row without a model slot would fail when it is bound.
    command->InsertItemRequest(5);
    EXPECT_EQ(adapter->GetItemsCount(), 6);
    EXPECT_EQ(adapter->LazyData->Count(), 6);
    command->InsertItemRequest(8);
    EXPECT_EQ(adapter->GetItemsCount(), 6) << "beyond the count: nothing";
    command->RemoveItemRequest(0);
    EXPECT_EQ(adapter->LazyData->Count(), 5);
}

TEST_F(NormalListTest, AnEntryWithoutAnAdapterFailsNamingItsObjectAndWiresNothing) {
    MakeListObject("Orphan");
    auto* lone = view->gameObject()->AddComponent<NormalEntry>();
    auto* cmd = view->gameObject()->AddComponent<NormalCommand>();
    cmd->entry = lone;
    // A plain try block is used because the message matters too: it must contain the object's name
    // in quotes.
    try {
        cmd->InitVexa(3, nullptr);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("\"Orphan\""), std::string::npos) << e.what();
    }
    // The entry fails before it is counted, so no half-wired adapter is left. Requests that need
    // an adapter then throw, while a count request merely raises an event.
    EXPECT_EQ(cmd->AdaptersCount(), 0);
    EXPECT_THROW(cmd->AddItemRequest(), std::runtime_error);
    EXPECT_THROW(cmd->StopMovement(), std::runtime_error);
    cmd->RequestChangeItemCountToSpecified(3);  // nobody listens: dropped silently
}

TEST_F(NormalListTest, AnUpwardPullReportsItsProgressLocksAndFiresTheRefreshOnRelease) {
    Build();
    std::vector<std::pair<bool, double>> pulls;
    int refreshed = 0;
    // The entry gets its callbacks before Init starts the command, so they are in place when the
    // first drag is reported.
    entry->Init(
        command, [&](bool flag, double progress) { pulls.emplace_back(flag, progress); },
        [&] { ++refreshed; }, nullptr);
    adapter->_Params.outSideType = EOutSideType::Up;
    Init(50);

    Pointer e = Press();
    adapter->OnInitializePotentialDrag(e);
    adapter->OnBeginDrag(e);
    Move(e, 0, -150);  // pointer down: the content's start comes down 150 past the viewport's start
    adapter->OnDrag(e);
    ASSERT_EQ(pulls.size(), 1u);
    // A full pull is 200 units, so 150 reports 150 / 200 = 0.75. The content itself moves less,
    // 150 * 0.3 = 45, so progress follows the pointer and not the content.
    EXPECT_EQ(pulls[0], std::make_pair(true, 0.75));
    EXPECT_NEAR(Inset(), 45, 1e-3) << "elastic: the first pull at the edge moves 0.3 of the step";
    Move(e, 0, -155);
    adapter->OnDrag(e);
    ASSERT_EQ(pulls.size(), 2u);
    // Moves add up: 150 + 155 = 305 is past the full 200, so the progress stops at 1.0 and the
    // direction lock is set.
    EXPECT_EQ(pulls[1], std::make_pair(true, 1.0));
    EXPECT_EQ(adapter->_Params.lockDir, ELockDir::Up);
    // The inset is kept as reached, so the next check can demand exact equality: once locked, a
    // further move must neither shift the content nor send another report.
    const double locked = Inset();
    Move(e, 0, -40);
    adapter->OnDrag(e);
    EXPECT_EQ(Inset(), locked) << "pulling on moves nothing";
    EXPECT_EQ(pulls.size(), 2u);
    adapter->OnEndDrag(e);
    EXPECT_EQ(refreshed, 1);
    EXPECT_NEAR(adapter->lastPullDistance, 200, 1e-3) << "never reset";
    Step(60);
    EXPECT_NEAR(Inset(), 0, 1e-3) << "sprung back";
}

TEST_F(NormalListTest, CoastingDecaysToASpeedEndReportAndThenSleeps) {
    // The expected values are exact numbers of frames with a moving report. From 1000 to 5000 the
    // count stays at 65, so a change in the decay or in the stopping threshold shows up here.
    struct Case {
        float velocity;
        int moving;
    } cases[] = {{1000, 65}, {100, 63}, {5000, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity);
        Build();
        int moving = 0, stopped = 0;
        // The flag splits the reports into two counters: true marks the end of the movement, false
        // a frame still moving.
        entry->Init(command, nullptr, nullptr, [&](bool end, double) { (end ? stopped : moving)++; });
        Init(100000);
        // Starting in the middle of 100000 rows keeps both edges out of reach, so the elastic
        // spring cannot alter the frame counts.
        adapter->ScrollTo(50000);
        Step();
        Pointer e = Press();
        adapter->OnInitializePotentialDrag(e);
        adapter->OnBeginDrag(e);
        Move(e, 0, 20);
        adapter->OnDrag(e);
        // The speed is set after OnDrag and before OnEndDrag, so the release starts from exactly
        // this value and not from one measured during the drag.
        adapter->SetVelocity({0, c.velocity});
        adapter->OnEndDrag(e);
        Step(120);
        EXPECT_EQ(moving, c.moving);
        EXPECT_EQ(stopped, 1);
        EXPECT_FALSE(adapter->needRun);
        // Five more frames must leave the inset exactly equal, which shows that a sleeping list
        // does not drift.
        const double rest = Inset();
        Step(5);
        EXPECT_EQ(Inset(), rest);
        // Destroying the canvas takes the whole list with it. A new one is made at once, because
        // the next case builds on it and the fixture expects a canvas at the end.
        Engine::Object::DestroyImmediate(canvas->gameObject());
        canvas = MakeCanvas();
    }
}

TEST_F(NormalListTest, AShortDragLeavesNoCoastingAndTheLockStopsEverything) {
    Build();
    int stopped = 0;
    // One counter covers both kinds of report: an end adds 1 and a moving report 100, so a total
    // of 1 means one end and no movement.
    entry->Init(command, nullptr, nullptr, [&](bool end, double) { stopped += end ? 1 : 100; });
    Init(100);
    adapter->ScrollTo(50);
    Step();
    Pointer e = Press();
    adapter->OnInitializePotentialDrag(e);
    adapter->OnBeginDrag(e);
    Move(e, 0, 0.2f);
    adapter->OnDrag(e);
    adapter->SetVelocity({0, 800});
    adapter->OnEndDrag(e);
    // The drag covered just 0.2 units, so the release drops the speed of 800 instead of coasting
    // with it.
    EXPECT_EQ(adapter->Velocity().y, 0);
    Step();
    EXPECT_EQ(stopped, 1) << "one end report, no coasting";

    const double before = Inset();
    command->LockOrUnlock(true);
    EXPECT_EQ(adapter->_Params.lockVexaState, EVexaState::Lock);
    e = Press();
    adapter->OnInitializePotentialDrag(e);
    adapter->OnBeginDrag(e);
    Move(e, 0, 60);
    adapter->OnDrag(e);
    // While locked, the drag, this nudge and the speed of 3000 are all tried. The same nudge works
    // after unlocking, so it was the lock that held the list still.
    adapter->HandRivseVexa(true);
    adapter->SetVelocity({0, 3000});
    adapter->OnEndDrag(e);
    Step(10);
    EXPECT_EQ(Inset(), before);
    command->LockOrUnlock(false);
    adapter->HandRivseVexa(true);
    EXPECT_NEAR(Inset(), before + 1, 1e-6) << "the nudge moves one unit toward the start";
}

TEST_F(NormalListTest, ScrollToPageCentresTheRowAfterItsDuration) {
    Build();
    Init(20);
    adapter->ScrollToPage(3);
    // The scroll lasts 0.7 seconds, which is 42 frames at 60 a second, and one more frame lets it
    // finish.
    Step(static_cast<int>(std::ceil(0.7 * 60)) + 1);
    EXPECT_FALSE(adapter->IsScrollAnimating());
    // The viewport's centre is at 250 and row 3's centre at 3 * 100 + 50 = 350, so the inset is
    // -100.
    EXPECT_NEAR(Inset(), 250 - 350, 1e-3);
    const auto pixels = CaptureNextFrame();
    EXPECT_EQ(At(pixels, 540, 960), Engine::Color32::From(RowColour(3)));

    // ScrollToGroup on an empty list calls back at once; on a full one when the scroll ends.
    int called = 0;
    command->RequestChangeItemCountToSpecified(0);
    command->ScrollToGroup(2, 0.2f, [&] { ++called; });
    // With no items there is nothing to animate, so the callback has run before ScrollToGroup
    // returns. With 20 items the count stays at 1 until frames have passed.
    EXPECT_EQ(called, 1);
    command->RequestChangeItemCountToSpecified(20);
    command->ScrollToGroup(6, 0.2f, [&] { ++called; });
    EXPECT_EQ(called, 1);
    Step(20);
    EXPECT_EQ(called, 2);
    // ScrollToGroup puts row 6 at the viewport's start, 6 * 100 = 600, where ScrollToPage centres
    // its row.
    EXPECT_NEAR(Inset(), -600, 1e-3);
}

TEST_F(NormalListTest, AListFromAPackedTemplateIsWiredByItsLinks) {
    // Both registrations must come before Instantiate, since the template refers to its components
    // by type name.
    Engine::ComponentRegistry::RegisterEngineComponents();
    TesselFrameWork::Vexa::RegisterListComponents();
    // Link paths start at the list's own object: an empty link is that object, and "Content/Row"
    // is the template row two levels down.
    const char* json = R"({"name":"List","components":[
        {"type":"RectTransform","fields":{"sizeDelta":[300,500]}},
        {"type":"NormalModified","fields":{"Content":{"link":"Content"},"itemPrefab":{"link":"Content/Row"},"ContentSpacing":0}},
        {"type":"NormalEntry"},
        {"type":"NormalCommand","fields":{"beginCount":8,"modified":{"link":"","component":"NormalModified"},"entry":{"link":"","component":"NormalEntry"}}}],
      "children":[{"name":"Content","components":[{"type":"RectTransform"}],
        "children":[{"name":"Row","components":[{"type":"RectTransform","fields":{"sizeDelta":[300,100]}},{"type":"Image"}]}]}]})";
    Engine::GameObjectTemplate packed(
        "List", std::get<Engine::TemplateNode>(Engine::GameObjectTemplate::Parse(json)));
    Engine::GameObject* list = packed.Instantiate(canvas->transform());
    ASSERT_TRUE(list);
    // The fixture's own members are set because Init works through command. Build is not called
    // here, so the wiring has to come from the links.
    command = list->GetComponent<NormalCommand>();
    adapter = list->GetComponent<NormalModified>();
    ASSERT_TRUE(command && adapter);
    EXPECT_EQ(command->modified.Get(), adapter);
    EXPECT_TRUE(adapter->_Params.itemPrefab);
    std::vector<int> requested;
    command->ItemCountChangeRequested.Add([&](int n) { requested.push_back(n); });
    Init(20);
    EXPECT_EQ(requested, (std::vector<int>{8, 20}));
    EXPECT_EQ(Visible(), (std::set<int>{0, 1, 2, 3, 4}));
    Step();
    EXPECT_TRUE(adapter->Enabled()) << "an initialised adapter stays on at its first start";
}

}  // namespace
}  // namespace TesselTest
