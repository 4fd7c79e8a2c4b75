/*
 * Stores pixels as one array of four-channel texels, samples them with wrapping and filtering, and
 * converts them to and from blocks, raw bytes, pictures and render targets. Reshape sets the size,
 * format and a cleared array together, and colour writes pass through Fit so that stored texels
 * obey the format. Program access in Texture2D is mostly gated by CheckReadable, while Sample and
 * Texel ignore the readable flag and look only at whether pixels remain. Destroying a texture
 * empties the array, and that emptiness is what the sampling code tests.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Logger.h"
#include "platform/render/Graphics.h"
#include "platform/render/PictureCodec.h"
#include "platform/render/RenderTexture.h"

namespace Engine {

namespace {

constexpr int kMaxTextureSide = 16384;

Color32 EmptyTexel(TextureFormat format) {
    return format == TextureFormat::RGB24 ? Color32{0, 0, 0, 255} : Color32{0, 0, 0, 0};
}

// What a texel of that format holds once written.
Color32 Fit(Color32 c, TextureFormat format) {
    // RGB24 has no alpha and Alpha8 no colour, so the absent channels are pinned to 255. (10, 20,
    // 30, 40) becomes (10, 20, 30, 255) in RGB24 and (255, 255, 255, 40) in Alpha8; the other
    // formats keep it as it is.
    if (format == TextureFormat::RGB24)
        c.a = 255;
    else if (format == TextureFormat::Alpha8)
        c.r = c.g = c.b = 255;
    return c;
}

// Size of a texel in the raw byte layout only; in memory a texel is a Color32 whatever the format.
int BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8:
            return 1;
        case TextureFormat::RGB24:
            return 3;
        default:
            return 4;
    }
}

// Counts the halvings of the longer side down to 1, plus the full-size level: 256 x 64 gives 9,
// and 100 x 100 gives 7 (100, 50, 25, 12, 6, 3, 1).
int MipCount(int w, int h) {
    int n = 1;
    for (int side = std::max(w, h); side > 1; side /= 2)
        ++n;
    return n;
}

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

Texture::Texture(std::string name, int width, int height, TextureFormat format) : Object(std::move(name)) {
    Reshape(width, height, format);
}

// Sizes are clamped, not refused, so width_ and height_ are at least 1 and the wrap arithmetic
// never divides by zero. Callers that need the real size must read it back afterwards. The
// readable flag and mipmap count are left alone.
void Texture::Reshape(int width, int height, TextureFormat format) {
    width_ = std::clamp(width, 1, kMaxTextureSide);
    height_ = std::clamp(height, 1, kMaxTextureSide);
    format_ = format;
    pixels_.assign(static_cast<size_t>(width_) * height_, EmptyTexel(format));
}

void Texture::OnAssetDestroyed() {
    // clear() alone would keep the capacity, so shrink_to_fit() asks for the memory back. The
    // width and height stay as they were, which is why readers test pixels_.empty() and not the
    // size.
    pixels_.clear();
    pixels_.shrink_to_fit();
}

int Texture::WrapIndex(int i, int size, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Repeat: {
            // The remainder takes the sign of i in C++, so negatives are shifted up by one period:
            // with size 4, -1 becomes 3.
            const int m = i % size;
            return m < 0 ? m + size : m;
        }
        case TextureWrapMode::Clamp:
            return std::clamp(i, 0, size - 1);
        case TextureWrapMode::Mirror: {
            // One period is the texture followed by its reflection, with the edge texel repeated.
            // With size 4, index 5 maps to 7 - 5 = 2, and -1 becomes 7 and then 0.
            const int period = size * 2;
            int m = i % period;
            if (m < 0)
                m += period;
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::MirrorOnce:
            // Reflects once across zero and then clamps: with size 4, -1 gives 0, -3 gives 2 and
            // -9 gives 3.
            return std::clamp(i < 0 ? -i - 1 : i, 0, size - 1);
    }
    return std::clamp(i, 0, size - 1);
}

Color32 Texture::Texel(int x, int y) const {
    if (pixels_.empty())
        return {};
    const int tx = WrapIndex(x, width_, wrapMode_);
    const int ty = WrapIndex(y, height_, wrapMode_);
    return pixels_[static_cast<size_t>(ty) * width_ + tx];
}

// floor() for |v| < 2^31 without a library call.
inline int FloorToInt(float v) {
    // The cast truncates towards zero, so a negative fraction lands one too high: -0.25 casts to 0
    // and is corrected to -1.
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// Brings far-off coordinates near the texture: by whole periods (exact) for the
// repeating modes, to just outside for the clamping ones.
inline float Fold(float t, TextureWrapMode mode) {
    if (t > -1024.0f && t < 1024.0f)
        return t;
    // Mirror repeats every 2 units and Repeat every 1, so a remainder by 2 preserves both.
    if (mode == TextureWrapMode::Repeat || mode == TextureWrapMode::Mirror)
        return std::fmod(t, 2.0f);
    return t < 0 ? -1.0f : 2.0f;
}

Color Texture::Sample(float u, float v) const {
    // Infinities and NaN must stop here, because converting them to an integer is undefined. For
    // finite input, Fold then keeps the scaled coordinate within 1024 * 16384 = 2^24, well inside
    // the range FloorToInt needs.
    if (pixels_.empty() || !std::isfinite(u) || !std::isfinite(v))
        return Color::Clear();
    const float x = Fold(u, wrapMode_) * static_cast<float>(width_);
    const float y = Fold(v, wrapMode_) * static_cast<float>(height_);
    if (filterMode_ == FilterMode::Point)
        return Texel(FloorToInt(x), FloorToInt(y)).ToColor();
    // Texel centres sit at half-integers, so shifting by 0.5 makes the floor the lower-left of the
    // four neighbours and the fraction its blend weight. With width 4 and u = 0.5, x is 2, fx is
    // 1.5, and texels 1 and 2 are mixed equally.
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int ix = FloorToInt(fx), iy = FloorToInt(fy);
    const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    Color c00, c10, c01, c11;
    if (ix >= 0 && iy >= 0 && ix + 1 < width_ && iy + 1 < height_) {
        // All four inside: no wrapping needed.
        const Color32* p = pixels_.data() + static_cast<size_t>(iy) * width_ + ix;
        c00 = p[0].ToColor(), c10 = p[1].ToColor(), c01 = p[width_].ToColor(), c11 = p[width_ + 1].ToColor();
    } else {
        // At an edge each neighbour wraps on its own, so with Repeat the last column blends into
        // column 0.
        c00 = Texel(ix, iy).ToColor(), c10 = Texel(ix + 1, iy).ToColor();
        c01 = Texel(ix, iy + 1).ToColor(), c11 = Texel(ix + 1, iy + 1).ToColor();
    }
    // Blends along x within the two rows first, then between the rows along y.
    return Lerp(Lerp(c00, c10, tx), Lerp(c01, c11, tx), ty);
}

// An estimate by declared format, not the size of pixels_: 1024 x 1024 in RGBA32 counts as 4 MB,
// or 8 MB while readable.
double Texture::MemoryEstimateMB() const {
    const double bpp = format_ == TextureFormat::RGB24 ? 3.5 : 4.0;
    const double mb = static_cast<double>(width_) * height_ * bpp / (1024.0 * 1024.0);
    return readable_ ? mb * 2 : mb;
}

// ---- Texture2D

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture("", width, height, format) {
    // Goes through this-> because the parameters hide the accessors, and the count must follow the
    // clamped size.
    SetMipmapCount(mipChain ? MipCount(this->width(), this->height()) : 1);
}

// Gate for the program's reads and writes. A destroyed texture is refused silently, an unreadable
// one with an error in the log.
bool Texture2D::CheckReadable() const {
    if (!IsAlive())
        return false;
    if (!isReadable()) {
        Logger::Instance().Error("Texture '" + Name() + "' is not readable: its pixels were freed by Apply");
        return false;
    }
    return true;
}

std::vector<Color> Texture2D::GetPixels() const {
    return GetPixels(0, 0, width(), height());
}

std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight) const {
    if (!CheckReadable())
        return {};
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width() ||
        y + blockHeight > height()) {
        Logger::Instance().Error("Texture.GetPixels: the block lies outside the texture");
        return {};
    }
    std::vector<Color> out;
    out.reserve(static_cast<size_t>(blockWidth) * blockHeight);
    for (int j = 0; j < blockHeight; ++j) {
        for (int i = 0; i < blockWidth; ++i)
            out.push_back(pixels_[static_cast<size_t>(y + j) * width() + x + i].ToColor());
    }
    return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    SetPixels(0, 0, width(), height(), colors);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors) {
    if (!CheckReadable())
        return;
    // The colour count is checked along with the block before the first write, so a refused call
    // leaves every texel untouched.
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width() ||
        y + blockHeight > height() || colors.size() != static_cast<size_t>(blockWidth) * blockHeight) {
        Logger::Instance().Error("Texture.SetPixels: the block does not fit the texture or the colours");
        return;
    }
    for (int j = 0; j < blockHeight; ++j) {
        for (int i = 0; i < blockWidth; ++i) {
            pixels_[static_cast<size_t>(y + j) * width() + x + i] =
                Fit(Color32::From(colors[static_cast<size_t>(j) * blockWidth + i]), format());
        }
    }
}

std::vector<Color32> Texture2D::GetPixels32() const {
    if (!CheckReadable())
        return {};
    return pixels_;
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    if (!CheckReadable())
        return;
    if (colors.size() != pixels_.size()) {
        Logger::Instance().Error("Texture.SetPixels32: the colour count does not match the texture");
        return;
    }
    // Copied texel by texel, since a plain assignment would skip Fit and could leave an RGB24
    // texture with transparent texels.
    for (size_t i = 0; i < colors.size(); ++i)
        pixels_[i] = Fit(colors[i], format());
}

Color Texture2D::GetPixel(int x, int y) const {
    if (!CheckReadable())
        return {};
    // Going through Texel applies the wrap mode, so with Repeat, x = -1 reads the last column.
    return Texel(x, y).ToColor();
}

void Texture2D::SetPixel(int x, int y, Color color) {
    if (!CheckReadable() || x < 0 || y < 0 || x >= width() || y >= height())
        return;
    pixels_[static_cast<size_t>(y) * width() + x] = Fit(Color32::From(color), format());
}

std::vector<uint8_t> Texture2D::GetRawTextureData() const {
    if (!CheckReadable())
        return {};
    const int bpp = BytesPerPixel(format());
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * bpp);
    for (const Color32& c : pixels_) {
        switch (format()) {
            case TextureFormat::Alpha8:
                out.push_back(c.a);
                break;
            case TextureFormat::RGB24:
                out.insert(out.end(), {c.r, c.g, c.b});
                break;
            case TextureFormat::ARGB32:
                out.insert(out.end(), {c.a, c.r, c.g, c.b});
                break;
            case TextureFormat::RGBA32:
                out.insert(out.end(), {c.r, c.g, c.b, c.a});
                break;
        }
    }
    return out;
}

bool Texture2D::LoadRawTextureData(std::span<const uint8_t> bytes) {
    if (!CheckReadable())
        return false;
    const size_t bpp = static_cast<size_t>(BytesPerPixel(format()));
    // Requires an exact match, so the loop below can index the bytes without further checks: a 2 x
    // 2 RGB24 texture takes 12 bytes, with no row padding.
    if (bytes.size() != pixels_.size() * bpp) {
        Logger::Instance().Error("Texture.LoadRawTextureData: " + std::to_string(bytes.size()) +
                                 " bytes do not fill a texture of " + std::to_string(pixels_.size() * bpp));
        return false;
    }
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const uint8_t* b = bytes.data() + i * bpp;
        switch (format()) {
            case TextureFormat::Alpha8:
                // These cases fill the absent channels with 255 themselves, matching what Fit
                // would store.
                pixels_[i] = {255, 255, 255, b[0]};
                break;
            case TextureFormat::RGB24:
                pixels_[i] = {b[0], b[1], b[2], 255};
                break;
            case TextureFormat::ARGB32:
                pixels_[i] = {b[1], b[2], b[3], b[0]};
                break;
            case TextureFormat::RGBA32:
                pixels_[i] = {b[0], b[1], b[2], b[3]};
                break;
        }
    }
    return true;
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
    // Drawing reads the same pixels the program writes, so there is nothing to
    // upload; only the program's access ends when asked.
    if (makeNoLongerReadable)
        SetReadable(false);
}

// Keeps the format, and takes a mipmap count above 1 as the sign that the texture has a chain.
bool Texture2D::Resize(int width, int height) {
    return Resize(width, height, format(), mipmapCount() > 1);
}

bool Texture2D::Resize(int width, int height, TextureFormat format, bool hasMipMap) {
    if (width < 1 || height < 1 || !IsAlive())
        return false;
    Reshape(width, height, format);
    SetMipmapCount(hasMipMap ? MipCount(this->width(), this->height()) : 1);
    return true;
}

void Texture2D::ReadPixels(Rect source, int destX, int destY, bool /*recalculateMipMaps*/) {
    if (!CheckReadable())
        return;
    RenderTexture* from = RenderTexture::active();
    if (!from)
        from = &Graphics::ScreenBuffer();
    // The target may not have its buffers yet, and they must exist before Pixels() is read below.
    if (!from->IsCreated())
        from->CreateBuffers();
    // Values from scripts: anything non-finite reads nothing; the rest is bounded before
    // it becomes an integer.
    if (!std::isfinite(source.x) || !std::isfinite(source.y) || !std::isfinite(source.width) ||
        !std::isfinite(source.height))
        return;
    // Converting a float beyond the int range is undefined, so values are limited to 100 million
    // either way first.
    auto bounded = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
    const int sx = bounded(std::floor(source.x)), sy = bounded(std::floor(source.y));
    const int w = std::min(bounded(source.width), from->width()),
              h = std::min(bounded(source.height), from->height());
    const auto& src = from->Pixels();
    for (int j = 0; j < h; ++j) {
        // The sums are 64-bit because destX and destY are arbitrary integers and could overflow an
        // int. Rows and columns outside either picture are skipped one at a time: with destX = -2
        // the first two columns are dropped and the third lands in column 0.
        const long long ry = static_cast<long long>(sy) + j, dy = static_cast<long long>(destY) + j;
        if (ry < 0 || ry >= from->height() || dy < 0 || dy >= height())
            continue;
        for (int i = 0; i < w; ++i) {
            const long long rx = static_cast<long long>(sx) + i, dx = static_cast<long long>(destX) + i;
            if (rx < 0 || rx >= from->width() || dx < 0 || dx >= width())
                continue;
            pixels_[static_cast<size_t>(dy) * width() + dx] =
                Fit(src[static_cast<size_t>(ry) * from->width() + rx], format());
        }
    }
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, bool markNonReadable) {
    // Only a live texture is required, not a readable one, so loading a picture can make an
    // unreadable texture readable again.
    if (!IsAlive())
        return false;
    DecodedPicture picture = DecodePicture(bytes);
    if (!picture.ok) {
        Logger::Instance().Error("Texture '" + Name() + "': " + picture.error);
        return false;
    }
    const TextureFormat format =
        picture.kind == PictureKind::Jpeg ? TextureFormat::RGB24 : TextureFormat::ARGB32;
    // Runs only after decoding has succeeded, so a bad picture changes nothing. It sets the size
    // and format, and its cleared pixels are then replaced by the decoded ones.
    Reshape(picture.width, picture.height, format);
    pixels_ = std::move(picture.pixels);
    SetMipmapCount(mipmapCount() > 1 ? MipCount(width(), height()) : 1);
    SetReadable(!markNonReadable);
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    // Does not ask for readability, so a texture closed by Apply can still be encoded.
    if (!IsAlive() || pixels_.empty())
        return {};
    return EncodePng(pixels_, width(), height(), format() != TextureFormat::RGB24);
}

}  // namespace Engine
