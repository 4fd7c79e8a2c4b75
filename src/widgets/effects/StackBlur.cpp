#include "widgets/effects/StackBlur.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/util/UtilTool.h"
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

// One line of `count` pixels `stride` bytes apart, blurred in place. `line`
// holds the line's original pixels (4 bytes each) while the output is written.
void BlurLine(uint8_t* first, int count, std::size_t stride, int radius, uint64_t mul, int shg,
              std::vector<uint8_t>& line) {
    line.resize(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count; ++i)
        std::copy_n(first + static_cast<std::size_t>(i) * stride, 4, &line[static_cast<std::size_t>(i) * 4]);
    auto at = [&](int i, int c) -> uint64_t {
        return line[static_cast<std::size_t>(std::clamp(i, 0, count - 1)) * 4 + static_cast<std::size_t>(c)];
    };
    for (int c = 0; c < 4; ++c) {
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

}  // namespace

const std::array<int32_t, 255>& StackBlur::MulTable() {
    return TheTables().mul;
}
const std::array<int32_t, 255>& StackBlur::ShgTable() {
    return TheTables().shg;
}

void StackBlur::stackBlurRGBA(std::span<uint8_t> pixels, int32_t width, int32_t height, int32_t radius) {
    if (radius > kMaxRadius)
        throw std::out_of_range("StackBlur: radius " + std::to_string(radius) + " is above " +
                                std::to_string(kMaxRadius));
    if (radius < 1 || width <= 0 || height <= 0)
        return;
    const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (pixels.size() < needed)
        throw std::out_of_range("StackBlur: " + std::to_string(pixels.size()) + " bytes hold no " +
                                std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
    const uint64_t mul = static_cast<uint64_t>(MulTable()[static_cast<std::size_t>(radius)]);
    const int shg = ShgTable()[static_cast<std::size_t>(radius)];
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<uint8_t> line;
    for (int y = 0; y < height; ++y)
        BlurLine(pixels.data() + static_cast<std::size_t>(y) * rowBytes, width, 4, radius, mul, shg, line);
    for (int x = 0; x < width; ++x)
        BlurLine(pixels.data() + static_cast<std::size_t>(x) * 4, height, rowBytes, radius, mul, shg, line);
}

std::shared_ptr<Engine::Texture2D> StackBlur::Blur(Engine::Texture* iTexture, int32_t radius) {
    if (!iTexture || !iTexture->IsAlive())
        throw std::invalid_argument("StackBlur: no texture to blur");
    if (radius > kMaxRadius)
        throw std::out_of_range("StackBlur: radius " + std::to_string(radius) + " is above " +
                                std::to_string(kMaxRadius));
    // Copied on the GPU first, so that textures the CPU cannot read blur too.
    std::shared_ptr<Engine::Texture2D> copy = UtilTool::TextureToTextTure2D(iTexture);
    std::vector<uint8_t> bytes = copy->GetRawTextureData();
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        if (bytes[i + 3] == 0)
            bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
        bytes[i + 3] = 255;
    }
    stackBlurRGBA(bytes, copy->width(), copy->height(), radius);
    copy->LoadRawTextureData(bytes);
    copy->Apply();
    return copy;
}

}  // namespace TesselFrameWork
