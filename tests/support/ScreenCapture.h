// The screen as the next frame draws it, and its pixels counted from the
// lower left, for tests that look at what is shown.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/device/DeviceFacts.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/time/Time.h"

namespace TesselTest {

// Runs one frame with `step` and returns the screen it drew.
template <class StepFrame>
std::vector<Engine::Color32> CaptureNextFrame(StepFrame&& step) {
    std::vector<Engine::Color32> pixels;
    Engine::Graphics::CaptureScreenAtFrame(Engine::Time::FrameCount() + 1,
                                           [&](const Engine::RenderTexture& s) { pixels = s.Pixels(); });
    step();
    return pixels;
}

inline Engine::Color32 ScreenPixel(const std::vector<Engine::Color32>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(Engine::Screen::Width()) +
                  static_cast<size_t>(x)];
}

}  // namespace TesselTest
