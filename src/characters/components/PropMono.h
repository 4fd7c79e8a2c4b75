// The story prop component: a pickable 2D picture object of a scene, placed
// and driven by the scripts. It carries the prop's instance id (reported by
// the object picker's prop kind), a pick collider shaped after the prop's
// picture and a brightness effect like the characters'.
//
// ColliderObj is a child set on the prop's template that carries one box, one
// circle and one polygon collider (on the "Collider" layer for picking); all
// three are disabled when the component wakes, so a prop has no pick shape
// until Init. The shape is chosen by RefreshCollider: the resource object's
// own 2D collider, else the outline record, else the size of its sprite.
//
// Brightness writes go through the renderer's property block with a read
// first, so that brightness and its colours never erase each other; one block
// per prop is made once and reused. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "characters/components/PropProperty.h"
#include "core/script/TransitionCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
class BoxCollider2D;
class CircleCollider2D;
class Collider2D;
class GameObject;
class PolygonCollider2D;
class Renderer;
class SpriteRenderer;
}  // namespace Engine

namespace TesselFrameWork {

class PropMono : public Engine::Component {
  public:
    PropMono() = default;
    // A copy keeps the settings, not the colliders and renderer found by the original.
    PropMono(const PropMono& other);

    int32_t InsID() const { return m_InsID; }
    const std::shared_ptr<PropProperty>& Property() const { return m_Property; }
    Engine::Vector2 Pivot() const { return m_Pivot; }
    // Stores the offset and refreshes the collider at once.
    void SetPivot(Engine::Vector2 pivot);
    // The first sprite renderer on the prop's object or its children, found on first use.
    Engine::SpriteRenderer* Render();

    // Stores the id, reads the record (none for null bytes) and the resource
    // object, then RefreshCollider. A malformed record throws
    // std::out_of_range after the id is stored, with the record, the resource
    // object and the collider unchanged.
    void Init(int32_t instance_id, const ByteArray* property, Engine::GameObject* res_obj);
    void RefreshCollider();
    // Enables the own collider of exactly the source's kind and copies its
    // shape; another kind (or none) leaves all three disabled.
    void CopyCollider(Engine::Collider2D* collider);
    void SetPolygonCollider(Engine::Vector2 offset, const std::vector<Engine::Vector2>& points);
    void SetSpriteCollider(Engine::Vector2 offset, Engine::Vector2 size);

    void SetBrightness(float from, float to, float duration, int32_t loop_type);
    void RefreshBrightness();
    void SetBrightnessColor(Engine::Color dark, Engine::Color light);
    void RefreshBrightnessColor();
    // Gives the renderer the root object's shared prop material.
    static void SetMaterial(Engine::Renderer* renderer);

    float Brightness() const { return m_Brightness; }
    Engine::BoxCollider2D* Box();
    Engine::CircleCollider2D* Circle();
    Engine::PolygonCollider2D* Polygon();

    Engine::Ref<Engine::GameObject> ColliderObj;

  protected:
    void Awake() override;
    void Update() override;

  private:
    // Finds the three colliders on ColliderObj (once it is set); the first
    // time they are found they are all disabled.
    void FindColliders();
    void RewriteBlock(void (*write)(PropMono&, Engine::MaterialPropertyBlock&));

    int32_t m_InsID = 0;
    std::shared_ptr<PropProperty> m_Property;
    Engine::Vector2 m_Pivot{0, 0};
    Engine::Ref<Engine::GameObject> m_ResObj;
    Engine::Ref<Engine::GameObject> m_CollidersOf;  // the object the colliders below were found on
    Engine::Ref<Engine::BoxCollider2D> m_Box;
    Engine::Ref<Engine::CircleCollider2D> m_Circle;
    Engine::Ref<Engine::PolygonCollider2D> m_Polygon;
    Engine::Ref<Engine::SpriteRenderer> m_Render;
    float m_Brightness = 0;
    Engine::Color m_BrightnessDark{0, 0, 0, 1};
    Engine::Color m_BrightnessLight{1, 1, 1, 1};
    TransitionCurve m_BrightnessCurve;
    std::unique_ptr<Engine::MaterialPropertyBlock> mpb;
};

}  // namespace TesselFrameWork
