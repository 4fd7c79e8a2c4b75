// Shaders are named C++ pixel programs. A shader declares its properties (with
// defaults) and one or more passes; each pass has a blend mode and a fragment
// program that turns the interpolated vertex data and the resolved properties
// into a colour. Built-in shaders are listed in Shader.cpp; content shaders are
// added with Shader::Register. Shaders live for the process. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace Engine {

class Texture;

enum class ShaderPropertyKind { Float, Color, Vector, Texture };

struct ShaderProperty {
    std::string name;
    ShaderPropertyKind kind = ShaderPropertyKind::Float;
    Vector4 defaultValue;  // a float in x; a colour as (r, g, b, a)
};

// How a pass's colour s meets the target's colour d.
enum class BlendMode {
    Replace,        // d = s
    Alpha,          // rgb = s.rgb * s.a + d.rgb * (1 - s.a), a = s.a + d.a * (1 - s.a)
    Premultiplied,  // rgb = s.rgb + d.rgb * (1 - s.a), a = s.a + d.a * (1 - s.a)
    Additive,       // rgb = s.rgb * s.a + d.rgb, a = d.a
};

// What a fragment program sees of its pixel.
struct Fragment {
    Vector2 uv[4];
    Color color;  // vertex colour
};

// The properties of one draw, resolved in declaration order per kind: the i-th
// declared float is floats[i], and so on. Textures may be null (a missing
// texture samples as white, as an unset one does).
struct PassInputs {
    static constexpr int kMax = 12;
    float floats[kMax] = {};
    Color colors[kMax];
    Vector4 vectors[kMax];
    const Texture* textures[kMax] = {};
};

using FragmentProgram = Color (*)(const Fragment&, const PassInputs&);

// What a built-in program computes, for the rasterizer's integer span code:
// the main texture's channels (textures[0], white when unset) times a
// multiplier (the vertex colour times _Color, _Color, or the fade). Programs
// that content registers are Custom: only the program knows.
enum class FragmentRecipe {
    Custom,
    TextureVertexTint,  // texture x vertex colour x _Color
    TextureOnly,        // texture
    TextureTint,        // texture x _Color
    TintOnly,           // _Color
    TextGlyph,          // rgb: vertex colour x _Color; alpha: that x texture alpha
    Fade,               // texture, alpha x _fade (floats[0])
    Filter,             // rgb: texture x _Color; alpha: texture
};
FragmentRecipe RecipeOf(FragmentProgram program);

struct ShaderPass {
    std::string name;
    BlendMode blend = BlendMode::Alpha;
    FragmentProgram program = nullptr;
};

struct ShaderDesc {
    std::string name;
    std::vector<ShaderProperty> properties;
    std::vector<ShaderPass> passes;
    int renderQueue = 3000;
};

class Shader {
  public:
    // The shader of that name, or null.
    static Shader* Find(std::string_view name);
    // Adds a shader (or replaces the programs of one of that name; pointers stay valid).
    static Shader* Register(ShaderDesc desc);

    const std::string& name() const { return desc_.name; }
    int passCount() const { return static_cast<int>(desc_.passes.size()); }
    const ShaderPass& pass(int index) const { return desc_.passes[index]; }
    int renderQueue() const { return desc_.renderQueue; }
    const std::vector<ShaderProperty>& properties() const { return desc_.properties; }
    bool HasProperty(std::string_view property) const { return FindProperty(property) != nullptr; }
    const ShaderProperty* FindProperty(std::string_view property) const;
    // Position of the property among those of its kind, -1 when undeclared.
    int SlotOf(std::string_view property) const;

    // A stable number for a property name.
    static int PropertyToID(std::string_view name);
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);

    explicit Shader(ShaderDesc desc) : desc_(std::move(desc)) {}

  private:
    ShaderDesc desc_;
};

// The properties every UI shader declares, in this order: "_MainTex",
// "_Color", then the stencil and colour-mask numbers a masked UI material sets
// ("_Stencil", "_StencilComp", "_StencilOp", "_StencilReadMask",
// "_StencilWriteMask", "_ColorMask"; numbers as in StencilState).
std::vector<ShaderProperty> UIShaderProperties();

// The names of the built-in shaders.
namespace Shaders {
inline constexpr std::string_view kUIDefault =
    "UI/Default";  // texture x vertex colour x _Color; stencil aware
inline constexpr std::string_view kUIPremultiplied = "UI/Premultiplied";  // the same, premultiplied blending
inline constexpr std::string_view kSprite = "Sprites/Default";            // texture x vertex colour x _Color
inline constexpr std::string_view kUnlitTexture = "Unlit/Texture";        // texture, opaque
inline constexpr std::string_view kUnlitTransparent = "Unlit/Transparent";  // texture x _Color, blended
inline constexpr std::string_view kUnlitColor = "Unlit/Color";              // _Color, opaque
inline constexpr std::string_view kText = "UI/Text";  // rgb of vertex colour x _Color, alpha x texture alpha
inline constexpr std::string_view kFade = "Hidden/Fade";    // texture with its alpha x _fade, blended
inline constexpr std::string_view kClear = "Hidden/Clear";  // writes _Color
inline constexpr std::string_view kCopy = "Hidden/Copy";    // writes the texture (the blit default)
inline constexpr std::string_view kColorFilter = "Hidden/ColorFilter";  // writes texture x _Color
}  // namespace Shaders

}  // namespace Engine
