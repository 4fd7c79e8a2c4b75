// Image-file helpers over the rendering layer's textures: reading a picture
// file into a readable texture, thumbnails (fitted into a box with margins),
// cropping a transparent border, recolouring mask pictures, cutting the
// regions of an atlas page into files of their own, and resizing. Pixel
// arrays run row by row from the bottom row up. Region files are written only
// inside the folder asked for. Main thread (the rendering layer's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace Spine {
struct AtlasRegion;
}
namespace Engine {
class Texture2D;
}

namespace TesselFrameWork {

class ImageTool {
  public:
    using ColorFunc = std::function<Engine::Color(Engine::Color)>;

    // A readable RGBA texture of the picture's size with bilinear filtering;
    // the caller destroys it. A missing or unreadable file throws
    // std::runtime_error; a file that does not decode leaves the 1 x 1 texture.
    static std::shared_ptr<Engine::Texture2D> LoadTexture2D(const std::string& path);

    static void BuildThumb(const std::string& path, bool clip_blank, const std::string& to_path, int width,
                           int height, int space);
    static void BuildThumb(const std::shared_ptr<Engine::Texture2D>& texutre, bool clip_blank,
                           const std::string& to_path, int width, int height, int space, uint8_t alpha);
    static void BuildThumb(const std::shared_ptr<Engine::Texture2D>& texutre, bool clip_blank,
                           const std::string& to_path, int width, int height, int space_t, int space_b,
                           int space_l, int space_r, uint8_t alpha);
    static std::vector<uint8_t> BuildThumb(const std::string& path, bool clip_blank, int width, int height,
                                           int space, uint8_t alpha);
    // Also destroys `texture`.
    static std::vector<uint8_t> BuildThumb(const std::shared_ptr<Engine::Texture2D>& texture, bool clip_blank,
                                           int width, int height, int space, uint8_t alpha);
    static std::vector<uint8_t> BuildThumb(const std::string& path, float scale, int max_size);
    // The fitting step: `tex` scaled to fit the box inside the margins and
    // centred between them on a transparent width x height texture.
    static std::shared_ptr<Engine::Texture2D> BuildThumb(const Engine::Texture2D& tex, int width, int height,
                                                         int space_t, int space_b, int space_l, int space_r);

    // Crops `tex` in place to the smallest rectangle holding every pixel whose
    // alpha byte is above `alpha`; without such a pixel it is left alone.
    static void ClipBorder(Engine::Texture2D& tex, uint8_t alpha);

    static void SaveColorImage(const std::string& src, const std::string& dst);
    static void SaveColorImage(const std::string& src, const std::string& dst, Engine::Color r_color,
                               Engine::Color back_color);
    static void SaveColorImage(const std::string& src, const std::string& dst, Engine::Color r_color,
                               Engine::Color g_color, Engine::Color back_color);
    static void SaveColorImage(const std::string& src, const std::string& dst, Engine::Color r_color,
                               Engine::Color g_color, Engine::Color b_color, Engine::Color back_color);

    // Every region of an atlas page (`tex`) as "<folder>/<name>.png", at its
    // full size divided by `scale`.
    static void SaveAtlasTitle(const std::string& folder, const Engine::Texture2D& tex,
                               const std::vector<std::shared_ptr<Spine::AtlasRegion>>& regions, float scale);

    // Resizes `tex` in place, drawing it scaled through a temporary render target.
    static void ResizeTexture(Engine::Texture2D& tex, int w, int h);

    // The recolouring of one pixel (alpha at least 0.01) by up to three mask colours.
    static Engine::Color MaskColor(Engine::Color c, const Engine::Color* r_color,
                                   const Engine::Color* g_color, const Engine::Color* b_color,
                                   Engine::Color back_color);

  private:
    static void SaveColorImage(const std::string& src, const std::string& dst, const ColorFunc& fun);
};

}  // namespace TesselFrameWork
