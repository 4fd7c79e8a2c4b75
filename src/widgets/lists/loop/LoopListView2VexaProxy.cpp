/*
 * Connects a loop list to script callbacks by installing lambdas on it in InitListView, which
 * relies on Awake having found the list. A row request goes through OnGetItemByIndex to FillRow,
 * where CallRowCallback turns a script exception into a log entry and a false result; such a row
 * is queued in refill_, which the next Update drains. The drag handlers and Update share
 * m_dragging and m_PullOverStatus: the handlers record press and release, while Update measures
 * the overscroll in between. Script code can destroy rows, the list or the proxy, so references
 * are tested again after row callbacks.
 */
#include "widgets/lists/loop/LoopListView2VexaProxy.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/log/Logger.h"

namespace Quillmere {

// ---- The row handle ------------------------------------------------------------------------

LoopListViewItem2* VexaItemViewHolderProxy::Need() const {
    // A script may keep a handle longer than its row lives, so the reference is resolved on each
    // access. Thrown inside a row callback, the error ends up in CallRowCallback's log.
    LoopListViewItem2* item = Item.Get();
    if (!item)
        throw std::runtime_error("VexaItemViewHolderProxy: the handle has no row");
    return item;
}

int VexaItemViewHolderProxy::itemIndexInView() const {
    LoopListViewItem2* item = Need();
    LoopListView2* list = item->ParentListView();
    // -1 also stands for a row that has no parent list.
    return list ? list->GetIndexInShownItemList(item) : -1;
}

Engine::RectTransform* VexaItemViewHolderProxy::root() const {
    return Need()->CachedRectTransform();
}

int VexaItemViewHolderProxy::ItemIndex() const {
    return Need()->ItemIndex();
}

int VexaItemViewHolderProxy::prefabIndex() const {
    return Need()->ItemPrefabIndex();
}

// ---- Set-up ----------------------------------------------------------------------------------

void LoopListView2VexaProxy::Awake() {
    m_ListView = GetComponent<LoopListView2>();
}

// warned_ limits the error to one entry per proxy. InitListView and GetNormalizedPosition come
// through here; the other methods read m_ListView directly and stay silent without a list.
LoopListView2* LoopListView2VexaProxy::Usable() {
    LoopListView2* list = m_ListView.Get();
    if (!list && !warned_) {
        warned_ = true;
        Engine::Logger::Instance().Error("LoopListView2VexaProxy: no LoopListView2 on its object");
    }
    return list;
}

void LoopListView2VexaProxy::InitListView(int totalCount) {
    LoopListView2* list = Usable();
    if (!list)
        return;
    LoopListViewInitParam param = LoopListViewInitParam::CopyDefaultInitParam();
    param.mDistanceForRecycle0 = param.mDistanceForRecycle1 = distanceForRecycle;
    param.mDistanceForNew0 = param.mDistanceForNew1 = distanceForNew;
    // With a scroll bar, the first prefab's length on the scroll axis becomes the default item
    // length: a prefab 200 wide and 80 high gives 80 in a vertical list and 200 in a horizontal
    // one.
    if (list->mSupportScrollBar) {
        if (const ItemPrefabConfData* conf = list->GetItemPrefabConfDataByIndex(0)) {
            if (auto* rt = dynamic_cast<Engine::RectTransform*>(conf->mItemPrefab->transform())) {
                const Engine::Rect r = rt->rect();
                param.mItemDefaultWithPaddingSize = list->IsVertList() ? r.height : r.width;
            }
        }
    }
    // The finish threshold and dump rate reach the list just here, so changing them later needs
    // another InitListView. pageVelocityThreshold is different: SnapPage reads it at every drag
    // end.
    if (pageMode) {
        param.mSnapVecThreshold = 99999;
        param.mSnapFinishThreshold = pageFinishThreshold;
        param.mSmoothDumpRate = pageSmoothDumpRate;
    }
    // The list stores these lambdas and may outlive the proxy, so they hold a reference that tests
    // false once the proxy is gone instead of a bare this.
    const Engine::Ref<LoopListView2VexaProxy> self(this);
    list->mOnBeginDragAction = [self](Pointer* e) {
        if (self && e)
            self->OnBeginDragHandler(*e);
    };
    list->mOnDragingAction = [self](Pointer* e) {
        if (self && e)
            self->OnDragingHandler(*e);
    };
    list->mOnEndDragAction = [self](Pointer* e) {
        if (self && e)
            self->OnEndDragHandler(*e);
    };
    // A repeated set-up drops a pull in progress without calling onPullOverRecycle.
    m_PullOverStatus = PullOverStatus::None;
    m_PullOverDirect = 0;
    list->InitListView(
        totalCount,
        [self](LoopListView2* l, int index) -> LoopListViewItem2* {
            return self ? self->OnGetItemByIndex(l, index) : nullptr;
        },
        &param,
        [self](LoopListViewItem2* item) {
            if (self && self->onRecycleViewsHolder)
                self->onRecycleViewsHolder(Holder(item));
        });
}

LoopListViewItem2* LoopListView2VexaProxy::OnGetItemByIndex(LoopListView2* list, int index) {
    if (!list)
        return nullptr;
    // With InfiniteLoop on, negative indexes and those past the count go to the callbacks
    // unchanged, so the script has to map them to its data itself.
    if (!InfiniteLoop && (index < 0 || index >= list->ItemTotalCount()))
        return nullptr;
    // Kept alive while script code runs, whatever it destroys.
    const auto self = weak_from_this().lock();
    const Engine::Ref<LoopListView2> alive(list);
    int prefab = 0;
    // When the template callback raises, no row exists yet, so nothing is queued in refill_; the
    // list just gets null for this index.
    if (getPrefabIndexFunc &&
        !CallRowCallback("template", index, [&] { prefab = getPrefabIndexFunc(index); }))
        return nullptr;
    // The template callback may have destroyed the list that is about to make the row.
    if (!alive)
        return nullptr;
    LoopListViewItem2* item = list->NewListViewItem(prefab);
    if (!item)
        return nullptr;
    // Set before FillRow, which reads the index for its callbacks and its log, as does a script
    // through its handle.
    item->SetItemIndex(index);
    const Engine::Ref<LoopListViewItem2> row(item);
    FillRow(row, true);
    // A row the script destroyed is no row.
    return row.Get();
}

// Runs the create callback if the row still needs it, then the update callback, even when create
// failed. The result tells whether a callback raised, not whether the row survived: a row
// destroyed without an exception still gives true, so callers test the reference.
bool LoopListView2VexaProxy::FillRow(const Engine::Ref<LoopListViewItem2>& row, bool refillOnFailure) {
    LoopListViewItem2* item = row.Get();
    if (!item)
        return false;
    const int index = item->ItemIndex();
    bool filled = true;
    if (!item->mIsInitHandlerCalled) {
        // Marked before the call, so a nested fill of the same row from inside the create callback
        // doesn't run create a second time.
        item->mIsInitHandlerCalled = true;
        if (onCreateViewsHolder &&
            !CallRowCallback("create", index, [&] { onCreateViewsHolder(Holder(item)); })) {
            filled = false;
            // Asked again at the row's next fill.
            if (LoopListViewItem2* still = row.Get())
                still->mIsInitHandlerCalled = false;
        }
    }
    // The create callback may have destroyed the row, hence the new test. Both arguments are
    // handles to the same row.
    if (onUpdateViewsHolder && row &&
        !CallRowCallback("update", index, [&] { onUpdateViewsHolder(Holder(item), Holder(item)); }))
        filled = false;
    // The index is queued with the row so that RefillDueRows can tell when the row has moved on to
    // another item. The proxy is tested too, since refill_ is its own member.
    if (!filled && refillOnFailure && row && IsAlive())
        refill_.emplace_back(row, index);
    return filled;
}

// Keeps script exceptions from unwinding through the list's layout pass. A callback that raises
// leaves the captured result as it was, so a failed template call doesn't change the caller's
// prefab number. Drag and pull-over callbacks are called directly, not through here.
template <typename F>
bool LoopListView2VexaProxy::CallRowCallback(const char* what, int index, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ReportRowCallbackError(what, index, e.what());
    } catch (...) {
        ReportRowCallbackError(what, index, "unknown exception");
    }
    return false;
}

// A failed update of item 7 reads "LoopListView2VexaProxy: the update callback of item 7 failed: "
// followed by the exception's text.
void LoopListView2VexaProxy::ReportRowCallbackError(const char* what, int index, const char* message) {
    Engine::Logger::Instance().Write(
        Engine::LogType::Exception, std::string("LoopListView2VexaProxy: the ") + what +
                                        " callback of item " + std::to_string(index) + " failed: " + message);
}

// Measures the rect alone, without padding, because callers just compare the length before and
// after a fill. Without a list the height is used.
float LoopListView2VexaProxy::RowLength(const LoopListViewItem2& item) const {
    const LoopListView2* list = m_ListView.Get();
    Engine::RectTransform* rt = item.CachedRectTransform();
    if (!rt)
        return 0;
    return list && !list->IsVertList() ? rt->rect().width : rt->rect().height;
}

void LoopListView2VexaProxy::RefillDueRows() {
    // The queue is moved out first because a fill runs script code that may queue more rows. Those
    // wait for the next Update, and the loop's own vector doesn't change under it.
    const auto due = std::move(refill_);
    refill_.clear();
    const Engine::Ref<LoopListView2> list(m_ListView.Get());
    for (const auto& [row, index] : due) {
        LoopListViewItem2* item = row.Get();
        // Drops entries that no longer apply: the row was destroyed or isn't shown, or it was
        // queued for item 5 and now shows item 9.
        if (!list || !item || list->GetIndexInShownItemList(item) < 0 || item->ItemIndex() != index)
            continue;
        const float before = RowLength(*item);
        // One more fill; a row that fails again waits for its next showing.
        FillRow(row, false);
        if (!IsAlive())
            return;
        // The list is told just about real length changes, so a refill that keeps the size costs
        // no layout.
        if (list && row && RowLength(*row.Get()) != before)
            list->OnItemSizeChanged(index);
    }
}

// ---- Counts --------------------------------------------------------------------------------------

void LoopListView2VexaProxy::ChangeItemCountToSpecified(int count, bool resetPos) {
    const Engine::Ref<LoopListView2> list(m_ListView.Get());
    if (!list || !list->ListViewInited())
        return;
    // An unchanged count needs no new layout, so the shown rows are simply filled again. Otherwise
    // the list is told to keep its position, because the jump to the start is handled below for
    // both branches.
    if (count == list->ItemTotalCount())
        UpdateAllActiveItem();
    else
        list->SetListItemCount(count, false);
    // Tested again, since the row callbacks run above may have destroyed the list.
    if (resetPos && list)
        list->MovePanelToItemIndex(0, 0);
}

// Refills the shown rows in place and swaps those whose template changed. If item 3 shows template
// 0 and getPrefabIndexFunc now returns 1, its row is replaced; if a refill takes a row from 80 to
// 120, its index is noted and reported after the walk.
void LoopListView2VexaProxy::UpdateAllActiveItem() {
    const Engine::Ref<LoopListView2> list(m_ListView.Get());
    if (!list || !list->ListViewInited())
        return;
    const auto self = weak_from_this().lock();
    const uint64_t generation = list->ShownGeneration();
    // A callback that lays the list out anew (or destroys it) ends the walk: its rows are new.
    auto undisturbed = [&] { return IsAlive() && list && list->ShownGeneration() == generation; };
    // Walks a copy, because callbacks may recycle or destroy rows while the loop runs; the test
    // below skips those that are no longer shown.
    const std::vector<Engine::Ref<LoopListViewItem2>> rows = list->ShownItems();
    bool changed = false;
    std::vector<int> resized;
    for (const auto& row : rows) {
        LoopListViewItem2* item = row.Get();
        if (!item || list->GetIndexInShownItemList(item) < 0)
            continue;
        const int index = item->ItemIndex();
        const float before = RowLength(*item);
        // Starts from the current template, so without a template callback the row counts as
        // unchanged. If the callback raises, known is false and the row keeps its template but is
        // still filled.
        int wanted = item->ItemPrefabIndex();
        const bool known = !getPrefabIndexFunc ||
                           CallRowCallback("template", index, [&] { wanted = getPrefabIndexFunc(index); });
        if (!undisturbed())
            return;
        if (!row)
            continue;
        if (known && wanted != row->ItemPrefabIndex()) {
            list->RefreshItemByItemIndex(index);
            changed = true;
        } else {
            FillRow(row, true);
            if (row && RowLength(*row.Get()) != before) {
                resized.push_back(index);
                changed = true;
            }
        }
        if (!undisturbed())
            return;
    }
    // With the same templates and lengths no row has to move, so the layout is left alone.
    if (!changed)
        return;
    // The new lengths are kept, so the rows after a grown row move.
    for (int index : resized)
        list->OnItemSizeChanged(index);
    list->UpdateContentSize();
    list->UpdateAllShownItemsPos();
}

// ---- Normalised position -------------------------------------------------------------------------

float LoopListView2VexaProxy::GetNormalizedPosition() {
    // A missing list or a disabled scroll bar also gives 0, which a caller can't tell from a real
    // position of 0.
    LoopListView2* list = Usable();
    if (!list)
        return 0;
    QuillmereRect* rect = list->ScrollRect();
    if (!list->mSupportScrollBar || !rect) {
        Engine::Logger::Instance().Error("GetNormalizedPosition错误, 需要启用SupportScrollBar");
        return 0;
    }
    return list->IsVertList() ? rect->verticalNormalizedPosition() : rect->horizontalNormalizedPosition();
}

void LoopListView2VexaProxy::SetNormalizedPosition(float normalizedPosition) {
    LoopListView2* list = m_ListView.Get();
    if (!list || !list->ListViewInited())
        return;
    QuillmereRect* rect = list->ScrollRect();
    if (!list->mSupportScrollBar || !rect) {
        Engine::Logger::Instance().Error("SetNormalizedPosition错误, 需要启用SupportScrollBar");
        return;
    }
    if (list->IsVertList())
        rect->SetVerticalNormalizedPosition(normalizedPosition);
    else
        rect->SetHorizontalNormalizedPosition(normalizedPosition);
}

// ---- Pull-over -----------------------------------------------------------------------------------

float LoopListView2VexaProxy::Relative(QuillmereRect& rect) const {
    // From 0 to 1 the content lies within its ends; UpdatePullOver treats values outside as
    // overscroll. Without a list the horizontal value is used.
    const LoopListView2* list = m_ListView.Get();
    return list && list->IsVertList() ? rect.verticalRelativeNormalizedPosition()
                                      : rect.horizontalRelativeNormalizedPosition();
}

void LoopListView2VexaProxy::Update() {
    // Refills come first and run script code that may destroy the proxy, so the pull-over step
    // checks that it is still alive.
    if (!refill_.empty())
        RefillDueRows();
    if (enablePullToRefresh && IsAlive())
        UpdatePullOver();
}

// Advances a pull once per frame: None becomes WaitContinureDrag at the threshold, then moves to
// and from WaitRelease as the distance crosses pullToRefreshDistance. The release itself is
// handled in OnEndDragHandler.
void LoopListView2VexaProxy::UpdatePullOver() {
    LoopListView2* list = m_ListView.Get();
    QuillmereRect* rect = list ? list->ScrollRect() : nullptr;
    Engine::RectTransform* container = list ? list->ContainerTrans() : nullptr;
    if (!list || !list->ListViewInited() || !rect || !container)
        return;
    const float r = Relative(*rect);
    // Back inside the ends, an unreleased pull is over. WaitRefresh and RefreshEnd are left alone,
    // because there the script decides when to finish.
    if (r >= 0 && r <= 1) {
        if (m_PullOverStatus == PullOverStatus::WaitContinureDrag ||
            m_PullOverStatus == PullOverStatus::WaitRelease)
            EndPullOver();
        return;
    }
    // The overscroll of a top-to-bottom list, on the list's own axis.
    const bool vertical = list->IsVertList();
    const float p = vertical ? container->anchoredPosition().y : container->anchoredPosition().x;
    const float length = vertical ? container->rect().height : container->rect().width;
    // The farthest regular scroll position, 0 if the content is shorter than the viewport. Content
    // of 1000 in a viewport of 600 gives 400, so p = 450 is direction 1 at distance 50, and p =
    // -30 is direction -1 at distance 30.
    const float m = std::max(length - list->ViewPortSize(), 0.0f);
    int direction = 0;
    float distance = 0;
    if (p > m) {
        direction = 1;
        distance = p - m;
    } else if (p < 0) {
        direction = -1;
        distance = -p;
    }
    // A pull starts just while dragging and within a tenth of the crossed edge: r = 1.05 can start
    // one, r = 1.2 can't. Inertia after the release therefore starts none.
    const float edge = r > 1 ? 1.0f : 0.0f;
    if (distance > pullOverThreshold && m_PullOverStatus == PullOverStatus::None && m_dragging &&
        std::fabs(r - edge) < 0.1f) {
        m_PullOverStatus = PullOverStatus::WaitContinureDrag;
        m_PullOverDirect = direction;
        if (onPullOverBegin)
            onPullOverBegin(direction);
        return;
    }
    if (m_PullOverStatus != PullOverStatus::WaitContinureDrag &&
        m_PullOverStatus != PullOverStatus::WaitRelease)
        return;
    if (distance > pullOverThreshold && direction == m_PullOverDirect) {
        // With the default 10 and 100, a distance of 60 reports 50 and false, and 120 reports 110
        // and true. Pulling back below 100 returns to WaitContinureDrag.
        const bool reached = distance >= pullToRefreshDistance;
        m_PullOverStatus = reached ? PullOverStatus::WaitRelease : PullOverStatus::WaitContinureDrag;
        if (onPullOverContinue)
            onPullOverContinue(direction, distance - pullOverThreshold, reached);
        return;
    }
    EndPullOver();
}

// The state is cleared before the callback, so the script already sees None and a repeated call
// returns at once. The direction is copied first because the field is zeroed.
void LoopListView2VexaProxy::EndPullOver() {
    if (m_PullOverStatus == PullOverStatus::None)
        return;
    const int direction = m_PullOverDirect;
    m_PullOverStatus = PullOverStatus::None;
    m_PullOverDirect = 0;
    if (onPullOverRecycle)
        onPullOverRecycle(direction);
}

// Runs when the script calls the function it got from onPullOverRelease. Just WaitRefresh is
// accepted, so a second call does nothing. The function handed to onPullOverEnd then takes the
// last step through EndPullOver.
void LoopListView2VexaProxy::RefreshDone() {
    if (m_PullOverStatus != PullOverStatus::WaitRefresh)
        return;
    m_PullOverStatus = PullOverStatus::RefreshEnd;
    if (onPullOverEnd) {
        const Engine::Ref<LoopListView2VexaProxy> self(this);
        onPullOverEnd(m_PullOverDirect, [self] {
            if (self)
                self->EndPullOver();
        });
    }
}

// ---- Drags and paging -------------------------------------------------------------------------------

void LoopListView2VexaProxy::OnBeginDragHandler(Pointer& data) {
    m_dragging = true;
    if (onBeginDrag)
        onBeginDrag(&data);
}

void LoopListView2VexaProxy::OnDragingHandler(Pointer& data) {
    if (onDraging)
        onDraging(&data);
}

void LoopListView2VexaProxy::OnEndDragHandler(Pointer& data) {
    // From here UpdatePullOver starts no new pull, though one already begun still runs to its end.
    m_dragging = false;
    if (m_PullOverStatus == PullOverStatus::WaitRelease) {
        // Set before the callback, because a script may call the completion function at once and
        // RefreshDone ignores it in any other state.
        m_PullOverStatus = PullOverStatus::WaitRefresh;
        if (onPullOverRelease) {
            const Engine::Ref<LoopListView2VexaProxy> self(this);
            onPullOverRelease(m_PullOverDirect, [self] {
                if (self)
                    self->RefreshDone();
            });
        }
    }
    if (onEndDrag)
        onEndDrag(&data);
    if (pageMode)
        SnapPage();
}

// Picks the item to settle on after a drag: the nearest one, or after a flick at most one item
// away from it.
void LoopListView2VexaProxy::SnapPage() {
    LoopListView2* list = m_ListView.Get();
    QuillmereRect* rect = list ? list->ScrollRect() : nullptr;
    if (!list || !rect)
        return;
    // The list's pass runs before the nearest index is read, so the choice follows the scroll
    // position at the end of the drag.
    list->UpdateListView();
    const int n = list->CurSnapNearestItemIndex();
    LoopListViewItem2* row = list->GetShownItemByItemIndex(n);
    if (!row) {
        list->ClearSnapData();
        return;
    }
    const Engine::Vector2 velocity = rect->velocity();
    // Horizontal scrolling takes precedence; with neither axis enabled the speed is 0 and the
    // nearest item is kept.
    const float v = rect->horizontal ? velocity.x : (rect->vertical ? velocity.y : 0.0f);
    int target = n;
    if (std::fabs(v) >= pageVelocityThreshold) {
        // The nearest row may already lie on the side the flick heads for, so its corner decides
        // whether to go one further. With n = 3 and a corner above 0, a speed of 120 picks 2 and
        // -120 picks 3; with a corner below 0 the same speeds pick 3 and 4.
        const Engine::Vector3 corner = list->GetItemCornerPosInViewPort(row, ItemCornerEnum::LeftTop);
        const float along = rect->horizontal ? corner.x : corner.y;
        if (along > 0)
            target = v > 0 ? n - 1 : n;
        else if (along < 0)
            target = v > 0 ? n : n + 1;
        else
            target = v > 0 ? n - 1 : n + 1;
    }
    list->SetSnapTargetItemIndex(target);
}

}  // namespace Quillmere
