/*
 * Works out a root canvas's scale factor from the screen size and hands it over. Handle checks
 * that the canvas qualifies and passes it the result of ScaleFor, which has no side effects.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/device/DeviceFacts.h"

namespace Engine::UI {

float CanvasScaler::ScaleFor(float screenWidth, float screenHeight) const {
    if (uiScaleMode != ScaleMode::ScaleWithScreenSize)
        return scaleFactor;
    // A ratio of 0 would break the logarithm below, and a reference of 0 the division, so unusable
    // sizes give a neutral scale.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1;
    const float wr = screenWidth / referenceResolution.x;
    const float hr = screenHeight / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(wr, hr);
        case ScreenMatchMode::Shrink:
            return std::max(wr, hr);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Mixing logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at match
            // 0.5 give 2^0 = 1, where a plain average would give 1.25. Match 0 follows the width
            // alone, match 1 the height alone.
            const float log = std::log2(wr) + (std::log2(hr) - std::log2(wr)) * match;
            return std::pow(2.0f, log);
        }
    }
}

// Changes the canvas's settings, not its rectangle, which follows when PlaceRoot next runs.
void CanvasScaler::Handle() {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled() || !canvas->isRootCanvas() ||
        canvas->renderMode() == RenderMode::WorldSpace)
        return;
    canvas->SetScaleFactor(
        ScaleFor(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())));
    canvas->SetReferencePixelsPerUnit(referencePixelsPerUnit);
}

}  // namespace Engine::UI
