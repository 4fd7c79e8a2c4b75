// 2D colliders for picking: box, circle and polygon shapes in the local x/y
// plane of their object, tested against points in world space through the
// object's transform. There are no rigid bodies and no contacts; colliders
// only answer whether a point lies inside them. Layers have names
// (LayerMask) so that scripts and content can ask for "Collider".
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace Engine {

// Names of the 32 layers. The built-in ones are 0 "Default", 1 "TransparentFX",
// 2 "Ignore Raycast", 4 "Water", 5 "UI"; the content's are 8 "Collider" and
// 9 "NotBlur". Other layers have no name until one is set.
class LayerMask {
  public:
    // -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // The bits of the named layers; unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string_view> names);
    // Names (or, with "", unnames) a layer 0..31; other layers are refused.
    static void SetLayerName(int layer, std::string name);
    // Back to the built-in and content names.
    static void Reset();
};

enum class Collider2DKind { Box, Circle, Polygon };

class Collider2D : public Component {
  public:
    ~Collider2D() override;

    virtual Collider2DKind Kind() const = 0;

    Vector2 offset;
    bool isTrigger = false;

    // Whether the world point (its z ignored) lies inside the shape; false
    // when the collider is disabled or its object inactive. Edges count as
    // inside.
    bool OverlapPoint(Vector2 worldPoint) const;
    // The shape's box in world x/y (min, max), for broad tests.
    void WorldBounds(Vector2& min, Vector2& max) const;

    // Every collider alive, in creation order.
    static const std::vector<Collider2D*>& All();

  protected:
    Collider2D();
    Collider2D(const Collider2D& other);
    // The point in the shape's own frame (local x/y minus the offset).
    virtual bool ContainsLocal(Vector2 local) const = 0;
    // The shape's box in its own frame.
    virtual void LocalBounds(Vector2& min, Vector2& max) const = 0;
};

class BoxCollider2D final : public Collider2D {
  public:
    BoxCollider2D() = default;
    BoxCollider2D(const BoxCollider2D&) = default;
    Collider2DKind Kind() const override { return Collider2DKind::Box; }
    Vector2 size{1, 1};

  protected:
    bool ContainsLocal(Vector2 local) const override;
    void LocalBounds(Vector2& min, Vector2& max) const override;
};

class CircleCollider2D final : public Collider2D {
  public:
    CircleCollider2D() = default;
    CircleCollider2D(const CircleCollider2D&) = default;
    Collider2DKind Kind() const override { return Collider2DKind::Circle; }
    float radius = 0.5f;

  protected:
    bool ContainsLocal(Vector2 local) const override;
    void LocalBounds(Vector2& min, Vector2& max) const override;
};

class PolygonCollider2D final : public Collider2D {
  public:
    PolygonCollider2D() = default;
    PolygonCollider2D(const PolygonCollider2D&) = default;
    Collider2DKind Kind() const override { return Collider2DKind::Polygon; }
    // One closed outline; fewer than three points contain nothing.
    std::vector<Vector2> points;

  protected:
    bool ContainsLocal(Vector2 local) const override;
    void LocalBounds(Vector2& min, Vector2& max) const override;
};

class Physics2D {
  public:
    // Every enabled collider on an active object whose layer is in `layerMask`
    // that contains the world point, in creation order.
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int32_t layerMask = -1);
    // The first of them, or null.
    static Collider2D* OverlapPoint(Vector2 point, int32_t layerMask = -1);
};

}  // namespace Engine
