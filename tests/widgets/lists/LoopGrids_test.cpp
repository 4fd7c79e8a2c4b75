// The loop grid and the staggered grid: cells filled into the viewport by
// row and column and recycled as it moves, short last rows, fixed rows,
// moves to a cell, snapping and its callbacks, the canvas rule, a grid from a
// packed template; staggered
// items joining the shortest group, their recycling and re-layout.
#include <set>
#include <string>
#include <vector>

#include "ListFixture.h"
#include "platform/archive/Asset.h"
#include "platform/archive/ComponentRegistry.h"
#include "support/LogCapture.h"
#include "widgets/lists/ListComponents.h"
#include "widgets/lists/loop/LoopGridView.h"
#include "widgets/lists/loop/LoopStaggeredGridView.h"

namespace TesselTest {
namespace {

using Engine::RectTransform;
using Engine::Vector2;
using Quillmere::GridFixedType;
using Quillmere::LoopGridView;
using Quillmere::LoopGridViewItem;
using Quillmere::LoopStaggeredGridView;
using Quillmere::LoopStaggeredGridViewItem;
using Quillmere::QuillmereRect;

class LoopGridsTest : public ListFixture {
  protected:
    // A view object `w` × `h` (pivot at its top left) with a QuillmereRect and
    // its content, under `parent` (the canvas by default).
    RectTransform* MakeView(float w, float h, bool vertical, Engine::Transform* parent = nullptr) {
        RectTransform* v = RectTransform::CreateObject("Grid", parent ? parent : canvas->transform());
        v->SetPivot({0, 1});
        v->SetSizeDelta({w, h});
        rect = v->gameObject()->AddComponent<QuillmereRect>();
        rect->horizontal = !vertical;
        rect->vertical = vertical;
        container = RectTransform::CreateObject("Content", v);
        container->SetAnchorMin({0, 1});
        container->SetAnchorMax({0, 1});
        container->SetPivot({0, 1});
        rect->SetContent(container);
        return v;
    }
    Engine::GameObject* Template(const char* name, Vector2 size) {
        RectTransform* t = RectTransform::CreateObject(name, canvas->transform());
        t->SetSizeDelta(size);
        return t->gameObject();
    }
    // A 300 × 500 grid of 100 × 100 cells, `fixed` columns (or rows).
    LoopGridView* MakeGrid(int fixed = 3, GridFixedType type = GridFixedType::ColumnCountFixed,
                           Engine::Transform* parent = nullptr) {
        RectTransform* v = MakeView(300, 500, type == GridFixedType::ColumnCountFixed, parent);
        grid = v->gameObject()->AddComponent<LoopGridView>();
        grid->mItemPrefabDataList.push_back({Template("Cell", {100, 100}), 0});
        grid->mGridFixedType = type;
        grid->mFixedRowOrColumnCount = fixed;
        return grid;
    }
    LoopGridView::ItemProvider Cells() {
        return [this](LoopGridView* g, int index, int row, int column) -> LoopGridViewItem* {
            asked.push_back({index, row, column});
            return g->NewListViewItem("Cell");
        };
    }

    struct Ask {
        int index, row, column;
    };
    QuillmereRect* rect = nullptr;
    RectTransform* container = nullptr;
    LoopGridView* grid = nullptr;
    std::vector<Ask> asked;
};

TEST_F(LoopGridsTest, AGridFillsItsViewportByRowAndColumnAndRecyclesAsItMoves) {
    MakeGrid();
    grid->InitGridView(20, Cells());
    Step();
    // Rows 0..4 of three columns fill the 500 high viewport.
    EXPECT_EQ(grid->ShownItemCount(), 15);
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_FLOAT_EQ(container->rect().height, 700);
    for (const Ask& a : asked) {
        EXPECT_EQ(a.row, a.index / 3);
        EXPECT_EQ(a.column, a.index % 3);
    }
    LoopGridViewItem* cell = grid->GetShownItemByRowColumn(1, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->mItemIndex, 5);
    EXPECT_EQ(cell->CachedRectTransform()->anchoredPosition(), (Vector2{200, -100}));
    EXPECT_EQ(cell->mPrevItem.Get(), grid->GetShownItemByItemIndex(4));
    EXPECT_EQ(cell->mNextItem.Get(), grid->GetShownItemByItemIndex(6));

    std::set<int> ids;
    for (int i = 0; i < 15; ++i)
        ids.insert(grid->GetShownItemByItemIndex(i)->mItemId);
    grid->SetScrollOffset({0, 200});  // as far as it goes: rows 2..6
    Step();
    EXPECT_EQ(grid->GetShownItemByItemIndex(5), nullptr);
    EXPECT_EQ(grid->ShownItemCount(), 14);  // the last row holds 2
    for (int i = 6; i < 20; ++i) {
        ASSERT_NE(grid->GetShownItemByItemIndex(i), nullptr) << i;
        ids.insert(grid->GetShownItemByItemIndex(i)->mItemId);
    }
    EXPECT_EQ(ids.size(), 15u);  // the rows that left were the rows that came

    // A short last row: 7 items in rows of 3.
    grid->SetListItemCount(7);
    Step();
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->ShownItemCount(), 7);
    EXPECT_EQ(grid->GetRowColumnByItemIndex(6), (Quillmere::RowColumnPair{2, 0}));
    EXPECT_EQ(grid->GetItemIndexByRowColumn(2, 1), -1);
    EXPECT_EQ(grid->GetShownItemByRowColumn(2, 1), nullptr);
}

TEST_F(LoopGridsTest, FixedRowsRunAcrossAndPaddingsAndArrangementsPlaceTheCells) {
    MakeGrid(2, GridFixedType::RowCountFixed);
    grid->mPadding = {10, 0, 5, 0};
    grid->mItemPadding = {20, 0};
    grid->InitGridView(9, Cells());
    Step();
    EXPECT_EQ(grid->ColumnCount(), 5);
    EXPECT_EQ(grid->GetItemIndexByRowColumn(1, 2), 5);  // down each column first
    EXPECT_EQ(grid->GetRowColumnByItemIndex(5), (Quillmere::RowColumnPair{1, 2}));
    EXPECT_FLOAT_EQ(container->rect().width, 10 + 5 * 100 + 4 * 20);
    // Columns at 10, 130, 250 reach into the 300 wide viewport.
    EXPECT_EQ(grid->ShownItemCount(), 6);
    EXPECT_EQ(grid->GetShownItemByRowColumn(1, 1)->CachedRectTransform()->anchoredPosition(),
              (Vector2{130, -105}));

    grid->mArrangeType = Quillmere::GridItemArrangeType::BottomRightToTopLeft;
    grid->UpdateAllGridSetting();
    EXPECT_EQ(grid->GetItemPos(1, 1), (Vector2{-120, 100}));  // right padding 0, bottom padding 0
    LoopGridViewItem* cell = grid->GetShownItemByRowColumn(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->CachedRectTransform()->pivot(), (Vector2{1, 0}));
}

TEST_F(LoopGridsTest, MovesSnapsAndTheirCallbacks) {
    MakeGrid();
    grid->InitGridView(30, Cells());  // 10 rows: at most 500 down
    Step();
    grid->MovePanelToItemByRowColumn(4, 0, 0, 50);
    EXPECT_EQ(grid->ScrollOffset(), (Vector2{0, 350}));
    grid->MovePanelToItemByIndex(29);
    EXPECT_EQ(grid->ScrollOffset(), (Vector2{0, 500}));
    ASSERT_NE(grid->GetShownItemByItemIndex(29), nullptr);

    int nearestChanges = 0;
    std::vector<int> finished;
    grid->mOnSnapNearestChanged = [&](LoopGridView*) { ++nearestChanges; };
    grid->mOnSnapItemFinished = [&](LoopGridView*, LoopGridViewItem* item) {
        finished.push_back(item ? item->mItemIndex : -1);
    };
    rect->SetVelocity({0, 900});
    grid->SetSnapTargetItemRowColumn(2, 7);  // the column clamped to 2
    EXPECT_EQ(rect->velocity(), (Vector2{0, 0}));
    for (int i = 0; i < 600 && grid->HasSnapTarget(); ++i)
        Step();
    EXPECT_FALSE(grid->HasSnapTarget());
    EXPECT_EQ(grid->ScrollOffset(), (Vector2{0, 200}));
    EXPECT_EQ(finished, (std::vector<int>{8}));
    EXPECT_GT(nearestChanges, 0);
    EXPECT_EQ(grid->CurSnapNearestItemRowColumn(), (Quillmere::RowColumnPair{2, 0}));

    // With item snapping, a released list snaps to the nearest row.
    grid->mItemSnapEnable = true;
    grid->SetScrollOffset({0, 240});
    auto e = Press();
    grid->OnBeginDrag(e);
    grid->OnEndDrag(e);
    for (int i = 0; i < 600 && finished.size() < 2; ++i)
        Step();
    EXPECT_EQ(finished, (std::vector<int>{8, 6}));
    EXPECT_EQ(grid->ScrollOffset(), (Vector2{0, 200}));
}

TEST_F(LoopGridsTest, AGridUnderNoCanvasAsksForNoCellsUntilPlacedUnderOne) {
    RectTransform* loose = RectTransform::CreateObject("Loose");
    MakeGrid(3, GridFixedType::ColumnCountFixed, loose);
    grid->InitGridView(20, Cells());
    Step(2);
    EXPECT_EQ(grid->ShownItemCount(), 0);
    EXPECT_TRUE(asked.empty());
    grid->transform()->SetParent(canvas->transform(), false);
    Step();
    EXPECT_EQ(grid->ShownItemCount(), 15);
    EXPECT_EQ(grid->ParentCanvas(), canvas);

    // Its parent moved out from under the canvas: the grid stops, and goes on once back.
    grid->transform()->SetParent(loose, false);
    EXPECT_EQ(grid->ParentCanvas(), nullptr);
    grid->SetScrollOffset({0, 200});
    const size_t before = asked.size();
    Step();
    EXPECT_EQ(asked.size(), before);
    loose->SetParent(canvas->transform(), false);
    EXPECT_EQ(grid->ParentCanvas(), canvas);
    Step();
    EXPECT_GT(asked.size(), before);
}

TEST_F(LoopGridsTest, AGridFromAPackedTemplateIsWiredByItsFieldsAndLinks) {
    Engine::ComponentRegistry::RegisterEngineComponents();
    TesselFrameWork::Vexa::RegisterListComponents();
    const char* json = R"({"name":"Grid","components":[
        {"type":"RectTransform","fields":{"sizeDelta":[300,500],"pivot":[0,1]}},
        {"type":"QuillmereRect","fields":{"content":{"link":"Content"},"horizontal":false}},
        {"type":"LoopGridView","fields":{"itemPrefabs":[{"link":"Content/Cell"}],"mFixedRowOrColumnCount":3}}],
      "children":[{"name":"Content","components":[{"type":"RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[0,1],"pivot":[0,1]}}],
        "children":[{"name":"Cell","components":[{"type":"RectTransform","fields":{"sizeDelta":[100,100]}}]}]}]})";
    Engine::GameObjectTemplate packed(
        "Grid", std::get<Engine::TemplateNode>(Engine::GameObjectTemplate::Parse(json)));
    Engine::GameObject* object = packed.Instantiate(canvas->transform());
    ASSERT_TRUE(object);
    grid = object->GetComponent<LoopGridView>();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->mItemPrefabDataList.size(), 1u);
    EXPECT_EQ(grid->mFixedRowOrColumnCount, 3);
    grid->InitGridView(20, Cells());
    Step();
    EXPECT_EQ(grid->ShownItemCount(), 15);
}

class StaggeredTest : public LoopGridsTest {
  protected:
    // Two columns 140 wide in a 300 × 500 viewport; items alternately 100
    // and 150 high (templates "Short" and "Tall").
    LoopStaggeredGridView* MakeStaggered() {
        RectTransform* v = MakeView(300, 500, true);
        view2 = v->gameObject()->AddComponent<LoopStaggeredGridView>();
        view2->mItemPrefabDataList.push_back({Template("Short", {140, 100}), 0, 0});
        view2->mItemPrefabDataList.push_back({Template("Tall", {140, 150}), 0, 0});
        layout.mColumnOrRowCount = 2;
        layout.mItemWidthOrHeight = 140;
        layout.mPadding1 = 5;
        layout.mPadding2 = 5;
        return view2;
    }
    LoopStaggeredGridView::ItemProvider Items() {
        return [this](LoopStaggeredGridView* v, int index) -> LoopStaggeredGridViewItem* {
            askedItems.push_back(index);
            return v->NewListViewItem(index % 2 ? "Tall" : "Short");
        };
    }
    LoopStaggeredGridView* view2 = nullptr;
    Quillmere::GridViewLayoutParam layout;
    std::vector<int> askedItems;
};

TEST_F(StaggeredTest, ItemsJoinTheShortestGroupInOrderAndAreRecycledAndLaidOutAgain) {
    MakeStaggered();
    view2->InitListView(40, layout, Items());
    Step();
    // Columns: 0: items 0 (0), 2 (100), 4 (200) ...; 1: items 1 (0), 3 (150) ...
    auto where = [&](int i) {
        auto d = view2->GetItemIndexData(i);
        return d ? std::pair{d->mGroupIndex, d->mIndexInGroup} : std::pair{-1, -1};
    };
    EXPECT_EQ(where(0), (std::pair{0, 0}));
    EXPECT_EQ(where(1), (std::pair{1, 0}));
    EXPECT_EQ(where(2), (std::pair{0, 1}));
    EXPECT_EQ(where(3), (std::pair{1, 1}));
    EXPECT_FLOAT_EQ(view2->GetItemAbsPosByItemIndex(3), 150);
    EXPECT_EQ(view2->GetShownItemByItemIndex(3)->CachedRectTransform()->anchoredPosition(),
              (Vector2{155, -150}));
    // Laid out until both columns pass 500 + 200.
    EXPECT_GE(view2->GetContentSize(), 700);
    const int created = view2->CurMaxCreatedItemIndexCount();
    EXPECT_LT(created, 40);
    EXPECT_EQ(askedItems.size(), static_cast<size_t>(created));
    EXPECT_FALSE(view2->GetItemIndexData(created).has_value());

    // Far down: the first items go back and later ones are laid out.
    view2->SetScrollOffset(1200);
    Step();
    EXPECT_EQ(view2->GetShownItemByItemIndex(0), nullptr);
    EXPECT_GT(view2->CurMaxCreatedItemIndexCount(), created);
    // Back: item 0 is asked for again at its place.
    view2->SetScrollOffset(0);
    askedItems.clear();
    Step();
    ASSERT_NE(view2->GetShownItemByItemIndex(0), nullptr);
    EXPECT_EQ(askedItems.front(), 0);

    // Item 0 grows by 100: the items after it in its column move down.
    view2->GetShownItemByItemIndex(0)->CachedRectTransform()->SetSizeDelta({140, 200});
    view2->OnItemSizeChanged(0);
    EXPECT_FLOAT_EQ(view2->GetItemAbsPosByItemIndex(2), 150);  // now the shorter column is 1 (150)
    EXPECT_EQ(where(2), (std::pair{1, 1}));

    view2->MovePanelToItemIndex(39, 0);
    EXPECT_EQ(view2->CurMaxCreatedItemIndexCount(), 40);
    EXPECT_NE(view2->GetShownItemByItemIndex(39), nullptr);
}

TEST_F(StaggeredTest, AJumpMeasuresEveryItemOnItsWayWithFewRowsAndFramesAfterItShowOnlyTheNearOnes) {
    MakeStaggered();
    view2->InitListView(20000, layout, Items());
    Step();
    view2->MovePanelToItemIndex(19999, 0);
    EXPECT_EQ(view2->CurMaxCreatedItemIndexCount(), 20000);
    EXPECT_EQ(askedItems.size(), 20000u + view2->ShownItemCount()) << "each item measured once, then shown";
    // The two columns share the 10,000 pairs of 100 and 150 evenly.
    EXPECT_NEAR(view2->GetContentSize(), 1250000, 150);
    EXPECT_NE(view2->GetShownItemByItemIndex(19999), nullptr);
    // Rows of two templates served the whole jump: the container holds the shown rows and a few more.
    EXPECT_LE(container->ChildCount(), view2->ShownItemCount() + 4);
    Step();
    for (int i = 0; i < 20000; ++i) {
        const float start = view2->GetItemAbsPosByItemIndex(i);
        const float end = start + (i % 2 ? 150 : 100);
        const bool near = end >= view2->ScrollOffset() - 200 && start <= view2->ScrollOffset() + 500 + 200;
        ASSERT_EQ(view2->GetShownItemByItemIndex(i) != nullptr, near) << i;
    }
}

TEST_F(StaggeredTest, ABadLayoutIsLoggedAndLaysOutNothing) {
    MakeStaggered();
    layout.mColumnOrRowCount = 0;
    LogCapture log;
    view2->InitListView(10, layout, Items());
    Step();
    EXPECT_EQ(log.Count("mColumnOrRowCount should be bigger than 0"), 1);
    EXPECT_EQ(view2->ShownItemCount(), 0);
    EXPECT_TRUE(askedItems.empty());
    view2->MovePanelToItemIndex(5, 0);
    EXPECT_EQ(view2->GetItemGroupByIndex(0), nullptr);
}

}  // namespace
}  // namespace TesselTest
