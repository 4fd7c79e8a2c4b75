#include <cmath>
#include <vector>

#include "ListFixture.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "support/LogCapture.h"
#include "widgets/lists/ReuseTable.h"
#include "widgets/lists/ScrollPage.h"
#include "widgets/lists/ScrollRectMovement.h"

namespace TesselTest {
namespace {

using Engine::RectTransform;
using Engine::Vector2;
using Engine::UI::ScrollRect;
using TesselFrameWork::ReuseTable;

// A scroll view `w` × `h` in the screen's middle with a content anchored at its top left.
struct ScrollView {
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

class ScrollWidgetsTest : public ListFixture {
  protected:
    ScrollView MakeScrollView(float w, float h) {
        ScrollView v;
        RectTransform* rt = RectTransform::CreateObject("Scroll", canvas->transform());
        rt->SetSizeDelta({w, h});
        v.scroll = rt->gameObject()->AddComponent<ScrollRect>();
        v.content = RectTransform::CreateObject("Content", rt);
        v.content->SetAnchorMin({0, 1});
        v.content->SetAnchorMax({0, 1});
        v.content->SetPivot({0, 1});
        v.content->SetSizeDelta({w, h});
        v.scroll->SetContent(v.content);
        return v;
    }
    // A vertical table of 50 × 50 cells in a 150 × 500 view, `perRow` cells a row.
    ReuseTable* MakeTable(int perRow,
                          ReuseTable::ScrollDirection direction = ReuseTable::ScrollDirection::Vertical) {
        view_ = MakeScrollView(150, 500);
        RectTransform* cell = RectTransform::CreateObject("Cell", canvas->transform());
        cell->SetAnchorMin({0, 1});
        cell->SetAnchorMax({0, 1});
        cell->SetPivot({0, 1});
        cell->SetSizeDelta({50, 50});
        cell->gameObject()->SetActive(false);
        Engine::GameObject* holder = Engine::GameObject::Create("Table");
        holder->SetActive(false);
        auto* table = holder->AddComponent<ReuseTable>();
        table->m_ScrollView = view_.scroll;
        table->m_ItemPrefab = cell->gameObject();
        table->m_Direction = direction;
        table->m_BasicNumber = perRow;
        table->AddItemUpdateListener([this](int index, RectTransform* item) {
            filled.push_back(index);
            EXPECT_TRUE(item && item->gameObject()->ActiveSelf()) << "item " << index;
        });
        holder->SetActive(true);
        Step();
        return table;
    }
    static int Active(const ReuseTable* table) {
        int n = 0;
        for (const auto& cell : table->cells())
            n += cell.Get() && cell->gameObject()->ActiveSelf() ? 1 : 0;
        return n;
    }
    float Y() const { return view_.content->anchoredPosition().y; }

    ScrollView view_;
    std::vector<int> filled;
};

TEST_F(ScrollWidgetsTest, ATableKeepsTheVisibleRowsPlusTwoAndScrollsOnlyOnItsAxis) {
    for (int perRow : {1, 3}) {
        ReuseTable* table = MakeTable(perRow);
        EXPECT_EQ(table->cells().size(), static_cast<size_t>(12 * perRow));
        EXPECT_EQ(Active(table), 0);
        EXPECT_TRUE(view_.scroll->vertical);
        EXPECT_FALSE(view_.scroll->horizontal);
    }
}

TEST_F(ScrollWidgetsTest, SevenItemsInRowsOfThreeLeaveOneActiveCellInTheLastRow) {
    ReuseTable* table = MakeTable(3);
    table->SetCount(7, true);
    EXPECT_EQ(table->Count(), 7);
    EXPECT_EQ(Active(table), 7);
    const auto& cells = table->cells();
    EXPECT_TRUE(cells[6]->gameObject()->ActiveSelf());
    EXPECT_FALSE(cells[7]->gameObject()->ActiveSelf());
    EXPECT_FALSE(cells[8]->gameObject()->ActiveSelf());
    EXPECT_EQ(cells[6]->anchoredPosition(), (Vector2{0, -100}));
    EXPECT_EQ(cells[5]->anchoredPosition(), (Vector2{100, -50}));
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(view_.content->rect().height, 500);  // at least the view
}

TEST_F(ScrollWidgetsTest, ScrollingMovesCellsToTheRowsComingIntoViewAndAFarJumpRefillsAll) {
    ReuseTable* table = MakeTable(1);
    table->SetCount(100, true);
    EXPECT_FLOAT_EQ(view_.content->rect().height, 5000);
    filled.clear();
    view_.content->SetAnchoredPosition({0, 120});  // 2.4 rows down
    Step();
    EXPECT_EQ(table->firstIndex(), 2);
    EXPECT_EQ(filled, (std::vector<int>{12, 13}));
    EXPECT_EQ(table->cells().front()->anchoredPosition(), (Vector2{0, -100}));
    EXPECT_EQ(table->cells().back()->anchoredPosition(), (Vector2{0, -650}));

    filled.clear();
    view_.content->SetAnchoredPosition({0, 2500});  // row 50: more rows than the cache holds
    Step();
    std::vector<int> all;
    for (int i = 50; i < 62; ++i)
        all.push_back(i);
    EXPECT_EQ(filled, all);
    filled.clear();
    view_.content->SetAnchoredPosition({0, 2400});  // two rows back
    Step();
    EXPECT_EQ(filled, (std::vector<int>{48, 49}));
    EXPECT_EQ(table->cells().front()->anchoredPosition(), (Vector2{0, -2400}));

    // Fewer items without resetting: the content moves back to show the last row at the bottom.
    table->SetCount(20, false);
    EXPECT_FLOAT_EQ(Y(), 500);
    EXPECT_EQ(table->firstIndex(), 10);
    table->SetCount(20, true);
    EXPECT_FLOAT_EQ(Y(), 0);
}

TEST_F(ScrollWidgetsTest, FocusOnTheFirstItemGoesToTheTopAndOnTheLastRowToTheBottom) {
    ReuseTable* table = MakeTable(3);
    table->SetCount(90, true);  // 30 rows, 10 visible
    table->FoucsOnItem(89);
    EXPECT_NEAR(view_.scroll->verticalNormalizedPosition(), 0, 1e-5);
    table->FoucsOnItem(0);
    EXPECT_NEAR(view_.scroll->verticalNormalizedPosition(), 1, 1e-5);
    table->FoucsOnItem(90);  // not an item
    EXPECT_NEAR(view_.scroll->verticalNormalizedPosition(), 1, 1e-5);
    table->SetCount(9, true);  // all rows fit: nothing moves
    view_.content->SetAnchoredPosition({0, 0});
    table->FoucsOnItem(8);
    EXPECT_FLOAT_EQ(Y(), 0);
    // Fill requests outside the cache or the count are ignored.
    filled.clear();
    table->RefreshItem(9);
    table->RefreshItem(-1);
    table->RefreshPartItem(5);
    EXPECT_EQ(filled, (std::vector<int>{5, 6, 7, 8}));
}

TEST_F(ScrollWidgetsTest, ATableWithoutItsLinksOrWithBadSizesLogsOnceAndDoesNothing) {
    struct Case {
        const char* what;
        int perRow;
        float cell;
        bool link;
    };
    for (const Case& c : {Case{"no scroll view", 1, 50, false}, Case{"m_BasicNumber", 0, 50, true},
                          Case{"cell length", 1, 0, true}, Case{"cell length", 1, NAN, true},
                          Case{"out of range", 1, 1e-30f, true}}) {
        LogCapture log;
        ScrollView v = MakeScrollView(150, 500);
        Engine::GameObject* holder = Engine::GameObject::Create("Table");
        holder->SetActive(false);
        auto* table = holder->AddComponent<ReuseTable>();
        if (c.link)
            table->m_ScrollView = v.scroll;
        table->m_ItemPrefab = RectTransform::CreateObject("Cell")->gameObject();
        table->m_Direction = ReuseTable::ScrollDirection::Vertical;
        table->m_BasicNumber = c.perRow;
        table->m_CellSize = {50, c.cell};
        holder->SetActive(true);
        Step();
        table->SetCount(10, true);
        table->FoucsOnItem(3);
        v.content->SetAnchoredPosition({0, 100});
        Step();
        EXPECT_EQ(log.Count("ReuseTable"), 1) << c.what;
        EXPECT_TRUE(table->cells().empty()) << c.what;
    }
}

class ScrollPageTest : public ScrollWidgetsTest {
  protected:
    TesselFrameWork::ScrollPage* MakePages(int n) {
        pages_ = MakeScrollView(300, 200);
        pages_.scroll->vertical = false;
        for (int i = 0; i < n; ++i)
            RectTransform::CreateObject("Page", pages_.content);
        auto* page = pages_.scroll->gameObject()->AddComponent<TesselFrameWork::ScrollPage>();
        page->OnPageChanged = [this](int p) { changes.push_back(p); };
        Step();
        return page;
    }
    float X() { return pages_.scroll->horizontalNormalizedPosition(); }
    // A drag from `from` to `to` (normalized), then its end.
    void Drag(TesselFrameWork::ScrollPage* page, float from, float to) {
        Pointer e = Press();
        pages_.scroll->SetHorizontalNormalizedPosition(from);
        page->OnBeginDrag(e);
        pages_.scroll->SetHorizontalNormalizedPosition(to);
        page->OnEndDrag(e);
    }

    ScrollView pages_;
    std::vector<int> changes;
};

TEST_F(ScrollPageTest, ADragEndsOnTheNearestPageOfItsExtrapolatedPositionAndGlidesThere) {
    auto* page = MakePages(4);
    ASSERT_EQ(page->posList().size(), 4u);
    EXPECT_FLOAT_EQ(pages_.content->rect().width, 1200);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(page->posList()[i], i / 3.0f, 1e-6) << i;

    Drag(page, 0, 0.4f);  // sensitivity 0: the position itself
    EXPECT_EQ(page->currentPageIndex(), 1);
    EXPECT_TRUE(page->gliding());
    int frames = 0;
    while (page->gliding() && frames < 60) {
        Step();
        ++frames;
    }
    // The glide ends 1 / smooting = 0.25 s after the drag (whole frames of 1/60 s).
    EXPECT_GE(frames / 60.0, 0.25 - 1e-6);
    EXPECT_LE(frames / 60.0, 0.25 + 1 / 60.0 + 1e-6);
    EXPECT_NEAR(X(), 1 / 3.0f, 1e-4);

    page->sensitivity = 1;
    Drag(page, 0.2f, 0.4f);  // extrapolated to 0.6
    EXPECT_EQ(page->currentPageIndex(), 2);
    EXPECT_NEAR(page->targethorizontal(), 2 / 3.0f, 1e-6);
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
}

TEST_F(ScrollPageTest, PageToJumpsOnlyToExistingPagesAndKeepsTheTogglesInStep) {
    auto* page = MakePages(4);
    Engine::RectTransform* toggles = RectTransform::CreateObject("Toggles", canvas->transform());
    std::vector<Engine::UI::Toggle*> marks;
    for (int i = 0; i < 4; ++i)
        marks.push_back(
            RectTransform::CreateObject("Mark", toggles)->gameObject()->AddComponent<Engine::UI::Toggle>());
    for (auto* m : marks)
        m->SetIsOnWithoutNotify(false);
    page->toggleList = toggles;
    page->pageTo(-1);
    page->pageTo(4);
    EXPECT_TRUE(changes.empty());
    page->pageTo(3);
    EXPECT_NEAR(X(), 1, 1e-5);
    EXPECT_FALSE(page->gliding());
    EXPECT_EQ(changes, (std::vector<int>{3}));
    EXPECT_TRUE(marks[3]->isOn());
    page->pageTo(3);  // the same page: no second notice
    EXPECT_EQ(changes, (std::vector<int>{3}));
}

TEST_F(ScrollPageTest, OnePageLiesAtZeroAndNoPagesLeaveDragsAndPageToIdle) {
    auto* one = MakePages(1);
    ASSERT_EQ(one->posList().size(), 1u);
    EXPECT_EQ(one->posList()[0], 0);
    Drag(one, 0, 0.3f);
    EXPECT_EQ(one->currentPageIndex(), 0);

    changes.clear();
    auto* none = MakePages(0);
    EXPECT_TRUE(none->posList().empty());
    Drag(none, 0, 0.3f);
    none->pageTo(0);
    Step(3);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(none->gliding());
}

TEST_F(ScrollPageTest, MoveToArrivesAfterItsTimeAndDisablesOnTheNextFrame) {
    MakePages(4);
    TesselFrameWork::ScrollRectMovement::MoveTo(pages_.scroll, 1, 0, 0.5f);
    auto* movement = pages_.scroll->GetComponent<TesselFrameWork::ScrollRectMovement>();
    ASSERT_NE(movement, nullptr);
    int frames = 0;
    float half = 0;
    while (X() < 1 - 1e-5f && frames < 60) {
        Step();
        ++frames;
        if (frames == 15)
            half = X();
    }
    EXPECT_NEAR(half, 0.5f, 0.02f);  // linear
    EXPECT_GE(frames / 60.0, 0.5 - 1e-6);
    EXPECT_LE(frames / 60.0, 0.5 + 1 / 60.0 + 1e-6);
    EXPECT_TRUE(movement->Enabled());
    Step();
    EXPECT_FALSE(movement->Enabled());
    EXPECT_NEAR(X(), 1, 1e-5);
    // Again: the same component, from where the view stands.
    TesselFrameWork::ScrollRectMovement::MoveTo(pages_.scroll, 0, 0, 0.1f);
    EXPECT_EQ(pages_.scroll->GetComponent<TesselFrameWork::ScrollRectMovement>(), movement);
    EXPECT_TRUE(movement->Enabled());
    Step(8);
    EXPECT_NEAR(X(), 0, 1e-5);
    EXPECT_FALSE(movement->Enabled());
}

}  // namespace
}  // namespace TesselTest
