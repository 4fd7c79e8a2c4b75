/*
 * Scrolls a content rectangle inside a view by wheel, drag and scrollbar, with clamped, elastic or
 * free edges and a glide after release. Handlers and setters first bring the view's and the
 * content's bounds up to date in the view's local space, then derive a new anchored position from
 * them. LateUpdate runs the spring and the glide, then compares with the previous frame's snapshot
 * to update the bars and tell listeners. In layout, the horizontal pass sizes the viewport and the
 * vertical pass places the bars by the bounds it left. Positions computed before a first layout
 * would be wrong, so entry points force one.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/archive/ComponentRegistry.h"
#include "platform/math/Mathf.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollRectFields.h"

namespace Engine::UI {

namespace {

// Axis 0 is x and any other value y, here and in the overloads below. This one returns a reference
// so that the per-axis loops can write through it.
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(const Vector3& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
bool NotZero(Vector2 v) {
    return v.x != 0 || v.y != 0;
}
bool operator!=(const Bounds& a, const Bounds& b) {
    return !(a.center == b.center) || !(a.extents == b.extents);
}

}  // namespace

ScrollRect::ScrollRect() = default;

// The bars are left out on purpose: a slot holds the id of a listener bound to the source view,
// and a copy that shared it would unhook the source on its own destruction. Drag state, speed and
// bounds start fresh too.
ScrollRect::ScrollRect(const ScrollRect& other)
    : UIBehaviour(other),
      horizontal(other.horizontal),
      vertical(other.vertical),
      movementType(other.movementType),
      elasticity(other.elasticity),
      inertia(other.inertia),
      decelerationRate(other.decelerationRate),
      scrollSensitivity(other.scrollSensitivity),
      horizontalScrollbarVisibility(other.horizontalScrollbarVisibility),
      verticalScrollbarVisibility(other.verticalScrollbarVisibility),
      horizontalScrollbarSpacing(other.horizontalScrollbarSpacing),
      verticalScrollbarSpacing(other.verticalScrollbarSpacing),
      content_(other.content_),
      viewport_(other.viewport_),
      onValueChanged_(other.onValueChanged_) {}

// A bar can outlive the view, so its listener is taken off here; the registry must not keep a
// pointer to a destroyed element either.
ScrollRect::~ScrollRect() {
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    for (Bar* slot : {&horizontalBar_, &verticalBar_}) {
        if (Scrollbar* bar = slot->bar.Get())
            bar->onValueChanged.RemoveListener(slot->listener);
    }
}

// Swaps the bar of one axis. The old listener has to go before the slot is overwritten, since its
// id means something only to the old bar. A null bar just empties the slot.
void ScrollRect::Attach(Bar& slot, Scrollbar* bar, int axis) {
    if (Scrollbar* old = slot.bar.Get())
        old->onValueChanged.RemoveListener(slot.listener);
    slot.bar = Ref<Scrollbar>(bar);
    slot.listener = 0;
    if (bar) {
        // The listener goes with the view: a dead view's listener does nothing.
        Ref<ScrollRect> self(this);
        slot.listener = bar->onValueChanged.AddListener([self, axis](float value) {
            ScrollRect* view = self.Get();
            if (view && view->IsActiveAndEnabled())
                view->SetNormalizedPositionOn(value, axis);
        });
    }
    SetDirty();
}

void ScrollRect::SetContent(RectTransform* content) {
    content_ = Ref<RectTransform>(content);
    SetDirty();
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    viewport_ = Ref<RectTransform>(viewport);
    SetDirty();
}

// Without a viewport the component's own rectangle serves as the view. The result is null when
// neither is a RectTransform.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport_.Get())
        return v;
    return dynamic_cast<RectTransform*>(transform());
}

// A view without content counts as inactive, which lets the pointer handlers that ask this skip
// their own content check.
bool ScrollRect::IsActive() const {
    return IsAlive() && IsActiveAndEnabled() && content_.Get() != nullptr;
}

void ScrollRect::OnEnable() {
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    SetDirty();
}

// Clearing hasRebuiltLayout_ makes the next use after enabling wait for a new layout; a drag or
// glide under way is dropped rather than resumed.
void ScrollRect::OnDisable() {
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    hasRebuiltLayout_ = false;
    dragging_ = false;
    scrolling_ = false;
    velocity_ = {0, 0};
    SetDirty();
}

Transform* ScrollRect::elementTransform() const {
    return transform();
}

// Acts after layout, when sizes are final. The snapshot is taken here as well, so the next
// LateUpdate doesn't report the layout itself as a scroll.
void ScrollRect::Rebuild(CanvasUpdate executing) {
    if (executing == CanvasUpdate::PostLayout) {
        UpdateBounds();
        UpdateScrollbars({0, 0});
        UpdatePrevData();
        hasRebuiltLayout_ = true;
    }
}

void ScrollRect::SetDirty() {
    if (!IsAlive() || !IsActiveAndEnabled())
        return;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    if (auto* rect = dynamic_cast<RectTransform*>(transform()))
        LayoutRebuilder::MarkLayoutForRebuild(rect);
}

// Forces a canvas update when no layout has run since enabling. During a layout rebuild it does
// nothing, because forcing another from inside would re-enter it.
void ScrollRect::EnsureLayoutHasRebuilt() {
    if (!hasRebuiltLayout_ && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

// Sizes the viewport around the bars by trial: full size first, then narrower or lower where the
// content doesn't fit. With a vertical bar 20 wide and spacing 2, sizeDelta.x becomes -22, which
// leaves the viewport 22 narrower than its parent. The viewport is written only if an axis
// expands, which also guarantees that it exists.
void ScrollRect::SetLayoutHorizontal() {
    RectTransform* view = viewRect();
    const bool expandX = Expands(0), expandY = Expands(1);
    if (expandX || expandY) {
        // The full size first, to see whether the content fits.
        view->SetAnchorMin({0, 0});
        view->SetAnchorMax({1, 1});
        view->SetSizeDelta({0, 0});
        view->SetAnchoredPosition({0, 0});
        if (RectTransform* c = content_.Get())
            LayoutRebuilder::ForceRebuildLayoutImmediate(c);
        UpdateBounds();
    }
    Scrollbar* hBar = horizontalBar_.bar.Get();
    Scrollbar* vBar = verticalBar_.bar.Get();
    auto barRect = [](Scrollbar* bar) { return dynamic_cast<RectTransform*>(bar->transform()); };
    const float vWidth = vBar && barRect(vBar) ? barRect(vBar)->rect().width : 0;
    const float hHeight = hBar && barRect(hBar) ? barRect(hBar)->rect().height : 0;
    // Not fitting vertically: room for the vertical bar.
    if (expandY && ScrollingNeeded(1)) {
        // A narrower viewport can change the content's height, as with wrapped text, so the
        // content is laid out again before the horizontal test reads the bounds.
        view->SetSizeDelta({-(vWidth + verticalScrollbarSpacing), view->sizeDelta().y});
        if (RectTransform* c = content_.Get())
            LayoutRebuilder::ForceRebuildLayoutImmediate(c);
        UpdateBounds();
    }
    // Not fitting horizontally: room for the horizontal bar.
    if (expandX && ScrollingNeeded(0)) {
        view->SetSizeDelta({view->sizeDelta().x, -(hHeight + horizontalScrollbarSpacing)});
        UpdateBounds();
    }
    // The horizontal bar's room may have made the vertical one needed.
    if (expandY && ScrollingNeeded(1) && view->sizeDelta().x == 0 && view->sizeDelta().y < 0) {
        view->SetSizeDelta({-(vWidth + verticalScrollbarSpacing), view->sizeDelta().y});
        UpdateBounds();
    }
}

// Runs after the horizontal pass: the bar layout reads the bounds which that pass left, and the
// bounds are then measured again.
void ScrollRect::SetLayoutVertical() {
    UpdateScrollbarLayout();
    UpdateBounds();
}

// Tells whether the viewport gives up room for this axis's bar. It must be a direct child, as its
// anchors are stretched over the parent, which has to be this rectangle. An unset viewport gives
// false, so the component's own rectangle is not resized.
bool ScrollRect::Expands(int axis) const {
    const Scrollbar* bar = (axis == 0 ? horizontalBar_ : verticalBar_).bar.Get();
    const ScrollbarVisibility visibility =
        axis == 0 ? horizontalScrollbarVisibility : verticalScrollbarVisibility;
    const RectTransform* v = viewport_.Get();
    return bar && (axis == 0 ? horizontal : vertical) &&
           visibility == ScrollbarVisibility::AutoHideAndExpandViewport && v && v->Parent() == transform();
}

// UpdateBounds grows small content to the view's size, so content that fits compares as equal; the
// margin keeps rounding from showing a bar. In a view of 100, content of 100.005 needs no
// scrolling and 100.02 does.
bool ScrollRect::ScrollingNeeded(int axis) const {
    return At(contentBounds_.size(), axis) > At(viewBounds_.size(), axis) + 0.01f;
}

// The handle shows the visible share of the content and shrinks while the content is pulled past
// an edge: view 100 and content 400 give 0.25, and an offset of 20 makes it 0.2. Empty content
// gives a full handle.
void ScrollRect::UpdateScrollbars(Vector2 offset) {
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = (axis == 0 ? horizontalBar_ : verticalBar_).bar.Get();
        if (!bar)
            continue;
        const float contentSize = At(contentBounds_.size(), axis);
        const float visible = At(viewBounds_.size(), axis) - std::fabs(At(offset, axis));
        bar->SetSize(contentSize > 0 ? Mathf::Clamp01(visible / contentSize) : 1.0f);
        // Set without notifying, or the bar's listener would call SetNormalizedPositionOn, which
        // moves the content and stops its glide.
        bar->SetValueWithoutNotify(NormalizedOn(axis));
    }
}

void ScrollRect::UpdateScrollbarVisibility() {
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = (axis == 0 ? horizontalBar_ : verticalBar_).bar.Get();
        if (!bar || !bar->gameObject())
            continue;
        const ScrollbarVisibility visibility =
            axis == 0 ? horizontalScrollbarVisibility : verticalScrollbarVisibility;
        const bool show = visibility == ScrollbarVisibility::Permanent ||
                          ((axis == 0 ? horizontal : vertical) && ScrollingNeeded(axis));
        // SetActive is called on a change only, since this runs every frame.
        if (bar->gameObject()->ActiveSelf() != show)
            bar->gameObject()->SetActive(show);
    }
}

// Stretches each bar along its side. Only values along the bar's length are written, so its
// thickness and the side it sits on stay as set up.
void ScrollRect::UpdateScrollbarLayout() {
    Scrollbar* hBar = horizontalBar_.bar.Get();
    Scrollbar* vBar = verticalBar_.bar.Get();
    auto barRect = [](Scrollbar* bar) {
        return bar ? dynamic_cast<RectTransform*>(bar->transform()) : nullptr;
    };
    RectTransform* h = barRect(hBar);
    RectTransform* v = barRect(vBar);
    // A bar along the whole side, shortened by the other bar where that one shows.
    if (Expands(1) && h) {
        h->SetAnchorMin({0, h->anchorMin().y});
        h->SetAnchorMax({1, h->anchorMax().y});
        h->SetAnchoredPosition({0, h->anchoredPosition().y});
        const float room = ScrollingNeeded(1) && v ? v->rect().width + verticalScrollbarSpacing : 0;
        h->SetSizeDelta({-room, h->sizeDelta().y});
    }
    if (Expands(0) && v) {
        v->SetAnchorMin({v->anchorMin().x, 0});
        v->SetAnchorMax({v->anchorMax().x, 1});
        v->SetAnchoredPosition({v->anchoredPosition().x, 0});
        const float room = ScrollingNeeded(0) && h ? h->rect().height + horizontalScrollbarSpacing : 0;
        v->SetSizeDelta({v->sizeDelta().x, -room});
    }
}

// ---- Pointer handlers ----------------------------------------------------------------

void ScrollRect::OnScroll(EventSystems::PointerEventData& data) {
    if (!IsActive())
        return;
    // Scripts may pass their own pointer data: a wheel that is not a number
    // moves nothing (a NaN position could never be recovered).
    Vector2 delta = data.scrollDelta;
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y))
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // Wheel deltas go down for a downward scroll; content moves up for it.
    delta.y *= -1;
    // A view that scrolls one way takes the stronger wheel direction, so a sideways wheel still
    // moves a vertical list. A delta of (3, 1) is (3, -1) after the flip and ends as (0, 3).
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = ContentPosition();
    position = position + delta * ScrollSensitivity();
    // Adds the correction for the whole move, so a large wheel step stops at the edge.
    if (movementType == MovementType::Clamped)
        position = position + CalculateOffset(position - ContentPosition());
    // A finite delta can still overflow when multiplied by the sensitivity.
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        return;
    SetContentAnchoredPosition(position);
    UpdateBounds();
    // Stays set until the end of the next LateUpdate, where it makes the elastic return slower.
    scrolling_ = true;
}

// Stops a running glide, whether or not a drag follows.
void ScrollRect::OnInitializePotentialDrag(EventSystems::PointerEventData& data) {
    if (data.button != EventSystems::PointerEventData::InputButton::Left)
        return;
    velocity_ = {0, 0};
}

// Records where the pointer and the content start. OnDrag works from this pair rather than from
// step to step, so rounding doesn't add up and the grabbed point stays under the pointer.
void ScrollRect::OnBeginDrag(EventSystems::PointerEventData& data) {
    if (data.button != EventSystems::PointerEventData::InputButton::Left)
        return;
    if (!IsActive() || !DragEnabled())
        return;
    UpdateBounds();
    pointerStartLocalCursor_ = {0, 0};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        *viewRect(), data.position, data.pressEventCamera(), pointerStartLocalCursor_);
    contentStartPosition_ = ContentPosition();
    dragging_ = true;
}

void ScrollRect::OnEndDrag(EventSystems::PointerEventData& data) {
    if (data.button != EventSystems::PointerEventData::InputButton::Left)
        return;
    dragging_ = false;
}

void ScrollRect::OnDrag(EventSystems::PointerEventData& data) {
    // False when OnBeginDrag refused the drag or OnDisable ended it; the start values would then
    // be stale.
    if (!dragging_)
        return;
    if (data.button != EventSystems::PointerEventData::InputButton::Left)
        return;
    if (!IsActive() || !DragEnabled())
        return;
    Vector2 localCursor;
    // When the pointer can't be mapped to the view's plane, the content stays where it is.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), data.position,
                                                                  data.pressEventCamera(), localCursor))
        return;
    UpdateBounds();
    const Vector2 pointerDelta = (localCursor - pointerStartLocalCursor_) * DragSensitivity();
    SetContentAnchoredPosition(DragTarget(contentStartPosition_ + pointerDelta));
}

// Turns the position the pointer asks for into the one allowed. In an elastic view of 100 pulled
// 50 too far, the offset first takes back all 50, then the band returns about 21.6, so the content
// sticks out by 21.6.
Vector2 ScrollRect::DragTarget(Vector2 raw) const {
    // Stop at the edges first, then let an elastic view out by the rubber band.
    const Vector2 offset = CalculateOffset(raw - ContentPosition());
    Vector2 position = raw + offset;
    if (movementType != MovementType::Elastic)
        return position;
    for (int axis = 0; axis < 2; ++axis) {
        if (At(offset, axis) != 0)
            At(position, axis) -= RubberDelta(At(offset, axis), ElasticRange(axis));
    }
    return AfterRubberBand(position);
}

// ---- The frame ------------------------------------------------------------------------

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (!(viewSize > 0) || !std::isfinite(viewSize))
        return 0;
    const float band = (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overStretching < 0 ? -band : band;
}

float ScrollRect::ElasticRange(int axis) const {
    return At(viewBounds_.size(), axis);
}

// The rate is the share of speed left after one second, so 0.25 over half a second leaves half. A
// power of dt makes the slowdown independent of the frame rate.
float ScrollRect::DecayFactor(float dt) const {
    // A negative or NaN rate would give NaN, one above 1 a growing velocity.
    const float rate = decelerationRate >= 0 ? std::min(decelerationRate, 1.0f) : 0.0f;
    return std::pow(rate, dt);
}

// Updates the speed in place and returns the distance for this frame. Decay alone only nears zero,
// so a speed below the threshold is cut to 0, which lets LateUpdate stop moving the content.
float ScrollRect::InertiaStep(float& speed, float dt) const {
    speed *= DecayFactor(dt);
    if (std::fabs(speed) < VelocityThreshold())
        speed = 0;
    return speed * dt;
}

// Blends towards the drag's latest speed, so one jerky frame doesn't decide the glide. With dt
// 0.02 a fifth of the difference is taken: from 0 towards 100 gives 20. From dt 0.1 up the new
// speed is taken whole.
Vector2 ScrollRect::DragVelocity(Vector2 current, Vector2 dragSpeed, float dt) {
    const float t = Mathf::Clamp01(dt * 10.0f);
    return current + (dragSpeed - current) * t;
}

void ScrollRect::LateUpdate() {
    if (!content_.Get())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // Unscaled time, so scrolling goes on while the game's time scale is 0.
    const float dt = Time::UnscaledDeltaTime();
    Vector2 offset = CalculateOffset({0, 0});
    // The spring and the glide wait while a drag holds the content.
    if (!dragging_ && (NotZero(offset) || NotZero(velocity_))) {
        Vector2 position = ContentPosition();
        const float threshold = VelocityThreshold();
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = At(velocity_, axis);
            if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                float smoothTime = elasticity;
                if (scrolling_)
                    smoothTime *= 3.0f;
                // The target is the nearest position without a gap at the edge. SmoothDamp keeps
                // its state in speed, so a glide that crosses the edge passes smoothly into the
                // spring.
                At(position, axis) =
                    Mathf::SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), speed,
                                      smoothTime, Mathf::kInfinity, dt);
                if (std::fabs(speed) < threshold || !std::isfinite(speed))
                    speed = 0;
            } else if (inertia) {
                At(position, axis) += InertiaStep(speed, dt);
            } else {
                speed = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Assigns the outer offset again because UpdateScrollbars reads it below.
            offset = CalculateOffset(position - ContentPosition());
            position = position + offset;
        }
        SetContentAnchoredPosition(position);
    }
    // Measures the drag's speed for the glide after release, against the position in the last
    // snapshot. A dt of 0 would divide by zero.
    if (dragging_ && inertia && dt > 0) {
        velocity_ = DragVelocity(velocity_, (ContentPosition() - prevPosition_) * (1.0f / dt), dt);
    }
    // The bounds are current: every move above updated them.
    if (viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
        !(ContentPosition() == prevPosition_)) {
        UpdateScrollbars(offset);
        // Listeners run before the snapshot is taken, so a move they make here isn't reported
        // again as a change in the next frame.
        onValueChanged_.Invoke({NormalizedOn(0), NormalizedOn(1)});
        UpdatePrevData();
    }
    UpdateScrollbarVisibility();
    scrolling_ = false;
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = content_.Get() ? ContentPosition() : Vector2{0, 0};
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
}

Vector2 ScrollRect::ContentPosition() const {
    RectTransform* c = content_.Get();
    return c ? c->anchoredPosition() : Vector2{0, 0};
}

// The move used by wheel, drag and glide. An axis with scrolling turned off keeps its current
// position, and an unchanged position is not written.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content_.Get();
    if (!c)
        return;
    const Vector2 current = c->anchoredPosition();
    if (!horizontal)
        position.x = current.x;
    if (!vertical)
        position.y = current.y;
    if (!(position == current)) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

// ---- Bounds and positions -------------------------------------------------------------

void ScrollRect::UpdateBounds() {
    RectTransform* view = viewRect();
    if (!view)
        return;
    const Rect r = view->rect();
    viewBounds_ =
        Bounds(Vector3{r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0}, Vector3{r.width, r.height, 0});
    contentBounds_ = GetBounds();
    RectTransform* c = content_.Get();
    if (!c)
        return;
    Vector3 contentSize = contentBounds_.size();
    Vector3 contentPos = contentBounds_.center;
    AdjustBounds(viewBounds_, c->pivot(), contentSize, contentPos);
    contentBounds_ = Bounds(contentPos, contentSize);

    if (movementType == MovementType::Clamped) {
        // Keep a clamped content inside after the view or the content changed size.
        Vector2 delta;
        const Vector3 vMin = viewBounds_.min(), vMax = viewBounds_.max();
        const Vector3 cMin = contentBounds_.min(), cMax = contentBounds_.max();
        for (int axis = 0; axis < 2; ++axis) {
            const float toMin = At(vMin, axis) - At(cMin, axis);
            const float toMax = At(vMax, axis) - At(cMax, axis);
            // The content is at least as large as the view by now, so one shift closes a gap
            // without opening another. View 0..100 and content -30..80 give toMin 30 and toMax 20;
            // moving by 20 gives -10..100.
            if (At(vMax, axis) > At(cMax, axis))
                At(delta, axis) = std::min(toMin, toMax);
            else if (At(vMin, axis) < At(cMin, axis))
                At(delta, axis) = std::max(toMin, toMax);
        }
        if (!horizontal)
            delta.x = 0;
        if (!vertical)
            delta.y = 0;
        // Compares the squared length, so a shift under about 0.000001 is dropped as rounding
        // noise.
        if (delta.x * delta.x + delta.y * delta.y > 1e-12f) {
            c->SetAnchoredPosition(c->anchoredPosition() + delta);
            // Moves the box along with the content, which saves measuring it again.
            contentBounds_.center = contentBounds_.center + Vector3{delta.x, delta.y, 0};
        }
    }
}

// For a view of 100 and content at 0..60 with pivot 0, the excess is 40: the centre goes from 30
// to 50 and the box becomes 0..100, its left edge in place. A pivot of 0.5 would grow both sides
// equally.
void ScrollRect::AdjustBounds(const Bounds& view, Vector2 pivot, Vector3& contentSize, Vector3& contentPos) {
    // A content smaller than the view counts as the view's size, grown around its pivot.
    const Vector3 excess = view.size() - contentSize;
    if (excess.x > 0) {
        contentPos.x -= excess.x * (pivot.x - 0.5f);
        contentSize.x = view.size().x;
    }
    if (excess.y > 0) {
        contentPos.y -= excess.y * (pivot.y - 0.5f);
        contentSize.y = view.size().y;
    }
}

// Returns the box around the content's four corners in the view's local space; rotated content
// gets the upright box that encloses it. Without content or view the box is a default one.
Bounds ScrollRect::GetBounds() const {
    RectTransform* c = content_.Get();
    RectTransform* view = viewRect();
    if (!c || !view)
        return Bounds();
    Vector3 corners[4];
    if (c->IsChildOf(view)) {
        // The usual case: compose the placements up to the view only.
        c->GetLocalCorners(corners);
        for (Vector3& p : corners) {
            // Each level applies scale, then rotation, then position, and the walk ends before the
            // view's own placement, which leaves the point in the view's space.
            for (const Transform* t = c; t != view; t = t->Parent())
                p = t->LocalRotation() * Vector3::Scale(t->LocalScale(), p) + t->LocalPosition();
        }
    } else {
        c->GetWorldCorners(corners);
        for (Vector3& p : corners)
            p = view->InverseTransformPoint(p);
    }
    // Starts from a real corner, as a box begun at the origin would wrongly take the origin in.
    Bounds b(corners[0], Vector3::Zero());
    for (int i = 1; i < 4; ++i)
        b.Encapsulate(corners[i]);
    return b;
}

// Returns the correction that closes a gap at an edge if the content moved by delta; nothing is
// moved here. With view 0..100 and content 0..300, a delta of 20 gives 20..320 and so -20. Gaps up
// to 0.001 are ignored, so the spring doesn't chase rounding. An axis that is turned off gives 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted)
        return offset;
    Vector3 lo = contentBounds_.min(), hi = contentBounds_.max();
    const Vector3 vMin = viewBounds_.min(), vMax = viewBounds_.max();
    if (horizontal) {
        lo.x += delta.x;
        hi.x += delta.x;
        const float maxOffset = vMax.x - hi.x;
        const float minOffset = vMin.x - lo.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        lo.y += delta.y;
        hi.y += delta.y;
        const float maxOffset = vMax.y - hi.y;
        const float minOffset = vMin.y - lo.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// Measures first because the content may have changed since the last frame, which is why this
// getter isn't const.
float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    return NormalizedOn(0);
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    return NormalizedOn(1);
}

float ScrollRect::NormalizedOn(int axis) const {
    const float contentSize = At(contentBounds_.size(), axis), viewSize = At(viewBounds_.size(), axis);
    const float viewMin = At(viewBounds_.min(), axis), contentMin = At(contentBounds_.min(), axis);
    // Not longer than the view: no fraction to give, only which side it lies on.
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedPositionOn(value.x, 0);
    SetNormalizedPositionOn(value.y, 1);
}

// The inverse of NormalizedOn: 0.25 with 200 hidden puts the content's lower edge 50 below the
// view's. The distance between the wanted and the current edge is added to the anchored position,
// so the pivot doesn't matter. It writes the position directly, so it also moves an axis whose
// scrolling is turned off.
void ScrollRect::SetNormalizedPositionOn(float value, int axis) {
    RectTransform* c = content_.Get();
    if (!c || !std::isfinite(value))
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
    const float contentMin = At(viewBounds_.min(), axis) - value * hidden;
    Vector2 position = c->anchoredPosition();
    const float target = At(position, axis) + contentMin - At(contentBounds_.min(), axis);
    // Tiny differences are skipped, so setting the present value again neither moves the content
    // nor ends a glide.
    if (std::fabs(At(position, axis) - target) > 0.01f) {
        At(position, axis) = target;
        c->SetAnchoredPosition(position);
        At(velocity_, axis) = 0;
        UpdateBounds();
    }
}

void RegisterScrollRect() {
    ScrollRectFields<ScrollRect>("ScrollRect");
}

}  // namespace Engine::UI
