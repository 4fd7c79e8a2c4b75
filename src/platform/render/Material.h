// Materials: a shader with property values, keywords and a render queue; and
// property blocks, which override material values for one renderer (or one of
// its material slots) without copying the material. When a draw resolves a
// property, a per-slot block wins over the renderer's block, which wins over
// the material, which wins over the shader's default. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Shader.h"
#include "platform/scene/Object.h"

namespace Engine {

class Texture;

// Property values by name, shared by materials and property blocks. Each kind
// is a short list searched in order: Clear keeps the lists' storage and a copy
// into a block of as many values reuses it, so that rewriting a block every
// frame allocates nothing once its names are known (names of up to 15
// characters are held inline).
class PropertyValues {
  public:
    void SetFloat(std::string_view name, float value) { Put(floats_, name, value); }
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetColor(std::string_view name, Color value) { Put(colors_, name, value); }
    void SetVector(std::string_view name, Vector4 value) { Put(vectors_, name, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
        Put(textures_, name, std::move(value));
    }

    const float* FindFloat(std::string_view name) const { return Find(floats_, name); }
    const Color* FindColor(std::string_view name) const { return Find(colors_, name); }
    const Vector4* FindVector(std::string_view name) const { return Find(vectors_, name); }
    const std::shared_ptr<Texture>* FindTexture(std::string_view name) const { return Find(textures_, name); }

    bool empty() const { return floats_.empty() && colors_.empty() && vectors_.empty() && textures_.empty(); }
    void Clear();

  private:
    template <class T>
    using List = std::vector<std::pair<std::string, T>>;
    template <class T, class V>
    static void Put(List<T>& list, std::string_view name, V&& value) {
        for (auto& entry : list)
            if (entry.first == name) {
                entry.second = std::forward<V>(value);
                return;
            }
        list.emplace_back(std::string(name), std::forward<V>(value));
    }
    template <class T>
    static const T* Find(const List<T>& list, std::string_view name) {
        for (const auto& entry : list)
            if (entry.first == name)
                return &entry.second;
        return nullptr;
    }
    List<float> floats_;
    List<Color> colors_;
    List<Vector4> vectors_;
    List<std::shared_ptr<Texture>> textures_;
};

class MaterialPropertyBlock {
  public:
    bool isEmpty() const { return values_.empty(); }
    void Clear() { values_.Clear(); }
    void SetFloat(std::string_view name, float value) { values_.SetFloat(name, value); }
    void SetColor(std::string_view name, Color value) { values_.SetColor(name, value); }
    void SetVector(std::string_view name, Vector4 value) { values_.SetVector(name, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
        values_.SetTexture(name, std::move(value));
    }
    // 0 / clear / zero / null when the block does not hold the name.
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;

    const PropertyValues& values() const { return values_; }

  private:
    PropertyValues values_;
};

class Material : public Object {
  public:
    // A null shader falls back to the UI default shader.
    explicit Material(Shader* shader);
    // A copy: shader, values, keywords and queue; the same name.
    Material(const Material& other);
    static std::shared_ptr<Material> Create(Shader* shader) { return std::make_shared<Material>(shader); }
    static std::shared_ptr<Material> Copy(const Material& other) { return std::make_shared<Material>(other); }

    Shader* shader() const { return shader_; }
    void SetShader(Shader* shader);
    int passCount() const { return shader_->passCount(); }

    // "_MainTex" and "_Color".
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color value) { SetColor("_Color", value); }

    void SetFloat(std::string_view name, float value) { values_.SetFloat(name, value); }
    void SetInt(std::string_view name, int value) { values_.SetInt(name, value); }
    void SetColor(std::string_view name, Color value) { values_.SetColor(name, value); }
    void SetVector(std::string_view name, Vector4 value) { values_.SetVector(name, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
        values_.SetTexture(name, std::move(value));
    }
    // The material's value, else the shader's default, else zero (white for colours).
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    // The shader declares the property.
    bool HasProperty(std::string_view name) const { return shader_->HasProperty(name); }

    void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.contains(keyword); }

    // -1 (the default) reads the shader's queue.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue(); }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    const PropertyValues& values() const { return values_; }

    // The inputs of a draw through this material: slot block over renderer block
    // over material over shader default. `mainTexture` (when not null) replaces
    // "_MainTex".
    PassInputs Resolve(const PropertyValues* rendererBlock, const PropertyValues* slotBlock,
                       const Texture* mainTexture = nullptr) const;

  private:
    Shader* shader_;
    PropertyValues values_;
    std::set<std::string, std::less<>> keywords_;
    int renderQueue_ = -1;
};

}  // namespace Engine
