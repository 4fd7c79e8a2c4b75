#include "widgets/lists/loop/LoopListView2.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log/Logger.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace Quillmere {

using Engine::RectTransform;
using Engine::Vector2;
using Engine::Vector3;

namespace {

void LogError(const std::string& text) {
    Engine::Logger::Instance().Error(text);
}

}  // namespace

RectTransform* LoopListViewItem2::CachedRectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

// ---- Life cycle ------------------------------------------------------------------------

void LoopListView2::Awake() {
    scrollRect_ = GetComponent<QuillmereRect>();
    if (!scrollRect_)
        LogError("ListView Init Failed! ScrollRect component not found!");
    FindCanvas();
}

void LoopListView2::FindCanvas() {
    Engine::Transform* parent = transform() ? transform()->Parent() : nullptr;
    mParentCanvas = parent ? parent->gameObject()->GetComponentInParent<Engine::Canvas>() : nullptr;
}

void LoopListView2::Start() {
    if (OnListViewStart)
        OnListViewStart(this);
}

void LoopListView2::OnDestroy() {
    for (auto& pool : pools_)
        for (auto& item : pool->idle)
            if (LoopListViewItem2* i = item.Get())
                Engine::Object::Destroy(i->gameObject());
}

RectTransform* LoopListView2::ContainerTrans() const {
    QuillmereRect* rect = scrollRect_.Get();
    return rect ? rect->content() : nullptr;
}

float LoopListView2::ViewPortSize() const {
    QuillmereRect* rect = scrollRect_.Get();
    if (!rect)
        return 0;
    RectTransform* view =
        rect->viewport() ? rect->viewport() : dynamic_cast<RectTransform*>(rect->transform());
    if (!view)
        return 0;
    const Engine::Rect r = view->rect();
    return IsVertList() ? r.height : r.width;
}

// ---- Pools -------------------------------------------------------------------------------

LoopListView2::Pool* LoopListView2::PoolByName(const std::string& name) {
    for (auto& pool : pools_)
        if (pool->name == name)
            return pool.get();
    return nullptr;
}

const ItemPrefabConfData* LoopListView2::GetItemPrefabConfDataByIndex(int index) const {
    for (const ItemPrefabConfData& conf : mItemPrefabDataList) {
        if (!conf.mItemPrefab) {
            LogError("A item prefab is null ");
            continue;
        }
        if (conf.mIndex == index)
            return &conf;
    }
    return nullptr;
}

LoopListViewItem2* LoopListView2::TakeFrom(Pool& pool) {
    while (!pool.idle.empty()) {
        LoopListViewItem2* item = pool.idle.back().Get();
        pool.idle.pop_back();
        if (item) {
            item->gameObject()->SetActive(true);
            return item;
        }
    }
    Engine::GameObject* prefab = pool.prefab.Get();
    if (!prefab)
        return nullptr;
    Engine::GameObject* copy = Engine::Object::Instantiate(prefab, ContainerTrans());
    if (!copy)
        return nullptr;
    copy->SetActive(true);
    auto* item = copy->GetComponent<LoopListViewItem2>();
    if (!item)
        item = copy->AddComponent<LoopListViewItem2>();
    item->mItemPrefabName = pool.name;
    item->mItemPrefabIndex = pool.index;
    item->mPadding = pool.padding;
    item->mStartPosOffset = pool.startPosOffset;
    item->mItemId = ++lastItemId_;
    return item;
}

LoopListViewItem2* LoopListView2::NewListViewItem(int index) {
    for (auto& pool : pools_) {
        if (pool->index != index)
            continue;
        LoopListViewItem2* item = TakeFrom(*pool);
        if (!item)
            return nullptr;
        if (RectTransform* rt = item->CachedRectTransform()) {
            rt->SetParent(ContainerTrans(), false);
            rt->SetLocalScale({1, 1, 1});
            rt->SetAnchoredPosition({0, 0});
            rt->SetLocalRotation(Engine::Quaternion::Identity());
        }
        item->mParentListView = this;
        return item;
    }
    return nullptr;
}

LoopListViewItem2* LoopListView2::NewListViewItem(const std::string& prefabName) {
    for (auto& pool : pools_)
        if (pool->name == prefabName)
            return NewListViewItem(pool->index);
    return nullptr;
}

void LoopListView2::Recycle(LoopListViewItem2* item) {
    if (!item)
        return;
    if (Pool* pool = PoolByName(item->mItemPrefabName)) {
        item->gameObject()->SetActive(false);
        pool->idle.emplace_back(item);
    } else {
        Engine::Object::Destroy(item->gameObject());
    }
    if (mOnRecycleItem)
        mOnRecycleItem(item);
}

// ---- Initialisation ------------------------------------------------------------------------

void LoopListView2::InitListView(int itemTotalCount, ItemProvider provider,
                                 const LoopListViewInitParam* param,
                                 std::function<void(LoopListViewItem2*)> onRecycleItem) {
    if (param)
        param_ = *param;
    if (param_.mDistanceForRecycle0 <= param_.mDistanceForNew0)
        LogError("mDistanceForRecycle0 should be bigger than mDistanceForNew0");
    if (param_.mDistanceForRecycle1 <= param_.mDistanceForNew1)
        LogError("mDistanceForRecycle1 should be bigger than mDistanceForNew1");
    snap_.Clear();
    for (auto& row : shown_)
        Recycle(row.Get());
    shown_.clear();
    sizes_ = std::make_unique<Com::Carrowin::Vexa::Core::ItemsDescriptor>(param_.mItemDefaultWithPaddingSize);
    // Pools: one per configuration; the pools of an earlier initialisation stay.
    for (const ItemPrefabConfData& conf : mItemPrefabDataList) {
        Engine::GameObject* prefab = conf.mItemPrefab.Get();
        if (!prefab) {
            LogError("A item prefab is null ");
            continue;
        }
        const std::string name = prefab->Name();
        if (PoolByName(name)) {
            LogError("A item prefab with name " + name + " has existed!");
            continue;
        }
        if (!dynamic_cast<RectTransform*>(prefab->transform())) {
            LogError(name + " RectTransform component is not found in the prefab.");
            continue;
        }
        auto pool = std::make_unique<Pool>();
        pool->name = name;
        pool->index = conf.mIndex;
        pool->prefab = prefab;
        pool->padding = conf.mPadding;
        pool->startPosOffset = conf.mStartPosOffset;
        prefab->SetActive(false);
        Pool& made = *pool;
        pools_.push_back(std::move(pool));
        for (int i = 0; i < conf.mInitCreateCount; ++i)
            if (LoopListViewItem2* item = TakeFrom(made)) {
                item->gameObject()->SetActive(false);
                made.idle.emplace_back(item);
            }
    }
    provider_ = std::move(provider);
    mOnRecycleItem = std::move(onRecycleItem);
    mListViewInited = true;
    SetScrollOffset(0);
    SetListItemCount(itemTotalCount, true);
}

// ---- Geometry ------------------------------------------------------------------------------

double LoopListView2::StartOf(int itemIndex) const {
    return sizes_ ? sizes_->SumBefore(itemIndex) : 0;
}

double LoopListView2::Total() const {
    return sizes_ ? sizes_->Total() : 0;
}

int LoopListView2::ItemAt(double offset) const {
    if (!sizes_ || mItemTotalCount <= 0)
        return -1;
    return std::clamp(sizes_->IndexAtOffset(std::max(0.0, offset), 0), 0, mItemTotalCount - 1);
}

float LoopListView2::ScrollOffset() const {
    RectTransform* c = ContainerTrans();
    if (!c)
        return 0;
    const Vector2 p = c->anchoredPosition();
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom:
            return p.y;
        case ListItemArrangeType::BottomToTop:
            return -p.y;
        case ListItemArrangeType::LeftToRight:
            return -p.x;
        case ListItemArrangeType::RightToLeft:
            return p.x;
    }
    return 0;
}

void LoopListView2::SetScrollOffset(float offset) {
    RectTransform* c = ContainerTrans();
    if (!c || !std::isfinite(offset))
        return;
    Vector2 p = c->anchoredPosition();
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom:
            p.y = offset;
            break;
        case ListItemArrangeType::BottomToTop:
            p.y = -offset;
            break;
        case ListItemArrangeType::LeftToRight:
            p.x = -offset;
            break;
        case ListItemArrangeType::RightToLeft:
            p.x = offset;
            break;
    }
    c->SetAnchoredPosition(p);
}

float LoopListView2::RowSize(LoopListViewItem2* item) const {
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    if (!rt)
        return 0;
    const Engine::Rect r = rt->rect();
    return (IsVertList() ? r.height : r.width) + item->mPadding;
}

void LoopListView2::Place(LoopListViewItem2* item, double start) {
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    if (!rt)
        return;
    // Rows hang from the container's start corner.
    const float s = static_cast<float>(start);
    const float across = item->mStartPosOffset;
    switch (mArrangeType) {
        case ListItemArrangeType::TopToBottom:
            rt->SetAnchorMin({0, 1});
            rt->SetAnchorMax({0, 1});
            rt->SetPivot({0, 1});
            rt->SetAnchoredPosition({across, -s});
            break;
        case ListItemArrangeType::BottomToTop:
            rt->SetAnchorMin({0, 0});
            rt->SetAnchorMax({0, 0});
            rt->SetPivot({0, 0});
            rt->SetAnchoredPosition({across, s});
            break;
        case ListItemArrangeType::LeftToRight:
            rt->SetAnchorMin({0, 1});
            rt->SetAnchorMax({0, 1});
            rt->SetPivot({0, 1});
            rt->SetAnchoredPosition({s, across});
            break;
        case ListItemArrangeType::RightToLeft:
            rt->SetAnchorMin({1, 1});
            rt->SetAnchorMax({1, 1});
            rt->SetPivot({1, 1});
            rt->SetAnchoredPosition({-s, across});
            break;
    }
}

void LoopListView2::UpdateContentSize() {
    RectTransform* c = ContainerTrans();
    if (!c)
        return;
    const float length = static_cast<float>(Total());
    c->SetSizeWithCurrentAnchors(
        IsVertList() ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal, length);
    if (mAdaptiveScroll)
        if (QuillmereRect* rect = scrollRect_.Get())
            rect->enableDrag = length >= ViewPortSize();
}

void LoopListView2::UpdateAllShownItemsPos() {
    for (auto& row : shown_)
        if (LoopListViewItem2* item = row.Get())
            Place(item, StartOf(item->mItemIndex));
}

// ---- Counts ---------------------------------------------------------------------------------

void LoopListView2::SetListItemCount(int itemCount, bool resetPos) {
    if (!mListViewInited)
        return;
    mItemTotalCount = std::max(0, itemCount);
    for (auto& row : shown_)
        Recycle(row.Get());
    shown_.clear();
    sizes_->Reset(mItemTotalCount);
    if (resetPos)
        SetScrollOffset(0);
    UpdateContentSize();
    UpdateListView();
}

LoopListViewItem2* LoopListView2::Provide(int itemIndex) {
    if (!provider_)
        return nullptr;
    LoopListViewItem2* item = provider_(this, itemIndex);
    if (!item)
        return nullptr;
    item->mItemIndex = itemIndex;
    item->mItemCreatedCheckFrameCount = Engine::Time::FrameCount();
    item->mParentListView = this;
    const float size = RowSize(item);
    if (size > 0 && std::fabs(size - sizes_->SizeOf(itemIndex)) > 1e-4)
        sizes_->SetSize(itemIndex, size);
    return item;
}

void LoopListView2::RefreshAllShownItem() {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (LoopListViewItem2* item = shown_[i].Get())
            RefreshItemByItemIndex(item->mItemIndex);
}

void LoopListView2::RefreshItemByItemIndex(int itemIndex) {
    for (auto& row : shown_) {
        LoopListViewItem2* old = row.Get();
        if (!old || old->mItemIndex != itemIndex)
            continue;
        Recycle(old);
        LoopListViewItem2* fresh = Provide(itemIndex);
        row = fresh;
        if (!fresh)
            std::erase_if(shown_, [](const Engine::Ref<LoopListViewItem2>& r) { return !r.Get(); });
        UpdateContentSize();
        UpdateAllShownItemsPos();
        return;
    }
}

void LoopListView2::MovePanelToItemIndex(int itemIndex, float offset) {
    if (!mListViewInited || mItemTotalCount <= 0)
        return;
    QuillmereRect* rect = scrollRect_.Get();
    if (rect)
        rect->StopMovement();
    snap_.Clear();
    itemIndex = std::clamp(itemIndex, 0, mItemTotalCount - 1);
    const double most = std::max(0.0, Total() - ViewPortSize());
    SetScrollOffset(static_cast<float>(std::clamp(StartOf(itemIndex) - offset, 0.0, most)));
    for (auto& row : shown_)
        Recycle(row.Get());
    shown_.clear();
    UpdateListView();
}

// ---- Shown rows -------------------------------------------------------------------------------

LoopListViewItem2* LoopListView2::GetShownItemByIndex(int shownIndex) const {
    if (shownIndex < 0 || shownIndex >= static_cast<int>(shown_.size()))
        return nullptr;
    return shown_[static_cast<size_t>(shownIndex)].Get();
}

LoopListViewItem2* LoopListView2::GetShownItemByItemIndex(int itemIndex) const {
    for (const auto& row : shown_)
        if (LoopListViewItem2* item = row.Get(); item && item->mItemIndex == itemIndex)
            return item;
    return nullptr;
}

int LoopListView2::GetIndexInShownItemList(const LoopListViewItem2* item) const {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (item && shown_[i].Get() == item)
            return static_cast<int>(i);
    return -1;
}

Vector3 LoopListView2::GetItemCornerPosInViewPort(LoopListViewItem2* item, ItemCornerEnum corner) const {
    RectTransform* rt = item ? item->CachedRectTransform() : nullptr;
    QuillmereRect* rect = scrollRect_.Get();
    if (!rt || !rect)
        return Vector3::Zero();
    RectTransform* view =
        rect->viewport() ? rect->viewport() : dynamic_cast<RectTransform*>(rect->transform());
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    // World corners run bottom left, top left, top right, bottom right: the corner enumeration's order.
    return view ? view->InverseTransformPoint(corners[static_cast<int>(corner)])
                : corners[static_cast<int>(corner)];
}

void LoopListView2::UpdateListView() {
    if (!mParentCanvas)
        FindCanvas();
    if (!mListViewInited || !sizes_ || !mParentCanvas)
        return;
    const double s = ScrollOffset();
    const double v = ViewPortSize();
    bool changed = false;
    // Recycle rows beyond the recycle distances.
    while (!shown_.empty()) {
        LoopListViewItem2* front = shown_.front().Get();
        if (front && StartOf(front->mItemIndex + 1) >= s - param_.mDistanceForRecycle0)
            break;
        Recycle(front);
        shown_.erase(shown_.begin());
        changed = true;
    }
    while (!shown_.empty()) {
        LoopListViewItem2* back = shown_.back().Get();
        if (back && StartOf(back->mItemIndex) <= s + v + param_.mDistanceForRecycle1)
            break;
        Recycle(back);
        shown_.pop_back();
        changed = true;
    }
    if (mItemTotalCount > 0) {
        if (shown_.empty()) {
            if (LoopListViewItem2* first = Provide(ItemAt(s))) {
                shown_.emplace_back(first);
                changed = true;
            }
        }
        // Rows before the first and after the last, within the new-item distances.
        while (!shown_.empty()) {
            const int front = shown_.front()->mItemIndex;
            if (front <= 0 || StartOf(front) <= s - param_.mDistanceForNew0)
                break;
            LoopListViewItem2* item = Provide(front - 1);
            if (!item)
                break;
            shown_.emplace(shown_.begin(), item);
            changed = true;
        }
        while (!shown_.empty()) {
            const int back = shown_.back()->mItemIndex;
            if (back >= mItemTotalCount - 1 || StartOf(back + 1) >= s + v + param_.mDistanceForNew1)
                break;
            LoopListViewItem2* item = Provide(back + 1);
            if (!item)
                break;
            shown_.emplace_back(item);
            changed = true;
        }
    }
    if (changed) {
        UpdateContentSize();
        UpdateAllShownItemsPos();
    }
    UpdateNearest();
}

// ---- Snapping ----------------------------------------------------------------------------------

void LoopListView2::UpdateNearest() {
    const double s = ScrollOffset();
    const double point = s + ViewPortSize() * mViewPortSnapPivot;
    double best = std::numeric_limits<double>::infinity();
    curSnapNearestItemIndex_ = -1;
    for (const auto& row : shown_) {
        LoopListViewItem2* item = row.Get();
        if (!item)
            continue;
        const double at = StartOf(item->mItemIndex) + sizes_->SizeOf(item->mItemIndex) * mItemSnapPivot;
        item->mDistanceWithViewPortSnapCenter = static_cast<float>(point - at);
        if (std::fabs(point - at) < best) {
            best = std::fabs(point - at);
            curSnapNearestItemIndex_ = item->mItemIndex;
        }
    }
}

void LoopListView2::SetSnapTargetItemIndex(int itemIndex, float moveMaxAbsVec) {
    if (mItemTotalCount > 0)
        itemIndex = std::clamp(itemIndex, 0, mItemTotalCount - 1);
    if (QuillmereRect* rect = scrollRect_.Get())
        rect->StopMovement();
    snap_.mSnapTargetIndex = itemIndex;
    snap_.mSnapStatus = SnapStatus::TargetHasSet;
    snap_.mIsForceSnapTo = true;
    snap_.mMoveMaxAbsVec = moveMaxAbsVec;
    snapVelocity_ = 0;
}

void LoopListView2::UpdateSnap(float dt) {
    QuillmereRect* rect = scrollRect_.Get();
    if (dragging_ || mItemTotalCount <= 0)
        return;
    // Item snapping of a slow list.
    if (mItemSnapEnable && snap_.mSnapStatus == SnapStatus::NoTargetSet && curSnapNearestItemIndex_ >= 0 &&
        rect) {
        const Vector2 v = rect->velocity();
        if (std::fabs(IsVertList() ? v.y : v.x) < param_.mSnapVecThreshold)
            SetSnapTargetItemIndex(curSnapNearestItemIndex_);
    }
    if (snap_.mSnapStatus != SnapStatus::TargetHasSet && snap_.mSnapStatus != SnapStatus::SnapMoving)
        return;
    const int target = std::clamp(snap_.mSnapTargetIndex, 0, mItemTotalCount - 1);
    const double most = std::max(0.0, Total() - ViewPortSize());
    const double wanted = std::clamp(
        StartOf(target) + sizes_->SizeOf(target) * mItemSnapPivot - ViewPortSize() * mViewPortSnapPivot, 0.0,
        most);
    float now = ScrollOffset();
    const float maxSpeed = snap_.mMoveMaxAbsVec > 0 ? snap_.mMoveMaxAbsVec : Engine::Mathf::kInfinity;
    now = Engine::Mathf::SmoothDamp(now, static_cast<float>(wanted), snapVelocity_, param_.mSmoothDumpRate,
                                    maxSpeed, dt);
    snap_.mSnapStatus = SnapStatus::SnapMoving;
    snap_.mTargetSnapVal = static_cast<float>(wanted);
    snap_.mCurSnapVal = now;
    if (std::fabs(now - wanted) < param_.mSnapFinishThreshold || (dt <= 0 && now == wanted)) {
        now = static_cast<float>(wanted);
        snap_.mSnapStatus = SnapStatus::SnapMoveFinish;
    }
    SetScrollOffset(now);
    if (rect)
        rect->StopMovement();
}

void LoopListView2::Update() {
    if (!mParentCanvas)
        FindCanvas();
    if (!mListViewInited || !mParentCanvas)
        return;
    UpdateSnap(Engine::Time::UnscaledDeltaTime());
    UpdateListView();
}

// ---- Drags -------------------------------------------------------------------------------------

void LoopListView2::OnBeginDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    dragging_ = true;
    snap_.Clear();
    if (mOnBeginDragAction)
        mOnBeginDragAction(data);
}

void LoopListView2::OnDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    if (mOnDragingAction)
        mOnDragingAction(data);
}

void LoopListView2::OnEndDrag(Engine::EventSystems::PointerEventData& data) {
    if (data.button != Engine::EventSystems::PointerEventData::InputButton::Left)
        return;
    dragging_ = false;
    if (mOnEndDragAction)
        mOnEndDragAction(data);
    // The forced snap check: a slow list snaps to its nearest row unless a target is set.
    UpdateNearest();
}

}  // namespace Quillmere
