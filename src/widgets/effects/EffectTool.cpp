/*
 * Fits effects into canvas sorting, manages a background's own canvas, and passes blur, touch-area
 * and word-effect calls on to their classes. For sorting, AutoChangeEffectLayer gets the order of
 * the nearest canvas, SetGameObjectAllLayer walks the tree below the effect, and
 * SetOneTransfromLayer writes the order GetNeedChangLayer works out. The functions keep no state
 * here; what they change lives in the scene objects passed in.
 */
#include "widgets/effects/EffectTool.h"

#include <stdexcept>

#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "widgets/effects/ColliderGraphic.h"
#include "widgets/effects/StackBlur.h"
#include "widgets/effects/TextWordEffect.h"

namespace TesselFrameWork {

namespace {

// Serves both as the order assumed without a canvas and as the distance from S down to L, so an
// effect outside any canvas is remapped with S = 20 and L = 0.
constexpr int32_t kNoCanvasOrder = 20;

// A pointer can be non-null while its object is no longer alive, so both are tested.
bool Alive(const Engine::Object* object) {
    return object && object->IsAlive();
}

}  // namespace

void EffectTool::AdaptiveEffect(Engine::Transform* effect) {
    if (Alive(effect))
        effect->SetLocalScale({100, 100, 100});
}

// With S = 100 and L = 80: 105 becomes 5, 85 stays, 30 is above S − L = 20 and becomes 50, and 10
// becomes 90. Orders from L up to just below S are kept, so a repeated pass leaves them alone.
int32_t EffectTool::GetNeedChangLayer(int32_t souceLayer, int32_t uICanvesLayer, int32_t lastOrder) {
    // 64-bit steps, so that no script-given order overflows; the result wraps to 32 bits.
    const int64_t a = souceLayer, s = uICanvesLayer, l = lastOrder;
    // The test for 0 comes first because a % 0 is undefined.
    if (a >= s)
        return s == 0 ? souceLayer : static_cast<int32_t>(a % s);
    if (a >= l)
        return souceLayer;
    return static_cast<int32_t>(a > s - l ? a + (s - l) : a + l);
}

void EffectTool::SetOneTransfromLayer(Engine::Transform* effect, int32_t sortOrder, int32_t lastOrder) {
    if (!Alive(effect))
        return;
    // Held as the base type, so that the sprite renderer and the fallback share the one remap
    // below. At most one renderer per object is changed.
    Engine::Renderer* renderer = effect->GetComponent<Engine::SpriteRenderer>();
    if (!renderer)
        renderer = effect->GetComponent<Engine::Renderer>();
    if (renderer)
        renderer->SetSortingOrder(GetNeedChangLayer(renderer->sortingOrder(), sortOrder, lastOrder));
}

void EffectTool::SetGameObjectAllLayer(Engine::Transform* effect, int32_t sortOrder, int32_t lastOrder) {
    if (!Alive(effect))
        return;
    // The recursion ends at transforms without children and goes as deep as the hierarchy.
    for (int i = 0; i < effect->ChildCount(); ++i) {
        Engine::Transform* child = effect->GetChild(i);
        SetOneTransfromLayer(child, sortOrder, lastOrder);
        SetGameObjectAllLayer(child, sortOrder, lastOrder);
    }
}

void EffectTool::AutoChangeEffectLayer(Engine::Transform* effect) {
    if (!Alive(effect))
        return;
    const int32_t s = GetGetTransBelongCanvas(effect);
    // Subtracted in 64 bits because an order near the least int32 would overflow; a canvas at 100
    // gives L = 80.
    SetGameObjectAllLayer(effect, s, static_cast<int32_t>(static_cast<int64_t>(s) - kNoCanvasOrder));
}

Engine::Canvas* EffectTool::GetTransBelongCanvas(Engine::Transform* tran) {
    // The walk begins at `tran` itself, so a canvas on it wins over one further up.
    for (Engine::Transform* t = Alive(tran) ? tran : nullptr; t; t = t->Parent())
        if (auto* canvas = t->GetComponent<Engine::Canvas>())
            return canvas;
    return nullptr;
}

int32_t EffectTool::GetGetTransBelongCanvas(Engine::Transform* effect) {
    const Engine::Canvas* canvas = GetTransBelongCanvas(effect);
    return canvas ? canvas->sortingOrder() : kNoCanvasOrder;
}

void EffectTool::SetBgCanvas(Engine::GameObject* bg, int32_t order) {
    if (!Alive(bg))
        throw std::invalid_argument("SetBgCanvas: no object to give a canvas");
    auto* canvas = bg->GetComponent<Engine::Canvas>();
    if (!canvas)
        canvas = bg->AddComponent<Engine::Canvas>();
    if (!canvas->overrideSorting())
        canvas->SetOverrideSorting(true);
    // A canvas already on the object may have been disabled; this brings it to the same state as a
    // newly added one.
    canvas->SetEnabled(true);
    canvas->SetSortingOrder(order);
}

void EffectTool::ResetBgCanvas(Engine::GameObject* bg) {
    if (!Alive(bg))
        throw std::invalid_argument("ResetBgCanvas: no object to take the canvas from");
    if (auto* canvas = bg->GetComponent<Engine::Canvas>())
        Engine::Object::Destroy(canvas);
}

void EffectTool::RefreshBgCanvas(Engine::GameObject* bg) {
    if (!Alive(bg))
        return;
    if (auto* canvas = bg->GetComponent<Engine::Canvas>(); canvas && !canvas->overrideSorting())
        canvas->SetOverrideSorting(true);
}

std::shared_ptr<Engine::Texture2D> EffectTool::TextureAddBlur(Engine::Texture* texture2D, int32_t radius) {
    return StackBlur::Blur(texture2D, radius);
}

void EffectTool::CopyCollider(Engine::GameObject* dst, Engine::GameObject* src) {
    if (!dst || !dst->IsAlive())
        return;
    // A missing or dead `src` is passed on as null, so the graphic is not handed a dead object.
    if (auto* graphic = dst->GetComponent<ColliderGraphic>())
        graphic->SetCollider(src && src->IsAlive() ? src : nullptr);
}

void EffectTool::ShowWordEffect(Engine::UI::CanvasText* text_ui, int32_t type, int32_t index, int32_t count,
                                float duration, int32_t loop, float param1) {
    // Checked before GetOrAddEffect, so that the call fails before a component is added.
    if (!text_ui || !text_ui->IsAlive())
        throw std::invalid_argument("text_ui");
    TextWordEffect* effect = TextWordEffect::GetOrAddEffect(text_ui);
    if (!effect)
        return;
    switch (type) {
        case 1:
            effect->ShowJump(index, count, duration, loop, param1);
            break;
        case 2:
            effect->ShowShake(index, count, duration, loop, param1);
            break;
        case 3:
            effect->ShowWobble(index, count, duration, loop, param1);
            break;
        case 4:
            effect->ShowScale(index, count, duration, loop, param1);
            break;
        case 5:
            // A flash has no strength, so param1 is ignored.
            effect->ShowFlash(index, count, duration, loop);
            break;
        default:
            break;
    }
}

void EffectTool::ClearWordEffect(Engine::UI::CanvasText* text_ui) {
    TextWordEffect::ClearEffect(text_ui);
}

}  // namespace TesselFrameWork
