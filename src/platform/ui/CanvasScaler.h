// Scales a root canvas to the screen. ScaleWithScreenSize (the app's mode):
// scale = 2^lerp(log2(screen w ÷ reference w), log2(screen h ÷ reference h), match)
// for MatchWidthOrHeight, the smaller ratio for Expand, the larger for Shrink.
// ConstantPixelSize uses scaleFactor; ConstantPhysicalSize is treated as
// ConstantPixelSize (the headless screen has no physical size worth using).
// The scaler also hands the canvas its referencePixelsPerUnit. Applied at the
// start of every canvas stage, on a root canvas that is not WorldSpace.
#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/Canvas.h"

namespace Engine::UI {

class CanvasScaler : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;

    // The scale for a screen of this size.
    float ScaleFor(float screenWidth, float screenHeight) const;
    // Applies to the canvas on this object now.
    void Handle();
};

}  // namespace Engine::UI
