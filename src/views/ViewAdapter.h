// Fits an object to the screen once, when it wakes, against the reference
// portrait resolution 1080 x 1920 (aspect 0.5625): scales it (the z scale set
// to 0), widens a camera's field of view, or moves it relative to a screen
// corner by the world offsets. Main thread.
#pragma once

#include <cstdint>

#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace TesselFrameWork {

enum class EumAdapterType : int32_t {
    MatchWidth = 0,
    MatchHeight = 1,
    MatchWidthAndHeight = 2,
    MatchCamera = 3,
    MatchPos = 4
};

enum class EumAnchorType : int32_t {
    None = 0,
    TopLeft = 1,
    TopCenter = 2,
    TopRight = 3,
    CenterLeft = 4,
    Center = 5,
    CenterRight = 6,
    BottomLeft = 7,
    BottomCenter = 8,
    BottomRight = 9
};

class ViewAdapter : public Engine::Component {
  public:
    static constexpr float SCREEN_RESOLV_X = 1080;
    static constexpr float SCREEN_RESOLV_Y = 1920;

    EumAdapterType adapterType = EumAdapterType::MatchHeight;
    EumAnchorType adapterAnchorType = EumAnchorType::None;
    Engine::Ref<Engine::Camera> adapterCamera;
    float worldPosX = 0;
    float worldPosY = 0;

    // Screen width / 1080.
    static float AdapterWidth();
    // Screens narrower than 9:16 only, scaled up to fill the height.
    void AdapterHeight();
    void AdapterWidthAndHeight();
    void AdapterCamera();
    // Moves by the offsets towards the anchor's screen point (main camera);
    // None, Center and unknown anchors stay.
    void AdapterPos();
    // The fitting of adapterType.
    void Apply();

  protected:
    void Awake() override { Apply(); }
};

}  // namespace TesselFrameWork
