/*
 * Provides the blur and mask shaders as CPU pixel programs, plus a faster route for the blur.
 * RegisterCameraShaders publishes the programs; drawn through Graphics::Blit, each blur pass calls
 * Kernel per pixel. BlitBlur instead checks that the pass, source filter and wrap mode suit the
 * shortcut, builds one AxisPlan per axis with PlanAxis and lets SumSeparable apply both, or falls
 * back to Blit. The two routes must agree, so a change to the weights, clamping or pass order in
 * one has to be carried into the other.
 */
#include "widgets/camera/CameraShaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace TesselFrameWork {

namespace {

using Engine::Color;
using Engine::Fragment;
using Engine::PassInputs;

// White is neutral for multiplication, so an unset mask leaves the alpha in Mask unchanged.
Color SampleOrWhite(const Engine::Texture* texture, float u, float v) {
    return texture ? texture->Sample(u, v) : Color::White();
}

// Binomial rows: 5, 7 and 9 taps.
constexpr std::array<float, 5> kSmall{1, 4, 6, 4, 1};
constexpr std::array<float, 7> kMedium{1, 6, 15, 20, 15, 6, 1};
constexpr std::array<float, 9> kBig{1, 8, 28, 56, 70, 56, 28, 8, 1};

// Weighted mean of N taps centred on the pixel. With N = 5, radius 2 and a texture 100 wide, step
// is 0.02 and the taps lie at u - 0.04, u - 0.02, u, u + 0.02 and u + 0.04, weighted 1, 4, 6, 4, 1
// over 16.
template <std::size_t N>
Color Kernel(const Fragment& f, const PassInputs& in, const std::array<float, N>& weights, bool alongX) {
    const Engine::Texture* texture = in.textures[0];
    // Guards the divisions by width and height below.
    if (!texture || texture->width() <= 0 || texture->height() <= 0)
        return SampleOrWhite(texture, f.uv[0].x, f.uv[0].y);
    // A NaN or infinite radius counts as 0, which puts all taps on the pixel itself and gives a
    // plain copy.
    const float radius = std::isfinite(in.floats[0]) ? in.floats[0] : 0;
    const float step = alongX ? radius / static_cast<float>(texture->width())
                              : radius / static_cast<float>(texture->height());
    float total = 0;
    Color sum{0, 0, 0, 0};
    const int half = static_cast<int>(N / 2);
    for (int i = 0; i < static_cast<int>(N); ++i) {
        const float offset = static_cast<float>(i - half) * step;
        // Taps past the border read the edge instead of being dropped, so the weights always add
        // up to the same total.
        const float u = std::clamp(f.uv[0].x + (alongX ? offset : 0), 0.0f, 1.0f);
        const float v = std::clamp(f.uv[0].y + (alongX ? 0 : offset), 0.0f, 1.0f);
        const Color c = texture->Sample(u, v);
        const float w = weights[static_cast<std::size_t>(i)];
        sum = {sum.r + c.r * w, sum.g + c.g * w, sum.b + c.b * w, sum.a + c.a * w};
        total += w;
    }
    return {sum.r / total, sum.g / total, sum.b / total, sum.a / total};
}

Color Copy(const Fragment& f, const PassInputs& in) {
    return SampleOrWhite(in.textures[0], f.uv[0].x, f.uv[0].y);
}
Color SmallX(const Fragment& f, const PassInputs& in) {
    return Kernel(f, in, kSmall, true);
}
Color SmallY(const Fragment& f, const PassInputs& in) {
    return Kernel(f, in, kSmall, false);
}
Color MediumX(const Fragment& f, const PassInputs& in) {
    return Kernel(f, in, kMedium, true);
}
Color MediumY(const Fragment& f, const PassInputs& in) {
    return Kernel(f, in, kMedium, false);
}
Color BigX(const Fragment& f, const PassInputs& in) {
    return Kernel(f, in, kBig, true);
}
Color BigY(const Fragment& f, const PassInputs& in) {
    return Kernel(f, in, kBig, false);
}

Color Mask(const Fragment& f, const PassInputs& in) {
    Color c = SampleOrWhite(in.textures[0], f.uv[0].x, f.uv[0].y);
    // Non-finite offsets count as 0. The shifted coordinates are not clamped here, so anything
    // outside 0 to 1 is left to Sample.
    const float du = std::isfinite(in.floats[0]) ? in.floats[0] : 0;
    const float dv = std::isfinite(in.floats[1]) ? in.floats[1] : 0;
    c.a *= SampleOrWhite(in.textures[1], f.uv[0].x + du, f.uv[0].y + dv).a;
    return c;
}

// ---- The blur passes as separable sums.
//
// A pass of the blur shader drawn over a whole target is, per pixel, a sum
// of bilinear taps at fixed offsets along one axis, every tap clamped to the
// picture. Each output column and row then reads the same few source columns
// and rows with the same weights: one plan per axis lists them, and the
// picture is summed row by row (the row taps into a float row) and then
// column by column (the column taps of that row).

bool IsBlurProgram(Engine::FragmentProgram program) {
    return program == SmallX || program == SmallY || program == MediumX || program == MediumY ||
           program == BigX || program == BigY;
}

// The source indices and weights each output index along one axis reads.
struct AxisPlan {
    std::vector<int> start;  // output o reads entries start[o] .. start[o + 1]
    std::vector<int> index;
    std::vector<float> weight;
};

// Output o of `out` samples the source of `in` texels at o's centre, plus
// (k − half) × step texels for tap k of `weights` (normalised), bilinear and
// clamped to the picture, as the pass's program does.
AxisPlan PlanAxis(int in, int out, std::span<const float> weights, float step) {
    AxisPlan plan;
    plan.start.reserve(static_cast<std::size_t>(out) + 1);
    float total = 0;
    for (float w : weights)
        total += w;
    const int half = static_cast<int>(weights.size() / 2);
    const double scale = static_cast<double>(in) / out;
    for (int o = 0; o < out; ++o) {
        plan.start.push_back(static_cast<int>(plan.index.size()));
        const int first = static_cast<int>(plan.index.size());
        // Maps the output's centre to source texel units, where whole numbers are texel centres:
        // going from 4 to 2 texels, output 0 lands at 0.5, midway between texels 0 and 1.
        const double centre = (o + 0.5) * scale - 0.5;
        for (std::size_t k = 0; k < weights.size(); ++k) {
            // Beyond half a texel outside the picture every tap reads the edge texel.
            const double at =
                std::clamp(centre + static_cast<double>(static_cast<int>(k) - half) * step, -0.5, in - 0.5);
            // The clamped range is Kernel's 0 to 1 in texel units. At -0.5, i0 is -1 and f is 0.5;
            // both taps then clamp to texel 0, which gets the full weight.
            const int i0 = static_cast<int>(std::floor(at));
            const float f = static_cast<float>(at - i0);
            const float w = weights[k] / total;
            const int taps[2] = {std::clamp(i0, 0, in - 1), std::clamp(i0 + 1, 0, in - 1)};
            const float parts[2] = {w * (1 - f), w * f};
            for (int t = 0; t < 2; ++t) {
                // A tap exactly on a texel centre needs no second entry.
                if (parts[t] == 0)
                    continue;
                bool merged = false;
                // Searches only this output's entries, from `first` on. At equal sizes with step 1
                // and the 5-tap row, output 0 has three taps on texel 0, merged to 11/16, then
                // 4/16 for texel 1 and 1/16 for texel 2: three entries to sum instead of five or
                // more.
                for (std::size_t e = static_cast<std::size_t>(first); e < plan.index.size(); ++e)
                    if (plan.index[e] == taps[t]) {
                        plan.weight[e] += parts[t];
                        merged = true;
                        break;
                    }
                if (!merged) {
                    plan.index.push_back(taps[t]);
                    plan.weight.push_back(parts[t]);
                }
            }
        }
    }
    // Closing entry, so that start[o + 1] also exists for the last output.
    plan.start.push_back(static_cast<int>(plan.index.size()));
    return plan;
}

// Rounds to nearest by adding a half and truncating: 127.4 gives 127 and 127.6 gives 128.
uint8_t ToByte(float v) {
    const float scaled = v + 0.5f;
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(scaled > 0.0f))
        return 0;
    // The upper limit is tested before the cast, since converting a float too large for int is
    // undefined.
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(static_cast<int>(scaled));
}

// `source` (sw × sh) into `out` (dw × dh) through the two plans.
void SumSeparable(const std::vector<Engine::Color32>& source, int sw, const AxisPlan& columns,
                  const AxisPlan& rows, std::vector<Engine::Color32>& out, int dw, int dh) {
    // Both pictures are walked as plain bytes, four to a pixel. All channels are treated alike, so
    // their order does not matter.
    static_assert(sizeof(Engine::Color32) == 4);
    const auto* bytes = reinterpret_cast<const uint8_t*>(source.data());
    std::vector<float> row(static_cast<std::size_t>(sw) * 4);
    auto* target = reinterpret_cast<uint8_t*>(out.data());
    const std::size_t span = static_cast<std::size_t>(sw) * 4;
    for (int y = 0; y < dh; ++y) {
        // The row taps add into this buffer, so the previous output row must be cleared first.
        std::fill(row.begin(), row.end(), 0.0f);
        for (int e = rows.start[y]; e < rows.start[y + 1]; ++e) {
            const uint8_t* from = bytes + static_cast<std::size_t>(rows.index[e]) * span;
            const float w = rows.weight[e];
            float* to = row.data();
            for (std::size_t i = 0; i < span; ++i)
                to[i] += w * static_cast<float>(from[i]);
        }
        // y is widened before multiplying, so the offset of a large picture does not overflow int.
        uint8_t* line = target + static_cast<std::size_t>(y) * dw * 4;
        for (int x = 0; x < dw; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int e = columns.start[x]; e < columns.start[x + 1]; ++e) {
                const float* c = row.data() + static_cast<std::size_t>(columns.index[e]) * 4;
                const float w = columns.weight[e];
                for (int ch = 0; ch < 4; ++ch)
                    sum[ch] += w * c[ch];
            }
            for (int ch = 0; ch < 4; ++ch)
                line[static_cast<std::size_t>(x) * 4 + ch] = ToByte(sum[ch]);
        }
    }
}

Engine::ShaderProperty Tex(const char* name) {
    return {name, Engine::ShaderPropertyKind::Texture, {1, 1, 1, 1}};
}
Engine::ShaderProperty Num(const char* name, float v) {
    return {name, Engine::ShaderPropertyKind::Float, {v, 0, 0, 0}};
}

}  // namespace

void BlitBlur(const Engine::Texture* source, Engine::RenderTexture* dest, const Engine::Material& material,
              int pass) {
    const Engine::Shader* shader = material.shader();
    // Order matters: the pass range is checked before shader->pass(pass) is used. Point filtering
    // or another wrap mode would read different texels than the plans assume, so those sources
    // take the ordinary Blit.
    const bool separable = source && source->IsAlive() && !source->Pixels().empty() && shader &&
                           shader == Engine::Shader::Find(kNebrixShader) && pass >= 1 &&
                           pass < shader->passCount() && IsBlurProgram(shader->pass(pass).program) &&
                           shader->pass(pass).blend == Engine::BlendMode::Replace &&
                           source->filterMode() != Engine::FilterMode::Point &&
                           source->wrapMode() == Engine::TextureWrapMode::Clamp;
    if (!separable) {
        Engine::Graphics::Blit(source, dest, &material, pass);
        return;
    }
    Engine::RenderTexture& target = dest ? *dest : Engine::Graphics::ScreenBuffer();
    Engine::RenderTexture::SetActive(dest);
    // If the target is dead or its buffers cannot be made, nothing is drawn, though `dest` has
    // already been made active.
    if (!target.IsAlive() || !target.CreateBuffers())
        return;
    // Passes go in pairs per kernel, odd along x and even along y: pass 4 is the 7-tap kernel
    // along y. This rests on the order in RegisterCameraShaders.
    const std::span<const float> weights = pass <= 2   ? std::span<const float>(kSmall)
                                           : pass <= 4 ? std::span<const float>(kMedium)
                                                       : std::span<const float>(kBig);
    const bool alongX = pass % 2 == 1;
    const float given = material.GetFloat("_Radius");
    const float radius = std::isfinite(given) ? given : 0;
    const int sw = source->width(), sh = source->height();
    const int dw = target.width(), dh = target.height();
    static constexpr float kOne[1] = {1};
    // The axis that is not blurred gets a single tap of weight 1. Its offset is 0 × radius, so
    // passing the radius there has no effect and that axis is only rescaled.
    const AxisPlan columns = PlanAxis(sw, dw, alongX ? weights : std::span<const float>(kOne), radius);
    const AxisPlan rows = PlanAxis(sh, dh, alongX ? std::span<const float>(kOne) : weights, radius);
    // Blurring a texture into itself needs a copy, or later rows would read pixels already
    // blurred.
    if (source == &target) {
        const std::vector<Engine::Color32> copy = source->Pixels();
        SumSeparable(copy, sw, columns, rows, target.MutablePixels(), dw, dh);
    } else {
        SumSeparable(source->Pixels(), sw, columns, rows, target.MutablePixels(), dw, dh);
    }
}

void RegisterCameraShaders() {
    // A static local is initialised once, even with concurrent callers; if Register throws, the
    // next call tries again.
    static const bool registered = [] {
        using Engine::BlendMode;
        // BlitBlur works out kernel and axis from a pass's position in this list, so reordering or
        // inserting passes breaks it.
        Engine::Shader::Register({std::string(kNebrixShader),
                                  {Tex("_MainTex"), Num("_Radius", 1), Tex("_NebrixTexture")},
                                  {{"Copy", BlendMode::Replace, Copy},
                                   {"SmallX", BlendMode::Replace, SmallX},
                                   {"SmallY", BlendMode::Replace, SmallY},
                                   {"MediumX", BlendMode::Replace, MediumX},
                                   {"MediumY", BlendMode::Replace, MediumY},
                                   {"BigX", BlendMode::Replace, BigX},
                                   {"BigY", BlendMode::Replace, BigY}}});
        Engine::Shader::Register({std::string(kCameraMaskShader),
                                  {Tex("_MainTex"), Tex("_MaskTex"), Num("_XOffset", 0), Num("_YOffset", 0)},
                                  {{"Mask", BlendMode::Alpha, Mask}}});
        return true;
    }();
    (void)registered;
}

}  // namespace TesselFrameWork
