// Helpers for UI tests: a fresh engine, an overlay canvas with a raycaster and
// an event system, images placed by pivot-(0, 0) rectangles, and a screen capture.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/device/DeviceFacts.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "support/PlayerFixture.h"
#include "support/ScreenCapture.h"

namespace TesselTest {

class UiFixture : public PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
    }
    void TearDown() override {
        Engine::Screen::SetResolution(1080, 1920);
        PlayerFixture::TearDown();
    }

    Engine::Canvas* MakeCanvas(const char* name = "Canvas") {
        Engine::RectTransform* rt = Engine::RectTransform::CreateObject(name);
        auto* canvas = rt->gameObject()->AddComponent<Engine::Canvas>();
        rt->gameObject()->AddComponent<Engine::EventSystems::GraphicRaycaster>();
        return canvas;
    }
    Engine::EventSystems::EventSystem* MakeEventSystem() {
        return Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystems::EventSystem>();
    }
    // An image whose lower-left corner sits at (x, y) of its parent's lower-left corner.
    Engine::UI::Image* AddImage(const char* name, Engine::Transform* parent, float x, float y, float w,
                                float h, Engine::Color color = Engine::Color::White()) {
        Engine::RectTransform* rt = Engine::RectTransform::CreateObject(name, parent);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({w, h});
        rt->SetAnchoredPosition({x, y});
        auto* image = rt->gameObject()->AddComponent<Engine::UI::Image>();
        image->SetColor(color);
        return image;
    }
    // The screen after the next frame.
    std::vector<Engine::Color32> CaptureNextFrame() {
        return TesselTest::CaptureNextFrame([this] { Step(); });
    }
    static Engine::Color32 At(const std::vector<Engine::Color32>& pixels, int x, int y) {
        return ScreenPixel(pixels, x, y);
    }
};

}  // namespace TesselTest
