// Scenes for the camera effect tests: orthographic cameras onto a shared
// target and solid sprites on chosen layers.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace TesselTest {

// A w × h target seen by a camera 10 units before the origin, 1 unit per 1 pixel row.
inline Engine::Camera* OrthoCamera(const char* name, std::shared_ptr<Engine::RenderTexture> target, int mask,
                                   float depth = 0) {
    auto* go = Engine::GameObject::Create(name);
    go->transform()->SetPosition({0, 0, -10});
    auto* camera = go->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(static_cast<float>(target->height()) / 200.0f);
    camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Engine::Color::Clear());
    camera->SetCullingMask(mask);
    camera->SetDepth(depth);
    camera->SetTargetTexture(std::move(target));
    return camera;
}

// A solid w × h pixel sprite centred at (x, y) pixels from the view's centre.
inline Engine::GameObject* SolidSprite(const char* name, int w, int h, Engine::Color32 color, float x,
                                       float y, int layer) {
    auto texture = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA32, false);
    texture->SetPixels32(std::vector<Engine::Color32>(static_cast<size_t>(w) * h, color));
    texture->Apply();
    auto* go = Engine::GameObject::Create(name);
    go->transform()->SetPosition({x / 100.0f, y / 100.0f, 0});
    go->SetLayer(layer);
    go->AddComponent<Engine::SpriteRenderer>()->SetSprite(Engine::Sprite::Create(
        texture, Engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), {0.5f, 0.5f}, 100));
    return go;
}

inline Engine::Color32 PixelAt(const Engine::RenderTexture& t, int x, int y) {
    return t.Pixels()[static_cast<size_t>(y) * t.width() + x];
}

}  // namespace TesselTest
