// The list package's support classes: the items descriptor's sums, the
// snapper (drag-speed snap to the next item, scroll to an index), the grid
// adapter's groups of cells, and the remote image behaviour's loads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "DevServer.h"
#include "ListFixture.h"
#include "platform/http/HttpClient.h"
#include "platform/render/PictureCodec.h"
#include "platform/ui/Image.h"
#include "support/TempDir.h"
#include "widgets/lists/NormalList.h"
#include "widgets/lists/vexa/DataHelpers.h"
#include "widgets/lists/vexa/GridAdapter.h"
#include "widgets/lists/vexa/ItemsDescriptor.h"
#include "widgets/lists/vexa/RemoteImageBehaviour.h"
#include "widgets/lists/vexa/Snapper8.h"

namespace TesselTest {
namespace {

using namespace Com::Carrowin::Vexa;
namespace GridView = Com::Carrowin::Vexa::CustomAdapters::GridView;

TEST(ItemsDescriptorTest, SumsFollowSetSizesInsertsAndRemoves) {
    Core::ItemsDescriptor d(10);
    d.Reset(100000);
    // The cumulative sum includes the item at the index itself, so index 99999 gives all 100000
    // items of 10.
    EXPECT_DOUBLE_EQ(d.GetItemSizeCumulative(99999), 1000000);
    d.SetSize(5, 30);
    d.SetSize(70000, 1);
    EXPECT_DOUBLE_EQ(d.GetItemSizeCumulative(4), 50);
    EXPECT_DOUBLE_EQ(d.GetItemSizeCumulative(5), 80);
    // The total moves by each item's difference from the default: 30 - 10 adds 20 and 1 - 10 takes
    // away 9.
    EXPECT_DOUBLE_EQ(d.Total(), 1000000 + 20 - 9);
    // Item 5 covers offsets from 50 up to, but not including, 80, so 80 already belongs to item 6.
    EXPECT_EQ(d.IndexAtOffset(79.5, 0), 5);
    EXPECT_EQ(d.IndexAtOffset(80, 0), 6);
    // Each item takes 10 plus a spacing of 2, and 45 / 12 = 3.75 lands in item 3.
    EXPECT_EQ(d.IndexAtOffset(45, 2), 3) << "with spacing: items of 12";
    d.Insert(0, 2);
    // Two items inserted at the front move the size of 30 from index 5 to 7. Removing three from
    // the front then brings it to 4.
    EXPECT_DOUBLE_EQ(d.SizeOf(7), 30);
    EXPECT_FALSE(d.HasOwnSize(0));
    d.Remove(0, 3);
    EXPECT_DOUBLE_EQ(d.SizeOf(4), 30);
    EXPECT_DOUBLE_EQ(d.GetItemSizeCumulative(-1), 0);
}

TEST(ItemsDescriptorTest, SumsBeforeTheFirstItemAreZeroAndPastTheLastTheTotal) {
    Core::ItemsDescriptor empty(10), filled(10);
    filled.Reset(5);
    // The sizes are now 10, 30, 10, 10 and 10, which makes the 70 expected for index 4 and beyond.
    filled.SetSize(1, 30);
    struct Case {
        int index;
        double empty, filled;
    };
    // The int limits are included because an index is easily turned into a count by adding one,
    // which would overflow at the maximum.
    for (const Case& c :
         {Case{-5, 0, 0}, Case{-2, 0, 0}, Case{-1, 0, 0}, Case{0, 0, 10}, Case{4, 0, 70}, Case{10, 0, 70},
          Case{std::numeric_limits<int>::min(), 0, 0}, Case{std::numeric_limits<int>::max(), 0, 70}}) {
        EXPECT_DOUBLE_EQ(empty.GetItemSizeCumulative(c.index), c.empty) << c.index;
        EXPECT_DOUBLE_EQ(filled.GetItemSizeCumulative(c.index), c.filled) << c.index;
    }
}

TEST(ItemsDescriptorTest, KeepsOnlyTheSetSizesAndAgreesWithEveryItemCounted) {
    // A fixed run of sets, inserts and removals, checked against a list of every item's size.
    Core::ItemsDescriptor d(10);
    // The plain list is the reference: it holds each size outright, so its sums need none of the
    // descriptor's bookkeeping.
    std::vector<double> all(300, 10.0);
    d.Reset(300);
    uint32_t seed = 7;
    auto next = [&seed](uint32_t bound) {
        // A fixed seed gives the same run each time, and unsigned arithmetic wraps without
        // undefined behaviour. The low eight bits are dropped because they repeat quickly in a
        // generator of this kind.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 600; ++step) {
        const int n = static_cast<int>(all.size());
        // An empty list forces an insert, as next(0) would divide by zero. Otherwise half of the
        // steps set a size on average, and a quarter each insert and remove.
        switch (n == 0 ? 2 : next(4)) {
            case 0:
            case 1: {
                const int i = static_cast<int>(next(static_cast<uint32_t>(n)));
                // Sizes run from 1 to 90, so none falls under the descriptor's minimum of 1, which
                // the plain list does not apply.
                const double size = 1 + next(90);
                d.SetSize(i, size);
                all[static_cast<size_t>(i)] = size;
                break;
            }
            case 2: {
                // The bound is n + 1 so that an insert can also land after the last item.
                const int at = static_cast<int>(next(static_cast<uint32_t>(n + 1)));
                const int count = 1 + static_cast<int>(next(5));
                d.Insert(at, count);
                all.insert(all.begin() + at, static_cast<size_t>(count), 10.0);
                break;
            }
            default: {
                const int at = static_cast<int>(next(static_cast<uint32_t>(n)));
                const int count = 1 + static_cast<int>(next(5));
                d.Remove(at, count);
                // A removal may ask for more than is left. The plain list has to cut the range at
                // its end itself, while the descriptor is given the full count and must do the
                // same.
                all.erase(all.begin() + at, all.begin() + std::min(n, at + count));
                break;
            }
        }
    }
    ASSERT_EQ(d.itemsCount(), static_cast<int>(all.size()));
    double sum = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const int index = static_cast<int>(i);
        ASSERT_DOUBLE_EQ(d.SizeOf(index), all[i]) << i;
        // All sizes are whole numbers, so the sums carry no rounding error and any mismatch is a
        // real one.
        ASSERT_DOUBLE_EQ(d.SumBefore(index), sum) << i;
        // With spacing 2, the item at an offset inside item i (and at its end) is i (and the next).
        ASSERT_EQ(d.IndexAtOffset(sum + 2.0 * index + all[i] / 2, 2), index) << i;
        // Adding the item's size and the spacing reaches the start of the next item. For the last
        // item this gives the item count, one past the last valid index.
        ASSERT_EQ(d.IndexAtOffset(sum + 2.0 * index + all[i] + 2, 2), index + 1) << i;
        sum += all[i];
    }
    EXPECT_DOUBLE_EQ(d.Total(), sum);
}

TEST(ItemsDescriptorTest, ACountNearTheLimitCostsWhatASmallOneDoes) {
    // Two below the largest int, so there is still room for the one item inserted further down.
    constexpr int kHuge = 2147483645;
    Core::ItemsDescriptor d(100);
    d.Reset(kHuge);
    d.SetSize(kHuge - 1, 40);
    d.SetSize(3, 0.25);  // below the minimum: counts as 1
    EXPECT_DOUBLE_EQ(d.SizeOf(3), 1);
    // The last item is 60 smaller than the default of 100, and item 3, raised from 0.25 to the
    // minimum of 1, is 99 smaller.
    EXPECT_DOUBLE_EQ(d.Total(), 100.0 * kHuge - 60 - 99);
    // The last item is 40 long, so 20 before the end falls in its middle.
    EXPECT_EQ(d.IndexAtOffset(d.Total() - 20, 0), kHuge - 1);
    d.Insert(0, 1);
    EXPECT_EQ(d.itemsCount(), kHuge + 1);
    EXPECT_DOUBLE_EQ(d.SizeOf(4), 1);
    d.Remove(1, kHuge);  // far more than is left after index 1
    EXPECT_EQ(d.itemsCount(), 1);
    // What remains is the item inserted at index 0, which never had a size set.
    EXPECT_FALSE(d.HasOwnSize(0));
}

TEST(ViewsHolderTest, IndexShiftsWrapAsThirtyTwoBitsBeforeTheModulo) {
    struct Case {
        int index, shift, modulo, expected;
    };
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // A modulo of 0 means that none is applied, so the largest int plus 1 stays at the smallest.
    // With modulo 10 the sum wraps first: -2147483648 leaves -8, and adding 10 gives 2.
    for (const Case& c : {Case{3, 3, 5, 1}, Case{0, -1, 5, 4}, Case{5, -7, 3, 1}, Case{kMax, 1, 0, kMin},
                          Case{kMin, -1, 0, kMax}, Case{kMax, 1, 10, 2}, Case{kMax, kMax, kMax, kMax - 2},
                          Case{kMin, kMin, 7, 0}, Case{-1, 0, kMax, kMax - 1}}) {
        Core::BaseItemViewsHolder vh;
        vh.SetItemIndex(c.index);
        vh.itemIndexInView = c.index;
        vh.ShiftIndex(c.shift, c.modulo);
        vh.ShiftIndexInView(c.shift, c.modulo);
        EXPECT_EQ(vh.ItemIndex(), c.expected) << c.index << " + " << c.shift << " mod " << c.modulo;
        EXPECT_EQ(vh.itemIndexInView, c.expected) << c.index << " + " << c.shift << " mod " << c.modulo;
    }
}

TEST(LazyDataHelperTest, ModelsFollowTheirItemsAndAHugeCountHoldsNone) {
    // The model stores the index it was made for, so its value later tells a moved model from a
    // new one.
    Util::LazyDataHelper<int> data(nullptr, [](int index) { return std::make_shared<int>(index); });
    data.ResetItems(2147483645);
    EXPECT_EQ(*data.GetOrCreate(2147483644), 2147483644);
    EXPECT_EQ(*data.GetOrCreate(7), 7);
    EXPECT_EQ(*data.GetOrCreate(9), 9);
    data.InsertItems(8, 1);  // the limit is the int range: one fits
    EXPECT_EQ(data.Count(), 2147483646);
    // The insert at 8 pushed the model made for 9 to index 10. It still holds 9, where a newly
    // made one would hold 10.
    EXPECT_EQ(*data.GetOrCreate(10), 9) << "the model moved with its item";
    EXPECT_EQ(*data.GetOrCreate(8), 8) << "a new slot makes a new model";
    // Removing the first eight drops the model for 7 and moves those at 8 and 10 to 0 and 2.
    data.RemoveItems(0, 8);
    EXPECT_EQ(*data.GetOrCreate(0), 8);
    EXPECT_EQ(*data.GetOrCreate(2), 9);
    std::vector<int> made;
    for (const auto& m : data.GetEnumerableExistingItems())
        made.push_back(*m);
    // The models come in index order and just the three that exist are visited, out of more than
    // two billion items.
    EXPECT_EQ(made, (std::vector<int>{8, 9, 2147483644}));
    EXPECT_THROW(data.GetOrCreate(data.Count()), std::out_of_range);
}

class SnapperTest : public ListFixture {
  protected:
    // A horizontal normal list 300 wide of 20 items 100 wide, with a snapper.
    void Build() {
        MakeListObject("List", 300, 100, 100);
        prefab->SetSizeDelta({100, 100});
        adapter = view->gameObject()->AddComponent<TesselFrameWork::Vexa::NormalModified>();
        auto* entry = view->gameObject()->AddComponent<TesselFrameWork::Vexa::NormalEntry>();
        command = view->gameObject()->AddComponent<TesselFrameWork::Vexa::NormalCommand>();
        snapper = view->gameObject()->AddComponent<Core::Snapper8>();
        adapter->_Params.Orientation = Core::OrientationEnum::HORIZONTAL;
        adapter->_Params.Content = content;
        adapter->_Params.itemPrefab = prefab;
        adapter->_Params.Snapper = snapper;
        // The snapper is set both in the parameters and on the adapter itself, before InitVexa
        // starts the list.
        adapter->snapper = snapper;
        command->modified = adapter;
        command->entry = entry;
        command->InitVexa(20, nullptr);
        Step();
    }
    TesselFrameWork::Vexa::NormalModified* adapter = nullptr;
    TesselFrameWork::Vexa::NormalCommand* command = nullptr;
    Core::Snapper8* snapper = nullptr;
};

TEST_F(SnapperTest, ASlowDragLeftFromTheLastSnappedItemSnapsToTheNext) {
    Build();
    std::vector<int> refreshed;
    snapper->ItemsRefreshedAction = [&](int index) { refreshed.push_back(index); };
    int ended = 0;
    snapper->SnappingEndedOrCancelled.Add([&] { ++ended; });
    // 0.1 seconds is 6 frames, so ten are enough to bring item 5 to the middle. This scroll does
    // not show in refreshed, which receives its first entry from the drag below.
    snapper->SmoothScrollToIndex(5, 0.1f, nullptr);
    Step(10);
    // A slow drag (over half a second) of `dx`: the snapper measures the speed itself.
    auto slowDrag = [&](float dx) {
        Pointer e = Press();
        adapter->OnInitializePotentialDrag(e);
        adapter->OnBeginDrag(e);
        // Half a second passes between the press and the move, so a shift of 20 gives a low speed
        // and the fling path is not taken.
        Step(30);
        Move(e, dx, 0);
        adapter->OnDrag(e);
        adapter->OnEndDrag(e);
        Step(60);
    };
    // A shift of 20 is less than half an item's width of 50, so item 5 remains the nearest to the
    // middle.
    slowDrag(20);  // item 5 stays in the middle: the snap brings it back and records it
    ASSERT_EQ(refreshed, (std::vector<int>{5}));
    EXPECT_EQ(snapper->LastSnappedIndex(), 5);
    slowDrag(-2);  // left, slowly, from the item snapped last: on to the next
    EXPECT_LT(snapper->SignedSpeed(), 0);
    EXPECT_EQ(refreshed, (std::vector<int>{5, 6}));
    // The item is 100 wide, so adding 50 gives its centre, and the middle of the 300 viewport is
    // 150.
    EXPECT_NEAR(adapter->GetItemVirtualInsetFromParentStart(6) + 50, 150, 1) << "item 6 centred";
}

TEST_F(SnapperTest, SmoothScrollToIndexCallsBackOnceWithTheIndex) {
    Build();
    std::vector<int> done;
    snapper->SmoothScrollToIndex(3, 0.5f, [&](int index) { done.push_back(index); });
    // The scroll takes 30 frames. The ten after it would show a callback that fires again.
    Step(40);
    EXPECT_EQ(done, (std::vector<int>{3}));
    EXPECT_NEAR(adapter->GetItemVirtualInsetFromParentStart(3) + 50, 150, 1e-3);
}

struct Cell : GridView::CellViewsHolder {};

// Each cell bound to an item leaves its index in updated, so a test can count the binds.
class TestGrid : public GridView::GridAdapter<GridView::GridParams, Cell> {
  public:
    std::vector<int> updated;

  protected:
    void UpdateCellViewsHolder(Cell& cell) override { updated.push_back(cell.ItemIndex()); }
};

class GridTest : public ListFixture {};

TEST_F(GridTest, CellsFillGroupsAndTheLastGroupShowsOnlyItsCells) {
    MakeListObject("Grid", 300, 500, 100);
    auto* grid = view->gameObject()->AddComponent<TestGrid>();
    grid->_Params.Content = content;
    grid->_Params.cellPrefab = prefab;
    grid->_Params.numCellsPerGroup = 3;
    prefab->SetSizeDelta({100, 100});
    Step();  // the grid initialises itself at its first start
    ASSERT_TRUE(grid->IsInitialized());
    grid->ResetItems(10);
    EXPECT_EQ(grid->GetItemsCount(), 10);
    // Ten cells in groups of three need four groups, 3 + 3 + 3 + 1, and four groups of 100 fit in
    // the 500 viewport.
    EXPECT_EQ(grid->GroupsCount(), 4);
    ASSERT_EQ(grid->VisibleItemsCount(), 4);
    auto* last = static_cast<TestGrid::Group*>(grid->GetItemViewsHolder(3));
    EXPECT_EQ(last->NumActiveCells(), 1);
    // The last group keeps all its cell objects and switches off the ones without an item, so they
    // can be used again when the count grows.
    EXPECT_FALSE(last->ContainingCellViewsHolders[1]->root->gameObject()->ActiveSelf());
    // Ten updates and not twelve: the two unused cells of the last group are not bound.
    EXPECT_EQ(grid->updated.size(), 10u);
    EXPECT_TRUE(grid->GetCellViewsHolderIfVisible(9));
    EXPECT_FALSE(grid->GetCellViewsHolderIfVisible(10));

    // A group outside the grid moves nothing and is reported once.
    std::vector<std::string> warnings;
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& m, const std::string&, Engine::LogType t) {
            if (t == Engine::LogType::Warning)
                warnings.push_back(m);
        });
    // A hundred cells make 34 groups, 0 to 33, so group 20 exists while 40 and -1 do not.
    grid->ResetItems(100);
    grid->ScrollToGroup(20);
    const double at = grid->ContentVirtualInsetFromViewportStart();
    grid->ScrollToGroup(40);
    grid->ScrollToGroup(-1);
    // The logger is shared and the handler writes to a local vector, so it has to be removed
    // before the test returns.
    Engine::Logger::Instance().Unsubscribe(id);
    EXPECT_EQ(grid->ContentVirtualInsetFromViewportStart(), at);
    // Two calls were out of range, yet just one warning is expected.
    EXPECT_EQ(warnings.size(), 1u);
}

// Falls back to the working directory when the variable is not set, so the tests then have to be
// run from the source root.
std::filesystem::path SourceDir() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    return source ? source : ".";
}

class RemoteImageTest : public ListFixture {
  protected:
    // The server gets a content folder of its own with two small red pictures and a copy of the
    // keys file, so the downloads run over real HTTP without touching the source tree. If the
    // server does not start, the fatal assertion skips the test body.
    void SetUp() override {
        ListFixture::SetUp();
        std::vector<Engine::Color32> pixels(4, Engine::Color32(255, 0, 0, 255));
        const std::vector<uint8_t> png = Engine::EncodePng(pixels, 2, 2);
        for (const char* name : {"a.png", "b.png"}) {
            std::ofstream out(dir.Path() / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        std::filesystem::create_directories(dir.Path() / "config");
        std::filesystem::copy_file(SourceDir() / "content" / "config" / "keys.json",
                                   dir.Path() / "config" / "keys.json");
        TesselDev::DevServer::Options options;
        options.contentDir = dir.Path();
        server = std::make_unique<TesselDev::DevServer>(std::move(options));
        ASSERT_TRUE(server->Start()) << server->Error();
    }
    void TearDown() override {
        server->Stop();
        ListFixture::TearDown();
    }
    // Runs frames until `done` (the client's completions come back through Pump).
    void Until(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            Engine::Http::Client::Shared().Pump();
            StepStill();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Members are destroyed in reverse order, so the server goes before the folder it serves from.
    TempDir dir;
    std::unique_ptr<TesselDev::DevServer> server;
};

TEST_F(RemoteImageTest, ASecondLoadOfTheShownUrlUsesTheKeptTextureAndLateResultsOnlyCancel) {
    auto* object = Engine::GameObject::Create("Pic");
    auto* raw = object->AddComponent<Engine::UI::RawImage>();
    auto* remote = object->AddComponent<Util::IO::RemoteImageBehaviour>();
    // The downloader is shared by the whole process, so its counter is compared with this starting
    // value and not with zero.
    const int before = Util::IO::ImageDownloader::Shared().DownloadsStarted();
    std::vector<std::pair<bool, bool>> completed;
    remote->Load(server->BaseUrl() + "/a.png", true,
                 [&](bool cached, bool ok) { completed.emplace_back(cached, ok); });
    Until([&] { return !completed.empty(); });
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], std::make_pair(false, true));
    ASSERT_TRUE(remote->ShownTexture());
    EXPECT_EQ(raw->texture(), remote->ShownTexture());
    remote->Load(server->BaseUrl() + "/a.png", true,
                 [&](bool cached, bool ok) { completed.emplace_back(cached, ok); });
    // No frames run between the second load and this check: a kept texture completes inside Load,
    // and reports itself as cached.
    EXPECT_EQ(completed.back(), std::make_pair(true, true));
    EXPECT_EQ(Util::IO::ImageDownloader::Shared().DownloadsStarted(), before + 1) << "one download";

    // A result that arrives after another URL was asked for only cancels.
    int canceled = 0, late = 0;
    // The request for a.png follows before a frame or Pump can deliver b.png, so the result for
    // b.png is late by the time it arrives.
    remote->Load(
        server->BaseUrl() + "/b.png", false, [&](bool, bool) { ++late; }, [&] { ++canceled; });
    remote->Load(
        server->BaseUrl() + "/a.png", false, [&](bool, bool) {}, nullptr);
    Until([&] { return canceled == 1; });
    EXPECT_EQ(canceled, 1);
    EXPECT_EQ(late, 0);

    // A result for a destroyed component touches nothing.
    remote->Load(
        server->BaseUrl() + "/b.png", false, [&](bool, bool) { ++late; }, [&] { ++canceled; });
    // The component is destroyed while its download is still running. The cancel callback must
    // still come, but without the component or its image being used.
    Engine::Object::DestroyImmediate(object);
    Until([&] { return canceled == 2; });
    EXPECT_EQ(late, 0);
}

}  // namespace
}  // namespace TesselTest
