// A list object on an overlay canvas: a viewport 300 wide and 500 high in the
// screen's middle, its content, and a row template 100 high with an image.
// Pointer helpers drive drags in screen pixels (the canvas is unscaled).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/time/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFixture.h"

namespace TesselTest {

class ListFixture : public UiFixture {
  protected:
    using Pointer = Engine::EventSystems::PointerEventData;

    void SetUp() override {
        UiFixture::SetUp();
        clock().SetStep(1.0 / 60);
        canvas = MakeCanvas();
    }

    // The list object (viewport) with its content and a row template of `rowHeight`.
    Engine::RectTransform* MakeListObject(const char* name = "List", float width = 300, float height = 500,
                                          float rowHeight = 100) {
        view = Engine::RectTransform::CreateObject(name, canvas->transform());
        view->SetSizeDelta({width, height});
        content = Engine::RectTransform::CreateObject("Content", view);
        prefab = Engine::RectTransform::CreateObject("Row", content);
        prefab->SetSizeDelta({width, rowHeight});
        prefab->gameObject()->AddComponent<Engine::UI::Image>();
        return view;
    }

    // A pointer pressed at (x, y) of the screen; Move shifts it and sets its delta.
    Pointer Press(float x = 540, float y = 960) {
        Pointer e;
        e.position = {x, y};
        e.pressPosition = {x, y};
        e.button = Pointer::InputButton::Left;
        return e;
    }
    static void Move(Pointer& e, float dx, float dy) {
        e.delta = {dx, dy};
        e.position = {e.position.x + dx, e.position.y + dy};
    }

    Engine::Canvas* canvas = nullptr;
    Engine::RectTransform* view = nullptr;
    Engine::RectTransform* content = nullptr;
    Engine::RectTransform* prefab = nullptr;
};

}  // namespace TesselTest
