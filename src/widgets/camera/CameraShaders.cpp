#include "widgets/camera/CameraShaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace TesselFrameWork {

namespace {

using Engine::Color;
using Engine::Fragment;
using Engine::PassInputs;

Color SampleOrWhite(const Engine::Texture* texture, float u, float v) {
    return texture ? texture->Sample(u, v) : Color::White();
}

// Binomial rows: 5, 7 and 9 taps.
constexpr std::array<float, 5> kSmall{1, 4, 6, 4, 1};
constexpr std::array<float, 7> kMedium{1, 6, 15, 20, 15, 6, 1};
constexpr std::array<float, 9> kBig{1, 8, 28, 56, 70, 56, 28, 8, 1};

template <std::size_t N>
Color Kernel(const Fragment& f, const PassInputs& in, const std::array<float, N>& weights, bool alongX) {
    const Engine::Texture* texture = in.textures[0];
    if (!texture || texture->width() <= 0 || texture->height() <= 0)
        return SampleOrWhite(texture, f.uv[0].x, f.uv[0].y);
    const float radius = std::isfinite(in.floats[0]) ? in.floats[0] : 0;
    const float step = alongX ? radius / static_cast<float>(texture->width())
                              : radius / static_cast<float>(texture->height());
    float total = 0;
    Color sum{0, 0, 0, 0};
    const int half = static_cast<int>(N / 2);
    for (int i = 0; i < static_cast<int>(N); ++i) {
        const float offset = static_cast<float>(i - half) * step;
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
    const float du = std::isfinite(in.floats[0]) ? in.floats[0] : 0;
    const float dv = std::isfinite(in.floats[1]) ? in.floats[1] : 0;
    c.a *= SampleOrWhite(in.textures[1], f.uv[0].x + du, f.uv[0].y + dv).a;
    return c;
}

Engine::ShaderProperty Tex(const char* name) {
    return {name, Engine::ShaderPropertyKind::Texture, {1, 1, 1, 1}};
}
Engine::ShaderProperty Num(const char* name, float v) {
    return {name, Engine::ShaderPropertyKind::Float, {v, 0, 0, 0}};
}

}  // namespace

void RegisterCameraShaders() {
    static const bool registered = [] {
        using Engine::BlendMode;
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
