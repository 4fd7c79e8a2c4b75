/*
 * Defines the built-in fragment programs and the table that finds shaders by name. The table is
 * filled with the built-ins on first use, and Register adds to it or replaces an entry in place.
 * It also holds the property ids and the enabled keywords, which are shared by the whole process.
 * Programs read their inputs by slot number, and a slot is a property's position among those of
 * the same kind, so the order of a shader's property list is part of its contract with its
 * program.
 */
#include "platform/render/Shader.h"

#include <deque>
#include <memory>
#include <set>
#include <unordered_map>

#include "platform/render/Texture.h"

namespace Engine {

namespace {

// White leaves a product unchanged, so without a texture the vertex colour and tint show as they
// are.
Color SampleOrWhite(const Texture* texture, Vector2 uv) {
    return texture ? texture->Sample(uv.x, uv.y) : Color::White();
}

// Slots: textures[0] is _MainTex and colors[0] is _Color in every built-in shader.
Color TextureTimesVertexAndTint(const Fragment& f, const PassInputs& in) {
    return SampleOrWhite(in.textures[0], f.uv[0]) * f.color * in.colors[0];
}
Color TextureOnly(const Fragment& f, const PassInputs& in) {
    return SampleOrWhite(in.textures[0], f.uv[0]);
}
Color TextureTimesTint(const Fragment& f, const PassInputs& in) {
    return SampleOrWhite(in.textures[0], f.uv[0]) * in.colors[0];
}
Color TintOnly(const Fragment&, const PassInputs& in) {
    return in.colors[0];
}
Color TextGlyph(const Fragment& f, const PassInputs& in) {
    const Color tint = f.color * in.colors[0];
    // Only the texture's alpha counts, as coverage: a tint alpha of 0.5 over a texel alpha of 0.5
    // gives 0.25. The texel's own colour is ignored.
    return {tint.r, tint.g, tint.b, tint.a * SampleOrWhite(in.textures[0], f.uv[0]).a};
}
Color Fade(const Fragment& f, const PassInputs& in) {
    Color c = SampleOrWhite(in.textures[0], f.uv[0]);
    // floats[0] is "_fade", the only Float property in that shader's list. The tint is not
    // applied.
    c.a *= in.floats[0];
    return c;
}
Color Filter(const Fragment& f, const PassInputs& in) {
    const Color c = SampleOrWhite(in.textures[0], f.uv[0]);
    // Tints the colour channels but keeps the texture's alpha; the tint's alpha has no effect.
    return {c.r * in.colors[0].r, c.g * in.colors[0].g, c.b * in.colors[0].b, c.a};
}

ShaderProperty Tex(const char* name) {
    return {name, ShaderPropertyKind::Texture, {1, 1, 1, 1}};
}
ShaderProperty Col(const char* name, Color c = Color::White()) {
    return {name, ShaderPropertyKind::Color, {c.r, c.g, c.b, c.a}};
}
ShaderProperty Num(const char* name, float v) {
    return {name, ShaderPropertyKind::Float, {v, 0, 0, 0}};
}

}  // namespace

// Matches by function address. A new built-in program needs a row in this table, otherwise it is
// reported as Custom.
FragmentRecipe RecipeOf(FragmentProgram program) {
    struct Known {
        FragmentProgram program;
        FragmentRecipe recipe;
    };
    static constexpr Known kKnown[] = {
        {TextureTimesVertexAndTint, FragmentRecipe::TextureVertexTint},
        {TextureOnly, FragmentRecipe::TextureOnly},
        {TextureTimesTint, FragmentRecipe::TextureTint},
        {TintOnly, FragmentRecipe::TintOnly},
        {TextGlyph, FragmentRecipe::TextGlyph},
        {Fade, FragmentRecipe::Fade},
        {Filter, FragmentRecipe::Filter},
    };
    for (const Known& k : kKnown) {
        if (k.program == program)
            return k.recipe;
    }
    return FragmentRecipe::Custom;
}

// Order matters: the Float slots run from "_Stencil" at 0 to "_ColorMask" at 5, so a number
// inserted between them shifts those after it.
std::vector<ShaderProperty> UIShaderProperties() {
    return {Tex("_MainTex"),
            Col("_Color"),
            Num("_Stencil", 0),
            Num("_StencilComp", 8),
            Num("_StencilOp", 0),
            Num("_StencilReadMask", 255),
            Num("_StencilWriteMask", 255),
            Num("_ColorMask", 15)};
}

namespace {

// Each entry lists a name, its properties and its passes. The clear shader reuses TintOnly with a
// transparent default colour, so unless "_Color" is set it writes Color::Clear().
std::vector<ShaderDesc> BuiltIns() {
    const std::vector<ShaderProperty> texColor = {Tex("_MainTex"), Col("_Color")};
    return {
        {std::string(Shaders::kUIDefault),
         UIShaderProperties(),
         {{"Default", BlendMode::Alpha, TextureTimesVertexAndTint}}},
        {std::string(Shaders::kUIPremultiplied),
         UIShaderProperties(),
         {{"Default", BlendMode::Premultiplied, TextureTimesVertexAndTint}}},
        {std::string(Shaders::kSprite), texColor, {{"Default", BlendMode::Alpha, TextureTimesVertexAndTint}}},
        {std::string(Shaders::kUnlitTexture), texColor, {{"Default", BlendMode::Replace, TextureOnly}}, 2000},
        {std::string(Shaders::kUnlitTransparent),
         texColor,
         {{"Default", BlendMode::Alpha, TextureTimesTint}}},
        {std::string(Shaders::kUnlitColor), texColor, {{"Default", BlendMode::Replace, TintOnly}}, 2000},
        {std::string(Shaders::kText), UIShaderProperties(), {{"Default", BlendMode::Alpha, TextGlyph}}},
        {std::string(Shaders::kFade),
         {Tex("_MainTex"), Col("_Color"), Num("_fade", 1)},
         {{"Fade", BlendMode::Alpha, Fade}}},
        {std::string(Shaders::kClear),
         {Tex("_MainTex"), Col("_Color", Color::Clear())},
         {{"Clear", BlendMode::Replace, TintOnly}}},
        {std::string(Shaders::kCopy), texColor, {{"Copy", BlendMode::Replace, TextureOnly}}},
        {std::string(Shaders::kColorFilter), texColor, {{"Filter", BlendMode::Replace, Filter}}},
    };
}

// byName points into the deque, which does not move its elements when one is added at the end.
// Shaders are never removed, so a pointer from Find stays valid while the table lives.
struct ShaderTable {
    std::deque<Shader> shaders;  // stable addresses
    std::unordered_map<std::string, Shader*> byName;
    std::unordered_map<std::string, int> ids;
    // std::less<> allows lookups by string_view without building a string.
    std::set<std::string, std::less<>> keywords;

    ShaderTable() {
        // Calls Add on this object directly; Shader::Register would enter Table() again while its
        // static is still being built.
        for (auto& desc : BuiltIns())
            Add(std::move(desc));
    }
    Shader* Add(ShaderDesc desc) {
        // A known name is overwritten in place, so holders of the Shader pointer see the new
        // definition. Property pointers from FindProperty do not survive this.
        if (auto it = byName.find(desc.name); it != byName.end()) {
            *it->second = Shader(std::move(desc));
            return it->second;
        }
        // Copied first, because desc is moved from on the next line and the map still needs the
        // name.
        std::string name = desc.name;
        Shader& s = shaders.emplace_back(std::move(desc));
        byName.emplace(std::move(name), &s);
        return &s;
    }
};

ShaderTable& Table() {
    static ShaderTable table;
    return table;
}

}  // namespace

// Null for an unknown name. Names must match exactly, including case.
Shader* Shader::Find(std::string_view name) {
    auto& t = Table();
    auto it = t.byName.find(std::string(name));
    return it == t.byName.end() ? nullptr : it->second;
}

Shader* Shader::Register(ShaderDesc desc) {
    return Table().Add(std::move(desc));
}

const ShaderProperty* Shader::FindProperty(std::string_view property) const {
    for (const auto& p : desc_.properties) {
        if (p.name == property)
            return &p;
    }
    return nullptr;
}

// Counts the properties of each kind that come before the match. In the UI list "_StencilOp" is
// the ninth kind of nothing but the third Float, so its slot is 2, while "_Color" is Color slot 0.
// An unknown name gives -1.
int Shader::SlotOf(std::string_view property) const {
    // One counter per property kind, indexed by the enum value, so kinds must stay below 4.
    int slot[4] = {0, 0, 0, 0};
    for (const auto& p : desc_.properties) {
        const int kind = static_cast<int>(p.kind);
        if (p.name == property)
            return slot[kind];
        ++slot[kind];
    }
    return -1;
}

int Shader::PropertyToID(std::string_view name) {
    auto& ids = Table().ids;
    // The size is read before the insert, so the first name gets 1 and 0 is never an id. A known
    // name keeps its id, and since none are removed, ids stay unique.
    auto [it, added] = ids.try_emplace(std::string(name), static_cast<int>(ids.size()) + 1);
    return it->second;
}

// Keywords are a set, not a count: enabling one twice and disabling it once leaves it off.
void Shader::EnableKeyword(std::string_view keyword) {
    Table().keywords.emplace(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
    auto& k = Table().keywords;
    // Disabling a keyword that is not enabled does nothing.
    if (auto it = k.find(keyword); it != k.end())
        k.erase(it);
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
    return Table().keywords.contains(keyword);
}

}  // namespace Engine
