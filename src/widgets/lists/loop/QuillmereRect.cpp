/*
 * Extends the base scroll rectangle with a drag switch, a limit on overscroll, and its own drag
 * velocity and inertia, and lets a nested rectangle hand a drag to an ancestor. When a drag
 * begins, the nested rectangle walks up from itself and asks each rectangle whether it takes the
 * pointer's main direction; CalculateOverflow answers by working out the move without making it.
 * Later drag and end events follow that choice. DragVelocity depends on the drag speed left by its
 * previous call, which OnBeginDrag clears.
 */
#include "widgets/lists/loop/QuillmereRect.h"

#include <cmath>

#include "platform/archive/ComponentRegistry.h"
#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/ScrollRectFields.h"

namespace Quillmere {

using Engine::Vector2;
using Engine::EventSystems::PointerEventData;

namespace {

float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float Length(Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

// decelerationRate belongs to the base class, so it is set in the body, once the base's
// constructor has run.
QuillmereRect::QuillmereRect() {
    decelerationRate = 0.1f;
}

void QuillmereRect::OnScroll(PointerEventData& data) {
    if (!enableDrag)
        return;
    ScrollRect::OnScroll(data);
}

void QuillmereRect::OnBeginDrag(PointerEventData& data) {
    if (!enableDrag)
        return;
    // With the last drag speed at zero, the first nonzero speed of a drag takes the speeding-up
    // branch of DragVelocity.
    prevVelocity_ = {0, 0};
    ScrollRect::OnBeginDrag(data);
}

// Each axis is judged alone. With an elasticRange of 50, a target whose offset is 60 in y keeps
// the current y, while x may still move.
Vector2 QuillmereRect::AfterRubberBand(Vector2 target) const {
    const Vector2 current = ContentPosition();
    Vector2 offset = CalculateOffset(target - current);
    for (int axis = 0; axis < 2; ++axis) {
        // The cast only lets At read a const vector; current is not written.
        if (std::fabs(At(offset, axis)) > elasticRange)
            At(target, axis) = At(const_cast<Vector2&>(current), axis);
    }
    return target;
}

float QuillmereRect::InertiaStep(float& speed, float dt) const {
    const float decayed = speed * DecayFactor(dt);
    const float travel = dt * (speed + decayed) * 0.5f;
    speed = std::fabs(decayed) < velocityThreshold ? 0 : decayed;
    return travel;
}

// Speeding up is judged against the previous drag speed, not the current velocity. With current
// 10, drag speed 20 and t 0.5, speeding up adds and gives 20, while a steady or slower drag blends
// and gives 15.
Vector2 QuillmereRect::DragVelocity(Vector2 current, Vector2 dragSpeed, float dt) {
    Vector2 next;
    if (Length(dragSpeed) > Length(prevVelocity_)) {
        const float t = Engine::Mathf::Clamp01(dt * accelerationSensitivity);
        next = current + dragSpeed * t;  // towards current + w
    } else {
        const float t = Engine::Mathf::Clamp01(dt * decelerationSensitivity);
        next = current + (dragSpeed - current) * t;
    }
    prevVelocity_ = dragSpeed;
    return next;
}

// Returns the pointer's delta when following it would shift the content by less than one unit, and
// zero otherwise. The content itself stays where it is.
Vector2 QuillmereRect::CalculateOverflow(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left || !IsActive() || !enableDrag)
        return {0, 0};
    Engine::RectTransform* view = viewRect();
    if (!view)
        return {0, 0};
    UpdateBounds();
    Vector2 from, to;
    const Engine::Camera* camera = data.pressEventCamera();
    if (!Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position, camera,
                                                                          from) ||
        !Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position + data.delta,
                                                                          camera, to))
        return {0, 0};
    const Vector2 position = ContentPosition();
    Vector2 target = DragTarget(position + (to - from));
    // A locked axis is put back to its present position, so it adds nothing to the length tested
    // below.
    if (!horizontal)
        target.x = position.x;
    if (!vertical)
        target.y = position.y;
    return Length(target - position) < 1.0f ? data.delta : Vector2{0, 0};
}

// The result is not clamped. With content 300, view 100 and d 50 it is 50 / 200 = 0.25. Content
// that fits in the view is measured in view lengths instead: d 20 gives 1.2 and d -20 gives -0.2.
float QuillmereRect::RelativeOn(int axis) {
    UpdateBounds();
    const auto at = [axis](const Engine::Vector3& v) { return axis == 0 ? v.x : v.y; };
    const float contentSize = at(contentBounds_.size()), viewSize = at(viewBounds_.size());
    const float d = at(viewBounds_.min()) - at(contentBounds_.min());
    if (contentSize > viewSize && !Engine::Mathf::Approximately(contentSize, viewSize))
        return d / (contentSize - viewSize);
    if (viewSize > 0 && d > 0)
        return 1 + d / viewSize;
    if (viewSize > 0 && d < 0)
        return d / viewSize;
    // Left for d at 0, or a view without size, which must not be divided by.
    return d > 0 ? 1.0f : 0.0f;
}

float QuillmereRect::horizontalRelativeNormalizedPosition() {
    return RelativeOn(0);
}

float QuillmereRect::verticalRelativeNormalizedPosition() {
    return RelativeOn(1);
}

// ---- Nested ---------------------------------------------------------------------------

bool NestedQuillmereRect::Captures(QuillmereRect* rect, PointerEventData& data) {
    if (!rect || !rect->enableDrag)
        return false;
    // The larger component picks the axis: a delta of (8, 3) can only be taken by a rectangle that
    // scrolls horizontally. Equal components pass neither test, so an exact diagonal is captured
    // by none.
    const float dx = std::fabs(data.delta.x), dy = std::fabs(data.delta.y);
    if (dx > dy && rect->horizontal)
        return rect->CalculateOverflow(data).x == 0;
    return dx < dy && rect->vertical && rect->CalculateOverflow(data).y == 0;
}

void NestedQuillmereRect::OnInitializePotentialDrag(PointerEventData& data) {
    QuillmereRect::OnInitializePotentialDrag(data);
}

void NestedQuillmereRect::OnBeginDrag(PointerEventData& data) {
    capturing_ = nullptr;
    capturingObject_ = nullptr;
    QuillmereRect* candidate = this;
    // The nearest rectangle that captures the drag wins. Each search goes on from the candidate's
    // parent, so the walk climbs and ends at the root.
    while (candidate && !Captures(candidate, data)) {
        Engine::Transform* parent = candidate->transform() ? candidate->transform()->Parent() : nullptr;
        candidate = parent ? parent->gameObject()->GetComponentInParent<QuillmereRect>() : nullptr;
    }
    // A drag that no rectangle captures is handled here as an ordinary one.
    if (!candidate || candidate == this) {
        QuillmereRect::OnBeginDrag(data);
        return;
    }
    Engine::GameObject* target = candidate->gameObject();
    Engine::EventSystems::ExecuteEvents::Execute(
        target, data, Engine::EventSystems::EventTriggerType::InitializePotentialDrag);
    Engine::EventSystems::ExecuteEvents::Execute(target, data,
                                                 Engine::EventSystems::EventTriggerType::BeginDrag);
    capturing_ = candidate;
    capturingObject_ = target;
}

void NestedQuillmereRect::OnDrag(PointerEventData& data) {
    if (Engine::GameObject* target = capturingObject_.Get())
        Engine::EventSystems::ExecuteEvents::Execute(target, data,
                                                     Engine::EventSystems::EventTriggerType::Drag);
    else
        QuillmereRect::OnDrag(data);
}

// Tests the same reference as OnDrag, so the end goes where the drags went. The reference stays
// set afterwards; the next OnBeginDrag clears it.
void NestedQuillmereRect::OnEndDrag(PointerEventData& data) {
    if (Engine::GameObject* target = capturingObject_.Get())
        Engine::EventSystems::ExecuteEvents::Execute(target, data,
                                                     Engine::EventSystems::EventTriggerType::EndDrag);
    else
        QuillmereRect::OnEndDrag(data);
}

// ---- Registry -------------------------------------------------------------------------

namespace {

// Both rectangles register the same fields through T. The template keyword is needed because the
// type of the chained calls depends on T.
template <typename T>
void RegisterRect(const char* name) {
    using Base = Engine::UI::ScrollRect;
    Engine::UI::ScrollRectFields<T>(name)
        .LinkProperty("content", &Base::SetContent)
        .LinkProperty("viewport", &Base::SetViewport)
        .template Field<bool>("enableDrag", &T::enableDrag)
        .template Field<float>("elasticRange", &T::elasticRange)
        .template Field<float>("accelerationSensitivity", &T::accelerationSensitivity)
        .template Field<float>("decelerationSensitivity", &T::decelerationSensitivity)
        .template Field<float>("velocityThreshold", &T::velocityThreshold);
}

}  // namespace

void RegisterQuillmereRects() {
    RegisterRect<QuillmereRect>("QuillmereRect");
    RegisterRect<NestedQuillmereRect>("NestedQuillmereRect");
}

}  // namespace Quillmere
