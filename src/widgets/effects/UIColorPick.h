// The colour picker dialog: joins a ColorPanelHSV and a ColorPanelRGBA, shows
// the starting and the new colour as two swatches over a shared checkerboard,
// keeps both panels in step, and reports live changes, OK and Cancel through
// its callbacks. InitColor only shows a colour; callbacks fire for the user's
// own actions. Closing the dialog is its owner's business. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Sprite;
namespace UI {
class Graphic;
class Image;
}  // namespace UI
}  // namespace Engine

namespace TesselFrameWork {

class ColorPanelHSV;
class ColorPanelRGBA;

class UIColorPick : public Engine::Component {
  public:
    using ColorCall = std::function<void(Engine::Color)>;

    // The 16 × 16 checkerboard sprite "TransparencyBack", made on first use
    // and shared by every dialog for the life of the process.
    static const std::shared_ptr<Engine::Sprite>& TransparencyBack();

    Engine::Ref<ColorPanelHSV> PanelHSV;
    Engine::Ref<ColorPanelRGBA> PanelRGBA;
    Engine::Ref<Engine::UI::Image> ColorBackImage;
    Engine::Ref<Engine::UI::Graphic> CurColorImage;
    Engine::Ref<Engine::UI::Graphic> NewColorImage;

    ColorCall OnColorChangeCall;
    ColorCall OnOKCall;
    std::function<void()> OnCancelCall;

    // Opens the dialog on the colour (channels not finite as 0, held within 0..1).
    void InitColor(Engine::Color color);
    void OnHSVColorChange(Engine::Color color);
    void OnRGBAColorChange(Engine::Color color);
    void OnOKClick();
    void OnCancelClick();
    void OnCurColorClick();

    Engine::Color CurColor() const { return m_CurColor; }
    Engine::Color NewColor() const { return m_NewColor; }

  protected:
    void Start() override;

  private:
    void ShowNew(Engine::Color color);
    void Report() const;

    Engine::Color m_CurColor = Engine::Color::White();
    Engine::Color m_NewColor = Engine::Color::White();
};

}  // namespace TesselFrameWork
