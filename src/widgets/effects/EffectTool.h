// The operations scripts use on the effects: fitting particle and sprite
// effects into the sorting of the UI canvas that holds them (the binding
// "TesselFrameWork.EffectTool"), and the stack blur, the collider-shaped touch
// area and the word effects of texts (registered among UtilTool's members).
// Main thread.
#pragma once

#include <cstdint>
#include <memory>

namespace Engine {
class Canvas;
class GameObject;
class Transform;
class Texture;
class Texture2D;
namespace UI {
class CanvasText;
}
}  // namespace Engine

namespace TesselFrameWork {

class EffectTool {
  public:
    // The effect's local scale becomes (100, 100, 100).
    static void AdaptiveEffect(Engine::Transform* effect);
    // Remaps every descendant's renderer against the canvas that holds the
    // effect: S = GetGetTransBelongCanvas, L = S − 20.
    static void AutoChangeEffectLayer(Engine::Transform* effect);
    // SetOneTransfromLayer on every descendant, each child before its own
    // subtree; `effect` itself is not included.
    static void SetGameObjectAllLayer(Engine::Transform* effect, int32_t sortOrder, int32_t lastOrder);
    // The object's sprite renderer, else its first renderer, gets the order
    // GetNeedChangLayer gives; nothing without a renderer.
    static void SetOneTransfromLayer(Engine::Transform* effect, int32_t sortOrder, int32_t lastOrder);
    // a ≥ S: a mod S (truncating; a when S is 0); a ≥ L: a; a > S − L: a + (S − L); else a + L.
    static int32_t GetNeedChangLayer(int32_t souceLayer, int32_t uICanvesLayer, int32_t lastOrder);
    // `bg`'s canvas (added when missing) with its own sorting, enabled, at
    // `order`. A missing `bg`: std::invalid_argument, nothing changed.
    static void SetBgCanvas(Engine::GameObject* bg, int32_t order);
    // Destroys `bg`'s canvas when it has one. A missing `bg`: std::invalid_argument.
    static void ResetBgCanvas(Engine::GameObject* bg);
    // Switches its canvas's own sorting back on; nothing for a missing `bg`.
    static void RefreshBgCanvas(Engine::GameObject* bg);
    // The canvas on `tran` or its nearest ancestor with one; null when none.
    static Engine::Canvas* GetTransBelongCanvas(Engine::Transform* tran);
    // That canvas's sorting order, or 20 without one.
    static int32_t GetGetTransBelongCanvas(Engine::Transform* effect);

    // StackBlur::Blur of the texture: a new opaque, blurred RGBA32 copy.
    static std::shared_ptr<Engine::Texture2D> TextureAddBlur(Engine::Texture* texture2D, int32_t radius);
    // When `dst` carries a ColliderGraphic: shapes its touch area after `src`'s collider.
    static void CopyCollider(Engine::GameObject* dst, Engine::GameObject* src);
    // Adds the text's word-effect component when missing, then starts on
    // `count` characters from `index`: 1 jump, 2 shake, 3 wobble, 4 scale (each
    // of strength `param1`), 5 flash; any other type starts nothing.
    static void ShowWordEffect(Engine::UI::CanvasText* text_ui, int32_t type, int32_t index, int32_t count,
                               float duration, int32_t loop, float param1);
    // Clears the text's word effects when it has the component.
    static void ClearWordEffect(Engine::UI::CanvasText* text_ui);
};

}  // namespace TesselFrameWork
