// A blurred, fully opaque copy of a texture, made on the CPU with the stack
// blur: each output value is the triangle-weighted sum of the pixels within
// `radius` (weight radius + 1 − distance), one horizontal pass over every row
// and then one vertical pass over every column, the edge pixel repeating past
// the border, divided by (radius + 1)² through the multiplier and shift
// tables. Main thread (textures).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace Engine {
class RenderTexture;
class Sprite;
class Texture;
class Texture2D;
}  // namespace Engine

namespace TesselFrameWork {

class StackBlur {
  public:
    static constexpr int kMaxRadius = 254;

    // A new RGBA32 texture of the texture's size: its pixels with every fully
    // transparent pixel made white, every alpha 255, then blurred. A radius of
    // 0 or less gives the opaque copy unblurred. Null texture:
    // std::invalid_argument; a radius above 254: std::out_of_range (the
    // source is never changed).
    static std::shared_ptr<Engine::Texture2D> Blur(Engine::Texture* iTexture, int32_t radius);
    // The same opaque blurred copy of a render texture's picture.
    static std::shared_ptr<Engine::Texture2D> BlurByRenderTexture(Engine::RenderTexture* iTexture,
                                                                  int32_t radius);
    // The same of a sprite's rectangle of its atlas (x, y, width and height
    // truncated to whole pixels): a texture of the rectangle's size.
    static std::shared_ptr<Engine::Texture2D> BlurByAtlas(Engine::Sprite* sprite, int32_t radius);

    // Blurs 4-byte RGBA pixels (rows of `width`, row 0 first) in place, all
    // four channels alike. A radius below 1 changes nothing; above 254, or a
    // buffer shorter than width × height pixels: std::out_of_range before any
    // byte changes.
    static void stackBlurRGBA(std::span<uint8_t> pixels, int32_t width, int32_t height, int32_t radius);
    // The same over red, green and blue of the same 4-byte pixels; the fourth
    // byte of each pixel is neither read nor written.
    static void stackBlurRGB(std::span<uint8_t> pixels, int32_t width, int32_t height, int32_t radius);

    // Indexed by the radius 0..254: (p · (r + 1)² · MulTable[r]) >> ShgTable[r] == p for p in 0..255.
    static const std::array<int32_t, 255>& MulTable();
    static const std::array<int32_t, 255>& ShgTable();
};

}  // namespace TesselFrameWork
