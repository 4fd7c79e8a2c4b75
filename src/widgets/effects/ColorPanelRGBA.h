// The channel half of the colour picker: four rows (children "R", "G", "B",
// "A"), each a slider 0..1 over a ColorImage gradient ("Slider/Background")
// with a number field 0..255 ("Input"), plus one hex field of eight digits
// (RRGGBBAA). The panel binds its hex field itself: each edit tries the text
// (a "#" put in front; "#RGB", "#RGBA", "#RRGGBB" and "#RRGGBBAA" parse, a
// missing alpha is opaque) and the end of editing settles it. SetColor shows a
// colour without reporting it; the user's own changes report through
// OnColorChangeCall. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Sprite;
class Transform;
namespace UI {
class InputField;
class Slider;
}  // namespace UI
}  // namespace Engine

namespace TesselFrameWork {

class ColorImage;

class ColorPanelRGBA : public Engine::Component {
  public:
    using ColorCall = std::function<void(Engine::Color)>;

    // One channel row: its value follows the slider; the number field shows
    // value × 255 truncated and takes whole numbers (the slider limits them).
    class ColorChannel {
      public:
        using ValueCall = std::function<void(float)>;
        ColorChannel() = default;
        ColorChannel(const ColorChannel&) = delete;
        ColorChannel& operator=(const ColorChannel&) = delete;
        ~ColorChannel();

        // Binds the row's controls under `t`, shows `value`, then keeps `call`
        // (so that set-up reports nothing).
        void Init(Engine::Transform* t, float value, ValueCall call);
        void SetBackColor(Engine::Color left, Engine::Color right);
        float Value() const { return m_Value; }
        // Held within 0..1 (NaN as 0); moves the controls without reporting.
        void SetValue(float value);
        void OnValueSlider(float v);
        void OnValueInput(const std::string& text);
        const ValueCall& OnValueChangeCall() const { return onValueChange_; }
        void SetOnValueChangeCall(ValueCall call) { onValueChange_ = std::move(call); }
        // Removes the handlers from the controls.
        void Unbind();

        Engine::Ref<ColorImage> BackImage;
        Engine::Ref<Engine::UI::Slider> ValueSlider;
        Engine::Ref<Engine::UI::InputField> ValueInput;

      private:
        void WriteNumber();
        ValueCall onValueChange_;
        float m_Value = 0;
        int sliderListener_ = 0;
        int inputListener_ = 0;
    };

    ColorPanelRGBA() = default;
    // A copy binds its own rows when it starts.
    ColorPanelRGBA(const ColorPanelRGBA& other)
        : Engine::Component(other), m_HexInput(other.m_HexInput), m_Color(other.m_Color) {}

    Engine::Ref<Engine::UI::InputField> m_HexInput;

    const ColorCall& OnColorChangeCall() const { return onColorChange_; }
    void SetOnColorChangeCall(ColorCall call) { onColorChange_ = std::move(call); }

    void SetColor(Engine::Color color);
    Engine::Color GetColor() const { return m_Color; }
    // The sprite of the image on "A/Slider/TransparencyBack".
    void SetTransparencyBack(std::shared_ptr<Engine::Sprite> sprite);

    void OnRChange(float v);
    void OnGChange(float v);
    void OnBChange(float v);
    void OnAChange(float v);
    void InitRBack();
    void InitGBack();
    void InitBBack();
    void InitABack();
    void OnHexInput();
    void OnHexInputEnd();

    ColorChannel& Channel(int index) { return *channels_[static_cast<size_t>(index)]; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void ShowChannels();
    void PaintAll();
    void WriteHex();
    void Report() const;
    bool ParseHex(Engine::Color& color) const;

    ColorCall onColorChange_;
    Engine::Color m_Color = Engine::Color::White();
    std::array<std::unique_ptr<ColorChannel>, 4> channels_{
        std::make_unique<ColorChannel>(), std::make_unique<ColorChannel>(), std::make_unique<ColorChannel>(),
        std::make_unique<ColorChannel>()};
    int hexListeners_[2] = {0, 0};
};

}  // namespace TesselFrameWork
