/*
 * Derives a rectangle from its parent's rectangle, its anchors, pivot and size delta, and keeps
 * the result until something it depends on changes. The local position is what is stored; anchored
 * positions and offsets are worked out from it on demand. The setters of anchors, pivot and size
 * delta go through ChangeRect, which places the rectangles below again and only then calls
 * listeners, while a plain move just sets the local position. The utility functions at the end
 * cast a screen point onto the rectangle's plane and bring the hit into local space for the
 * containment test.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/World.h"

namespace Engine {

namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

uint64_t rectEvaluations = 0;

}  // namespace

RectTransform* RectTransform::Ensure(GameObject& object) {
    if (auto* existing = dynamic_cast<RectTransform*>(object.transform()))
        return existing;
    auto replacement = std::make_shared<RectTransform>();
    // Taken before the move below, which leaves the shared pointer empty.
    RectTransform* raw = replacement.get();
    World::Get().ReplaceTransform(object, std::move(replacement));
    raw->InvalidateRects();  // rectangles below now have a rectangle above
    return raw;
}

RectTransform* RectTransform::CreateObject(std::string name, Transform* parent) {
    GameObject* object = GameObject::Create(std::move(name));
    RectTransform* rect = Ensure(*object);
    if (parent)
        rect->SetParent(parent, false);
    return rect;
}

// Copies the four layout values only: listeners stay with the source, and the copy's rectangle
// starts out invalid, so it is computed under its own parent.
std::shared_ptr<Transform> RectTransform::CloneKind() const {
    auto copy = std::make_shared<RectTransform>();
    copy->anchorMin_ = anchorMin_;
    copy->anchorMax_ = anchorMax_;
    copy->pivot_ = pivot_;
    copy->sizeDelta_ = sizeDelta_;
    return copy;
}

// A root ends up here too: the cast of a null parent gives null, hence the zero rectangle.
Rect RectTransform::ParentRect() const {
    if (auto* parent = dynamic_cast<const RectTransform*>(Parent()))
        return parent->rect();
    return {};
}

// The point in the parent's space that an anchored position of zero stands on. With parent x -100,
// width 200, anchors 0 to 1 and pivot 0.25 it is -100 + 200 × 0.25 = -50.
Vector2 RectTransform::AnchorReference(Rect parent) const {
    return {parent.x + parent.width * Lerp(anchorMin_.x, anchorMax_.x, pivot_.x),
            parent.y + parent.height * Lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
}

// Reads no cached state, so ChangeRect can also ask what the rectangle was inside a parent's
// former one. Parent width 200, anchors 0 to 1, size delta -20 and pivot 0.5 give width 180 and x
// -90.
Rect RectTransform::RectIn(Rect parent) const {
    const float w = parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    const float h = parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

// A miss asks the parent through ParentRect, which may in turn refresh stale rectangles further
// up.
Rect RectTransform::rect() const {
    if (!rectValid_) {
        rect_ = RectIn(ParentRect());
        rectValid_ = true;
        ++rectEvaluations;
    }
    return rect_;
}

uint64_t RectTransform::RectEvaluations() {
    return rectEvaluations;
}

// Walks with its own stack instead of recursion, so a deep tree costs no call depth. A plain
// transform ends its branch, because rectangles below it measure against a zero rectangle whatever
// lies above.
void RectTransform::InvalidateRects() {
    std::vector<RectTransform*> pending{this};
    while (!pending.empty()) {
        RectTransform* r = pending.back();
        pending.pop_back();
        r->rectValid_ = false;
        for (int i = 0; i < r->ChildCount(); ++i)
            if (auto* child = dynamic_cast<RectTransform*>(r->GetChild(i)))
                pending.push_back(child);
    }
}

Vector3 RectTransform::anchoredPosition3D() const {
    const Vector2 ref = AnchorReference(ParentRect());
    const Vector3 local = LocalPosition();
    return {local.x - ref.x, local.y - ref.y, local.z};
}

Vector2 RectTransform::anchoredPosition() const {
    const Vector3 p = anchoredPosition3D();
    return {p.x, p.y};
}

void RectTransform::PlaceAt(Vector3 anchored) {
    const Vector2 ref = AnchorReference(ParentRect());
    SetLocalPosition({ref.x + anchored.x, ref.y + anchored.y, anchored.z});
}

void RectTransform::SetAnchoredPosition3D(Vector3 value) {
    PlaceAt(value);
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    // Keeps the present depth, which a two-dimensional position does not carry.
    PlaceAt({value.x, value.y, LocalPosition().z});
}

template <typename Change>
void RectTransform::ChangeRect(Change change) {
    // Every rectangle below keeps its anchored position; those whose rectangle
    // changed are told, this one first, then in tree order. Only the children
    // of a rectangle that changed are placed again: below an unchanged one
    // nothing moves.
    const Rect before = rect();
    // Both readings must come before the change: the anchored position is derived from the anchors
    // and pivot that are about to be replaced.
    const Vector3 anchored = anchoredPosition3D();
    change();
    rectValid_ = false;
    PlaceAt(anchored);
    struct Visit {
        RectTransform* rect;
        Rect before;
    };
    // Held as Refs because a listener may destroy objects that are still waiting for their turn.
    std::vector<Ref<RectTransform>> changed;
    std::vector<Visit> pending{{this, before}};
    std::vector<Visit> children;
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        changed.emplace_back(visit.rect);
        children.clear();
        for (int i = 0; i < visit.rect->ChildCount(); ++i) {
            auto* child = dynamic_cast<RectTransform*>(visit.rect->GetChild(i));
            if (!child)
                continue;
            // The parent has already changed, so the child's old anchored position has to be
            // recovered from the parent's former rectangle.
            const Vector2 oldReference = child->AnchorReference(visit.before);
            const Vector3 local = child->LocalPosition();
            // Computed rather than read through rect(), which on a stale cache would measure
            // against the parent's new rectangle.
            const Rect childBefore = child->RectIn(visit.before);
            child->rectValid_ = false;
            child->PlaceAt({local.x - oldReference.x, local.y - oldReference.y, local.z});
            // If the parent grows from 100 to 200 wide, a child with anchors 0 to 1 grows too and
            // its children are visited. A child whose anchors coincide keeps its size, is only
            // moved, and ends its branch.
            if (!(child->rect() == childBefore))
                children.push_back({child, childBefore});
        }
        // Pushed in reverse so that the first child is popped first, which gives the tree order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    // Runs after the whole walk, so listeners find all the rectangles below already placed.
    for (auto& r : changed) {
        if (RectTransform* live = r.Get())
            live->NotifyDimensions();
    }
}

void RectTransform::NotifyDimensions() {
    // A listener may destroy this transform, so the Ref is tested after each call before any
    // member is touched again.
    Ref<RectTransform> self(this);
    if (GameObject* object = gameObject()) {
        for (auto* listener : object->GetComponents<IRectTransformDimensionsListener>()) {
            listener->OnRectTransformDimensionsChange();
            if (!self)
                return;
        }
    }
    // Iterates over a copy, since a listener may add or remove entries. One removed during the
    // round is still called in that round, and one added waits for the next.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) {
        if (listener)
            listener();
        if (!self)
            return;
    }
}

void RectTransform::SetAnchorMin(Vector2 value) {
    if (value == anchorMin_)
        return;
    ChangeRect([&] { anchorMin_ = value; });
}

void RectTransform::SetAnchorMax(Vector2 value) {
    if (value == anchorMax_)
        return;
    ChangeRect([&] { anchorMax_ = value; });
}

void RectTransform::SetPivot(Vector2 value) {
    if (value == pivot_)
        return;
    ChangeRect([&] { pivot_ = value; });
}

void RectTransform::SetSizeDelta(Vector2 value) {
    // An unchanged value returns early, so repeated sets neither place children again nor notify.
    if (value == sizeDelta_)
        return;
    ChangeRect([&] { sizeDelta_ = value; });
}

// With anchored position 10, size delta 100 and pivot 0.5, the lower offset is -40 and the upper
// one 60.
Vector2 RectTransform::offsetMin() const {
    const Vector2 a = anchoredPosition();
    return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    const Vector2 a = anchoredPosition();
    return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Holds the upper offset still. From offsets -40 and 60 with pivot 0.5, a new minimum of -20 gives
// size 80 and anchored position -20 + 40 = 20, so the maximum stays 60.
void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 max = offsetMax();
    const Vector2 size{max.x - value.x, max.y - value.y};
    const Vector2 anchored{value.x + size.x * pivot_.x, value.y + size.y * pivot_.y};
    // Both values are worked out beforehand, because resizing keeps the anchored position and so
    // shifts both offsets until the next line corrects it.
    SetSizeDelta(size);
    SetAnchoredPosition(anchored);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 min = offsetMin();
    const Vector2 size{value.x - min.x, value.y - min.y};
    const Vector2 anchored{min.x + size.x * pivot_.x, min.y + size.y * pivot_.y};
    SetSizeDelta(size);
    SetAnchoredPosition(anchored);
}

// Each setter that changes something notifies by itself, so listeners can see the states in
// between.
void RectTransform::Stretch() {
    SetAnchorMin({0, 0});
    SetAnchorMax({1, 1});
    SetOffsetMin({0, 0});
    SetOffsetMax({0, 0});
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
    const Rect r = rect();
    corners[0] = {r.xMin(), r.yMin(), 0};
    corners[1] = {r.xMin(), r.yMax(), 0};
    corners[2] = {r.xMax(), r.yMax(), 0};
    corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    GetLocalCorners(corners);
    for (int i = 0; i < 4; ++i)
        corners[i] = TransformPoint(corners[i]);
}

// Solves the width formula for the size delta. In a parent 400 wide with anchors 0.25 to 0.75, a
// size of 150 needs 150 - 200 = -50.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int a = static_cast<int>(axis);
    const Rect parent = ParentRect();
    Vector2 delta = sizeDelta_;
    if (a == 0)
        delta.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
    else
        delta.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    const bool far = edge == Edge::Top || edge == Edge::Right;
    const float anchor = far ? 1.0f : 0.0f;
    Vector2 min = anchorMin_, max = anchorMax_, delta = sizeDelta_;
    Vector2 anchored = anchoredPosition();
    if (vertical) {
        min.y = max.y = anchor;
        delta.y = size;
        // At a far edge positive values lead outside the parent, so the inset counts negatively.
        // Inset 10, size 50 and pivot 0.5 give -10 - 25 = -35, which puts the far side at -10.
        anchored.y = far ? -inset - size * (1 - pivot_.y) : inset + size * pivot_.y;
    } else {
        min.x = max.x = anchor;
        delta.x = size;
        anchored.x = far ? -inset - size * (1 - pivot_.x) : inset + size * pivot_.x;
    }
    // One change for all three values gives a single round of notifications. It has no equality
    // check, so it notifies even when nothing differs.
    ChangeRect([&] {
        anchorMin_ = min;
        anchorMax_ = max;
        sizeDelta_ = delta;
    });
    SetAnchoredPosition(anchored);
}

// Ids count up from 1 and are not reused, so an old id cannot remove a newer listener.
int RectTransform::AddDimensionsListener(std::function<void()> listener) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void RectTransform::RemoveDimensionsListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

// Invalidates first, so that listeners asking for the rectangle get it measured against the new
// parent.
void RectTransform::OnParentChanged() {
    InvalidateRects();
    NotifyDimensions();
}

Matrix4x4 RectTransform::localToWorldMatrix() const {
    return LocalToWorldMatrix(*this);
}

Matrix4x4 LocalToWorldMatrix(const Transform& transform) {
    Matrix4x4 m =
        Matrix4x4::TRS(transform.LocalPosition(), transform.LocalRotation(), transform.LocalScale());
    // Each parent's matrix goes on the left, so the innermost transform is applied to a point
    // first.
    for (const Transform* p = transform.Parent(); p; p = p->Parent())
        m = Matrix4x4::TRS(p->LocalPosition(), p->LocalRotation(), p->LocalScale()) * m;
    return m;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& worldPoint) {
    Vector3 origin, direction;
    if (camera) {
        const Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
        origin = ray.origin;
        direction = ray.direction;
    } else {
        // Without a camera the ray runs parallel to the z axis from far in front of the canvas.
        origin = {screenPoint.x, screenPoint.y, -100000.0f};
        direction = {0, 0, 1};
    }
    const Vector3 normal = rect.Rotation() * Vector3{0, 0, -1};
    const Vector3 onPlane = rect.Position();
    const float denom = Vector3::Dot(normal, direction);
    // The ray runs along the plane, so there is no single point to return, and worldPoint is left
    // untouched.
    if (std::fabs(denom) < 1e-8f)
        return false;
    // The sign of the normal cancels out in this quotient, so it does not matter which side faces
    // the ray.
    const float t = Vector3::Dot(onPlane - origin, normal) / denom;
    if (!std::isfinite(t))
        return false;
    worldPoint = origin + direction * t;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& localPoint) {
    Vector3 world;
    // Cleared first, so a miss leaves (0, 0) here.
    localPoint = {};
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world))
        return false;
    const Vector3 local = rect.InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local))
        return false;
    // Both the point and the rectangle are in local units around the pivot, so they compare
    // directly, even when the object is rotated or scaled.
    return rect.rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 worldPoint) {
    if (!camera)
        return {worldPoint.x, worldPoint.y};
    const Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return {s.x, s.y};
}

}  // namespace Engine
