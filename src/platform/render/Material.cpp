/*
 * Answers property lookups on materials and property blocks, and flattens those values into the
 * inputs of one draw. The getters look in the stored values first; a material then turns to its
 * shader's declared defaults, while a block has no shader and returns a fixed fallback. Resolve
 * walks the shader's declared properties rather than the stored names, so a value set under an
 * undeclared name never reaches a draw.
 */
#include "platform/render/Material.h"

#include "platform/render/Texture.h"

namespace Engine {

namespace {
Color AsColor(Vector4 v) {
    return {v.x, v.y, v.z, v.w};
}
Vector4 AsVector(Color c) {
    return {c.r, c.g, c.b, c.a};
}
}  // namespace

void PropertyValues::Clear() {
    floats_.clear();
    colors_.clear();
    vectors_.clear();
    textures_.clear();
}

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    const float* v = values_.FindFloat(name);
    return v ? *v : 0.0f;
}
Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    const Color* v = values_.FindColor(name);
    return v ? *v : Color::Clear();
}
Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
    const Vector4* v = values_.FindVector(name);
    return v ? *v : Vector4{};
}
std::shared_ptr<Texture> MaterialPropertyBlock::GetTexture(std::string_view name) const {
    const auto* v = values_.FindTexture(name);
    return v ? *v : nullptr;
}

Material::Material(Shader* shader)
    : Object(""), shader_(shader ? shader : Shader::Find(Shaders::kUIDefault)) {}

// The value lists are copied but the textures in them are shared, so setting a property on the
// copy leaves the original alone.
Material::Material(const Material& other)
    : Object(other),
      shader_(other.shader_),
      values_(other.values_),
      keywords_(other.keywords_),
      renderQueue_(other.renderQueue_) {}

// Null is ignored and the current shader stays, because the getters and Resolve dereference
// shader_ unchecked. Stored values survive a change of shader.
void Material::SetShader(Shader* shader) {
    if (shader)
        shader_ = shader;
}

void Material::DisableKeyword(std::string_view keyword) {
    if (auto it = keywords_.find(keyword); it != keywords_.end())
        keywords_.erase(it);
}

float Material::GetFloat(std::string_view name) const {
    if (const float* v = values_.FindFloat(name))
        return *v;
    const ShaderProperty* p = shader_->FindProperty(name);
    return p ? p->defaultValue.x : 0.0f;
}

Color Material::GetColor(std::string_view name) const {
    if (const Color* v = values_.FindColor(name))
        return *v;
    const ShaderProperty* p = shader_->FindProperty(name);
    return p ? AsColor(p->defaultValue) : Color::White();
}

Vector4 Material::GetVector(std::string_view name) const {
    if (const Vector4* v = values_.FindVector(name))
        return *v;
    // A value stored with SetColor can be read as a vector and wins over the shader's default:
    // colour (1, 0.5, 0, 1) reads back as x=1, y=0.5, z=0, w=1.
    if (const Color* c = values_.FindColor(name))
        return AsVector(*c);
    const ShaderProperty* p = shader_->FindProperty(name);
    return p ? p->defaultValue : Vector4{};
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    const auto* v = values_.FindTexture(name);
    return v ? *v : nullptr;
}

// The result holds raw texture pointers and takes no ownership, so the textures must outlive its
// use.
PassInputs Material::Resolve(const PropertyValues* rendererBlock, const PropertyValues* slotBlock,
                             const Texture* mainTexture) const {
    PassInputs in;
    int slot[4] = {0, 0, 0, 0};
    const PropertyValues* layers[3] = {slotBlock, rendererBlock, &values_};
    for (const ShaderProperty& p : shader_->properties()) {
        // Each kind counts its own slots in declaration order: Color, Float, Color fill colors[0],
        // floats[0], colors[1]. Reordering a shader's properties therefore moves its inputs.
        // Properties past kMax of their kind are skipped.
        const int i = slot[static_cast<int>(p.kind)]++;
        if (i >= PassInputs::kMax)
            continue;
        switch (p.kind) {
            case ShaderPropertyKind::Float: {
                in.floats[i] = p.defaultValue.x;
                for (const PropertyValues* layer : layers) {
                    if (const float* v = layer ? layer->FindFloat(p.name) : nullptr) {
                        in.floats[i] = *v;
                        break;
                    }
                }
                break;
            }
            case ShaderPropertyKind::Color: {
                in.colors[i] = AsColor(p.defaultValue);
                for (const PropertyValues* layer : layers) {
                    if (const Color* v = layer ? layer->FindColor(p.name) : nullptr) {
                        in.colors[i] = *v;
                        break;
                    }
                }
                break;
            }
            case ShaderPropertyKind::Vector: {
                in.vectors[i] = p.defaultValue;
                for (const PropertyValues* layer : layers) {
                    if (const Vector4* v = layer ? layer->FindVector(p.name) : nullptr) {
                        in.vectors[i] = *v;
                        break;
                    }
                }
                break;
            }
            case ShaderPropertyKind::Texture: {
                in.textures[i] = nullptr;
                for (const PropertyValues* layer : layers) {
                    if (const auto* v = layer ? layer->FindTexture(p.name) : nullptr) {
                        // The first layer holding the name ends the search even if its texture is
                        // null or no longer alive, so a block can blank out the material's
                        // texture.
                        in.textures[i] = (*v && (*v)->IsAlive()) ? v->get() : nullptr;
                        break;
                    }
                }
                // Runs after the layers so that it overrides them all; a mainTexture that is not
                // alive gives null, not the layers' texture.
                if (mainTexture && p.name == "_MainTex")
                    in.textures[i] = mainTexture->IsAlive() ? mainTexture : nullptr;
                break;
            }
        }
    }
    return in;
}

}  // namespace Engine
