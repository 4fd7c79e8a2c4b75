// An invisible UI element whose touch area is the shape of a 2D collider
// instead of its rectangle. Its object carries a box, a circle and a polygon
// collider (added on waking when missing); after SetCollider or
// SetDefaultCollider exactly one of them is enabled, shaped after another
// object's collider, and the element's rectangle is sized to cover it. It
// builds no geometry, so nothing is drawn whatever its colour. Main thread.
#pragma once

#include "platform/scene/Ref.h"
#include "platform/ui/Graphic.h"

namespace Engine {
class BoxCollider2D;
class CircleCollider2D;
class PolygonCollider2D;
class GameObject;
}  // namespace Engine

namespace TesselFrameWork {

class ColliderGraphic : public Engine::UI::Graphic {
  public:
    // The first that applies: null `obj` → the default; its enabled box,
    // circle or polygon collider (copied with its offset); a box of its
    // sprite's size / 100; the default (a 2 × 2 box).
    void SetCollider(Engine::GameObject* obj);
    void SetDefaultCollider();

    Engine::BoxCollider2D* box() const { return m_Box.Get(); }
    Engine::CircleCollider2D* circle() const { return m_Circle.Get(); }
    Engine::PolygonCollider2D* polygon() const { return m_Polygon.Get(); }

    // Nothing to rebuild: the element never draws.
    void SetVerticesDirty() override {}
    void SetMaterialDirty() override {}
    // The screen point, made a world point through the event camera (null:
    // the point itself), inside the enabled collider.
    bool Raycast(Engine::Vector2 screenPoint, const Engine::Camera* eventCamera) const override;

  protected:
    void Awake() override;
    void OnPopulateMesh(Engine::VertexHelper& vertices) override;

  private:
    void Only(Engine::Component* enabled);
    void SetBoxCollider(float width, float height, Engine::Vector2 offset);
    void SetSize(float width, float height);

    Engine::Ref<Engine::BoxCollider2D> m_Box;
    Engine::Ref<Engine::CircleCollider2D> m_Circle;
    Engine::Ref<Engine::PolygonCollider2D> m_Polygon;
};

}  // namespace TesselFrameWork
