/*
 * Finds the 2D colliders under a world point and keeps the 32 layer names from which query masks
 * are built. Constructors enter each collider in one process-wide list and the destructor takes it
 * out, so the list stays in construction order. A query walks that list, skips objects outside the
 * mask, and OverlapPoint then brings the point into local space for the shape's ContainsLocal.
 * WorldBounds goes the other way, from LocalBounds out to world space.
 */
#include "platform/physics2d/Collider2D.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace Engine {

namespace {

std::array<std::string, 32> DefaultLayerNames() {
    std::array<std::string, 32> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    names[8] = "Collider";
    names[9] = "NotBlur";
    return names;
}

std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = DefaultLayerNames();
    return names;
}

// Never destroyed: colliders of objects that outlive the program's statics
// (a scene torn down at exit) still leave it on their way out.
std::vector<Collider2D*>& Registry() {
    static auto* all = new std::vector<Collider2D*>();
    return *all;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match slot 3 of
    // the default table. When two slots share a name, the lowest index wins.
    if (name.empty())
        return -1;
    const auto& names = LayerNames();
    for (int i = 0; i < 32; ++i) {
        if (names[i] == name)
            return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31)
        return {};
    return LayerNames()[layer];
}

// Names not in the table add no bit. With the default names, "Water" and "UI" give 16 + 32 = 48.
// The bits are gathered unsigned because layer 31 sets the top bit.
int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer >= 0)
            mask |= 1u << layer;
    }
    return static_cast<int32_t>(mask);
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer > 31) {
        Logger::Instance().Error("LayerMask: layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    LayerNames()[layer] = std::move(name);
}

void LayerMask::Reset() {
    LayerNames() = DefaultLayerNames();
}

Collider2D::Collider2D() {
    Registry().push_back(this);
}
Collider2D::Collider2D(const Collider2D& other)
    : Component(other), offset(other.offset), isTrigger(other.isTrigger) {
    // The list holds addresses, so a copy must enter itself or queries would never see it.
    Registry().push_back(this);
}
Collider2D::~Collider2D() {
    auto& all = Registry();
    if (const auto it = std::find(all.begin(), all.end(), this); it != all.end())
        all.erase(it);
}

// This is the live list, not a copy: creating or destroying a collider while iterating over it
// invalidates the iterators.
const std::vector<Collider2D*>& Collider2D::All() {
    return Registry();
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    if (!IsAlive() || !IsActiveAndEnabled())
        return false;
    const Transform* t = transform();
    if (!t)
        return false;
    // The point takes the transform's own z, so it is tested in the plane through the object's
    // position whatever its depth.
    const Vector3 local = t->InverseTransformPoint({worldPoint.x, worldPoint.y, t->Position().z});
    if (!std::isfinite(local.x) || !std::isfinite(local.y))
        return false;
    // Shapes are centred on their own origin, so the offset comes off here and WorldBounds adds it
    // back. With offset (2, 0), local (2.5, 0) is tested as (0.5, 0).
    return ContainsLocal({local.x - offset.x, local.y - offset.y});
}

void Collider2D::WorldBounds(Vector2& min, Vector2& max) const {
    Vector2 lo, hi;
    LocalBounds(lo, hi);
    min = {INFINITY, INFINITY};
    max = {-INFINITY, -INFINITY};
    const Transform* t = transform();
    // Bit 0 of corner picks the x side and bit 1 the y side. All four are needed because rotation
    // can make any of them the extreme; a unit box turned by 45 degrees spans about 1.41.
    for (int corner = 0; corner < 4; ++corner) {
        const Vector3 local{(corner & 1 ? hi.x : lo.x) + offset.x, (corner & 2 ? hi.y : lo.y) + offset.y, 0};
        const Vector3 world = t ? t->TransformPoint(local) : local;
        min = {std::min(min.x, world.x), std::min(min.y, world.y)};
        max = {std::max(max.x, world.x), std::max(max.y, world.y)};
    }
}

bool BoxCollider2D::ContainsLocal(Vector2 p) const {
    // A negative size acts like its absolute value, and the border counts as inside.
    const float hx = std::fabs(size.x) * 0.5f;
    const float hy = std::fabs(size.y) * 0.5f;
    return p.x >= -hx && p.x <= hx && p.y >= -hy && p.y <= hy;
}
void BoxCollider2D::LocalBounds(Vector2& min, Vector2& max) const {
    min = {-std::fabs(size.x) * 0.5f, -std::fabs(size.y) * 0.5f};
    max = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
}

bool CircleCollider2D::ContainsLocal(Vector2 p) const {
    const float r = std::fabs(radius);
    return p.x * p.x + p.y * p.y <= r * r;
}
void CircleCollider2D::LocalBounds(Vector2& min, Vector2& max) const {
    const float r = std::fabs(radius);
    min = {-r, -r};
    max = {r, r};
}

bool PolygonCollider2D::ContainsLocal(Vector2 p) const {
    const std::size_t n = points.size();
    if (n < 3)
        return false;
    // Even-odd crossing test; a point on an edge counts as inside.
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2 a = points[i];
        const Vector2 b = points[j];
        // Zero means p is on the line through a and b; the range checks then limit it to the
        // segment itself.
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
            p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y))
            return true;
        // Just one end may lie above p, so a vertex level with p is not counted twice, and a
        // horizontal edge never reaches the division below.
        if ((a.y > p.y) != (b.y > p.y)) {
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x)
                inside = !inside;
        }
    }
    return inside;
}
void PolygonCollider2D::LocalBounds(Vector2& min, Vector2& max) const {
    min = {INFINITY, INFINITY};
    max = {-INFINITY, -INFINITY};
    for (Vector2 p : points) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    // With no points the loop leaves inverted infinities, so the bounds collapse to the origin.
    if (points.empty())
        min = max = {0, 0};
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int32_t layerMask) {
    std::vector<Collider2D*> hits;
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    for (Collider2D* collider : Registry()) {
        const GameObject* object = collider->gameObject();
        // The shift needs a layer in 0..31. This cheap test runs before the transform work in
        // OverlapPoint, which also turns away inactive colliders.
        if (!object || !(mask & (1u << object->Layer())))
            continue;
        if (collider->OverlapPoint(point))
            hits.push_back(collider);
    }
    return hits;
}

// The earliest registered hit wins; depth and sorting order play no part.
Collider2D* Physics2D::OverlapPoint(Vector2 point, int32_t layerMask) {
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    for (Collider2D* collider : Registry()) {
        const GameObject* object = collider->gameObject();
        if (object && (mask & (1u << object->Layer())) && collider->OverlapPoint(point))
            return collider;
    }
    return nullptr;
}

}  // namespace Engine
