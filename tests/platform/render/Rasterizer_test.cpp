// The rasterizer's integer span code against the float form of the same
// programs: every built-in program under every blend, both filters, the wrap
// modes, flat and varying colours, and the placements that take the different
// row loops (texel centres on pixel centres, a texel a pixel off the pixel
// grid, scaled, rotated, in perspective, clipped, with a colour write mask).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Rasterizer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

using namespace Engine;

namespace {

constexpr int kSize = 40;  // the target, in pixels
constexpr int kTexels = 16;

// The built-in program the float form calls: a pointer of its own, so that
// the rasterizer takes it for a content program and runs it per pixel.
FragmentProgram gBuiltIn = nullptr;
Color AsContent(const Fragment& f, const PassInputs& in) {
    return gBuiltIn(f, in);
}

std::shared_ptr<Texture2D> Pattern(FilterMode filter, TextureWrapMode wrap) {
    auto t = Texture2D::Create(kTexels, kTexels, TextureFormat::RGBA32, false);
    std::vector<Color32> px(kTexels * kTexels);
    for (int i = 0; i < kTexels * kTexels; ++i) {
        const int x = i % kTexels, y = i / kTexels;
        // Opaque, clear and part-transparent texels, with sharp and smooth steps.
        const uint8_t a = x < 3 ? 255 : y > 12 ? 0 : static_cast<uint8_t>(40 + 13 * ((x + y) % 16));
        px[i] = {static_cast<uint8_t>(x * 17), static_cast<uint8_t>(255 - y * 15),
                 static_cast<uint8_t>((x * y * 7) & 255), a};
    }
    t->SetPixels32(px);
    t->SetFilterMode(filter);
    t->SetWrapMode(wrap);
    return t;
}

std::vector<Color32> Backdrop() {
    std::vector<Color32> px(kSize * kSize);
    for (int i = 0; i < kSize * kSize; ++i)
        px[i] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(200 - i % 90),
                 static_cast<uint8_t>(i % 5 == 0 ? 255 : i * 11)};
    return px;
}

enum class Placement { Aligned, OffGrid, Scaled, Rotated, Tiled, Perspective, Clipped, Masked };

struct Quad {
    RasterVertex v[4];
};

// A quad of the texture over most of the target, placed as `p` says.
Quad Place(Placement p, bool varying) {
    Quad q;
    // Corners in pixels, counter-clockwise from the bottom left.
    float x[4] = {4, 4 + kTexels, 4 + kTexels, 4}, y[4] = {6, 6, 6 + kTexels, 6 + kTexels};
    float uvMax = 1;
    if (p == Placement::OffGrid || p == Placement::Clipped || p == Placement::Masked) {
        for (int i = 0; i < 4; ++i)
            x[i] += 0.3f, y[i] += 0.62f;
    }
    if (p == Placement::Scaled || p == Placement::Tiled || p == Placement::Perspective) {
        for (int i = 0; i < 4; ++i)
            x[i] = 3.2f + (x[i] - 4) * 2.1f, y[i] = 2.7f + (y[i] - 6) * 1.7f;
    }
    if (p == Placement::Rotated) {
        const float c = std::cos(0.5f), s = std::sin(0.5f);
        for (int i = 0; i < 4; ++i) {
            const float dx = (x[i] - 12) * 1.4f, dy = (y[i] - 14) * 1.4f;
            x[i] = 20 + dx * c - dy * s, y[i] = 19 + dx * s + dy * c;
        }
    }
    if (p == Placement::Tiled)
        uvMax = 2.6f;
    const float u[4] = {0, uvMax, uvMax, 0}, v[4] = {0, 0, uvMax, uvMax};
    const float w[4] = {1, 1.8f, 0.7f, 1.3f};
    const Color colours[4] = {
        {1, 0.8f, 0.3f, 1}, {0.2f, 1, 0.6f, 0.7f}, {0.9f, 0.1f, 1, 0.35f}, {1, 1, 1, 0.9f}};
    for (int i = 0; i < 4; ++i) {
        const float cw = p == Placement::Perspective ? w[i] : 1;
        q.v[i].clip = {(x[i] / kSize * 2 - 1) * cw, (y[i] / kSize * 2 - 1) * cw, 0, cw};
        q.v[i].uv[0] = {u[i], v[i]};
        q.v[i].color = varying ? colours[i] : Color{0.85f, 0.6f, 1, 0.8f};
        q.v[i].local = {x[i], y[i]};
    }
    return q;
}

// The quad drawn over the backdrop; a clip rectangle when `clip` is not empty.
std::vector<Color32> DrawQuad(const ShaderPass& pass, const PassInputs& inputs, const Quad& quad, Rect clip,
                              uint8_t colorMask) {
    std::vector<Color32> px = Backdrop();
    RasterTarget target;
    target.width = target.height = kSize;
    target.color = px.data();
    target.viewWidth = target.viewHeight = kSize;
    RasterState state;
    state.pass = &pass;
    state.inputs = &inputs;
    state.uvChannels = 1;
    state.clip = clip.width > 0;
    state.clipRect = clip;
    state.colorMask = colorMask;
    const int indices[] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(target, state, quad.v, indices);
    return px;
}

struct Case {
    std::string_view shader;
    const char* name;
};

}  // namespace

TEST(RasterizerSpanCode, BuiltInProgramsMatchTheirFloatFormWithinRounding) {
    const Case programs[] = {{Shaders::kSprite, "texture x vertex x tint"},
                             {Shaders::kUnlitTexture, "texture"},
                             {Shaders::kUnlitTransparent, "texture x tint"},
                             {Shaders::kUnlitColor, "tint"},
                             {Shaders::kText, "glyph"},
                             {Shaders::kFade, "fade"},
                             {Shaders::kColorFilter, "filter"}};
    const BlendMode blends[] = {BlendMode::Replace, BlendMode::Alpha, BlendMode::Premultiplied,
                                BlendMode::Additive};
    const Placement placements[] = {Placement::Aligned, Placement::OffGrid,     Placement::Scaled,
                                    Placement::Rotated, Placement::Perspective, Placement::Clipped,
                                    Placement::Masked};
    int draws = 0, worst = 0;
    long moved = 0, movedTwo = 0, drawn = 0;
    for (const Case& program : programs) {
        const Shader* shader = Shader::Find(program.shader);
        ASSERT_NE(shader, nullptr) << program.shader;
        gBuiltIn = shader->pass(0).program;
        ASSERT_NE(RecipeOf(gBuiltIn), FragmentRecipe::Custom) << program.name;
        for (BlendMode blend : blends) {
            for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear}) {
                for (Placement placement : placements) {
                    for (bool varying : {false, true}) {
                        // Tiling meets every wrap mode; the other placements clamp.
                        std::vector<TextureWrapMode> wraps = {TextureWrapMode::Clamp};
                        if (placement == Placement::Scaled)
                            wraps = {TextureWrapMode::Repeat, TextureWrapMode::Mirror,
                                     TextureWrapMode::MirrorOnce, TextureWrapMode::Clamp};
                        for (TextureWrapMode wrap : wraps) {
                            const auto texture = Pattern(filter, wrap);
                            PassInputs inputs;
                            inputs.textures[0] = texture.get();
                            inputs.colors[0] = {0.9f, 0.75f, 0.5f, 0.85f};
                            inputs.floats[0] = 0.6f;
                            const ShaderPass builtIn{"BuiltIn", blend, gBuiltIn};
                            const ShaderPass content{"Content", blend, AsContent};
                            const Quad quad =
                                Place(placement == Placement::Scaled && wrap != TextureWrapMode::Clamp
                                          ? Placement::Tiled
                                          : placement,
                                      varying);
                            const Rect clip =
                                placement == Placement::Clipped ? Rect(7.5f, 9.25f, 9, 7) : Rect();
                            const auto mask = static_cast<uint8_t>(
                                placement == Placement::Masked ? kWriteRed | kWriteAlpha : kWriteAll);
                            auto draw = [&](const ShaderPass& pass) {
                                return DrawQuad(pass, inputs, quad, clip, mask);
                            };
                            const std::vector<Color32> fast = draw(builtIn), exact = draw(content);
                            const std::vector<Color32> before = Backdrop();
                            ++draws;
                            int caseWorst = 0;
                            for (size_t i = 0; i < fast.size(); ++i) {
                                const Color32 a = fast[i], b = exact[i];
                                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g),
                                                        std::abs(a.b - b.b), std::abs(a.a - b.a)});
                                caseWorst = std::max(caseWorst, d);
                                moved += d > 0;
                                movedTwo += d > 1;
                                drawn += !(exact[i] == before[i]);
                            }
                            worst = std::max(worst, caseWorst);
                            EXPECT_LE(caseWorst, 2)
                                << program.name << ", blend " << static_cast<int>(blend) << ", filter "
                                << static_cast<int>(filter) << ", placement " << static_cast<int>(placement)
                                << ", wrap " << static_cast<int>(wrap) << (varying ? ", varying" : ", flat")
                                << ": " << caseWorst << " levels";
                        }
                    }
                }
            }
        }
    }
    // The quads did draw: most of their pixels changed the backdrop.
    EXPECT_GT(drawn, draws * 100L);
    // Rounding the texel, the multiplier, the tinted colour and the blend each
    // to a byte moves many pixels by one level, by two seldom.
    EXPECT_LT(moved * 2, drawn) << moved << " of " << drawn << " pixels moved";
    EXPECT_LT(movedTwo * 1000, drawn) << movedTwo << " of " << drawn << " pixels moved by two levels";
    RecordProperty("worst", worst);
    RecordProperty("moved", std::to_string(moved) + " of " + std::to_string(drawn));
}

// Texel centres on pixel centres with a white multiplier give the texels'
// own bytes, whichever filter, in both row loops (plain and with a clip).
TEST(RasterizerSpanCode, AlignedCopyKeepsTheTexelsBytes) {
    const Shader* copy = Shader::Find(Shaders::kUnlitTexture);
    ASSERT_NE(copy, nullptr);
    const ShaderPass pass{"Copy", BlendMode::Replace, copy->pass(0).program};
    for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear}) {
        for (bool clipped : {false, true}) {
            const auto texture = Pattern(filter, TextureWrapMode::Clamp);
            PassInputs inputs;
            inputs.textures[0] = texture.get();
            const std::vector<Color32> px = DrawQuad(pass, inputs, Place(Placement::Aligned, false),
                                                     clipped ? Rect(0, 0, kSize, kSize) : Rect(), kWriteAll);
            for (int y = 0; y < kTexels; ++y) {
                for (int x = 0; x < kTexels; ++x) {
                    const Color32 want = texture->Pixels()[static_cast<size_t>(y) * kTexels + x];
                    const Color32 got = px[static_cast<size_t>(y + 6) * kSize + x + 4];
                    ASSERT_TRUE(want == got) << "texel " << x << ", " << y << " filter "
                                             << static_cast<int>(filter) << (clipped ? " clipped" : "");
                }
            }
        }
    }
}
