// Atlas assets: an atlas source (text, in-memory atlas data or a ready atlas),
// one material per page and the loaded atlas; and the texture loader that
// gives each page the asset's material whose main texture is named like the
// page's file. Page renderer objects are those materials. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "characters/runtime/Atlas.h"
#include "platform/scene/ScriptableObject.h"

namespace Engine {
class Material;
class Mesh;
class Shader;
class Texture;
class TextAsset;
}  // namespace Engine

namespace Spine {
namespace Scene {

using MaterialList = std::vector<std::shared_ptr<Engine::Material>>;
using TextureList = std::vector<std::shared_ptr<Engine::Texture>>;

class AtlasAssetBase : public Engine::ScriptableObject {
  public:
    using ScriptableObject::ScriptableObject;
    virtual const MaterialList& Materials() const = 0;
    int MaterialCount() const { return static_cast<int>(Materials().size()); }
    Engine::Material* PrimaryMaterial() const { return Materials().empty() ? nullptr : Materials()[0].get(); }
    virtual bool IsLoaded() const = 0;
    virtual void Clear() = 0;
    virtual std::shared_ptr<Atlas> GetAtlas() = 0;
};

class SpineAtlasAsset : public AtlasAssetBase {
  public:
    using AtlasAssetBase::AtlasAssetBase;

    std::shared_ptr<Engine::TextAsset> atlasFile;
    std::shared_ptr<AtlasData> atlasData;
    MaterialList materials;
    std::shared_ptr<Atlas> atlas;

    // A new asset, cleared, with the source and materials; initialize loads it
    // at once and rescales a loaded atlas with Atlas::SetScale(scale).
    static std::shared_ptr<SpineAtlasAsset> CreateRuntimeInstance(std::shared_ptr<AtlasData> data,
                                                                  MaterialList materials, bool initialize,
                                                                  float scale = 1);
    static std::shared_ptr<SpineAtlasAsset> CreateRuntimeInstance(std::shared_ptr<Engine::TextAsset> text,
                                                                  MaterialList materials, bool initialize,
                                                                  float scale = 1);
    // One material per page, copied from materialSource with the page's
    // texture. Throws SpineException "Could not find matching atlas page in
    // the texture array." + the page name when a page has no texture; no asset
    // is made then.
    static std::shared_ptr<SpineAtlasAsset> CreateRuntimeInstance(std::shared_ptr<AtlasData> data,
                                                                  const TextureList& textures,
                                                                  const Engine::Material& materialSource,
                                                                  bool initialize, float scale = 1);
    static std::shared_ptr<SpineAtlasAsset> CreateRuntimeInstance(std::shared_ptr<Engine::TextAsset> text,
                                                                  const TextureList& textures,
                                                                  const Engine::Material& materialSource,
                                                                  bool initialize, float scale = 1);
    // The same with a new material of `shader` as the source.
    static std::shared_ptr<SpineAtlasAsset> CreateRuntimeInstance(std::shared_ptr<Engine::TextAsset> text,
                                                                  const TextureList& textures,
                                                                  Engine::Shader* shader, bool initialize);
    // Around an atlas that exists already (no source, no rescale).
    static std::shared_ptr<SpineAtlasAsset> CreateRuntimeInstance(std::shared_ptr<Atlas> atlas,
                                                                  MaterialList materials);

    // Page names of atlas text: every non-empty line right after an empty one
    // (and the first line), carriage returns ignored, ".png" dropped.
    static std::vector<std::string> PageNames(std::string_view atlasText);
    static std::vector<std::string> PageNames(const AtlasData& data);
    static MaterialList MaterialsForPages(const std::vector<std::string>& pages, const TextureList& textures,
                                          const Engine::Material& materialSource);

    const MaterialList& Materials() const override { return materials; }
    bool IsLoaded() const override { return atlas != nullptr; }
    void Clear() override { atlas = nullptr; }
    std::shared_ptr<Atlas> GetAtlas() override;
    // Every material named like a texture (ordinal) gets it as main texture.
    void ReloadAtlas(const TextureList& textures);
    // Destroys the materials, then drops the sources and materials.
    void Dispos();
    // Every material has a main texture.
    bool IsValid() const;
    // A quad of the named region, `scale` units a pixel, centred on the
    // origin, into `mesh` (a new mesh named after the region when null);
    // `material` becomes the region's page material. No region: null (and a
    // null material).
    std::shared_ptr<Engine::Mesh> GenerateMesh(const std::string& name, std::shared_ptr<Engine::Mesh> mesh,
                                               std::shared_ptr<Engine::Material>& material,
                                               float scale = 0.01f);
};

// Gives each page the asset's material whose main texture is named like the
// page's file name without extension; logs an error naming the texture and
// the asset when there is none.
class MaterialsTextureLoader : public TextureLoader {
  public:
    explicit MaterialsTextureLoader(const AtlasAssetBase& asset) : asset_(&asset) {}
    void Load(AtlasPage& page, const std::string& path) override;
    void Unload(const std::shared_ptr<void>&) override {}
    bool TextureSize(const std::shared_ptr<void>& texture, int& width, int& height) override;

  private:
    const AtlasAssetBase* asset_;
};

}  // namespace Scene
}  // namespace Spine
