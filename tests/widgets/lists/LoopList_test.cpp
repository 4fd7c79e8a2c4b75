// The loop list view and its proxy: pools by template index, the start
// callback, adaptive scrolling, the clamped snap target, the canvas rule, a
// second initialisation, the pull-over state machine and page snapping.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ListFixture.h"
#include "platform/archive/Asset.h"
#include "platform/archive/ComponentRegistry.h"
#include "support/LogCapture.h"
#include "widgets/lists/ListComponents.h"
#include "widgets/lists/loop/LoopListView2VexaProxy.h"

namespace TesselTest {
namespace {

using Engine::RectTransform;
using Engine::Vector2;
using Quillmere::ListItemArrangeType;
using Quillmere::LoopListView2;
using Quillmere::LoopListView2VexaProxy;
using Quillmere::LoopListViewItem2;
using Quillmere::PullOverStatus;
using Quillmere::QuillmereRect;

// Make only builds and wires the objects. Each test sets its own fields first and then calls
// InitListView, because templates, callbacks and modes are already in use while that call makes
// the first rows.
class LoopListTest : public ListFixture {
  protected:
    // A list `w` × `h` (pivot at its top left) with a QuillmereRect, templates
    // of index 0 (`rowSize` along the axis) and 2 (half that), under `parent`
    // (the canvas by default).
    LoopListView2* Make(bool vertical = true, float w = 300, float h = 500, float rowSize = 100,
                        Engine::Transform* parent = nullptr) {
        RectTransform* v = RectTransform::CreateObject("List", parent ? parent : canvas->transform());
        v->SetPivot({0, 1});
        v->SetSizeDelta({w, h});
        rect = v->gameObject()->AddComponent<QuillmereRect>();
        rect->horizontal = !vertical;
        rect->vertical = vertical;
        container = RectTransform::CreateObject("Content", v);
        // With anchors and pivot all at the top left, a row or the content at rest has y 0 and
        // goes negative downwards. That is why the tests expect item 3 at -300 for rows of 100.
        container->SetAnchorMin({0, 1});
        container->SetAnchorMax({0, 1});
        container->SetPivot({0, 1});
        container->SetSizeDelta({w, h});
        rect->SetContent(container);
        list = v->gameObject()->AddComponent<LoopListView2>();
        list->mArrangeType = vertical ? ListItemArrangeType::TopToBottom : ListItemArrangeType::LeftToRight;
        // Index 1 is left out on purpose: the second entry of the list has index 2, so a lookup by
        // position instead of by mIndex would find the wrong template.
        for (auto [index, size] : {std::pair{0, rowSize}, std::pair{2, rowSize / 2}}) {
            RectTransform* t =
                RectTransform::CreateObject("Row" + std::to_string(index), canvas->transform());
            // Only the size along the scrolling axis differs between templates. Across it a row
            // fills the list: with the defaults Row0 is 300 by 100 and Row2 is 300 by 50.
            t->SetSizeDelta(vertical ? Vector2{w, size} : Vector2{size, h});
            Quillmere::ItemPrefabConfData conf;
            conf.mItemPrefab = t->gameObject();
            conf.mIndex = index;
            list->mItemPrefabDataList.push_back(conf);
        }
        return list;
    }
    // A provider of template-0 rows.
    LoopListView2::ItemProvider Rows() {
        // The lambda keeps the fixture's pointer to count rows, so it must not be called after the
        // fixture is gone. It refuses every index of an endless list, whose count of -1 makes even
        // index 0 too large.
        return [this](LoopListView2* l, int index) -> LoopListViewItem2* {
            if (index < 0 || index >= l->ItemTotalCount())
                return nullptr;
            // Counted after the range check, so refused indices leave it alone and it equals the
            // number of rows handed out. It is never reset, so tests with several phases compare
            // differences.
            ++provided;
            return l->NewListViewItem(0);
        };
    }

    // The three pointers are null until Make runs, and a second Make overwrites them with the new
    // list's objects.
    QuillmereRect* rect = nullptr;
    RectTransform* container = nullptr;
    LoopListView2* list = nullptr;
    int provided = 0;
};

TEST_F(LoopListTest, RowsComeFromThePoolOfTheirTemplateIndexAndGoBackToIt) {
    Make();
    int started = 0;
    // Set before InitListView so that the start cannot be missed. Three frames follow, and the
    // count must still be 1, which shows that it is not raised per frame.
    list->OnListViewStart = [&](LoopListView2* l) {
        EXPECT_EQ(l, list);
        ++started;
    };
    int recycled = 0;
    list->InitListView(10, Rows(), nullptr, [&](LoopListViewItem2*) { ++recycled; });
    Step(3);
    EXPECT_EQ(started, 1);
    // 500 in view and 200 more for new rows: items 0 to 6.
    EXPECT_EQ(list->ShownItemCount(), 7);
    EXPECT_EQ(list->GetShownItemByIndex(6)->ItemIndex(), 6);
    // Three rows of 100 lie above item 3.
    EXPECT_EQ(list->GetShownItemByItemIndex(3)->CachedRectTransform()->anchoredPosition(),
              (Vector2{0, -300}));
    EXPECT_FLOAT_EQ(container->rect().height, 7 * 100 + 3 * 20);  // rows not yet shown: the default size

    // A row can also be taken outside the provider. It comes from the pool with mIndex 2, is
    // parented to the content at once, and does not join the shown rows by itself.
    LoopListViewItem2* two = list->NewListViewItem(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->ItemPrefabIndex(), 2);
    EXPECT_EQ(two->ItemPrefabName(), "Row2");
    EXPECT_EQ(two->CachedRectTransform()->Parent(), container);
    // An unknown template index gives null here and in GetItemPrefabConfDataByIndex, so callers
    // have to check the result.
    EXPECT_EQ(list->NewListViewItem(5), nullptr);
    EXPECT_EQ(list->GetItemPrefabConfDataByIndex(2)->mIndex, 2);
    EXPECT_EQ(list->GetItemPrefabConfDataByIndex(7), nullptr);

    // At offset 500 the view covers 500 to 1000, the end of ten rows of 100. Item 9 is then the
    // last row, and item 0, which ends 400 above the view, has gone back to its pool.
    list->SetScrollOffset(500);
    Step();
    EXPECT_GT(recycled, 0);
    EXPECT_EQ(list->GetShownItemByIndex(list->ShownItemCount() - 1)->ItemIndex(), 9);
    EXPECT_EQ(list->GetShownItemByItemIndex(0), nullptr);

    // Again: the pools stay (each template reported as existing), the rows are reused.
    LogCapture log;
    // Rows were already provided in the first phase, so only the difference belongs to the second
    // initialisation.
    const int before = provided;
    // No frame is stepped after this: the four rows, the reset offset and the log lines must all
    // be there when the call returns. Four rows of 100 fit into 500, so each one is shown.
    list->InitListView(4, Rows());
    EXPECT_EQ(log.Count("has existed!"), 2);
    EXPECT_EQ(list->ShownItemCount(), 4);
    EXPECT_EQ(provided - before, 4);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 0);
}

TEST_F(LoopListTest, AdaptiveScrollAndTheClampedSnapTarget) {
    Make();
    list->mAdaptiveScroll = true;
    list->InitListView(3, Rows());
    // Three rows take 300 of the 500 in view, so there is nothing to scroll and dragging is
    // switched off. The limit is inclusive: at exactly 500, with five rows, it is on again.
    EXPECT_FALSE(rect->enableDrag);
    list->SetListItemCount(5, false);  // 500: as long as the view
    EXPECT_TRUE(rect->enableDrag);
    list->SetListItemCount(10, false);
    // A velocity is given first so that the check below can show that setting a snap target stops
    // the running scroll.
    rect->SetVelocity({0, 800});
    list->SetSnapTargetItemIndex(12);
    // Index 12 is beyond a list of ten, so it is clamped to the last item, 9, and not refused.
    EXPECT_EQ(list->CurSnapData().mSnapTargetIndex, 9);
    EXPECT_EQ(list->CurSnapData().mSnapStatus, Quillmere::SnapStatus::TargetHasSet);
    EXPECT_EQ(rect->velocity(), (Vector2{0, 0}));
    // The frame limit turns a snap that never finishes into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 600 && list->CurSnapData().mSnapStatus != Quillmere::SnapStatus::SnapMoveFinish; ++i)
        Step();
    EXPECT_EQ(list->CurSnapData().mSnapStatus, Quillmere::SnapStatus::SnapMoveFinish);
    // Item 9 starts at 900, but content of 1000 in a view of 500 can scroll by 500 at most. The
    // snap has to count as finished there, or it would go on chasing a place it cannot reach.
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 500);  // as far as item 9 can come
}

TEST_F(LoopListTest, AListUnderNoCanvasMakesNoRowsUntilItIsPlacedUnderOne) {
    RectTransform* loose = RectTransform::CreateObject("Loose");
    Make(true, 300, 500, 100, loose);
    // Initialising without a canvas is allowed. The provider is not called, and the list fills
    // itself later without a second InitListView.
    list->InitListView(10, Rows());
    Step(2);
    EXPECT_EQ(list->ShownItemCount(), 0);
    EXPECT_EQ(provided, 0);
    list->transform()->SetParent(canvas->transform(), false);
    Step();
    EXPECT_EQ(list->ShownItemCount(), 7);
    EXPECT_EQ(list->ParentCanvas(), canvas);

    // Its parent moved out from under the canvas: the list stops, and goes on once back.
    loose->SetParent(nullptr);
    list->transform()->SetParent(loose, false);
    // Read without a frame in between: the canvas follows the hierarchy as soon as the parent
    // changes.
    EXPECT_EQ(list->ParentCanvas(), nullptr);
    // The new offset calls for rows not made yet. Without it the unchanged count below would prove
    // nothing, since a list at rest asks for no rows anyway.
    list->SetScrollOffset(500);
    const int before = provided;
    Step();
    EXPECT_EQ(provided, before);
    // Here the parent moves and not the list itself, so a change higher up in the hierarchy has to
    // be noticed too.
    loose->SetParent(canvas->transform(), false);
    EXPECT_EQ(list->ParentCanvas(), canvas);
    Step();
    EXPECT_GT(provided, before);
}

TEST_F(LoopListTest, AnEndlessListAsksForEveryIndexAndMovesOnForever) {
    Make();
    // Unrestricted movement keeps the scroll rect from pulling the content back to its bounds,
    // which an endless list would otherwise run into.
    rect->movementType = Engine::UI::ScrollRect::MovementType::Unrestricted;
    std::vector<int> asked;
    // Rows() cannot serve here, as it returns null for every index when the count is -1. This
    // provider accepts whatever it is asked for and notes it.
    auto any = [&](LoopListView2* l, int index) -> LoopListViewItem2* {
        asked.push_back(index);
        return l->NewListViewItem(0);
    };
    list->InitListView(-1, any);
    Step();
    EXPECT_EQ(list->ItemTotalCount(), -1);
    EXPECT_EQ(list->ShownItemCount(), 7);
    EXPECT_EQ(list->GetShownItemByIndex(6)->ItemIndex(), 6);
    // The container always reaches a viewport beyond the last shown row.
    EXPECT_FLOAT_EQ(container->rect().height, 700 + 500);

    // Far on: the rows there are asked for and placed one after another.
    list->SetScrollOffset(100000);
    Step();
    ASSERT_GT(list->ShownItemCount(), 0);
    const int first = list->GetShownItemByIndex(0)->ItemIndex();
    // With rows of 100, offset 100000 would be row 1000. The check is loose because rows that were
    // jumped over have not been measured.
    EXPECT_GT(first, 900);
    // Each row is compared with the one before it: the index goes up by one and y goes down by
    // 100, so no gap, overlap or skipped item can hide after the jump.
    for (int i = 1; i < list->ShownItemCount(); ++i) {
        LoopListViewItem2* a = list->GetShownItemByIndex(i - 1);
        LoopListViewItem2* b = list->GetShownItemByIndex(i);
        EXPECT_EQ(b->ItemIndex(), a->ItemIndex() + 1);
        EXPECT_FLOAT_EQ(a->CachedRectTransform()->anchoredPosition().y - 100,
                        b->CachedRectTransform()->anchoredPosition().y);
    }
    EXPECT_GE(container->rect().height, 100000 + 500);
    // This has to come before scroll-bar support is switched off, because the provider then gets
    // negative indices in the same vector.
    EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](int i) { return i >= 0; }));

    // Without scroll-bar support it goes below 0 too.
    list->mSupportScrollBar = false;
    list->MovePanelToItemIndex(0, 0);
    // Ten rows of 100 before item 0 would begin at about -10. The check asks only for an index
    // below -5.
    list->SetScrollOffset(-1000);
    Step();
    ASSERT_GT(list->ShownItemCount(), 0);
    EXPECT_LT(list->GetShownItemByIndex(0)->ItemIndex(), -5);
    list->MovePanelToItemIndex(-3, 0);
    // The unmeasured items count at the default size of 20, so -3 times 20 gives -60.
    EXPECT_FLOAT_EQ(list->ScrollOffset(), -60);  // three default sizes before item 0
    ASSERT_NE(list->GetShownItemByItemIndex(-3), nullptr);
}

TEST_F(LoopListTest, ALoopListFromAPackedTemplateIsWiredByItsFieldsAndLinks) {
    // The packed text names its components by type, so both sets of types have to be registered
    // before an object is made from it.
    Engine::ComponentRegistry::RegisterEngineComponents();
    TesselFrameWork::Vexa::RegisterListComponents();
    // Links are paths from the root of the template, such as Content/Row. The row templates are
    // children of the content here, unlike in Make, and differ in height (100 and 200).
    const char* json = R"({"name":"List","components":[
        {"type":"RectTransform","fields":{"sizeDelta":[300,500],"pivot":[0,1]}},
        {"type":"QuillmereRect","fields":{"content":{"link":"Content"},"horizontal":false,"elasticRange":300}},
        {"type":"LoopListView2","fields":{"itemPrefabs":[{"link":"Content/Row"},{"link":"Content/Tall"}],"mAdaptiveScroll":true}},
        {"type":"LoopListView2VexaProxy","fields":{"InfiniteLoop":true,"pullToRefreshDistance":80}}],
      "children":[{"name":"Content","components":[{"type":"RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[0,1],"pivot":[0,1]}}],
        "children":[{"name":"Row","components":[{"type":"RectTransform","fields":{"sizeDelta":[300,100]}}]},
                    {"name":"Tall","components":[{"type":"RectTransform","fields":{"sizeDelta":[300,200]}}]}]}]})";
    Engine::GameObjectTemplate packed(
        "List", std::get<Engine::TemplateNode>(Engine::GameObjectTemplate::Parse(json)));
    Engine::GameObject* object = packed.Instantiate(canvas->transform());
    ASSERT_TRUE(object);
    auto* loaded = object->GetComponent<LoopListView2>();
    auto* proxy = object->GetComponent<LoopListView2VexaProxy>();
    ASSERT_TRUE(loaded && proxy);
    ASSERT_EQ(loaded->mItemPrefabDataList.size(), 2u);
    // The packed fields give no index, so the 1 comes from the entry's position in itemPrefabs.
    EXPECT_EQ(loaded->mItemPrefabDataList[1].mIndex, 1);
    EXPECT_TRUE(loaded->mAdaptiveScroll);
    EXPECT_TRUE(proxy->InfiniteLoop);
    EXPECT_FLOAT_EQ(proxy->pullToRefreshDistance, 80);
    EXPECT_FLOAT_EQ(object->GetComponent<QuillmereRect>()->elasticRange, 300);
    // Set before InitListView, which already chooses templates. Item 1 gives 1 % 2 = 1, the second
    // entry, Tall.
    proxy->getPrefabIndexFunc = [](int index) { return index % 2; };
    proxy->InitListView(10);
    Step();
    EXPECT_EQ(loaded->GetShownItemByItemIndex(1)->ItemPrefabName(), "Tall");
    EXPECT_GT(loaded->ShownItemCount(), 2);
}

// Puts the proxy on the list and plays the script's part. Callbacks are recorded in order, and the
// done functions are kept instead of called, so a test can look at each state before it lets the
// next one begin.
class LoopProxyTest : public LoopListTest {
  protected:
    LoopListView2VexaProxy* MakeProxy(bool vertical = true) {
        Make(vertical);
        rect->elasticRange = 300;
        proxy = list->gameObject()->AddComponent<LoopListView2VexaProxy>();
        proxy->onPullOverBegin = [this](int d) { calls.push_back("begin " + std::to_string(d)); };
        // Continues arrive once a frame, so they are kept apart from calls. That leaves calls
        // short enough to be compared whole.
        proxy->onPullOverContinue = [this](int d, float distance, bool reached) {
            continues.emplace_back(d, distance, reached);
        };
        // Calling done here would run through the waiting state at once. Storing it leaves the
        // proxy in WaitRefresh until the test calls releaseDone.
        proxy->onPullOverRelease = [this](int d, std::function<void()> done) {
            calls.push_back("release " + std::to_string(d));
            releaseDone = std::move(done);
        };
        proxy->onPullOverEnd = [this](int d, std::function<void()> done) {
            calls.push_back("end " + std::to_string(d));
            endDone = std::move(done);
        };
        proxy->onPullOverRecycle = [this](int d) { calls.push_back("recycle " + std::to_string(d)); };
        return proxy;
    }
    // Scroll rect and list both need the drag events, and they get the same pointer, the rect
    // first. EndDrag keeps that order.
    void BeginDrag() {
        drag = Press();
        rect->OnBeginDrag(drag);
        list->OnBeginDrag(drag);
    }
    void EndDrag() {
        rect->OnEndDrag(drag);
        list->OnEndDrag(drag);
    }
    // The content pulled `from` to `to` units past the top, 5 a frame.
    void PullTo(float from, float to) {
        const float step = to > from ? 5.f : -5.f;
        // The start itself is not applied: from 0 to 150 the content stands at 5, 10 and so on up
        // to 150, which makes 30 frames. The comparison turns round with the sign of the step.
        for (float at = from + step; step > 0 ? at <= to : at >= to; at += step) {
            // The content is placed directly, not through pointer moves, so the distance is exact.
            // A negative y puts it below its rest position and opens a gap at the top.
            container->SetAnchoredPosition({0, -at});
            Step();
        }
    }

    LoopListView2VexaProxy* proxy = nullptr;
    Pointer drag;
    std::vector<std::string> calls;
    std::vector<std::tuple<int, float, bool>> continues;
    std::function<void()> releaseDone, endDone;
};

TEST_F(LoopProxyTest, APullPastTheTopBeginsContinuesReleasesAndEndsThroughTheScriptsDone) {
    MakeProxy();
    proxy->enablePullToRefresh = true;
    proxy->InitListView(100);
    Step();
    BeginDrag();
    PullTo(0, 150);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "begin -1");
    EXPECT_EQ(calls.size(), 1u);
    // Every frame after the beginning (at 15): distance less 10, reached from 100 on.
    ASSERT_EQ(continues.size(), static_cast<size_t>((150 - 15) / 5));
    // The first continue comes one step after the beginning, at 20, and reports 20 - 10 = 10.
    EXPECT_EQ(std::get<1>(continues.front()), 10);
    for (const auto& [d, distance, reached] : continues) {
        EXPECT_EQ(d, -1);
        // Reported distances are 10 less than the pull, so a pull of 100 shows up as 90. At 95 the
        // report is 85 and not yet reached.
        EXPECT_EQ(reached, distance >= 90) << distance;
    }
    EXPECT_EQ(proxy->pullOverStatus(), PullOverStatus::WaitRelease);
    EndDrag();
    EXPECT_EQ(calls.back(), "release -1");
    EXPECT_EQ(proxy->pullOverStatus(), PullOverStatus::WaitRefresh);
    releaseDone();
    // Only the first call moves WaitRefresh on to RefreshEnd. The total of four calls at the end
    // shows that the second one raised no other callback.
    releaseDone();  // in the wrong state: nothing
    EXPECT_EQ(calls.back(), "end -1");
    EXPECT_EQ(proxy->pullOverStatus(), PullOverStatus::RefreshEnd);
    endDone();
    EXPECT_EQ(calls.back(), "recycle -1");
    EXPECT_EQ(proxy->pullOverStatus(), PullOverStatus::None);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(LoopProxyTest, AShortReleaseSpringsBackAndABackwardPullWaitsForMore) {
    MakeProxy();
    proxy->enablePullToRefresh = true;
    proxy->InitListView(100);
    Step();
    BeginDrag();
    // 60 is past the beginning at 15 but short of 100, so letting go must skip release and end and
    // finish with recycle alone.
    PullTo(0, 60);
    EndDrag();
    // Taken after the drag has ended, so that later entries can only come from the spring-back.
    const size_t before = continues.size();
    for (int i = 0; i < 120 && proxy->pullOverStatus() != PullOverStatus::None; ++i)
        Step();
    EXPECT_EQ(proxy->pullOverStatus(), PullOverStatus::None);
    EXPECT_GT(continues.size(), before);  // the spring-back goes on reporting
    for (size_t i = before; i < continues.size(); ++i)
        EXPECT_FALSE(std::get<2>(continues[i]));
    EXPECT_EQ(calls, (std::vector<std::string>{"begin -1", "recycle -1"}));
    // The pull counts as over once the content is within about 10 of its rest position, not
    // exactly at 0. The extra half unit allows for rounding.
    EXPECT_LE(-container->anchoredPosition().y, 10.5f);

    // Back from 120 to 50: from waiting for the release to waiting for more.
    Step(60);
    calls.clear();
    BeginDrag();
    PullTo(0, 120);
    EXPECT_EQ(proxy->pullOverStatus(), PullOverStatus::WaitRelease);
    // Passing 100 is not final while the finger is down: at 50 the pull no longer counts as
    // reached, and a release there would not refresh.
    PullTo(120, 50);
    EXPECT_EQ(proxy->pullOverStatus(), PullOverStatus::WaitContinureDrag);
    // Without onPullOverRelease a release stays waiting until ResetPullOver.
    proxy->onPullOverRelease = nullptr;
    PullTo(50, 120);
    EndDrag();
    // Thirty more frames show that the waiting state does not run out by itself.
    Step(30);
    EXPECT_EQ(proxy->pullOverStatus(), PullOverStatus::WaitRefresh);
    proxy->ResetPullOver();
    EXPECT_EQ(proxy->pullOverStatus(), PullOverStatus::None);
}

TEST_F(LoopProxyTest, PageModeSnapsToTheNearestRowOrTurnsOnAFlick) {
    struct Case {
        float offset, speed;
        int target;
    };
    // Rows 100 wide: at 70 the nearest row is 1, its left corner 30 inside the view.
    for (const Case& c :
         {Case{70, 40, 1}, Case{70, 60, 0}, Case{70, -60, 1}, Case{130, 60, 1}, Case{130, -60, 2}}) {
        MakeProxy(false);
        // The mode has to be set before InitListView, as the snap thresholds checked below are
        // taken from it there.
        proxy->pageMode = true;
        proxy->InitListView(10);
        EXPECT_FLOAT_EQ(list->InitParam().mSnapVecThreshold, 99999);
        EXPECT_FLOAT_EQ(list->InitParam().mSnapFinishThreshold, 1);
        Step();
        BeginDrag();
        list->SetScrollOffset(c.offset);
        Step();
        // Set after the frame and right before the release, so that no scrolling step can change
        // the speed the list reads. Only the list's OnEndDrag is called, which leaves the scroll
        // rect out of the decision.
        rect->SetVelocity({c.speed, 0});
        list->OnEndDrag(drag);
        EXPECT_EQ(list->CurSnapData().mSnapTargetIndex, c.target) << c.offset << " at " << c.speed;
        EXPECT_EQ(list->CurSnapData().mSnapStatus, Quillmere::SnapStatus::TargetHasSet);
        // Each case builds its own list on the same canvas, so the old one is removed at once and
        // not left to run beside the next.
        Engine::Object::DestroyImmediate(list->gameObject());
    }
}

TEST_F(LoopProxyTest, RowsAfterARowThatGrewInAnUpdateMove) {
    MakeProxy();
    // While this is 0 the callback changes nothing, so the first fill keeps all rows at 100. The
    // callback refers to the variable and sees later values.
    float grown = 0;
    proxy->onUpdateViewsHolder = [&](Quillmere::VexaItemViewHolderProxy h,
                                     Quillmere::VexaItemViewHolderProxy) {
        if (h.ItemIndex() == 1 && grown > 0)
            h.root()->SetSizeDelta({300, grown});
    };
    proxy->InitListView(10);
    // Measured before any growth. Both rounds compare with this length, as the second size
    // replaces the first: 150 adds 50 and 180 adds 80, not 130.
    const float length = container->rect().height;
    for (auto [size, change] : {std::pair{150.0f, false}, std::pair{180.0f, true}}) {
        grown = size;
        if (change)
            proxy->ChangeItemCountToSpecified(10);  // the same count: the shown rows updated in place
        else
            proxy->UpdateAllActiveItem();
        // Item 2 lies below item 0 (100) and the grown item 1: at -250 in the first round and -280
        // in the second. No frame is stepped, so both kinds of update have to move the rows
        // themselves.
        EXPECT_EQ(list->GetShownItemByItemIndex(2)->CachedRectTransform()->anchoredPosition(),
                  (Vector2{0, -(100 + size)}));
        EXPECT_FLOAT_EQ(container->rect().height, length + size - 100);
    }
}

TEST_F(LoopProxyTest, RowsOnlyForItemsOfTheListAndNoPositionWithoutScrollBarSupport) {
    MakeProxy();
    int created = 0, updated = 0;
    proxy->onCreateViewsHolder = [&](Quillmere::VexaItemViewHolderProxy h) {
        ++created;
        EXPECT_GE(h.ItemIndex(), 0);
    };
    proxy->onUpdateViewsHolder = [&](Quillmere::VexaItemViewHolderProxy a,
                                     Quillmere::VexaItemViewHolderProxy b) {
        ++updated;
        // Both arguments stand for the same row, so a callback may work through either.
        EXPECT_EQ(a.Item.Get(), b.Item.Get());
        EXPECT_EQ(a.root(), a.Item->CachedRectTransform());
    };
    proxy->InitListView(10);
    EXPECT_EQ(created, 7);
    EXPECT_EQ(updated, 7);
    // The proxy refuses indices on both sides of the list with null and creates no row for them,
    // so created stays at 7.
    EXPECT_EQ(proxy->OnGetItemByIndex(list, -1), nullptr);
    EXPECT_EQ(proxy->OnGetItemByIndex(list, 10), nullptr);
    proxy->ChangeItemCountToSpecified(10);  // the same count: rebinds in place
    EXPECT_EQ(created, 7);
    EXPECT_EQ(updated, 14);
    // A template change for a shown item rebuilds that row.
    proxy->getPrefabIndexFunc = [](int index) { return index == 2 ? 2 : 0; };
    proxy->UpdateAllActiveItem();
    EXPECT_EQ(list->GetShownItemByItemIndex(2)->ItemPrefabIndex(), 2);
    EXPECT_EQ(list->GetShownItemByItemIndex(3)->CachedRectTransform()->anchoredPosition(),
              (Vector2{0, -250}));

    // A holder made without a row throws when asked for its index, so code that may hold an empty
    // one has to test it first.
    Quillmere::VexaItemViewHolderProxy empty;
    EXPECT_THROW(empty.ItemIndex(), std::runtime_error);
    LogCapture log;
    list->mSupportScrollBar = false;
    // Without scroll-bar support the call does not throw: it logs one message and returns 0, which
    // a caller cannot tell from a real position of 0.
    EXPECT_EQ(proxy->GetNormalizedPosition(), 0);
    EXPECT_EQ(log.Count("GetNormalizedPosition错误, 需要启用SupportScrollBar"), 1);
}

}  // namespace
}  // namespace TesselTest
