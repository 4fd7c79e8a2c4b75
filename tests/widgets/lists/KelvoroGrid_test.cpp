// The Kelvoro grid: the command's once-only initialisation through the entry
// (waiting for every adapter), count requests and their bounds, lazy models,
// lock and effect settings, resizing, the notch padding, and the
// fixed-template list.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ListFixture.h"
#include "core/device/DeviceBridge.h"
#include "core/screen/ScreenAdaptation.h"
#include "support/LogCapture.h"
#include "widgets/lists/kelvoro/ListAdapter.h"
#include "widgets/lists/kelvoro/ProjectCommand.h"

namespace TesselTest {
namespace {

using Com::Carrowin::Vexa::Core::EVexaState;
using Com::Carrowin::Vexa::Core::OrientationEnum;
using Kelvoro::GridExample;
using Kelvoro::GridViewEntry;
using Vexa::Scripts::Demos::Kelvoro::ProjectCommand;

// Drives one command component and one or more grid adapters placed on a single view object, and
// checks the results on the adapters themselves. Build wires the parts without initialising them;
// Ready also calls InitVexa and steps one frame, after which the cells exist. From there a test
// calls the command and reads back each grid's count, parameters or item sizes. The fill callback
// records into `filled`, and time moves only through Step, so delays are counted in frames of 1/60
// s. The last tests use a notch component and a plain list adapter instead of the command.
class KelvoroGridTest : public ListFixture {
  protected:
    // A grid object of `adapters` adapters, each with its own content and a
    // 100 × 100 cell template, three cells a group, in a 300 × 500 view.
    void Build(int adapters = 1) {
        MakeListObject("Grid", 300, 500, 100);
        // MakeListObject gives the template the full view width of 300; at 100 wide, three cells
        // fit side by side as one group.
        prefab->SetSizeDelta({100, 100});
        for (int i = 0; i < adapters; ++i) {
            Engine::RectTransform* c = content;
            Engine::RectTransform* cell = prefab;
            // The first adapter takes the fixture's content and template. Later ones need their
            // own, because all adapters share one view and would otherwise lay cells out in the
            // same content.
            if (i > 0) {
                c = Engine::RectTransform::CreateObject("Content" + std::to_string(i), view);
                cell = Engine::RectTransform::CreateObject("Cell", c);
                cell->SetSizeDelta({100, 100});
            }
            auto* grid = view->gameObject()->AddComponent<GridExample>();
            grid->_Params.Content = c;
            grid->_Params.cellPrefab = cell;
            grid->_Params.numCellsPerGroup = 3;
            grids.push_back(grid);
        }
        entry = view->gameObject()->AddComponent<GridViewEntry>();
        command = view->gameObject()->AddComponent<ProjectCommand>();
    }
    // Built, initialised with `count` and started.
    void Ready(int count, int adapters = 1) {
        Build(adapters);
        command->InitVexa(
            count, [this](int index, Engine::RectTransform* root) { filled.emplace_back(index, root); });
        // InitVexa only stores the count while the adapters have not started; this frame
        // initialises them and creates the cells.
        Step();
    }

    // In build order, so grids[0] is the one using the fixture's `content` and `prefab`.
    std::vector<GridExample*> grids;
    GridViewEntry* entry = nullptr;
    ProjectCommand* command = nullptr;
    // One entry per callback call, as item index and cell root. Repeats are kept, so search it and
    // don't rely on its size.
    std::vector<std::pair<int, Engine::RectTransform*>> filled;
};

TEST_F(KelvoroGridTest, ACountGivenBeforeTheAdaptersStartIsAppliedWhenTheLastInitialises) {
    Build(2);
    // Before InitVexa the command knows no adapters, and its getters answer with 0, -1 and null.
    EXPECT_EQ(command->AdaptersCount(), 0);
    EXPECT_EQ(command->ScrollPos(), -1);
    EXPECT_EQ(command->GetGridItemWithGetOrCreate(0), nullptr);
    std::vector<int> countsAtEvent;
    // Subscribed before InitVexa so the event cannot be missed. Reading the counts inside the
    // handler shows the state at that moment: {30, 30} means it fired once, with both grids
    // already filled. One call per adapter would leave four entries.
    command->AddAdaptersInitializedEvent([&] {
        for (GridExample* g : grids)
            countsAtEvent.push_back(g->CellsCount());
    });
    command->InitVexa(30,
                      [this](int index, Engine::RectTransform* root) { filled.emplace_back(index, root); });
    EXPECT_TRUE(command->initialized);
    EXPECT_EQ(command->AdaptersCount(), 2);
    // The command reports the requested 30 at once, while the grids still hold 0 until the next
    // frame.
    EXPECT_EQ(command->ItemChangeNum(), 30);
    EXPECT_TRUE(filled.empty());
    EXPECT_TRUE(countsAtEvent.empty());
    for (GridExample* g : grids)
        EXPECT_EQ(g->CellsCount(), 0);

    Step();
    EXPECT_EQ(countsAtEvent, (std::vector<int>{30, 30}));
    for (GridExample* g : grids) {
        EXPECT_EQ(g->CellsCount(), 30);
        EXPECT_EQ(g->LazyData->Count(), 30);
        EXPECT_EQ(g->Cmd.Get(), command);
    }
    // Every bound cell reached the callback with its index and root.
    ASSERT_FALSE(filled.empty());
    int shown = 0;
    for (GridExample* g : grids) {
        for (const auto& group : g->GetMyCellViewsHolders()) {
            // 30 items make ten full groups of three, so no shown group has an empty cell that
            // would be missing from `filled`.
            for (const auto& cell : group->ContainingCellViewsHolders) {
                ++shown;
                EXPECT_NE(std::find(filled.begin(), filled.end(),
                                    std::make_pair(cell->ItemIndex(), cell->root.Get())),
                          filled.end())
                    << "cell " << cell->ItemIndex();
            }
        }
    }
    // 500 / 100 gives 5 rows, times 3 cells, times 2 adapters: 30.
    EXPECT_GE(shown, 30);  // 5 rows of 3 per adapter at least
    EXPECT_GE(command->ScrollPos(), 0);

    // One add request inserts into each adapter; a later count applies at once.
    command->ItemAddNum(true, 0);
    for (GridExample* g : grids)
        EXPECT_EQ(g->CellsCount(), 31);
    command->SetItemChangeNum(12);
    for (GridExample* g : grids)
        EXPECT_EQ(g->CellsCount(), 12);
    // A second InitVexa keeps one wiring and takes the new count.
    command->InitVexa(9, nullptr);
    // No Step is needed this time, because the adapters have already initialised; the null
    // callback is accepted.
    for (GridExample* g : grids)
        EXPECT_EQ(g->CellsCount(), 9);
}

TEST_F(KelvoroGridTest, AddAndRemoveRequestsStayWithinTheGridsBounds) {
    Ready(10);
    std::vector<int> adds, removes;
    // These listeners only record. The grid still changes with each request, so the checks can
    // compare the index sent with the resulting count.
    command->AddItemRequested.Add([&](int i) { adds.push_back(i); });
    command->RemoveItemRequested.Add([&](int i) { removes.push_back(i); });
    // With true the index argument is ignored and the end is used: 10 items give insert index 10.
    // The removal below then sends 10 as well, the last index of 11.
    command->ItemAddNum(true, 0);
    EXPECT_EQ(adds.back(), 10);
    EXPECT_EQ(grids[0]->CellsCount(), 11);
    command->ItemRemoveNum(true, 0);
    EXPECT_EQ(removes.back(), 10);
    EXPECT_EQ(grids[0]->CellsCount(), 10);
    adds.clear();
    command->ItemAddNum(false, 10);  // the end is a place to insert
    // The insert above leaves 11 items, so 11 would now be a valid end; 12 is the first index past
    // it.
    command->ItemAddNum(false, 12);
    command->ItemAddNum(false, -1);
    EXPECT_EQ(adds, (std::vector<int>{10}));
    command->SetItemChangeNum(5);
    removes.clear();
    // Each removal shifts the bound for the next: 5 items lose index 4, then index 4 is dropped
    // because 4 items remain, then index 3 goes and 3 are left.
    command->ItemRemoveNum(true, 0);   // 4 of 5
    command->ItemRemoveNum(false, 4);  // no longer an item
    command->ItemRemoveNum(false, 3);
    EXPECT_EQ(removes, (std::vector<int>{4, 3}));
    EXPECT_EQ(grids[0]->CellsCount(), 3);
    command->SetItemChangeNum(0);
    removes.clear();
    // An empty grid has no last item, so no request is raised at all.
    command->ItemRemoveNum(true, 0);
    EXPECT_TRUE(removes.empty());
}

TEST_F(KelvoroGridTest, ModelsTakeTheAddressesAndTableOfTheirCreation) {
    Ready(20);
    command->ClearImgUrl();
    command->AddImgUrl(std::vector<std::string>{"a", "b"});
    auto five = command->GetGridItemWithGetOrCreate(5);
    ASSERT_NE(five, nullptr);
    // Addresses are dealt out by index modulo their number: 5 % 2 = 1 picks "b", and below 13 % 3
    // = 1 picks "y".
    EXPECT_EQ(five->imageURL, "b");
    EXPECT_EQ(five->title, "5");
    EXPECT_FALSE(five->flexibleHeight);
    command->ClearImgUrl();
    EXPECT_EQ(command->GetGridItemWithGetOrCreate(5)->imageURL, "b");  // made once, kept
    EXPECT_EQ(command->GetGridItemWithGetOrCreate(7)->imageURL, "");
    command->AddImgUrl(std::vector<std::string>{"x", "y", "z"});
    EXPECT_EQ(command->GetGridItemWithGetOrCreate(13)->imageURL, "y");
    EXPECT_EQ(command->GetGridItemWithGetOrCreate(12)->title, "12");
    // Valid indexes are 0 to 19; outside them the result is null and no model is made.
    EXPECT_EQ(command->GetGridItemWithGetOrCreate(20), nullptr);
    EXPECT_EQ(command->GetGridItemWithGetOrCreate(-1), nullptr);
    // A request holds only while both indexes agree and the address is still the model's own. The
    // next two calls each break one of these conditions.
    EXPECT_TRUE(grids[0]->IsRequestStillValid(13, 13, "y"));
    EXPECT_FALSE(grids[0]->IsRequestStillValid(13, 12, "y"));
    EXPECT_FALSE(grids[0]->IsRequestStillValid(13, 13, "x"));

    // The sample list is static and outlives the test, so it is saved here and put back below. The
    // size assertion comes before the change, so a failure there leaves nothing to restore.
    const auto samples = ProjectCommand::SampleImageUrls();
    ASSERT_EQ(samples.size(), 13u);
    ProjectCommand::SetSampleImageUrls({"http://127.0.0.1:1/one.png"});
    command->ClearImgUrl();
    // Passing no list selects the sample addresses.
    command->AddImgUrl(std::nullopt);
    EXPECT_EQ(grids[0]->ImgUrl, (std::vector<std::string>{"http://127.0.0.1:1/one.png"}));
    ProjectCommand::SetSampleImageUrls(samples);
    command->AddLuaTableModel(nullptr);
    EXPECT_TRUE(grids[0]->LuaTableModelList.empty());
}

TEST_F(KelvoroGridTest, LockingEffectsAndPaddingsReachEveryAdapter) {
    Ready(6, 2);
    // What false gives depends on the state before it: ForbidLock on a grid that was not locked,
    // Normal once it has been locked.
    command->LockOrUnlock(false);
    EXPECT_EQ(grids[1]->_Params.lockVexaState, EVexaState::ForbidLock);
    command->LockOrUnlock(true);
    EXPECT_EQ(grids[0]->_Params.lockVexaState, EVexaState::Lock);
    command->LockOrUnlock(false);
    EXPECT_EQ(grids[1]->_Params.lockVexaState, EVexaState::Normal);
    // The effect amount is clamped to 0..1, so 1.5 becomes 1 and -0.2 becomes 0, while 0.4 passes
    // unchanged.
    for (auto [value, set] : {std::pair{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}}) {
        command->ItemEffect(value);
        EXPECT_FLOAT_EQ(grids[1]->_Params.effects.galleryEffectAmount, set);
    }
    command->SetRollSpeed(700);
    command->ContentPadding(1, 2, 3, 4);
    command->ItemPadding(5, 6, 7, 8);
    for (GridExample* g : grids) {
        EXPECT_FLOAT_EQ(g->_Params.effects.maxSpeed, 700);
        // The third argument is the top and the fourth the bottom; ItemPadding lands in the group
        // padding.
        EXPECT_EQ(g->_Params.ContentPadding.bottom, 4);
        EXPECT_EQ(g->_Params.groupPadding.top, 7);
    }
    int adapters = 0;
    command->DoForAllAdapters([&](GridExample*) { ++adapters; });
    EXPECT_EQ(adapters, 2);
}

TEST_F(KelvoroGridTest, SetItemSizeResizesOnlyFromTenUnitsAway) {
    Ready(9);
    auto groups = command->GetMyCellViewsHolders();
    ASSERT_FALSE(groups.empty());
    Engine::RectTransform* root = groups[0]->root.Get();
    // Sizes here belong to groups, not cells: entry 0 is the first row of three, and its root
    // identifies it to SetItemSize.
    const float before = static_cast<float>(grids[0]->ItemsDesc()->SizeOf(0));
    command->SetItemSize(root, before + 9.9f);
    EXPECT_FLOAT_EQ(static_cast<float>(grids[0]->ItemsDesc()->SizeOf(0)), before);
    // The threshold is inclusive: a difference of exactly 10 resizes, 9.9 does not.
    command->SetItemSize(root, before + 10);
    EXPECT_FLOAT_EQ(static_cast<float>(grids[0]->ItemsDesc()->SizeOf(0)), before + 10);
    EXPECT_FALSE(grids[0]->HandleSizeChangeRequest(prefab, 300));  // not a shown holder's root
}

TEST_F(KelvoroGridTest, HandRefreshSkipsTheEmptyCellsOfTheLastGroupAndEndGroupNeedsHiddenGroups) {
    // 7 items make groups of 3, 3 and 1, so the last group has two cells without an item.
    Ready(7);
    std::vector<int> refreshed;
    command->HandRefreshItems(
        [&](const ProjectCommand::Cell& cell) { refreshed.push_back(cell->ItemIndex()); });
    EXPECT_EQ(refreshed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    command->HandRefreshItems(nullptr);
    const double inset = grids[0]->ContentVirtualInsetFromViewportStart();
    // Three groups of 100 fit in the 500 high view, so there is nothing to scroll to and the inset
    // must stay exactly equal.
    command->ScrollToEndGroup(0, 0);  // all three groups show
    EXPECT_EQ(grids[0]->ContentVirtualInsetFromViewportStart(), inset);
    command->ScrollToGroup(9, 0, 0);  // past the lazy data: dropped
    EXPECT_EQ(grids[0]->ContentVirtualInsetFromViewportStart(), inset);
}

struct NotchBridge : TesselFrameWork::DeviceBridge {
    int GetNotchHeight() override { return 80; }
};

TEST_F(KelvoroGridTest, TheNotchPadsTheRealGridAtItsStart) {
    NotchBridge bridge;
    // The installed pointer refers to a local object, so it must be cleared before the test
    // returns or later tests would reach a dead bridge.
    TesselFrameWork::DeviceBridge::Install(&bridge);
    for (auto [orientation, top, left] :
         {std::tuple{OrientationEnum::VERTICAL, 80, 0}, std::tuple{OrientationEnum::HORIZONTAL, 0, 80}}) {
        Engine::RectTransform* rt = Engine::RectTransform::CreateObject("Grid", canvas->transform());
        // Kept inactive while it is wired, so orientation and type are set before activation. The
        // padding is then checked straight after activation, without a frame between.
        rt->gameObject()->SetActive(false);
        auto* grid = rt->gameObject()->AddComponent<GridExample>();
        grid->_Params.Orientation = orientation;
        rt->gameObject()->AddComponent<TesselFrameWork::NotchScreenAdaptive>()->type =
            TesselFrameWork::NotchScreenAdaptive::AdaptiveType::VexaGrid;
        rt->gameObject()->SetActive(true);
        EXPECT_EQ(grid->_Params.ContentPadding.top, top);
        EXPECT_EQ(grid->_Params.ContentPadding.left, left);
        // Destroyed at once so the second orientation starts without the first grid.
        Engine::Object::DestroyImmediate(rt->gameObject());
    }
    TesselFrameWork::DeviceBridge::Install(nullptr);
}

TEST_F(KelvoroGridTest, AListAdapterFillsTwelveHalfASecondInAndStandsInForMissingTemplates) {
    for (int templates : {3, 0}) {
        // Made anew in each round, so the message counts start from zero for each template number.
        LogCapture log;
        MakeListObject("List", 300, 500, 100);
        auto* list = view->gameObject()->AddComponent<Kelvoro::ListAdapter>();
        list->_Params.Content = content;
        list->_Params.DefaultItemSize = 100;
        for (int i = 0; i < templates; ++i) {
            Engine::RectTransform* t = Engine::RectTransform::CreateObject("T" + std::to_string(i), content);
            t->SetSizeDelta({300, 100});
            list->_Params.MultiplePrefabs.emplace_back(t);
        }
        Step();
        EXPECT_EQ(list->GetItemsCount(), 0);
        // With the frame above this makes 37 frames, about 0.62 s, which is past the half second
        // delay.
        Step(36);  // 0.6 s
        EXPECT_EQ(list->GetItemsCount(), 12) << templates;
        EXPECT_EQ(list->Data->Count(), 12);
        // Only 5 of the 12 rows of 100 fit in the 500 high view.
        EXPECT_EQ(list->VisibleItemsCount(), 5);
        if (templates == 0) {
            EXPECT_EQ(log.Count("_Params MultiplePrefabs Length Is: 0"), 1);
        } else {
            EXPECT_EQ(log.Count("has no template"), 1);
            EXPECT_EQ(list->GetItemViewsHolder(0)->root->gameObject()->Name(), "T0(Clone)");
        }
        // Scrolling on makes more stand-ins, still logged once.
        list->ScrollTo(11);
        Step();
        // The two counts are added so one check serves both rounds: each round logs just one of
        // the messages, once.
        EXPECT_EQ(log.Count("_Params MultiplePrefabs") + log.Count("has no template"), 1);
    }
}

// The timed demonstration: 1.5 s after PickOnce the grid is reset to 20
// items; 5 s after that it jumps back to its first group.
TEST_F(KelvoroGridTest, PickOnceResetsTheCountAndFiveSecondsLaterScrollsToTheFirstGroup) {
    Ready(30);
    command->PickOnce();
    // 80 / 60 = 1.33 s is short of the 1.5 s delay; the 15 frames after it pass the mark.
    Step(80);  // 1.33 s
    EXPECT_EQ(command->ItemChangeNum(), 30);
    Step(15);  // 1.58 s
    EXPECT_EQ(command->ItemChangeNum(), 20);
    EXPECT_EQ(grids[0]->CellsCount(), 20);
    // Moves off the start first, since a jump back to the first group would otherwise change
    // nothing. 20 items make 7 groups, 700 high in a view of 500, so there is room to scroll.
    command->ScrollToGroup(5, 0, 0);
    Step();
    const double away = command->ScrollPos();
    EXPECT_LT(away, 0.99);
    // 80 + 15 + 1 + 290 = 386 frames, just under the 6.5 s (1.5 + 5) at which the jump is due; 10
    // more frames pass it.
    Step(60 * 4 + 50);  // 6.43 s: not yet
    EXPECT_DOUBLE_EQ(command->ScrollPos(), away);
    Step(10);  // 6.6 s
    // A scroll position of 1 is the start of the grid.
    EXPECT_NEAR(command->ScrollPos(), 1.0, 1e-6);
}

}  // namespace
}  // namespace TesselTest
