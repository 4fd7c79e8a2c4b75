#include "widgets/effects/StackBlur.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace TesselFrameWork {

namespace {

// Shift: the smallest s with 2^s > 256 · (r + 1)²; multiplier: 2^s / (r + 1)²
// rounded up. Then p · (r + 1)² · mul lies in [p · 2^s, p · 2^s + p · (r + 1)²),
// and p · (r + 1)² < 2^s, so the shift gives p back for every byte p.
struct Tables {
    std::array<int32_t, 255> mul{};
    std::array<int32_t, 255> shg{};
    Tables() {
        for (int r = 0; r < 255; ++r) {
            const uint64_t area = static_cast<uint64_t>(r + 1) * static_cast<uint64_t>(r + 1);
            int s = 0;
            while ((uint64_t{1} << s) <= 256 * area)
                ++s;
            shg[r] = s;
            mul[r] = static_cast<int32_t>(((uint64_t{1} << s) + area - 1) / area);
        }
    }
};

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

// One line of `count` pixels `stride` bytes apart, its first `channels`
// bytes of each pixel blurred in place. `line` holds the line's original
// values (4 per pixel) while the output is written.
void BlurLine(uint8_t* first, int count, std::size_t stride, int channels, int radius, uint64_t mul, int shg,
              std::vector<uint8_t>& line) {
    line.resize(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count; ++i)
        std::copy_n(first + static_cast<std::size_t>(i) * stride, channels,
                    &line[static_cast<std::size_t>(i) * 4]);
    auto at = [&](int i, int c) -> uint64_t {
        return line[static_cast<std::size_t>(std::clamp(i, 0, count - 1)) * 4 + static_cast<std::size_t>(c)];
    };
    for (int c = 0; c < channels; ++c) {
        // sum: the weighted window around x; out: the window's left half and
        // centre (weights drop by one per step); in: its right half (weights rise).
        uint64_t sum = 0, out = 0, in = 0;
        for (int d = -radius; d <= radius; ++d) {
            const uint64_t p = at(d, c);
            sum += static_cast<uint64_t>(radius + 1 - std::abs(d)) * p;
            (d <= 0 ? out : in) += p;
        }
        for (int x = 0; x < count; ++x) {
            first[static_cast<std::size_t>(x) * stride + static_cast<std::size_t>(c)] =
                static_cast<uint8_t>((sum * mul) >> shg);
            in += at(x + radius + 1, c);
            sum = sum - out + in;
            const uint64_t centre = at(x + 1, c);
            out = out - at(x - radius, c) + centre;
            in -= centre;
        }
    }
}

void CheckRadius(int32_t radius) {
    if (radius > StackBlur::kMaxRadius)
        throw std::out_of_range("StackBlur: radius " + std::to_string(radius) + " is above " +
                                std::to_string(StackBlur::kMaxRadius));
}

void BlurPixels(std::span<uint8_t> pixels, int32_t width, int32_t height, int32_t radius, int channels) {
    CheckRadius(radius);
    if (radius < 1 || width <= 0 || height <= 0)
        return;
    const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (pixels.size() < needed)
        throw std::out_of_range("StackBlur: " + std::to_string(pixels.size()) + " bytes hold no " +
                                std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
    const uint64_t mul = static_cast<uint64_t>(StackBlur::MulTable()[static_cast<std::size_t>(radius)]);
    const int shg = StackBlur::ShgTable()[static_cast<std::size_t>(radius)];
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<uint8_t> line;
    for (int y = 0; y < height; ++y)
        BlurLine(pixels.data() + static_cast<std::size_t>(y) * rowBytes, width, 4, channels, radius, mul, shg,
                 line);
    for (int x = 0; x < width; ++x)
        BlurLine(pixels.data() + static_cast<std::size_t>(x) * 4, height, rowBytes, channels, radius, mul,
                 shg, line);
}

// Copies `source` on the GPU into a temporary target of its size (so that
// textures the CPU cannot read work too) and reads `area` of it into a new
// RGBA32 texture; the active target is restored.
std::shared_ptr<Engine::Texture2D> ReadThroughTarget(Engine::Texture& source, int depth, int x, int y, int w,
                                                     int h) {
    Engine::RenderTexture* previous = Engine::RenderTexture::active();
    auto target = Engine::RenderTexture::GetTemporary(source.width(), source.height(), depth);
    Engine::Graphics::Blit(&source, target.get());
    Engine::RenderTexture::SetActive(target.get());
    auto copy = Engine::Texture2D::Create(w, h, Engine::TextureFormat::RGBA32, false);
    copy->ReadPixels(Engine::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                  static_cast<float>(h)),
                     0, 0);
    copy->Apply();
    Engine::RenderTexture::SetActive(previous);
    Engine::RenderTexture::ReleaseTemporary(target);
    return copy;
}

// Steps 3 to 5 of every entry: transparent pixels white, all opaque, blurred.
std::shared_ptr<Engine::Texture2D> OpaqueBlur(std::shared_ptr<Engine::Texture2D> copy, int32_t radius) {
    std::vector<uint8_t> bytes = copy->GetRawTextureData();
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        if (bytes[i + 3] == 0)
            bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
        bytes[i + 3] = 255;
    }
    StackBlur::stackBlurRGBA(bytes, copy->width(), copy->height(), radius);
    copy->LoadRawTextureData(bytes);
    copy->Apply();
    return copy;
}

}  // namespace

const std::array<int32_t, 255>& StackBlur::MulTable() {
    return TheTables().mul;
}
const std::array<int32_t, 255>& StackBlur::ShgTable() {
    return TheTables().shg;
}

void StackBlur::stackBlurRGBA(std::span<uint8_t> pixels, int32_t width, int32_t height, int32_t radius) {
    BlurPixels(pixels, width, height, radius, 4);
}

void StackBlur::stackBlurRGB(std::span<uint8_t> pixels, int32_t width, int32_t height, int32_t radius) {
    BlurPixels(pixels, width, height, radius, 3);
}

std::shared_ptr<Engine::Texture2D> StackBlur::Blur(Engine::Texture* iTexture, int32_t radius) {
    if (!iTexture || !iTexture->IsAlive())
        throw std::invalid_argument("StackBlur: no texture to blur");
    CheckRadius(radius);
    return OpaqueBlur(ReadThroughTarget(*iTexture, 32, 0, 0, iTexture->width(), iTexture->height()), radius);
}

std::shared_ptr<Engine::Texture2D> StackBlur::BlurByRenderTexture(Engine::RenderTexture* iTexture,
                                                                  int32_t radius) {
    if (!iTexture || !iTexture->IsAlive())
        throw std::invalid_argument("StackBlur: no render texture to blur");
    CheckRadius(radius);
    return OpaqueBlur(ReadThroughTarget(*iTexture, 0, 0, 0, iTexture->width(), iTexture->height()), radius);
}

std::shared_ptr<Engine::Texture2D> StackBlur::BlurByAtlas(Engine::Sprite* sprite, int32_t radius) {
    if (!sprite || !sprite->IsAlive() || !sprite->texture() || !sprite->texture()->IsAlive())
        throw std::invalid_argument("StackBlur: no sprite with a texture to blur");
    CheckRadius(radius);
    const Engine::Rect r = sprite->textureRect();
    const int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    if (w <= 0 || h <= 0)
        throw std::invalid_argument("StackBlur: the sprite's rectangle holds no whole pixel");
    return OpaqueBlur(
        ReadThroughTarget(*sprite->texture(), 0, static_cast<int>(r.x), static_cast<int>(r.y), w, h), radius);
}

}  // namespace TesselFrameWork
