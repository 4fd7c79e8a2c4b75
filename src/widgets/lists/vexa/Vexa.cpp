/*
 * Lays out a long scrolling list with row objects for the visible items alone, recycling rows as
 * the list moves. The scroll position is one number, insetStart_, the offset of the content's
 * start from the viewport's start: 0 at the start and negative further on. Drags, inertia,
 * animations and count changes alter it, then call ComputeVisibility, which fits the rows to the
 * window and afterwards runs the row callbacks. Those callbacks may change the list or destroy the
 * adapter, hence the tests of IsShown and IsAlive after them. Init must succeed before the list
 * can be given items.
 */
#include "widgets/lists/vexa/Vexa.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/text/TypeName.h"
#include "platform/time/Time.h"
#include "platform/ui/Layout.h"
#include "widgets/lists/vexa/Snapper8.h"

namespace Com::Carrowin::Vexa::Core {

using Engine::RectTransform;
using Engine::Vector2;
using Engine::EventSystems::EventTriggerType;
using Engine::EventSystems::ExecuteEvents;
using Engine::EventSystems::PointerEventData;

namespace {

// Runs `f` with the twin-pass permission raised.
template <typename F>
void Allowing(int& depth, F&& f) {
    // A count rather than a flag, so a nested pass inside a callback does not withdraw the outer
    // callback's permission when it ends. The catch lowers it again when f throws.
    ++depth;
    try {
        f();
    } catch (...) {
        --depth;
        throw;
    }
    --depth;
}

}  // namespace

VexaCore::VexaCore() = default;
// Copies the engine base alone: the sizes, rows, animation and scroll listeners of the source are
// not carried over.
VexaCore::VexaCore(const VexaCore& other) : Engine::Behaviour(other), IVexa() {}
VexaCore::~VexaCore() = default;

// --- geometry ---------------------------------------------------------------

double VexaCore::ContentSize() const {
    if (!items_)
        return 0;
    auto& self = const_cast<VexaCore&>(*this);
    const BaseParams& p = self.BaseParameters();
    const int n = items_->itemsCount();
    const double pads = p.IsHorizontal() ? p.ContentPadding.left + p.ContentPadding.right
                                         : p.ContentPadding.top + p.ContentPadding.bottom;
    // The spacing lies between items, so n items have n - 1 gaps: three items of 100 with spacing
    // 10 and a padding of 5 at both ends give 10 + 300 + 20 = 330. The test of n keeps an empty
    // list from losing one gap.
    return pads + items_->Total() + (n > 0 ? (n - 1) * static_cast<double>(p.ContentSpacing) : 0.0);
}

// Needs items_ to exist. One gap is counted per earlier item: with padding 5, sizes of 100 and
// spacing 10, item 2 starts at 5 + 200 + 20 = 225.
double VexaCore::ItemStart(int index) const {
    auto& self = const_cast<VexaCore&>(*this);
    const BaseParams& p = self.BaseParameters();
    const double padStart = p.IsHorizontal() ? p.ContentPadding.left : p.ContentPadding.top;
    return padStart + items_->SumBefore(index) + index * static_cast<double>(p.ContentSpacing);
}

// Negative while content reaches past the viewport's end: a viewport of 500, an inset of -300 and
// content of 2000 give 500 - 1700 = -1200. A positive value is an empty gap there.
double VexaCore::ContentVirtualInsetFromViewportEnd() const {
    return viewportSize_ - (insetStart_ + ContentSize());
}

double VexaCore::ContentVirtualSizeToViewportRatio() const {
    return viewportSize_ > 0 ? ContentSize() / viewportSize_ : 0;
}

// Where content that fits comes to rest. For a viewport of 500 and content of 300, CENTER gives
// 100, END gives 200 and the default 0. Longer content makes the free space negative, so callers
// with items test the size first.
double VexaCore::RestInsetStart() const {
    auto& self = const_cast<VexaCore&>(*this);
    const double free = viewportSize_ - ContentSize();
    switch (self.BaseParameters().Gravity) {
        case ContentGravity::CENTER:
            return free / 2;
        case ContentGravity::END:
            return free;
        default:
            return 0;
    }
}

// Content of 2000 in a viewport of 500 may have an inset from -1500, where its end meets the
// viewport's end, to 0. Content that fits is handled apart, which also keeps the lower bound of
// std::clamp from exceeding the upper.
void VexaCore::ClampInset() {
    const double size = ContentSize();
    if (size <= viewportSize_)
        insetStart_ = RestInsetStart();
    else
        insetStart_ = std::clamp(insetStart_, viewportSize_ - size, 0.0);
}

// Pins the content to the left or top edge and stretches it across the other axis. Local y grows
// upward while the inset is measured downward, hence the sign change: an inset of -300 puts the
// content 300 up.
void VexaCore::PlaceContent() {
    RectTransform* content = Content();
    if (!content)
        return;
    const float size = static_cast<float>(ContentSize());
    if (IsHorizontal()) {
        content->SetAnchorMin({0, 0});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 0.5f});
        content->SetSizeDelta({size, 0});
        content->SetAnchoredPosition({static_cast<float>(insetStart_), 0});
    } else {
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, size});
        content->SetAnchoredPosition({0, static_cast<float>(-insetStart_)});
    }
}

void VexaCore::PlaceHolder(BaseItemViewsHolder& vh) {
    RectTransform* r = vh.root.Get();
    if (!r)
        return;
    const BaseParams& p = BaseParameters();
    const int index = vh.ItemIndex();
    const Engine::Rect own = r->rect();
    // With isHandleChangeSize a row keeps the length its rect has; its start still comes from the
    // stored sizes, so positions follow items_ in both cases.
    const float size = p.isHandleChangeSize ? (p.IsHorizontal() ? own.width : own.height)
                                            : static_cast<float>(items_->SizeOf(index));
    const float start = static_cast<float>(ItemStart(index));
    const Engine::Rect view = Viewport() ? Viewport()->rect() : Engine::Rect();
    if (p.IsHorizontal()) {
        r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, start, size);
        r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, static_cast<float>(p.ContentPadding.top),
                                         view.height - p.ContentPadding.top - p.ContentPadding.bottom);
    } else {
        r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, start, size);
        r->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, static_cast<float>(p.ContentPadding.left),
                                         view.width - p.ContentPadding.left - p.ContentPadding.right);
    }
}

// --- life cycle -------------------------------------------------------------

void VexaCore::Start() {
    if (started_)
        return;
    started_ = true;
    OnFirstStart();
}

void VexaCore::OnFirstStart() {
    // Init may have been called before the first Start; running it again would empty the list.
    if (!initialized_)
        Init();
}

void VexaCore::OnDisable() {
    CancelAnimationsIfAny();
}

void VexaCore::OnDestroy() {
    animation_ = Animation{};
}

void VexaCore::Init() {
    const std::string name = Engine::DottedTypeName(typeid(*this));
    if (!gameObject() || !IsActiveAndEnabled())
        throw std::runtime_error(name + " on \"" + (gameObject() ? gameObject()->Name() : std::string("?")) +
                                 "\": Init needs the adapter active and enabled");
    BaseParams& p = BaseParameters();
    if (!p.Content)
        throw std::runtime_error("Vexa: Content cannot be null");
    p.InitIfNeeded(*this);
    // The layout is brought up to date first, since the rect read below fixes viewportSize_ until
    // Update notices a change.
    if (RectTransform* view = Viewport())
        Engine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(view);
    const Engine::Rect view = Viewport() ? Viewport()->rect() : Engine::Rect();
    viewportSize_ = p.IsHorizontal() ? view.width : view.height;
    lastViewport_ = Vector2(view.width, view.height);
    if (Snapper8* snapper = p.Snapper.Get())
        snapper->SetAdapter(this);
    // A repeated Init takes the shown rows out of visible_ before their hide callbacks run, so a
    // callback finds no row of the old list there. The fill and refill queues are emptied as well,
    // and if a callback destroys the adapter the set-up stops.
    HolderList leaving;
    leaving.swap(*visible_);
    fillQueue_.clear();
    refill_.clear();
    if (!RecycleAll(leaving))
        return;
    items_ = std::make_unique<ItemsDescriptor>(p.DefaultItemSize);
    items_->Reset(0);
    insetStart_ = RestInsetStart();
    velocity_ = Vector2(0, 0);
    PlaceContent();
    // Set before the event, so that a listener can call ResetItems at once.
    initialized_ = true;
    Initialized.Invoke();
}

void VexaCore::Update() {
    if (!initialized_)
        return;
    if (strayTwinPass_) {
        strayTwinPass_ = false;
        ReportStrayTwinPass();
    }
    if (RectTransform* view = Viewport()) {
        const Engine::Rect r = view->rect();
        if (Vector2(r.width, r.height) != lastViewport_) {
            lastViewport_ = Vector2(r.width, r.height);
            viewportSize_ = IsHorizontal() ? r.width : r.height;
            RebuildLayoutDueToScrollViewSizeChange();
        }
    }
    if (!refill_.empty()) {
        // Rows whose fill raised in an earlier frame get one more fill.
        auto due = std::move(refill_);
        refill_.clear();
        // Pairs, not structured bindings: clang's C++20 cannot capture those in the lambda.
        for (const auto& entry : due) {
            const std::shared_ptr<BaseItemViewsHolder>& vh = entry.first;
            const int index = entry.second;
            // The holder may have been recycled or given another item since the failure. The call
            // bypasses Fill, which would queue the row again, so a second failure ends the
            // retries.
            if (IsShown(vh.get()) && vh->ItemIndex() == index)
                CallRowCallback("fill", index,
                                [&] { Allowing(allowTwinPass_, [&] { UpdateViewsHolder(*vh); }); });
            if (!IsAlive())
                return;
        }
        if (twinPassRequested_)
            RunTwinPass();
    }
    if (animation_.running)
        StepAnimation();
}

void VexaCore::ReportStrayTwinPass() {
    Engine::Logger::Instance().Error("vexa出现异常");
}

void VexaCore::ReportRowCallbackError(const char* what, int itemIndex, const char* message) {
    Engine::Logger::Instance().Write(Engine::LogType::Exception, Engine::DottedTypeName(typeid(*this)) +
                                                                     ": the " + what + " callback of item " +
                                                                     std::to_string(itemIndex) +
                                                                     " failed: " + message);
}

bool VexaCore::IsShown(const BaseItemViewsHolder* vh) const {
    return vh &&
           std::any_of(visible_->begin(), visible_->end(), [vh](const auto& v) { return v.get() == vh; });
}

std::shared_ptr<BaseItemViewsHolder> VexaCore::SharedOf(const BaseItemViewsHolder* vh) const {
    if (!vh)
        return nullptr;
    // A row in its hide callback has already left visible_, yet its shared pointer can still be
    // asked for.
    if (recycling_.get() == vh)
        return recycling_;
    for (const auto& held : *visible_) {
        if (held.get() == vh)
            return held;
    }
    return nullptr;
}

void VexaCore::LateUpdate() {
    if (!initialized_)
        return;
    BaseParams& p = BaseParameters();
    // needRun drops once inertia has died away and OnEndDrag raises it again; in between, neither
    // snapping nor the return from an edge runs here.
    if (p.lockVexaState == EVexaState::Lock || !needRun)
        return;
    const float dt = Engine::Time::UnscaledDeltaTime();
    // The skip flag is up during an animation, so the snapper does not start one on top of it.
    if (!_IsDragging && !_SkipComputeVisibilityInUpdateOrOnScroll) {
        if (Snapper8* snapper = p.Snapper.Get())
            snapper->StartSnappingIfNeeded();
    }
    // Release from a pull: content beyond an edge (or short content away from
    // its resting place) goes back to it.
    bool springing = false;
    if (_IsDragging) {
        releasing_ = false;
    } else {
        const double size = ContentSize();
        // The nearest allowed inset: with bounds of -1500 and 0, a pull to 40 has the target 0,
        // while an inset of -700 is its own target and needs no spring.
        const double target =
            size <= viewportSize_ ? RestInsetStart() : std::clamp(insetStart_, viewportSize_ - size, 0.0);
        if (std::fabs(insetStart_ - target) > 1e-6) {
            springing = true;
            SetAxisVelocity(0);
            if (p.effects.elasticMovement && dt > 0) {
                // SmoothDamp keeps its speed in releaseVelocity_ from frame to frame, so it is
                // cleared at the start of a release and not during it.
                if (!releasing_)
                    releaseVelocity_ = 0;
                releasing_ = true;
                float now = static_cast<float>(insetStart_);
                now = Engine::Mathf::SmoothDamp(now, static_cast<float>(target), releaseVelocity_,
                                                p.effects.releaseTime, std::numeric_limits<float>::infinity(),
                                                dt);
                // SmoothDamp approaches the target gradually, so the last 0.01 is taken in one
                // step; the comparison below then ends the release.
                double next = std::fabs(now - target) < 0.01 ? target : now;
                if (next == target)
                    releasing_ = false;
                MoveContent(next - insetStart_);
            } else {
                releasing_ = false;
                MoveContent(target - insetStart_);
            }
        } else {
            releasing_ = false;
        }
    }
    if (p.effects.inertia && !_IsDragging && !springing) {
        const float v = AxisVelocity();
        const float a = decelerationA;
        // OnEndDrag fixed decelerationA from the speed at release. For a speed of 1000 and an
        // inertiaDecelerationRate of 0.5 it is -2000; with dt 0.02 the denominator is 1000 + 40, r
        // is about 0.96 and the speed becomes about 962. The 40 stays while the speed falls, so
        // the braking gets stronger: at 100, r is about 0.71.
        const float denominator = v - dt * a;
        const float r = denominator != 0 ? v / denominator : 0.0f;
        if (std::fabs(v) < 1) {
            needRun = false;
            if (IsHorizontal())
                velocity_ = Vector2(0, velocity_.y * r);
            else
                velocity_ = Vector2(velocity_.x * r, 0);
            // The callback is taken out before the final report, so that report comes once per
            // drag and the call may install another.
            if (auto f = speedFunc) {
                speedFunc = nullptr;
                f(true, GetNormalizedPosition());
            }
        } else {
            velocity_ = Vector2(velocity_.x * r, velocity_.y * r);
            if (speedFunc)
                speedFunc(false, GetNormalizedPosition());
        }
    }
    SetVelocity(velocity_);
    const float axis = AxisVelocity();
    if (axis != 0 && !_IsDragging) {
        const double s = axis * AxisSign();
        // Inertia goes through Drag, which stops it at the edges; passing false leaves a snap
        // alone.
        if (std::fabs(s) > 0.001)
            Drag(dt * s, AllowContentOutsideBoundsMode::DO_NOT_ALLOW, false);
    }
}

// --- visibility -------------------------------------------------------------

void VexaCore::Recycle(const std::shared_ptr<BaseItemViewsHolder>& vh) {
    // SharedOf finds the row through recycling_ during its hide callback. The previous value is
    // put back because that callback can recycle further rows.
    auto outer = std::exchange(recycling_, vh);
    CallRowCallback("hide", vh->ItemIndex(), [&] { HideViewsHolder(*vh); });
    recycling_ = std::move(outer);
    if (!IsAlive())
        return;
    if (RectTransform* r = vh->root.Get(); r && r->gameObject()->ActiveSelf())
        r->gameObject()->SetActive(false);
    const int capacity = BaseParameters().optimization.recycleBinCapacity;
    // A negative capacity sets no limit, and 0 keeps no row. A row that finds the pool full is
    // destroyed.
    if (capacity >= 0 && static_cast<int>(bin_.size()) >= capacity) {
        if (RectTransform* r = vh->root.Get())
            Engine::Object::Destroy(r->gameObject());
        return;
    }
    bin_.push_back(vh);
}

bool VexaCore::RecycleAll(const HolderList& leaving) {
    for (const auto& vh : leaving) {
        Recycle(vh);
        // A hide callback may destroy the adapter; the rows still in the list are then left as
        // they are and the caller is told to stop.
        if (!IsAlive())
            return false;
    }
    return true;
}

bool VexaCore::Fill(const std::shared_ptr<BaseItemViewsHolder>& vh) {
    // Read before the callback, which may change the list; Update retries the row only if it still
    // shows this index.
    const int index = vh->ItemIndex();
    const bool filled =
        CallRowCallback("fill", index, [&] { Allowing(allowTwinPass_, [&] { UpdateViewsHolder(*vh); }); });
    if (!filled && IsAlive())
        refill_.emplace_back(vh, index);
    return filled;
}

bool VexaCore::FillQueued() {
    // Kept alive while script code runs, whatever it destroys.
    const auto self = weak_from_this().lock();
    while (!fillQueue_.empty()) {
        // Taken off the queue before any callback: one that scrolls or resizes the list runs a
        // nested pass, which drains this same queue, and the outer loop then finds it shorter or
        // empty.
        const std::shared_ptr<BaseItemViewsHolder> vh = std::move(fillQueue_.front());
        fillQueue_.pop_front();
        if (!IsShown(vh.get()))
            continue;
        if (!vh->announced_) {
            // Set first, so that a nested pass does not announce the row a second time.
            vh->announced_ = true;
            CallRowCallback("create", vh->ItemIndex(), [&] { OnViewsHolderCreated(*vh); });
            if (!IsAlive())
                break;
            // The create callback may itself have caused the row to be recycled.
            if (!IsShown(vh.get()))
                continue;
        }
        Fill(vh);
        if (!IsAlive())
            break;
    }
    if (IsAlive())
        return true;
    fillQueue_.clear();
    return false;
}

void VexaCore::HideViewsHolder(BaseItemViewsHolder& vh) {
    if (RectTransform* r = vh.root.Get())
        r->gameObject()->SetActive(false);
}

bool VexaCore::IsRecyclable(BaseItemViewsHolder&, int, double) {
    return true;
}

void VexaCore::ComputeVisibility(bool refreshAll) {
    if (!items_)
        return;
    PlaceContent();
    const BaseParams& p = BaseParameters();
    const int n = items_->itemsCount();
    const double padStart = p.IsHorizontal() ? p.ContentPadding.left : p.ContentPadding.top;
    // The viewport in content coordinates. With an inset of -250, a viewport of 500 and rows of
    // 100 without spacing or padding it covers 250 to 750: IndexAtOffset gives 2, and the loop
    // goes on to item 7, which starts at 700, while item 8 starts at 800.
    const double viewStart = -insetStart_;
    const double viewEnd = viewStart + viewportSize_;
    int first = n > 0 ? items_->IndexAtOffset(viewStart - padStart, p.ContentSpacing) : 0;
    // first equals n when the view begins beyond the last item and its spacing; last is then n - 1
    // and the window is empty.
    first = std::clamp(first, 0, n);
    int last = first - 1;
    while (last + 1 < n && ItemStart(last + 1) < viewEnd)
        ++last;

    // The window is built without running script code: holders that leave
    // are recycled, and new ones announced and filled, once it is committed.
    HolderList leaving;
    HolderList kept;
    for (const auto& vh : *visible_) {
        const int index = vh->ItemIndex();
        if (index < first || index > last || index >= n)
            leaving.push_back(vh);
        else
            kept.push_back(vh);
    }
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a->ItemIndex() < b->ItemIndex(); });
    HolderList window;
    window.reserve(static_cast<size_t>(std::max(0, last - first + 1)));
    HolderList toFill;
    std::exception_ptr failure;
    size_t k = 0;
    for (int i = first; i <= last; ++i) {
        // A kept row with an index already passed is a second holder of one item, since the kept
        // rows are sorted and lie within the window; it leaves.
        while (k < kept.size() && kept[k]->ItemIndex() < i)
            leaving.push_back(kept[k++]);
        if (k < kept.size() && kept[k]->ItemIndex() == i) {
            window.push_back(kept[k++]);
            // Rows that stay keep their contents unless a refresh is asked for; rows taken from
            // the pool or created are filled in any case.
            if (refreshAll)
                toFill.push_back(window.back());
            continue;
        }
        std::shared_ptr<BaseItemViewsHolder> vh;
        const double size = items_->SizeOf(i);
        // The pool is searched from the front, so a row put there by InsertItemWithViewsHolder is
        // tried before the rest.
        for (auto it = bin_.begin(); it != bin_.end(); ++it) {
            if (IsRecyclable(**it, i, size)) {
                vh = *it;
                bin_.erase(it);
                break;
            }
        }
        if (!vh) {
            try {
                vh = CreateViewsHolder(i);
            } catch (...) {
                // Nothing is lost: the window ends here, is committed, and the error goes on after the pass.
                failure = std::current_exception();
                break;
            }
            // Has FillQueued run the create callback before the first fill. A pooled row skips
            // this and keeps its mark.
            if (vh)
                vh->announced_ = false;
        }
        if (!vh)
            continue;
        vh->SetItemIndex(i);
        vh->itemIndexInView = i;
        if (RectTransform* r = vh->root.Get(); r && !r->gameObject()->ActiveSelf())
            r->gameObject()->SetActive(true);
        window.push_back(vh);
        toFill.push_back(vh);
    }
    while (k < kept.size())
        leaving.push_back(kept[k++]);
    *visible_ = std::move(window);  // the same list object, new contents
    for (const auto& vh : *visible_)
        PlaceHolder(*vh);
    for (auto& vh : toFill) {
        // A row may still be queued by an outer pass that is in the middle of its callbacks;
        // queueing it twice would fill it twice.
        if (std::find(fillQueue_.begin(), fillQueue_.end(), vh) == fillQueue_.end())
            fillQueue_.push_back(std::move(vh));
    }
    // Leaving rows are hidden and pooled before the first fill. A false from either call means
    // that the adapter was destroyed, so neither the error nor the events below follow.
    if (!RecycleAll(leaving) || !FillQueued())
        return;
    if (failure)
        std::rethrow_exception(failure);
    if (twinPassRequested_)
        RunTwinPass();
    NotifyScrollPosition();
}

void VexaCore::RunTwinPass() {
    // Rows filled in the twin pass may ask for another; a few rounds settle any list.
    for (int round = 0; round < 4 && twinPassRequested_ && IsAlive(); ++round) {
        // Both flags are cleared before the work, so a request made by a row filled in this round
        // counts for the next one.
        twinPassRequested_ = false;
        const bool endEdge = twinPassEndEdge_;
        twinPassEndEdge_ = false;
        // Measured with the old sizes, as is needed to restore the end edge below.
        const double insetEnd = ContentVirtualInsetFromViewportEnd();
        const HolderList snapshot = *visible_;
        // All layouts are rebuilt before the rects are read, and the loops use a copy because the
        // size callback could alter visible_.
        for (const auto& vh : snapshot) {
            if (RectTransform* r = vh->root.Get())
                Engine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(r);
        }
        for (const auto& vh : snapshot) {
            OnItemHeightChangedPreTwinPass(*vh);
            if (RectTransform* r = vh->root.Get()) {
                const Engine::Rect own = r->rect();
                items_->SetSize(vh->ItemIndex(), IsHorizontal() ? own.width : own.height);
            }
        }
        // Puts the end of the content back where it was: with a viewport of 500 and content grown
        // from 2000 to 2050, an inset of -300 has an end inset of -1200 and becomes 500 + 1200 -
        // 2050 = -350.
        if (endEdge)
            insetStart_ = viewportSize_ - insetEnd - ContentSize();
        // During a drag the content may lie beyond an edge on purpose, and clamping would pull it
        // out from under the pointer.
        if (!_IsDragging)
            ClampInset();
        ComputeVisibility(false);
    }
    twinPassRequested_ = false;
}

void VexaCore::ScheduleComputeVisibilityTwinPass(bool preferContentEndEdgeStationaryIfSizeChanges) {
    if (allowTwinPass_ == 0) {
        strayTwinPass_ = true;  // reported and dropped early in the next frame
        return;
    }
    twinPassRequested_ = true;
    // One row asking for the end edge decides for the whole pass.
    twinPassEndEdge_ = twinPassEndEdge_ || preferContentEndEdgeStationaryIfSizeChanges;
}

void VexaCore::OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder&, int, bool, int) {}
void VexaCore::OnItemHeightChangedPreTwinPass(BaseItemViewsHolder&) {}
void VexaCore::OnItemSizeChanged(BaseItemViewsHolder&) {}

void VexaCore::RebuildLayoutDueToScrollViewSizeChange() {
    if (!initialized_)
        return;
    ClampInset();
    ComputeVisibility(true);
}

void VexaCore::NotifyScrollPosition() {
    const double position = GetNormalizedPosition();
    if (position != lastReportedPosition_) {
        // Stored before the event, so a listener that starts another pass at the same position
        // gets no second call.
        lastReportedPosition_ = position;
        ScrollPositionChanged.Invoke(position);
    }
}

// --- counts -------------------------------------------------------------------

void VexaCore::ChangeItemsCount(ItemCountChangeMode mode, int count, int index, bool endEdge,
                                bool keepVelocity) {
    switch (mode) {
        case ItemCountChangeMode::RESET:
            ResetItems(count, endEdge, keepVelocity);
            break;
        case ItemCountChangeMode::INSERT:
            InsertItems(index, count, endEdge, keepVelocity);
            break;
        case ItemCountChangeMode::REMOVE:
            RemoveItems(index, count, endEdge, keepVelocity);
            break;
    }
}

void VexaCore::Refresh(bool endEdge, bool keepVelocity) {
    ResetItems(GetItemsCount(), endEdge, keepVelocity);
}

void VexaCore::ResetItems(int count, bool endEdge, bool keepVelocity) {
    if (!initialized_)
        throw std::runtime_error("Vexa: ResetItems before Init");
    count = std::clamp(count, 0, kMaxItems);
    const int previous = items_->itemsCount();
    const double insetEnd = ContentVirtualInsetFromViewportEnd();
    // Drops the sizes set for particular items, so the end edge is later computed from default
    // sizes. The new count is in place, and visible_ is empty, before a hide callback runs.
    items_->Reset(count);
    HolderList leaving;
    leaving.swap(*visible_);
    if (count != previous)
        CountChanged(previous);
    if (!RecycleAll(leaving))
        return;
    if (!keepVelocity)
        velocity_ = Vector2(0, 0);
    if (endEdge)
        insetStart_ = viewportSize_ - insetEnd - ContentSize();
    ClampInset();
    ComputeVisibility(true);
    if (IsAlive())
        ItemsRefreshed.Invoke(previous, count);
}

void VexaCore::CountChanged(int) {
    // A snap under way aims at an item of the old count: it stops where it
    // is, without a report, and the list is placed within its new bounds.
    Snapper8* snapper = BaseParameters().Snapper.Get();
    if (!snapper || !snapper->SnappingInProgress())
        return;
    snapper->CancelSnappingIfInProgress();
    animation_ = Animation{};
    // Goes with the animation: with none running, StepAnimation would not clear it and the snapper
    // would stay shut out.
    _SkipComputeVisibilityInUpdateOrOnScroll = false;
}

void VexaCore::InsertItems(int index, int count, bool endEdge, bool keepVelocity) {
    if (!initialized_)
        throw std::runtime_error("Vexa: InsertItems before Init");
    const int previous = items_->itemsCount();
    if (count <= 0 || index < 0 || index > previous)
        return;
    count = std::min(count, kMaxItems - previous);
    const double insetEnd = ContentVirtualInsetFromViewportEnd();
    items_->Insert(index, count);
    CountChanged(previous);
    std::vector<std::pair<std::shared_ptr<BaseItemViewsHolder>, int>> shifted;
    for (const auto& vh : *visible_) {
        const int old = vh->ItemIndex();
        if (old >= index) {
            // Rows take their new index before the callbacks run. Inserting 2 items at 3 turns row
            // 3 into row 5 and leaves row 2; the old index is kept for the callback.
            vh->SetItemIndex(old + count);
            vh->itemIndexInView = old + count;
            shifted.emplace_back(vh, old);
        }
    }
    if (!NotifyShifted(shifted, true, index))
        return;
    if (!keepVelocity)
        velocity_ = Vector2(0, 0);
    if (endEdge)
        insetStart_ = viewportSize_ - insetEnd - ContentSize();
    ClampInset();
    ComputeVisibility(false);
    if (IsAlive())
        ItemsRefreshed.Invoke(previous, items_->itemsCount());
}

bool VexaCore::NotifyShifted(const std::vector<std::pair<std::shared_ptr<BaseItemViewsHolder>, int>>& shifted,
                             bool wasInsert, int index) {
    const int count = items_->itemsCount();
    for (const auto& entry : shifted) {
        const std::shared_ptr<BaseItemViewsHolder>& vh = entry.first;
        const int old = entry.second;
        // A callback that changed the list has laid it out anew: the others are past.
        if (!IsShown(vh.get()) || items_->itemsCount() != count)
            break;
        CallRowCallback("index change", vh->ItemIndex(), [&] {
            Allowing(allowTwinPass_,
                     [&] { OnItemIndexChangedDueInsertOrRemove(*vh, old, wasInsert, index); });
        });
        if (!IsAlive())
            return false;
    }
    return true;
}

void VexaCore::RemoveItems(int index, int count, bool endEdge, bool keepVelocity) {
    if (!initialized_)
        throw std::runtime_error("Vexa: RemoveItems before Init");
    const int previous = items_->itemsCount();
    if (count <= 0 || index < 0 || index >= previous)
        return;
    count = std::min(count, previous - index);
    const double insetEnd = ContentVirtualInsetFromViewportEnd();
    HolderList kept;
    HolderList leaving;
    std::vector<std::pair<std::shared_ptr<BaseItemViewsHolder>, int>> shifted;
    for (const auto& vh : *visible_) {
        const int old = vh->ItemIndex();
        // Removing 2 items at 3 sends rows 3 and 4 away and turns row 5 into row 3.
        if (old >= index && old - index < count) {
            leaving.push_back(vh);
            continue;
        }
        if (old >= index) {
            vh->SetItemIndex(old - count);
            vh->itemIndexInView = old - count;
            shifted.emplace_back(vh, old);
        }
        kept.push_back(vh);
    }
    *visible_ = std::move(kept);
    // Rows and sizes are both renumbered before the hide and index callbacks, so these see the new
    // list.
    items_->Remove(index, count);
    CountChanged(previous);
    if (!RecycleAll(leaving) || !NotifyShifted(shifted, false, index))
        return;
    if (!keepVelocity)
        velocity_ = Vector2(0, 0);
    if (endEdge)
        insetStart_ = viewportSize_ - insetEnd - ContentSize();
    ClampInset();
    ComputeVisibility(false);
    if (IsAlive())
        ItemsRefreshed.Invoke(previous, items_->itemsCount());
}

void VexaCore::RemoveItemWithViewsHolder(BaseItemViewsHolder* viewsHolder, bool steal, bool endEdge) {
    if (!viewsHolder)
        throw std::invalid_argument("Vexa: RemoveItemWithViewsHolder needs a views holder");
    const int index = viewsHolder->ItemIndex();
    if (steal) {
        std::erase_if(*visible_, [&](const auto& vh) { return vh.get() == viewsHolder; });
        viewsHolder->root.Reset();
    }
    RemoveItems(index, 1, endEdge, false);
}

void VexaCore::InsertItemWithViewsHolder(const std::shared_ptr<BaseItemViewsHolder>& viewsHolder, int atIndex,
                                         bool endEdge) {
    if (!viewsHolder)
        throw std::invalid_argument("Vexa: InsertItemWithViewsHolder needs a views holder");
    bin_.insert(bin_.begin(), viewsHolder);
    InsertItems(atIndex, 1, endEdge, false);
}

float VexaCore::RequestChangeItemSizeAndUpdateLayout(BaseItemViewsHolder* withVH, float requestedSize,
                                                     bool itemEndEdgeStationary, bool computeVisibility) {
    if (!withVH)
        throw std::invalid_argument("Vexa: RequestChangeItemSizeAndUpdateLayout needs a views holder");
    const float size = RequestChangeItemSizeAndUpdateLayout(withVH->ItemIndex(), requestedSize,
                                                            itemEndEdgeStationary, computeVisibility);
    OnItemSizeChanged(*withVH);
    return size;
}

float VexaCore::RequestChangeItemSizeAndUpdateLayout(int itemIndex, float requestedSize,
                                                     bool itemEndEdgeStationary, bool computeVisibility) {
    if (!std::isfinite(requestedSize))
        throw std::invalid_argument("Vexa: RequestChangeItemSizeAndUpdateLayout needs a finite size");
    if (!items_ || itemIndex < 0 || itemIndex >= items_->itemsCount())
        return requestedSize;
    const double old = items_->SizeOf(itemIndex);
    items_->SetSize(itemIndex, requestedSize);
    // Growth from 100 to 150 moves the inset by -50, which keeps the item's end in place and lets
    // its start move back. The stored size is read again because SetSize may have raised the
    // request to the minimum.
    if (itemEndEdgeStationary)
        insetStart_ -= items_->SizeOf(itemIndex) - old;
    PlaceContent();
    for (const auto& vh : *visible_)
        PlaceHolder(*vh);
    if (computeVisibility)
        ComputeVisibility(false);
    return requestedSize;
}

void VexaCore::SetViewsHolderEnabled(BaseItemViewsHolder* vh, bool enabled) {
    if (vh && vh->root)
        vh->root->gameObject()->SetActive(enabled);
}

bool VexaCore::IsViewsHolderEnabled(BaseItemViewsHolder* vh) const {
    return vh && vh->root && vh->root->gameObject()->ActiveSelf();
}

// --- queries ----------------------------------------------------------------

BaseItemViewsHolder* VexaCore::GetItemViewsHolder(int vhIndex) const {
    return vhIndex >= 0 && vhIndex < static_cast<int>(visible_->size())
               ? (*visible_)[static_cast<size_t>(vhIndex)].get()
               : nullptr;
}

BaseItemViewsHolder* VexaCore::GetItemViewsHolderIfVisible(int withItemIndex) const {
    for (const auto& vh : *visible_) {
        if (vh->ItemIndex() == withItemIndex)
            return vh.get();
    }
    return nullptr;
}

BaseItemViewsHolder* VexaCore::GetItemViewsHolderIfVisible(const RectTransform* withRoot) const {
    if (!withRoot)
        return nullptr;
    for (const auto& vh : *visible_) {
        if (vh->root.Get() == withRoot)
            return vh.get();
    }
    return nullptr;
}

double VexaCore::GetNormalizedPosition() const {
    auto& self = const_cast<VexaCore&>(*this);
    const bool horizontal = self.IsHorizontal();
    const double scrollable = ContentSize() - viewportSize_;
    // Content that fits reports its start, which is 0 on a horizontal list and 1 on a vertical
    // one, where 1 is the top.
    if (scrollable <= 0)
        return horizontal ? 0.0 : 1.0;
    // An inset of -375 with 1500 to scroll is a progress of 0.25, reported as 0.25 horizontally
    // and 0.75 vertically. The clamp hides a pull beyond an edge from listeners.
    const double progress = std::clamp(-insetStart_ / scrollable, 0.0, 1.0);
    return horizontal ? progress : 1.0 - progress;
}

void VexaCore::SetNormalizedPosition(double normalizedPosition) {
    if (!std::isfinite(normalizedPosition))
        throw std::invalid_argument("Vexa: SetNormalizedPosition needs a finite position");
    const double scrollable = ContentSize() - viewportSize_;
    if (scrollable <= 0)
        return;
    const double progress = IsHorizontal() ? normalizedPosition : 1.0 - normalizedPosition;
    // The position is not limited to 0..1, so on a horizontal list 1.1 puts the content past its
    // end.
    insetStart_ = -progress * scrollable;
    ComputeVisibility(false);
}

double VexaCore::GetVirtualAbstractNormalizedScrollPosition() const {
    const double scrollable = ContentSize() - viewportSize_;
    // Runs from 0 at the start to 1 at the end on both axes, and beyond them during a pull.
    return scrollable > 0 ? -insetStart_ / scrollable : 0.0;
}

double VexaCore::SetVirtualAbstractNormalizedScrollPosition(double pos, bool computeVisibilityNow,
                                                            bool& looped, bool keepVelocity) {
    if (!std::isfinite(pos))
        throw std::invalid_argument("Vexa: the scroll position must be finite");
    looped = false;
    const double scrollable = ContentSize() - viewportSize_;
    if (!keepVelocity)
        velocity_ = Vector2(0, 0);
    if (scrollable <= 0)
        return 0;
    insetStart_ = -pos * scrollable;
    if (computeVisibilityNow)
        ComputeVisibility(false);
    else
        PlaceContent();
    return pos;
}

double VexaCore::GetItemVirtualInsetFromParentStart(int itemIndex) const {
    return items_ && itemIndex >= 0 && itemIndex < items_->itemsCount() ? insetStart_ + ItemStart(itemIndex)
                                                                        : 0;
}

float VexaCore::GetItemRealInsetFromParentStart(const RectTransform* withRoot) const {
    const BaseItemViewsHolder* vh = GetItemViewsHolderIfVisible(withRoot);
    return vh ? static_cast<float>(insetStart_ + ItemStart(vh->ItemIndex())) : 0.0f;
}

float VexaCore::GetItemRealInsetFromParentEnd(const RectTransform* withRoot) const {
    const BaseItemViewsHolder* vh = GetItemViewsHolderIfVisible(withRoot);
    if (!vh)
        return 0;
    return static_cast<float>(viewportSize_ -
                              (insetStart_ + ItemStart(vh->ItemIndex()) + items_->SizeOf(vh->ItemIndex())));
}

float VexaCore::ConvertViewportLocalPointToViewportLongitudinalPointStart0End1(Vector2 local) {
    RectTransform* view = Viewport();
    if (!view)
        return 0;
    const Engine::Rect r = view->rect();
    if (IsHorizontal())
        return r.width > 0 ? (local.x - r.xMin()) / r.width : 0;
    // Local y grows upward, so the distance is taken from yMax and the top gives 0.
    return r.height > 0 ? (r.yMax() - local.y) / r.height : 0;
}

AbstractViewsHolder* VexaCore::GetViewsHolderClosestToViewportLongitudinalNormalizedAbstractPoint(
    float viewportPoint01, float itemPoint01, float& distance) {
    AbstractViewsHolder* best = nullptr;
    distance = std::numeric_limits<float>::max();
    const double target = viewportPoint01 * viewportSize_;
    for (const auto& vh : *visible_) {
        const int i = vh->ItemIndex();
        // With a viewport of 500 and both points at 0.5 the target is 250; a row of 100 that
        // starts at 180 in the viewport has its point at 230, which is 20 away. The strict
        // comparison lets the earlier row win a tie.
        const double at = insetStart_ + ItemStart(i) + itemPoint01 * items_->SizeOf(i);
        const float d = static_cast<float>(std::fabs(at - target));
        if (d < distance) {
            distance = d;
            best = vh.get();
        }
    }
    return best;
}

// --- scrolling ----------------------------------------------------------------

double VexaCore::TargetInsetFor(int itemIndex, float offset, float pivot) const {
    const int n = items_ ? items_->itemsCount() : 0;
    if (n == 0)
        return RestInsetStart();
    itemIndex = std::clamp(itemIndex, 0, n - 1);
    // The inset at which the item's pivot point meets the offset point of the viewport. For a
    // viewport of 500, both at 0.5, and an item of 100 that starts at 1000 it is 250 - 1050 =
    // -800. The clamp below stops items near the ends short of that point.
    const double wanted = offset * viewportSize_ - (ItemStart(itemIndex) + pivot * items_->SizeOf(itemIndex));
    const double size = ContentSize();
    if (size <= viewportSize_)
        return RestInsetStart();
    return std::clamp(wanted, viewportSize_ - size, 0.0);
}

void VexaCore::ScrollTo(int itemIndex, float offset, float pivot) {
    if (!initialized_)
        throw std::runtime_error("Vexa: ScrollTo before Init");
    if (!std::isfinite(offset) || !std::isfinite(pivot))
        throw std::invalid_argument("Vexa: ScrollTo needs finite numbers");
    // An animation left running would overwrite the new inset in the next Update.
    CancelAnimationsIfAny();
    StopMovement();
    insetStart_ = TargetInsetFor(itemIndex, offset, pivot);
    ComputeVisibility(false);
}

bool VexaCore::SmoothScrollTo(int itemIndex, float duration, float offset, float pivot,
                              std::function<bool(float)> onProgress, bool overrideCurrent) {
    if (!initialized_)
        throw std::runtime_error("Vexa: SmoothScrollTo before Init");
    if (!std::isfinite(duration) || !std::isfinite(offset) || !std::isfinite(pivot))
        throw std::invalid_argument("Vexa: SmoothScrollTo needs finite numbers");
    if (animation_.running && !overrideCurrent)
        return false;
    // Nothing moves yet: a later Update takes the first step, with time measured from this call.
    animation_ = Animation{true,
                           itemIndex,
                           std::max(0.0f, duration),
                           offset,
                           pivot,
                           insetStart_,
                           Engine::Time::RealtimeSinceStartup(),
                           false,
                           std::move(onProgress)};
    _SkipComputeVisibilityInUpdateOrOnScroll = true;
    return true;
}

void VexaCore::StepAnimation() {
    if (!animation_.stoppedMovement) {
        animation_.stoppedMovement = true;
        StopMovement();
    }
    const double elapsed = Engine::Time::RealtimeSinceStartup() - animation_.started;
    const float t =
        animation_.duration <= 0 ? 1.0f : static_cast<float>(std::min(1.0, elapsed / animation_.duration));
    // Worked out anew at each step, since rows measured on the way change the sizes before the
    // target.
    const double target = TargetInsetFor(animation_.itemIndex, animation_.offset, animation_.pivot);
    // Slow at both ends: t = 0.25 gives 0.0625 * 2.5, about 0.156, and t = 0.5 gives 0.5.
    const double eased = t * t * (3 - 2 * t);
    insetStart_ = animation_.startInset + (target - animation_.startInset) * eased;
    ComputeVisibility(false);
    bool goOn = t < 1;
    // Called through a copy, because the callback may replace or clear animation_.onProgress while
    // it runs.
    if (auto progress = animation_.onProgress) {
        // The callback may start another animation; that one stands.
        const int before = animation_.itemIndex;
        const double started = animation_.started;
        const bool keep = progress(t);
        if (animation_.started != started || animation_.itemIndex != before)
            return;
        goOn = goOn && keep;
    }
    if (!goOn) {
        animation_.running = false;
        animation_.onProgress = nullptr;
        _SkipComputeVisibilityInUpdateOrOnScroll = false;
    }
}

void VexaCore::CancelAnimationsIfAny() {
    animation_.running = false;
    animation_.onProgress = nullptr;
    _SkipComputeVisibilityInUpdateOrOnScroll = false;
    CancelSnapping();
}

void VexaCore::CancelSnapping() {
    if (Snapper8* snapper = BaseParameters().Snapper.Get())
        snapper->CancelSnappingIfInProgress();
}

// --- drags ------------------------------------------------------------------

void VexaCore::MoveContent(double delta) {
    insetStart_ += delta;
    ComputeVisibility(false);
}

bool VexaCore::Drag(double delta, AllowContentOutsideBoundsMode mode, bool cancelSnappingIfAny,
                    double VexaSize) {
    BaseParams& p = BaseParameters();
    if (p.lockVexaState == EVexaState::Lock)
        return false;
    if (!std::isfinite(delta))
        return false;
    const double original = delta;
    // The edge that this move pulls inward: the start for a positive delta, the end for a negative
    // one. newPull is the gap there after the full move, so an inset of -30 and a delta of 50 give
    // 20, and a value below 0 means that the edge stays out of view.
    const double inset = delta > 0 ? insetStart_ : ContentVirtualInsetFromViewportEnd();
    const double amount = std::fabs(delta);
    const double newPull = amount + inset;
    bool allowOutside = true;
    double multiplier = 1;
    auto report = [&](bool flag, double progress) {
        if (outsideFunc)
            outsideFunc(flag, progress);
    };
    if (newPull < 0) {
        p.lockDir = ELockDir::None;
        allowOutside = mode != AllowContentOutsideBoundsMode::DO_NOT_ALLOW;
        if (p.outSideType != EOutSideType::None) {
            const float safe = Engine::Screen::SafeArea().height;
            const float remaining =
                static_cast<float>(std::fabs(newPull)) - static_cast<float>(VexaSize - safe);
            if (remaining != lastPullDistance) {
                const float v = AxisVelocity();
                const double x = remaining >= p.outsideArea ? 1.0 : remaining / p.outsideArea;
                switch (p.outSideType) {
                    case EOutSideType::Up:
                        if (v > 0) {
                            lastPullDistance = remaining;
                            report(true, x);
                        }
                        break;
                    case EOutSideType::Down:
                        if (v < 0) {
                            lastPullDistance = remaining;
                            report(false, x);
                        }
                        break;
                    case EOutSideType::Both:
                        lastPullDistance = remaining;
                        report(v <= 0, x);
                        break;
                    case EOutSideType::None:
                        break;
                }
            }
        }
    } else {
        // Once an Up pull has reached outsideArea, further pulling is refused until a move that
        // keeps the edge out of view, or OnEndDrag with inertia on, lifts the lock.
        if (p.lockDir == ELockDir::Up)
            return false;
        p.lockDir = ELockDir::None;
        AllowContentOutsideBoundsMode effective = mode;
        if (effective == AllowContentOutsideBoundsMode::ALLOW_IF_OUTSIDE_AMOUNT_SHRINKS && newPull == inset)
            effective = AllowContentOutsideBoundsMode::DO_NOT_ALLOW;
        if (effective == AllowContentOutsideBoundsMode::DO_NOT_ALLOW) {
            if (inset >= 0)
                return false;
            // Shortens the move to end at the edge: an inset of -30 and a delta of 50 leave 30. An
            // edge already in view allows nothing.
            delta = (delta > 0 ? 1 : -1) * std::min(amount, -inset);
            allowOutside = false;
        } else {
            allowOutside = true;
            // The further the content is pulled, the less it follows: with a viewport of 500, an
            // inset of 100 and a pullElasticity of 0.3 the factor is 0.8 * 0.3 = 0.24, so a delta
            // of 50 moves 12. The move that first crosses the edge is not damped, and the 1e-6
            // avoids a division by zero.
            if (inset >= 0 && p.effects.elasticMovement)
                multiplier =
                    (1 - std::min(1.0, inset / std::max(1e-6, viewportSize_))) * p.effects.pullElasticity;
        }
        if (p.outSideType != EOutSideType::None && newPull != lastPullDistance) {
            switch (p.outSideType) {
                case EOutSideType::Up:
                    if (original > 0) {
                        lastPullDistance = newPull;
                        if (newPull >= p.outsideArea) {
                            p.lockDir = ELockDir::Up;
                            report(true, 1);
                        } else {
                            report(true, newPull / p.outsideArea);
                        }
                    }
                    break;
                case EOutSideType::Down:
                    if (original < 0) {
                        lastPullDistance = newPull;
                        report(false, newPull >= p.outsideArea ? 1.0 : newPull / p.outsideArea);
                    }
                    break;
                case EOutSideType::Both:
                    lastPullDistance = newPull;
                    if (newPull >= p.outsideArea)
                        report(original > 0, 1);
                    else
                        report(original < 0, newPull / p.outsideArea);
                    break;
                case EOutSideType::None:
                    break;
            }
        }
    }
    double move = multiplier * delta;
    if (!allowOutside) {
        const double size = ContentSize();
        const double low = size <= viewportSize_ ? RestInsetStart() : viewportSize_ - size;
        const double high = size <= viewportSize_ ? RestInsetStart() : 0.0;
        // The bounds are widened to the present inset, so a list already pulled outside can move
        // back step by step but not further out. With bounds of -1500 and 0 and an inset of 40, a
        // move of 10 comes to 0 and a move of -10 leads to 30.
        const double target =
            std::clamp(insetStart_ + move, std::min(low, insetStart_), std::max(high, insetStart_));
        move = target - insetStart_;
    }
    if (cancelSnappingIfAny)
        CancelSnapping();
    if (move == 0)
        return false;
    MoveContent(move);
    return true;
}

void VexaCore::HandRivseVexa(bool isUp) {
    // One call moves by a hundredth of ScrollSensivity, toward the start of the list for isUp.
    const double delta = (isUp ? 0.01 : -0.01) * static_cast<double>(BaseParameters().ScrollSensivity);
    Drag(delta, AllowContentOutsideBoundsMode::DO_NOT_ALLOW, true);
}

bool VexaCore::ScrollByAbstractDelta(float abstractDeltaInCTSpace) {
    return Drag(abstractDeltaInCTSpace, AllowContentOutsideBoundsMode::DO_NOT_ALLOW, true);
}

bool VexaCore::LocalPointer(const PointerEventData& e, Vector2& out) {
    RectTransform* view = Viewport();
    if (!view)
        return false;
    return Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, e.position,
                                                                            e.pressEventCamera(), out);
}

Engine::GameObject* VexaCore::ParentDragHandler() {
    Engine::Transform* parent = transform() ? transform()->Parent() : nullptr;
    // The search begins at the parent, since from its own object it could return this adapter.
    return parent ? ExecuteEvents::GetEventHandler(EventTriggerType::BeginDrag, parent->gameObject())
                  : nullptr;
}

void VexaCore::OnInitializePotentialDrag(PointerEventData& eventData) {
    Vector2 local;
    // OnBeginDrag starts from this point, so the first OnDrag includes the distance covered before
    // the drag was recognised, and OnEndDrag measures the whole gesture from it.
    if (LocalPointer(eventData, local))
        potentialDragStart_ = local;
}

void VexaCore::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left)
        return;
    BaseParams& p = BaseParameters();
    parentCaptured_ = false;
    if (p.ForwardDragToParents) {
        if (Engine::GameObject* parent = ParentDragHandler()) {
            const Vector2 move = e.position - e.pressPosition;
            const Vector2 d = move.x == 0 && move.y == 0 ? e.delta : move;
            const double sign = AxisSign();
            const float along = IsHorizontal() ? d.x : d.y;
            // With a sign of 1, a drag of (3, 8) gives 8 - 3 = 5 and goes to the parent, while (8,
            // 3) gives -5 and stays; a sign of -1 turns this around. Equal parts go to the parent.
            bool capture = !p.DragEnabled || (std::fabs(d.y) - std::fabs(d.x)) * sign >= 0;
            if (!capture && p.ForwardDragSameDirectionAtBoundary) {
                const double towardStart = along * sign;  // positive: content toward its start
                // An edge counts as reached from 3 units before it, so a drag that can hardly move
                // this list goes to the parent.
                capture = towardStart > 0 ? insetStart_ > -3 : ContentVirtualInsetFromViewportEnd() > -3;
            }
            // On a drag toward the end, a parent list with more than 3 units left to scroll there
            // moves before this one.
            if (!capture && p.ForwrdDragPriorityParent && along * sign < 0) {
                for (auto* c : parent->GetComponents<VexaCore>()) {
                    if (c->IsInitialized() && c->ContentVirtualInsetFromViewportEnd() < -3)
                        capture = true;
                }
            }
            if (capture) {
                // OnDrag and OnEndDrag forward the rest of the gesture while this is set. The
                // parent gets InitializePotentialDrag first, because a parent list starts its drag
                // from the point recorded there.
                parentCaptured_ = true;
                parentHandler_ = parent;
                ExecuteEvents::Execute(parent, e, EventTriggerType::InitializePotentialDrag);
                ExecuteEvents::Execute(parent, e, EventTriggerType::BeginDrag);
                return;
            }
        }
    }
    if (!IsActiveAndEnabled() || !p.DragEnabled)
        return;
    lastDragPosition_ = potentialDragStart_;
    velocity_ = Vector2(0, 0);
    _IsDragging = true;
    lastDragTime_ = Engine::Time::RealtimeSinceStartup();
    releasing_ = false;
    // Working copies for this gesture: OnEndDrag and LateUpdate can clear them without touching
    // the parameters.
    outsideFunc = p.outsideBoundsCallback;
    speedFunc = p.speedEndCallback;
}

void VexaCore::OnDrag(PointerEventData& e) {
    if (parentCaptured_) {
        if (Engine::GameObject* parent = parentHandler_.Get())
            ExecuteEvents::Execute(parent, e, EventTriggerType::Drag);
        return;
    }
    if (!_IsDragging || e.button != PointerEventData::InputButton::Left)
        return;
    BaseParams& p = BaseParameters();
    Vector2 now;
    if (!LocalPointer(e, now))
        return;
    const double along = IsHorizontal() ? now.x - lastDragPosition_.x : now.y - lastDragPosition_.y;
    const double delta = along * AxisSign();
    const bool loops = p.effects.loopItems && ContentSize() > viewportSize_;
    const auto mode = p.effects.elasticMovement || loops ? AllowContentOutsideBoundsMode::ALLOW
                                                         : AllowContentOutsideBoundsMode::DO_NOT_ALLOW;
    Drag(delta, mode, true);
    const double time = Engine::Time::RealtimeSinceStartup();
    if (p.effects.inertia) {
        double dt = time - lastDragTime_;
        if (dt <= 0)
            dt = Engine::Time::UnscaledDeltaTime();
        // A move under 1 counts as a pointer at rest. Otherwise 12 units in 0.016 seconds give
        // 750, turned back into the axis direction by the sign.
        float v = std::fabs(delta) < 1 || dt <= 0 ? 0.0f : static_cast<float>(delta / dt * AxisSign());
        v = std::clamp(v, -p.effects.maxSpeed, p.effects.maxSpeed);
        SetAxisVelocity(v);
    }
    lastDragPosition_ = now;
    lastDragTime_ = time;
}

void VexaCore::OnEndDrag(PointerEventData& e) {
    // LateUpdate needs this to spring back, snap and run down the fling, so it is raised ahead of
    // the early returns.
    needRun = true;
    if (e.button != PointerEventData::InputButton::Left)
        return;
    if (parentCaptured_) {
        parentCaptured_ = false;
        if (Engine::GameObject* parent = parentHandler_.Get())
            ExecuteEvents::Execute(parent, e, EventTriggerType::EndDrag);
        return;
    }
    _IsDragging = false;
    BaseParams& p = BaseParameters();
    if (!IsActiveAndEnabled() || !p.DragEnabled)
        return;
    // A pull that reached outsideArea runs updateCallback, and dropping outsideFunc silences the
    // progress reports until the next drag.
    if (lastPullDistance >= p.outsideArea) {
        if (auto update = p.updateCallback)
            update();
        outsideFunc = nullptr;
    }
    if (!p.effects.inertia)
        return;
    p.lockDir = ELockDir::None;
    Vector2 now = lastDragPosition_;
    LocalPointer(e, now);
    const double d = IsHorizontal() ? now.x - potentialDragStart_.x : now.y - potentialDragStart_.y;
    const float lastMove = std::sqrt(e.delta.x * e.delta.x + e.delta.y * e.delta.y);
    // A pointer that hardly moved in all, or that nearly stood still in its last event, ends
    // without a fling.
    if (std::fabs(d) < 0.3 || lastMove < 0.3) {
        SetAxisVelocity(0);
    } else {
        decelerationRate = -p.effects.inertiaDecelerationRate;
        decelerationA = AxisVelocity() / decelerationRate;
    }
}

void VexaCore::OnScroll(PointerEventData& e) {
    BaseParams& p = BaseParameters();
    if (_IsDragging || !p.ScrollEnabled || !initialized_)
        return;
    const Vector2 s = e.scrollDelta;
    float along = s.y;
    if (std::fabs(s.x) > std::fabs(s.y))
        along = -s.x;
    // The wheel takes over at once from a fling, an animation or a snap.
    StopMovement();
    CancelAnimationsIfAny();
    Drag(static_cast<double>(along) * p.ScrollSensivity, AllowContentOutsideBoundsMode::DO_NOT_ALLOW, true);
}

}  // namespace Com::Carrowin::Vexa::Core
