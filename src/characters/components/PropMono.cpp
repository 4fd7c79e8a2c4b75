/*
 * Gives a prop its collider shape and its brightness. Init stores the prop's data and
 * RefreshCollider picks a shape from the first source that offers one, leaving at most one of the
 * three colliders on ColliderObj enabled. Brightness and its colors are kept in members and
 * written to the sprite renderer through a property block, which leaves the material itself
 * unchanged; Update repeats this while the curve is moving. Colliders and renderer are looked up
 * when first needed, so the setters do not depend on Awake having run.
 */
#include "characters/components/PropMono.h"

#include "characters/components/PropertyBlocks.h"
#include "core/root/GameCenter.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace TesselFrameWork {

// The cached colliders, renderer and property block are left out on purpose of the list: the copy
// starts without them and finds or makes its own on first use.
PropMono::PropMono(const PropMono& other)
    : Engine::Component(other),
      m_InsID(other.m_InsID),
      m_Property(other.m_Property),
      m_Pivot(other.m_Pivot),
      m_ResObj(other.m_ResObj),
      m_Brightness(other.m_Brightness),
      m_BrightnessDark(other.m_BrightnessDark),
      m_BrightnessLight(other.m_BrightnessLight),
      m_BrightnessCurve(other.m_BrightnessCurve) {
    ColliderObj = other.ColliderObj;
}

void PropMono::Awake() {
    FindColliders();
}

void PropMono::FindColliders() {
    Engine::GameObject* holder = ColliderObj.Get();
    // The look-up is remembered per holder, so repeated calls cost one comparison, and pointing
    // ColliderObj at another object triggers a new search.
    if (!holder || m_CollidersOf.Get() == holder)
        return;
    m_CollidersOf = holder;
    m_Box = holder->GetComponent<Engine::BoxCollider2D>();
    m_Circle = holder->GetComponent<Engine::CircleCollider2D>();
    m_Polygon = holder->GetComponent<Engine::PolygonCollider2D>();
    // Colliders start disabled until a shape is chosen. This happens only at the first look-up for
    // a holder, which is why the shape setters call FindColliders before they enable anything; a
    // later first look-up would switch their choice off again.
    for (Engine::Collider2D* collider :
         {static_cast<Engine::Collider2D*>(m_Box.Get()), static_cast<Engine::Collider2D*>(m_Circle.Get()),
          static_cast<Engine::Collider2D*>(m_Polygon.Get())}) {
        if (collider)
            collider->SetEnabled(false);
    }
}

Engine::BoxCollider2D* PropMono::Box() {
    FindColliders();
    return m_Box.Get();
}

Engine::CircleCollider2D* PropMono::Circle() {
    FindColliders();
    return m_Circle.Get();
}

Engine::PolygonCollider2D* PropMono::Polygon() {
    FindColliders();
    return m_Polygon.Get();
}

void PropMono::SetPivot(Engine::Vector2 pivot) {
    m_Pivot = pivot;
    // The pivot is the offset in the record and sprite cases only; a collider copied from the
    // resource object brings its own offset.
    RefreshCollider();
}

Engine::SpriteRenderer* PropMono::Render() {
    // A failed search is not remembered, so a renderer added to the prop later is still found.
    if (!m_Render && gameObject())
        m_Render = gameObject()->GetComponentInChildren<Engine::SpriteRenderer>(true);
    return m_Render.Get();
}

void PropMono::Init(int32_t instance_id, const ByteArray* property, Engine::GameObject* res_obj) {
    m_InsID = instance_id;
    auto record = PropProperty::Create(property);  // throws before anything else changes
    m_Property = std::move(record);
    m_ResObj = res_obj;
    RefreshCollider();
}

void PropMono::RefreshCollider() {
    Engine::GameObject* res = m_ResObj.Get();
    // Sources are tried in order: a collider on the resource object, the property record, then a
    // sprite below the resource object. If none applies, the colliders stay as they were.
    if (res) {
        if (auto* own = res->GetComponent<Engine::Collider2D>()) {
            CopyCollider(own);
            return;
        }
    }
    // A record settles the matter even when it has no points: the polygon then gets an empty list
    // and the sprite is not consulted.
    if (m_Property) {
        const Engine::Vector2 half{m_Property->Size().x / 2, m_Property->Size().y / 2};
        std::vector<Engine::Vector2> points;
        if (m_Property->Points()) {
            points.reserve(m_Property->Points()->size());
            // Moves the origin from the corner to the middle of the record's size and divides by
            // 100. With a size of 200 by 100, half is (100, 50) and the point (150, 100) becomes
            // (0.5, 0.5).
            for (const Engine::Vector2& p : *m_Property->Points())
                points.push_back({(p.x - half.x) / 100, (p.y - half.y) / 100});
        }
        SetPolygonCollider(m_Pivot, points);
        return;
    }
    if (res) {
        for (auto* renderer : res->GetComponentsInChildren<Engine::SpriteRenderer>(true)) {
            // Renderers without a sprite are skipped, and the first one with a sprite decides the
            // box. A rect of 64 by 128 gives a size of 0.64 by 1.28.
            if (const auto& sprite = renderer->sprite()) {
                const Engine::Rect rect = sprite->rect();
                SetSpriteCollider(m_Pivot, {rect.width / 100, rect.height / 100});
                return;
            }
        }
    }
}

void PropMono::CopyCollider(Engine::Collider2D* collider) {
    FindColliders();
    // A null collider gives no kind, which equals none of the kinds below, so whichever colliders
    // exist are all disabled.
    const auto kind = collider ? std::optional(collider->Kind()) : std::nullopt;
    if (auto* box = m_Box.Get()) {
        box->SetEnabled(kind == Engine::Collider2DKind::Box);
        // The kind test is also what makes the cast below valid, so the two have to change
        // together; the circle and polygon blocks follow the same pattern.
        if (kind == Engine::Collider2DKind::Box) {
            box->offset = collider->offset;
            box->size = static_cast<Engine::BoxCollider2D*>(collider)->size;
        }
    }
    if (auto* circle = m_Circle.Get()) {
        circle->SetEnabled(kind == Engine::Collider2DKind::Circle);
        if (kind == Engine::Collider2DKind::Circle) {
            circle->offset = collider->offset;
            circle->radius = static_cast<Engine::CircleCollider2D*>(collider)->radius;
        }
    }
    if (auto* polygon = m_Polygon.Get()) {
        polygon->SetEnabled(kind == Engine::Collider2DKind::Polygon);
        if (kind == Engine::Collider2DKind::Polygon) {
            polygon->offset = collider->offset;
            polygon->points = static_cast<Engine::PolygonCollider2D*>(collider)->points;
        }
    }
}

void PropMono::SetPolygonCollider(Engine::Vector2 offset, const std::vector<Engine::Vector2>& points) {
    FindColliders();
    if (auto* polygon = m_Polygon.Get()) {
        polygon->offset = offset;
        polygon->points = points;
    }
    if (auto* box = m_Box.Get())
        box->SetEnabled(false);
    if (auto* circle = m_Circle.Get())
        circle->SetEnabled(false);
    // Enabled last, once the new points are in and the other two are off, so this method does not
    // leave two shapes active at the same time.
    if (auto* polygon = m_Polygon.Get())
        polygon->SetEnabled(true);
}

void PropMono::SetSpriteCollider(Engine::Vector2 offset, Engine::Vector2 size) {
    FindColliders();
    if (auto* box = m_Box.Get()) {
        box->offset = offset;
        box->size = size;
        box->SetEnabled(true);
    }
    if (auto* circle = m_Circle.Get())
        circle->SetEnabled(false);
    if (auto* polygon = m_Polygon.Get())
        polygon->SetEnabled(false);
}

void PropMono::SetBrightness(float from, float to, float duration, int32_t loop_type) {
    // Reset runs before the new values are stored, so nothing it clears can undo them.
    m_BrightnessCurve.Reset();
    m_BrightnessCurve.from = from;
    m_BrightnessCurve.to = to;
    m_BrightnessCurve.duration = duration;
    m_BrightnessCurve.loop_type = loop_type;
    // The first value is written at once rather than left to Update, which skips a static curve
    // and would never show it.
    m_Brightness = m_BrightnessCurve.Value();
    RefreshBrightness();
}

void PropMono::Update() {
    if (m_BrightnessCurve.IsStatic())
        return;
    m_BrightnessCurve.Update(Engine::Time::DeltaTime());
    m_Brightness = m_BrightnessCurve.Value();
    RefreshBrightness();
}

// The writer is a plain function pointer, so the lambdas passed in cannot capture anything and
// reach the prop through their first parameter. Without a renderer nothing is written, but the
// values stay in the members for a later refresh.
void PropMono::RewriteBlock(void (*write)(PropMono&, Engine::MaterialPropertyBlock&)) {
    Engine::SpriteRenderer* renderer = Render();
    if (!renderer)
        return;
    if (!mpb)
        mpb = std::make_unique<Engine::MaterialPropertyBlock>();
    SpineInterface::RewriteRendererBlock(*renderer, *mpb,
                                         [&](Engine::MaterialPropertyBlock& block) { write(*this, block); });
}

void PropMono::RefreshBrightness() {
    RewriteBlock([](PropMono& self, Engine::MaterialPropertyBlock& block) {
        block.SetFloat("_Brightness", self.m_Brightness);
    });
}

void PropMono::SetBrightnessColor(Engine::Color dark, Engine::Color light) {
    m_BrightnessDark = dark;
    m_BrightnessLight = light;
    RefreshBrightnessColor();
}

void PropMono::RefreshBrightnessColor() {
    RewriteBlock([](PropMono& self, Engine::MaterialPropertyBlock& block) {
        block.SetColor("_DarkColor", self.m_BrightnessDark);
        block.SetColor("_LightColor", self.m_BrightnessLight);
    });
}

void PropMono::SetMaterial(Engine::Renderer* renderer) {
    GameCenter* root = GameCenter::Existing();
    // Without a root or its prop material the renderer keeps what it has. The material is set as
    // shared, so values of a single prop belong in its property block, not in the material.
    if (renderer && root && root->propMat)
        renderer->SetSharedMaterial(root->propMat);
}

}  // namespace TesselFrameWork
