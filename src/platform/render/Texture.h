// Textures: pictures the rasterizer samples. Every texture keeps its pixels as
// RGBA bytes with rows bottom-up (row 0 is the bottom row), whatever its
// declared format; the format decides the raw byte layout, what alpha reads
// (RGB24 is opaque) and the memory estimate.
//
// Textures are assets: hold them in a std::shared_ptr (Ref<T> and Destroy rely
// on it). A destroyed texture drops its pixels and samples as transparent
// black. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/scene/Object.h"

namespace Engine {

// The numbers are the engine's format codes.
enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, ARGB32 = 5 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
// The numbers bind the scripts.
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture : public Object {
  public:
    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }

    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
    TextureWrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
    int mipmapCount() const { return mipmapCount_; }
    float mipMapBias() const { return mipMapBias_; }
    void SetMipMapBias(float bias) { mipMapBias_ = bias; }
    bool isReadable() const { return readable_; }

    // The filtered colour at texture coordinates (u, v) (0..1 spans the texture,
    // (0, 0) the lower-left corner), after the wrap mode. Point filtering takes
    // the texel under the point; bilinear and trilinear blend the four nearest
    // texel centres (no mipmaps are sampled).
    Color Sample(float u, float v) const;
    // The texel at integer coordinates after the wrap mode.
    Color32 Texel(int x, int y) const;

    // The pixels, bottom-up; width * height entries (none once destroyed).
    const std::vector<Color32>& Pixels() const { return pixels_; }
    std::vector<Color32>& MutablePixels() { return pixels_; }

    // Megabytes the texture holds: width * height * bytes per pixel / 2^20, with 4
    // bytes per pixel (3.5 for RGB24), twice that while readable from the program.
    double MemoryEstimateMB() const;

    // Index of the texel (x, y) after the wrap mode, for one axis of `size`.
    static int WrapIndex(int i, int size, TextureWrapMode mode);

  protected:
    Texture(std::string name, int width, int height, TextureFormat format);
    // New size and format; the pixels become transparent black (opaque black for RGB24).
    void Reshape(int width, int height, TextureFormat format);
    void SetReadable(bool readable) { readable_ = readable; }
    void SetMipmapCount(int count) { mipmapCount_ = count; }
    void OnAssetDestroyed() override;

    std::vector<Color32> pixels_;

  private:
    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    FilterMode filterMode_ = FilterMode::Bilinear;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    int mipmapCount_ = 1;
    float mipMapBias_ = 0;
    bool readable_ = true;
};

// A texture the program fills: from pixels, raw bytes, a PNG or JPEG picture,
// or the active render target.
class Texture2D : public Texture {
  public:
    // Sizes are clamped to 1..16384. `mipChain` only sets the mipmap count.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);
    static std::shared_ptr<Texture2D> Create(int width, int height,
                                             TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = true) {
        return std::make_shared<Texture2D>(width, height, format, mipChain);
    }

    // Colours of four floats, rows bottom-up, row 0 first. A texture that is no
    // longer readable logs an error and gives nothing (reads) or changes nothing (writes).
    std::vector<Color> GetPixels() const;
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    void SetPixels(const std::vector<Color>& colors);
    void SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors);
    std::vector<Color32> GetPixels32() const;
    void SetPixels32(const std::vector<Color32>& colors);
    // Coordinates outside the texture follow the wrap mode on reads and are ignored on writes.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    // Bytes in the format's layout (RGBA32 r,g,b,a; ARGB32 a,r,g,b; RGB24 r,g,b;
    // Alpha8 a), rows bottom-up.
    std::vector<uint8_t> GetRawTextureData() const;
    // False (nothing changed) when the size does not match width * height * bytes per pixel.
    bool LoadRawTextureData(std::span<const uint8_t> bytes);

    // Makes the pixel changes final. `makeNoLongerReadable` frees the program's
    // copy: reads and writes are refused from then on; drawing still works.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // New size (and format); the contents are cleared. False for sizes below 1.
    bool Resize(int width, int height);
    bool Resize(int width, int height, TextureFormat format, bool hasMipMap);

    // Copies `source` (pixels, lower-left origin) of the active render target (the
    // screen when none is active) to (destX, destY) of this texture. Parts outside
    // either picture are skipped.
    void ReadPixels(Rect source, int destX, int destY, bool recalculateMipMaps = true);

    // Decodes a PNG or JPEG picture into this texture (PNG: ARGB32, JPEG: RGB24, size
    // of the picture). A malformed, truncated or too large picture (see
    // PictureCodec.h) leaves the texture unchanged, logs why and returns false.
    bool LoadImage(std::span<const uint8_t> bytes, bool markNonReadable = false);
    // The pixels as a PNG file (RGB24 without alpha). Empty once destroyed.
    std::vector<uint8_t> EncodeToPNG() const;

  private:
    bool CheckReadable() const;
};

}  // namespace Engine
