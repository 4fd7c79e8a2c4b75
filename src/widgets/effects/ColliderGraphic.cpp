/*
 * Makes a UI element that draws nothing but takes pointer hits in the shape of a 2D collider. It
 * keeps a box, a circle and a polygon collider on its own object, and SetCollider copies the shape
 * of another object into the matching one, disables the other two and resizes the rectangle to
 * cover it. Raycast then tests the pointer against whichever colliders are enabled. Shapes are
 * copied once, so later changes to the source object need another SetCollider call.
 */
#include "widgets/effects/ColliderGraphic.h"

#include <algorithm>
#include <cmath>

#include "platform/physics2d/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VertexHelper.h"

namespace TesselFrameWork {

namespace {

// Goes through all components of the type, so a disabled first collider does not hide an enabled
// one behind it. `obj` must not be null.
template <class T>
T* EnabledOn(Engine::GameObject* obj) {
    for (T* collider : obj->GetComponents<T>()) {
        if (collider->Enabled())
            return collider;
    }
    return nullptr;
}

// Reuses a collider already on the object and adds one only if there is none, so existing
// components are not duplicated.
template <class T>
Engine::Ref<T> Own(Engine::GameObject* object) {
    T* found = object->GetComponent<T>();
    return Engine::Ref<T>(found ? found : object->AddComponent<T>());
}

// Length of the shortest span centred on the origin that contains offset + low to offset + high.
// With offset 3 and a shape from -1 to 1, the span has to reach 4, so the result is 8 although the
// shape is only 2 wide.
float Cover(float offset, float low, float high) {
    return 2 * std::max(std::fabs(offset + low), std::fabs(offset + high));
}

}  // namespace

void ColliderGraphic::Awake() {
    Engine::UI::Graphic::Awake();
    // Without an object the three references stay empty, and the setters below then leave
    // everything unchanged.
    if (Engine::GameObject* object = gameObject()) {
        m_Box = Own<Engine::BoxCollider2D>(object);
        m_Circle = Own<Engine::CircleCollider2D>(object);
        m_Polygon = Own<Engine::PolygonCollider2D>(object);
    }
}

// An empty mesh keeps the element invisible while it remains a graphic that can be hit.
void ColliderGraphic::OnPopulateMesh(Engine::VertexHelper& vertices) {
    vertices.Clear();
}

// Compares addresses as Component pointers, so the three collider types can share one loop. The
// chosen collider is enabled in the same pass that disables the others.
void ColliderGraphic::Only(Engine::Component* enabled) {
    for (Engine::Component* c :
         {static_cast<Engine::Component*>(m_Box.Get()), static_cast<Engine::Component*>(m_Circle.Get()),
          static_cast<Engine::Component*>(m_Polygon.Get())}) {
        if (c)
            c->SetEnabled(c == enabled);
    }
}

void ColliderGraphic::SetSize(float width, float height) {
    if (Engine::RectTransform* rt = rectTransform())
        rt->SetSizeDelta({width, height});
}

void ColliderGraphic::SetBoxCollider(float width, float height, Engine::Vector2 offset) {
    Engine::BoxCollider2D* box = m_Box.Get();
    if (!box)
        return;
    // Reached only once the box is known to exist; otherwise the current shape would be disabled
    // with nothing to take its place.
    Only(box);
    box->offset = offset;
    box->size = {width, height};
    SetSize(Cover(offset.x, -width / 2, width / 2), Cover(offset.y, -height / 2, height / 2));
}

void ColliderGraphic::SetDefaultCollider() {
    SetBoxCollider(2, 2, {0, 0});
}

// The first match wins: an enabled box, then a circle, then a polygon, then the size of a sprite,
// then the default box. An object with several colliders is therefore represented by one of them.
void ColliderGraphic::SetCollider(Engine::GameObject* obj) {
    if (!obj) {
        SetDefaultCollider();
        return;
    }
    if (auto* source = EnabledOn<Engine::BoxCollider2D>(obj)) {
        SetBoxCollider(source->size.x, source->size.y, source->offset);
        return;
    }
    if (auto* source = EnabledOn<Engine::CircleCollider2D>(obj)) {
        if (Engine::CircleCollider2D* circle = m_Circle.Get()) {
            Only(circle);
            circle->offset = source->offset;
            circle->radius = source->radius;
            const float r = source->radius;
            // The offset widens the rectangle on both sides: radius 2 with offset 1 spans -1 to 3,
            // so the width becomes 6.
            SetSize(Cover(source->offset.x, -r, r), Cover(source->offset.y, -r, r));
        }
        // Returns even if this object's own circle is gone, so a circle source never falls through
        // to the sprite or default shape.
        return;
    }
    if (auto* source = EnabledOn<Engine::PolygonCollider2D>(obj)) {
        if (Engine::PolygonCollider2D* polygon = m_Polygon.Get()) {
            Only(polygon);
            polygon->offset = source->offset;
            polygon->points = source->points;
            if (source->points.empty())
                return;  // the rectangle stays as it was
            // Starting from a real point and not from zero keeps the bounds tight for an outline
            // that lies wholly on one side of the origin.
            float minX = source->points[0].x, maxX = minX;
            float minY = source->points[0].y, maxY = minY;
            for (const Engine::Vector2& p : source->points) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            // Points from x = -1 to 3 with offset 1 reach from 0 to 4, which gives a width of 8.
            SetSize(Cover(source->offset.x, minX, maxX), Cover(source->offset.y, minY, maxY));
        }
        return;
    }
    if (auto* renderer = obj->GetComponent<Engine::SpriteRenderer>(); renderer && renderer->sprite()) {
        // The sprite's pixel size is divided by 100 to get the box: 250 × 80 pixels become 2.5 ×
        // 0.8, centred with no offset.
        const Engine::Rect rect = renderer->sprite()->rect();
        SetBoxCollider(rect.width / 100, rect.height / 100, {0, 0});
        return;
    }
    SetDefaultCollider();
}

bool ColliderGraphic::Raycast(Engine::Vector2 screenPoint, const Engine::Camera* eventCamera) const {
    if (!IsActive())
        return false;
    // Without an event camera the screen coordinates are used directly as world coordinates. Only
    // x and y go into the collider test.
    const Engine::Vector3 world = eventCamera
                                      ? eventCamera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0})
                                      : Engine::Vector3{screenPoint.x, screenPoint.y, 0};
    const Engine::Vector2 point{world.x, world.y};
    for (const Engine::Collider2D* collider : {static_cast<const Engine::Collider2D*>(m_Box.Get()),
                                               static_cast<const Engine::Collider2D*>(m_Circle.Get()),
                                               static_cast<const Engine::Collider2D*>(m_Polygon.Get())}) {
        // The Enabled check is what limits hits to the shape chosen by Only, since all three
        // colliders stay on the object.
        if (collider && collider->Enabled() && collider->OverlapPoint(point))
            return true;
    }
    return false;
}

}  // namespace TesselFrameWork
