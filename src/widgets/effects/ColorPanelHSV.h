// The hue and saturation/value half of the colour picker: a vertical hue strip
// (8 × 360 texture) and a 100 × 100 saturation/value square, each shown in a
// raw image with a marker, picked by pointer down and drag (through the event
// trigger on each image). Positions are local to each image, measured from its
// pivot (pivots at the lower-left corner) and clamped to its size. SetColor
// shows a colour without reporting it; picks report through OnColorChangeCall.
// The square is repainted into one pixel buffer shared by every panel. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"

namespace Engine {
class RectTransform;
class Texture2D;
namespace UI {
class RawImage;
}
}  // namespace Engine

namespace TesselFrameWork {

class ColorPanelHSV : public Engine::Component {
  public:
    using ColorCall = std::function<void(Engine::Color)>;
    static constexpr int HV_SIZE = 100;
    // The repaint buffer of every 100 × 100 square.
    static std::vector<Engine::Color32> CacheHVPixels;

    ColorPanelHSV() = default;
    // A copy makes its own textures when it starts.
    ColorPanelHSV(const ColorPanelHSV& other);

    Engine::Ref<Engine::UI::RawImage> HImage;
    Engine::Ref<Engine::UI::RawImage> SVImage;
    Engine::Ref<Engine::RectTransform> HMark;
    Engine::Ref<Engine::RectTransform> SVMark;

    const ColorCall& OnColorChangeCall() const { return onColorChange_; }
    void SetOnColorChangeCall(ColorCall call) { onColorChange_ = std::move(call); }

    // Shows the colour (channels not finite as 0, held within 0..1); reports nothing.
    void SetColor(Engine::Color color);

    void OnHuePointerDown(Engine::EventSystems::BaseEventData* data);
    void OnHuePointerDrag(Engine::EventSystems::BaseEventData* data);
    void OnSaturationValuePointerDown(Engine::EventSystems::BaseEventData* data);
    void OnSaturationValuePointerDrag(Engine::EventSystems::BaseEventData* data);
    void OnHueSelect(float y);
    void OnSaturationValueSelect(float x, float y);

    // Row i of h: HSV(i / h, 1, 1) across.
    static void InitHueTexture(Engine::Texture2D* texture);
    // Column j of w, row i of h: HSV(hue, j / w, i / h).
    static void InitSaturationValueTexture(Engine::Texture2D* texture, float hue);
    static void AddTriggersListener(Engine::EventSystems::EventTrigger* trigger,
                                    Engine::EventSystems::EventTriggerType kind,
                                    std::function<void(Engine::EventSystems::BaseEventData*)> handler);

    float m_Hue = 0;
    float m_Saturation = 0;
    float m_Value = 0;
    float m_Alpha = 1;
    const std::shared_ptr<Engine::Texture2D>& HueTexture() const { return m_HTexture; }
    const std::shared_ptr<Engine::Texture2D>& SaturationValueTexture() const { return m_SVTexture; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void PlaceMarks();
    void Report() const;
    void PickOnImage(Engine::EventSystems::BaseEventData* data, bool hue);

    ColorCall onColorChange_;
    std::shared_ptr<Engine::Texture2D> m_HTexture;
    std::shared_ptr<Engine::Texture2D> m_SVTexture;
};

// A colour as the picker takes it: channels that are not finite as 0, all held within 0..1.
Engine::Color PickerColor(Engine::Color color);
// Puts a marker at a point of its parent's local space (its parent's pivot as origin).
void PlaceMarker(Engine::RectTransform* mark, float x, float y);

}  // namespace TesselFrameWork
