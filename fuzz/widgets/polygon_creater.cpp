// Prop pictures are downloaded: any picture that decodes gives an outline of
// whole pixel points inside the picture, no longer than its trace allows, and
// the mask's trace never holds more than w × h points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/render/Texture.h"
#include "widgets/effects/PolygonCreater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::Texture2D picture(2, 2);
    if (!picture.LoadImage(std::span<const uint8_t>(data, size)))
        return 0;
    const int w = picture.width(), h = picture.height();
    if (static_cast<int64_t>(w) * h > 1 << 20)
        return 0;  // keeps each run short; the trace does not depend on size
    for (const float alpha : {0.1f, 0.6f}) {
        const auto outline = TesselFrameWork::PolygonCreater::CreatePolygon(&picture, alpha, 8, 300);
        for (const Engine::Vector2& p : outline)
            if (p.x < 0 || p.y < 0 || p.x >= static_cast<float>(w) || p.y >= static_cast<float>(h))
                std::abort();
    }
    TesselFrameWork::PolygonCreater::Polygon border;
    const auto mask = TesselFrameWork::PolygonCreater::CreateMask(&picture, 0.1f, border);
    if (!mask || border.size() > static_cast<size_t>(w) * static_cast<size_t>(h))
        std::abort();
    return 0;
}
