/*
 * Keeps one new colour in step between two colour panels and a swatch, next to the starting colour
 * it can return to. Every change of the new colour goes through ShowNew, and a change made in one
 * panel is passed to the other before Report tells the owner. InitColor sets both colours without
 * reporting.
 */
#include "widgets/effects/UIColorPick.h"

#include <vector>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "widgets/effects/ColorPanelHSV.h"
#include "widgets/effects/ColorPanelRGBA.h"

namespace TesselFrameWork {

const std::shared_ptr<Engine::Sprite>& UIColorPick::TransparencyBack() {
    static const std::shared_ptr<Engine::Sprite> sprite = [] {
        auto texture = Engine::Texture2D::Create(16, 16, Engine::TextureFormat::RGBA32, false);
        texture->SetName("TransparencyBack");
        texture->SetWrapMode(Engine::TextureWrapMode::Repeat);
        texture->SetFilterMode(Engine::FilterMode::Point);
        std::vector<Engine::Color> pixels(16 * 16);
        // Pixels are stored row by row. A pixel is white when x and y fall in the same half: (3,
        // 3) and (12, 12) are white, (12, 3) is grey, which gives four squares of 8 pixels.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels[static_cast<size_t>(y) * 16 + x] =
                    (x < 8) == (y < 8) ? Engine::Color::White() : Engine::Color{0.78f, 0.78f, 0.78f, 1};
        texture->SetPixels(pixels);
        texture->Apply();
        auto made = Engine::Sprite::Create(texture, {0, 0, 16, 16}, {0.5f, 0.5f}, 100);
        made->SetName("TransparencyBack");
        return made;
    }();
    return sprite;
}

void UIColorPick::Start() {
    if (Engine::UI::Image* back = ColorBackImage.Get())
        back->SetSprite(TransparencyBack());
    // This comes before the panel handlers are installed below, so showing the starting colour
    // cannot come back through them. A colour given to InitColor before Start is kept, as
    // m_CurColor already holds it.
    InitColor(m_CurColor);
    Engine::Ref<UIColorPick> self(this);
    if (ColorPanelHSV* hsv = PanelHSV.Get())
        hsv->SetOnColorChangeCall([self](Engine::Color c) {
            if (UIColorPick* pick = self.Get())
                pick->OnHSVColorChange(c);
        });
    if (ColorPanelRGBA* rgba = PanelRGBA.Get()) {
        rgba->SetOnColorChangeCall([self](Engine::Color c) {
            if (UIColorPick* pick = self.Get())
                pick->OnRGBAColorChange(c);
        });
        rgba->SetTransparencyBack(TransparencyBack());
    }
}

void UIColorPick::ShowNew(Engine::Color color) {
    // Stored even without a swatch, because OK and Report hand out this value.
    m_NewColor = color;
    if (Engine::UI::Graphic* swatch = NewColorImage.Get())
        swatch->SetColor(color);
}

void UIColorPick::Report() const {
    if (OnColorChangeCall)
        OnColorChangeCall(m_NewColor);
}

void UIColorPick::InitColor(Engine::Color color) {
    const Engine::Color c = PickerColor(color);
    m_CurColor = c;
    ShowNew(c);
    if (Engine::UI::Graphic* swatch = CurColorImage.Get())
        swatch->SetColor(c);
    if (ColorPanelHSV* hsv = PanelHSV.Get())
        hsv->SetColor(c);
    if (ColorPanelRGBA* rgba = PanelRGBA.Get())
        rgba->SetColor(c);
}

void UIColorPick::OnHSVColorChange(Engine::Color color) {
    // Only the other panel is set; the one that sent the colour is left alone.
    ShowNew(color);
    if (ColorPanelRGBA* rgba = PanelRGBA.Get())
        rgba->SetColor(color);
    Report();
}

void UIColorPick::OnRGBAColorChange(Engine::Color color) {
    ShowNew(color);
    if (ColorPanelHSV* hsv = PanelHSV.Get())
        hsv->SetColor(color);
    Report();
}

// Undoes the edits by making the starting colour the new one. Unlike InitColor it sets both panels
// and then reports, since the owner has to follow the change.
void UIColorPick::OnCurColorClick() {
    ShowNew(m_CurColor);
    if (ColorPanelHSV* hsv = PanelHSV.Get())
        hsv->SetColor(m_CurColor);
    if (ColorPanelRGBA* rgba = PanelRGBA.Get())
        rgba->SetColor(m_CurColor);
    Report();
}

void UIColorPick::OnOKClick() {
    if (OnOKCall)
        OnOKCall(m_NewColor);
}

// Passes no colour and leaves m_NewColor as last edited, so an owner that previewed live changes
// must restore its own value, for instance from CurColor.
void UIColorPick::OnCancelClick() {
    if (OnCancelCall)
        OnCancelCall();
}

}  // namespace TesselFrameWork
