/*
 * Describes one fragment function as two shaders that differ only in name, and registers each on
 * its first request. The function reads its properties by slot number, counted separately for
 * colours and floats in the order Describe lists them, so the enums and that list must change
 * together.
 */
#include "characters/runtime/scene/CharacterShader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace Spine {
namespace Scene {

namespace {

// Slots: UIShaderProperties first (textures[0] _MainTex, colors[0] _Color,
// floats[0..5] stencil), then the character's own.
enum ColorSlot { kTint = 0, kR, kG, kB, kBack, kDark, kLight };
enum FloatSlot { kBrightness = 6, kStraight = 7 };

// Unpacks two edges from one number and clamps to them: 250.05 gives 0.25 and 0.5, and 0.1 gives
// the whole range 0 to 1. The edges may come in either order, as v edges can be flipped, while
// std::clamp needs the lower one first.
void ClampToEdges(float packed, float& coordinate) {
    const float whole = std::floor(packed);
    const float low = whole / 1000.0f, high = (packed - whole) * 10.0f;
    coordinate = std::clamp(coordinate, std::min(low, high), std::max(low, high));
}

Engine::Color Character(const Engine::Fragment& f, const Engine::PassInputs& in) {
    Engine::Vector2 uv = f.uv[0];
    const Engine::Vector2 clip = f.uv[1];
    if (clip.x > 0 || clip.y > 0) {
        ClampToEdges(clip.x, uv.x);
        ClampToEdges(clip.y, uv.y);
    }
    Engine::Color t = in.textures[0] ? in.textures[0]->Sample(uv.x, uv.y) : Engine::Color::White();
    // The colour steps below count on a premultiplied texel, so this has to come before them.
    if (in.floats[kStraight] > 0.5f)
        t = Engine::Color(t.r * t.a, t.g * t.a, t.b * t.a, t.a);
    const Engine::Color &R = in.colors[kR], &G = in.colors[kG], &B = in.colors[kB], &back = in.colors[kBack];
    // At full alpha a black texel becomes the back colour and a white one the product of the three
    // light colours; greys fall between.
    float rgb[3] = {back.r * t.a + t.r * (R.r * G.r * B.r - back.r),
                    back.g * t.a + t.g * (R.g * G.g * B.g - back.g),
                    back.b * t.a + t.b * (R.b * G.b * B.b - back.b)};
    const float b = std::clamp(in.floats[kBrightness], -1.0f, 1.0f);
    const Engine::Color &light = in.colors[kLight], &dark = in.colors[kDark];
    const float lightRgb[3] = {light.r, light.g, light.b}, darkRgb[3] = {dark.r, dark.g, dark.b};
    for (int i = 0; i < 3; ++i) {
        // The light colour is scaled by the texel's alpha to keep the result premultiplied. At 1
        // the colour is light times alpha, at -1 it is multiplied by dark.
        if (b > 0)
            rgb[i] += (lightRgb[i] * t.a - rgb[i]) * b;
        else if (b < 0)
            rgb[i] *= 1 + (darkRgb[i] - 1) * -b;
    }
    const Engine::Color& tint = in.colors[kTint];
    const Engine::Color& v = f.color;
    // The tint is straight, so its alpha also scales the colour channels; the vertex colour
    // already has its alpha multiplied in.
    return Engine::Color(rgb[0] * v.r * tint.r * tint.a, rgb[1] * v.g * tint.g * tint.a,
                         rgb[2] * v.b * tint.b * tint.a, t.a * v.a * tint.a);
}

Engine::ShaderDesc Describe(std::string_view name) {
    auto color = [](const char* n, Engine::Color c) {
        return Engine::ShaderProperty{n, Engine::ShaderPropertyKind::Color, {c.r, c.g, c.b, c.a}};
    };
    auto number = [](const char* n, float value) {
        return Engine::ShaderProperty{n, Engine::ShaderPropertyKind::Float, {value, 0, 0, 0}};
    };
    Engine::ShaderDesc desc;
    desc.name = std::string(name);
    desc.properties = Engine::UIShaderProperties();
    for (auto property :
         {color("_ColorR", Engine::Color::White()), color("_ColorG", Engine::Color::White()),
          color("_ColorB", Engine::Color::White()), color("_ColorBack", Engine::Color::Black()),
          color("_DarkColor", Engine::Color::Black()), color("_LightColor", Engine::Color::White()),
          number("_Brightness", 0), number("_StraightAlphaInput", 1)})
        desc.properties.push_back(property);
    desc.passes = {{"Default", Engine::BlendMode::Premultiplied, Character}};
    return desc;
}

}  // namespace

Engine::Shader* CharacterShader() {
    static Engine::Shader* shader = Engine::Shader::Register(Describe(kCharacterShader));
    return shader;
}

Engine::Shader* CharacterUIShader() {
    static Engine::Shader* shader = Engine::Shader::Register(Describe(kCharacterUIShader));
    return shader;
}

}  // namespace Scene
}  // namespace Spine
