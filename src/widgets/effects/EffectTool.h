// The operations scripts use on the effects: the stack blur, the
// collider-shaped touch area and the word effects of texts. The script
// binding registers them among UtilTool's members. Main thread.
#pragma once

#include <cstdint>
#include <memory>

namespace Engine {
class GameObject;
class Texture;
class Texture2D;
namespace UI {
class CanvasText;
}
}  // namespace Engine

namespace TesselFrameWork {

class EffectTool {
  public:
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
