/*
 * Builds atlas assets from text, parsed data or a finished atlas, and turns their regions into
 * meshes. The factories store the source and one material for each page, made from matching
 * textures when the caller has no materials. GetAtlas parses the source on first use and keeps the
 * result; during the load MaterialsTextureLoader ties pages to materials by texture name. The
 * material list is therefore shared state: it must be filled before GetAtlas is called, and
 * ReloadAtlas later swaps textures inside those same materials.
 */
#include "characters/runtime/scene/AtlasAssets.h"

#include <algorithm>
#include <filesystem>

#include "characters/runtime/SpineException.h"
#include "characters/runtime/scene/MeshGenerator.h"
#include "platform/archive/Asset.h"
#include "platform/log/Logger.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/text/AsciiCase.h"

namespace Spine {
namespace Scene {

namespace {

// Only a lower-case ".png" at the very end is cut: "hero.png" becomes "hero", "hero.PNG" stays.
std::string WithoutPng(std::string name) {
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    return name;
}

// Common start of the factories. Clear runs before the materials are stored, and callers set their
// atlas source only after this returns.
std::shared_ptr<SpineAtlasAsset> NewAsset(MaterialList materials) {
    auto asset = Engine::ScriptableObject::CreateInstance<SpineAtlasAsset>();
    asset->Clear();
    asset->materials = std::move(materials);
    return asset;
}

// Must run after the source and materials are set, because GetAtlas reads them. A failed load
// gives null and the scale is skipped; without initialize the scale is not applied at all.
void LoadIfAsked(SpineAtlasAsset& asset, bool initialize, float scale) {
    if (!initialize)
        return;
    if (auto atlas = asset.GetAtlas())
        atlas->SetScale(scale);
}

}  // namespace

// Takes the first line of the text and each first line after a gap as a page name, without parsing
// the rest. The lines "a.png", "size: 4,4", "", "b.png" give "a" and "b"; several empty lines in a
// row count as one gap.
std::vector<std::string> SpineAtlasAsset::PageNames(std::string_view text) {
    std::vector<std::string> names;
    TextReader reader(text);
    std::string line;
    bool afterEmpty = true;
    while (reader.ReadLine(line)) {
        // With Windows line ends a gap would read as "\r" and not as empty, and the next page
        // would be missed.
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (line.empty()) {
            afterEmpty = true;
            continue;
        }
        if (afterEmpty)
            names.push_back(WithoutPng(line));
        afterEmpty = false;
    }
    return names;
}

std::vector<std::string> SpineAtlasAsset::PageNames(const AtlasData& data) {
    std::vector<std::string> names;
    for (const auto& page : data.pages) {
        if (page)
            names.push_back(WithoutPng(page->name));
    }
    return names;
}

// Gives one material for each page, in page order. The name comparison ignores ASCII case and
// skips null textures; a page without a texture throws, so no partial list is returned.
MaterialList SpineAtlasAsset::MaterialsForPages(const std::vector<std::string>& pages,
                                                const TextureList& textures,
                                                const Engine::Material& materialSource) {
    MaterialList materials;
    for (const std::string& page : pages) {
        auto texture = std::find_if(textures.begin(), textures.end(), [&](const auto& t) {
            return t && Engine::EqualsIgnoringAsciiCase(t->Name(), page);
        });
        if (texture == textures.end())
            throw SpineException("Could not find matching atlas page in the texture array." + page);
        // Each page gets its own copy, so setting the texture leaves the source material
        // unchanged. The copy is named after its texture, which is what ReloadAtlas looks for.
        auto material = Engine::Material::Copy(materialSource);
        material->SetName((*texture)->Name());
        material->SetMainTexture(*texture);
        materials.push_back(std::move(material));
    }
    return materials;
}

// Without initialize nothing is parsed here and the first GetAtlas call does the work.
std::shared_ptr<SpineAtlasAsset> SpineAtlasAsset::CreateRuntimeInstance(std::shared_ptr<AtlasData> data,
                                                                        MaterialList materials,
                                                                        bool initialize, float scale) {
    auto asset = NewAsset(std::move(materials));
    asset->atlasData = std::move(data);
    LoadIfAsked(*asset, initialize, scale);
    return asset;
}

std::shared_ptr<SpineAtlasAsset> SpineAtlasAsset::CreateRuntimeInstance(
    std::shared_ptr<Engine::TextAsset> text, MaterialList materials, bool initialize, float scale) {
    auto asset = NewAsset(std::move(materials));
    asset->atlasFile = std::move(text);
    LoadIfAsked(*asset, initialize, scale);
    return asset;
}

std::shared_ptr<SpineAtlasAsset> SpineAtlasAsset::CreateRuntimeInstance(
    std::shared_ptr<AtlasData> data, const TextureList& textures, const Engine::Material& materialSource,
    bool initialize, float scale) {
    // The page names are read in a statement of their own, before data is moved into the call
    // below. A missing texture throws straight to the caller, unlike errors in GetAtlas. Null data
    // gives an asset without source, for which GetAtlas returns null.
    MaterialList materials =
        data ? MaterialsForPages(PageNames(*data), textures, materialSource) : MaterialList{};
    return CreateRuntimeInstance(std::move(data), std::move(materials), initialize, scale);
}

std::shared_ptr<SpineAtlasAsset> SpineAtlasAsset::CreateRuntimeInstance(
    std::shared_ptr<Engine::TextAsset> text, const TextureList& textures,
    const Engine::Material& materialSource, bool initialize, float scale) {
    MaterialList materials =
        text ? MaterialsForPages(PageNames(text->text()), textures, materialSource) : MaterialList{};
    return CreateRuntimeInstance(std::move(text), std::move(materials), initialize, scale);
}

std::shared_ptr<SpineAtlasAsset> SpineAtlasAsset::CreateRuntimeInstance(
    std::shared_ptr<Engine::TextAsset> text, const TextureList& textures, Engine::Shader* shader,
    bool initialize) {
    // The source material lives only for this call; the pages keep copies of it. The scale is
    // fixed at 1.
    const Engine::Material source(shader);
    return CreateRuntimeInstance(std::move(text), textures, source, initialize, 1);
}

std::shared_ptr<SpineAtlasAsset> SpineAtlasAsset::CreateRuntimeInstance(std::shared_ptr<Atlas> atlas,
                                                                        MaterialList materials) {
    auto asset = NewAsset(std::move(materials));
    // With the atlas already set, GetAtlas returns it at once and neither parses nor looks at the
    // materials.
    asset->atlas = std::move(atlas);
    return asset;
}

// Returns the kept atlas or builds it, preferring live text over parsed data. An asset without a
// source gives null silently; missing materials and load errors are logged and give null. Failures
// are not remembered, so the next call tries again.
std::shared_ptr<Atlas> SpineAtlasAsset::GetAtlas() {
    if (atlas)
        return atlas;
    const bool hasText = atlasFile && atlasFile->IsAlive();
    if (!hasText && !atlasData)
        return atlas;
    if (materials.empty()) {
        Engine::Logger::Instance().Error("Materials not set for atlas asset: " + Name());
        return nullptr;
    }
    try {
        auto loader = std::make_shared<MaterialsTextureLoader>(*this);
        auto loaded = hasText ? std::make_shared<Atlas>(atlasFile->text(), "", loader)
                              : std::make_shared<Atlas>(*atlasData, "", loader);
        // Flipped once, while the atlas is still local. The member is set only after every step
        // has worked, so an exception leaves it empty and later calls don't flip a second time.
        loaded->FlipV();
        atlas = std::move(loaded);
        return atlas;
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error("Error reading atlas file for atlas asset: " + Name() + "\n" +
                                         e.what() + "\n");
        return nullptr;
    }
}

// Changes only the main texture of materials with exactly the texture's name. Pages hold these
// same material objects, so they show the new texture without the atlas being parsed again.
void SpineAtlasAsset::ReloadAtlas(const TextureList& textures) {
    for (const auto& texture : textures) {
        if (!texture)
            continue;
        for (const auto& material : materials) {
            if (material && material->Name() == texture->Name())
                material->SetMainTexture(texture);
        }
    }
}

void SpineAtlasAsset::Dispos() {
    // The materials are destroyed while the list still holds them; clearing it first would leave
    // nothing to go through.
    for (const auto& material : materials)
        Engine::Object::Destroy(material.get());
    atlasData = nullptr;
    materials.clear();
    atlasFile = nullptr;
}

bool SpineAtlasAsset::IsValid() const {
    // One null material or one without a main texture makes the asset invalid. An empty list
    // passes, as all_of is true for no elements.
    return std::all_of(materials.begin(), materials.end(),
                       [](const auto& m) { return m && m->mainTexture() != nullptr; });
}

void MaterialsTextureLoader::Load(AtlasPage& page, const std::string& path) {
    // Folder and last extension are dropped, so "pages/hero.png" looks for a texture named "hero".
    // The comparison below is exact, and the first match wins.
    const std::string name = std::filesystem::path(path).stem().string();
    for (const auto& material : asset_->Materials()) {
        if (!material)
            continue;
        auto texture = material->mainTexture();
        if (texture && texture->Name() == name) {
            MarkDrawSourceChanged();
            page.rendererObject = material;
            // A size given by the atlas is kept. If either side is 0, both are taken from the
            // texture.
            if (page.width == 0 || page.height == 0) {
                page.width = texture->width();
                page.height = texture->height();
            }
            return;
        }
    }
    // A missing material is logged and does not throw: the page stays without a renderer object
    // and loading goes on.
    Engine::Logger::Instance().Error("Material with texture name \"" + name +
                                     "\" not found for atlas asset \"" + asset_->Name() + "\"");
}

bool MaterialsTextureLoader::TextureSize(const std::shared_ptr<void>& texture, int& width, int& height) {
    if (!texture)
        return false;
    // The cast is unchecked, so the pointer must be a material such as Load stores in
    // rendererObject. When the result is false, width and height are untouched.
    auto material = std::static_pointer_cast<Engine::Material>(texture);
    auto main = material->mainTexture();
    if (!main)
        return false;
    width = main->width();
    height = main->height();
    return true;
}

// Builds a quad for the named region, centered on the origin, in the given mesh or a new one. The
// material is reset first and set last, so a null result comes with a null material.
std::shared_ptr<Engine::Mesh> SpineAtlasAsset::GenerateMesh(const std::string& name,
                                                            std::shared_ptr<Engine::Mesh> mesh,
                                                            std::shared_ptr<Engine::Material>& material,
                                                            float scale) {
    material = nullptr;
    auto loaded = GetAtlas();
    auto region = loaded ? loaded->FindRegion(name) : nullptr;
    if (!region)
        return nullptr;
    if (!mesh) {
        mesh = Engine::Mesh::Create();
        mesh->SetName(name);
    }
    // Converted to float before halving, so an odd width of 5 gives -2.5 to 2.5. A width of 100 at
    // scale 0.01 runs from -0.5 to 0.5.
    const float left = static_cast<float>(region->width) / -2, right = -left;
    const float top = static_cast<float>(region->height) / 2, bottom = -top;
    std::vector<Engine::Vector3> vertices = {{left * scale, bottom * scale, 0},
                                             {left * scale, top * scale, 0},
                                             {right * scale, top * scale, 0},
                                             {right * scale, bottom * scale, 0}};
    const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    // The corners go bottom left, top left, top right, bottom right. For a rotated region the
    // coordinates are turned a quarter: going up the left edge changes u instead of v.
    std::vector<Engine::Vector2> uvs = region->rotate
                                           ? std::vector<Engine::Vector2>{{u2, v2}, {u, v2}, {u, v}, {u2, v}}
                                           : std::vector<Engine::Vector2>{{u, v2}, {u, v}, {u2, v}, {u2, v2}};
    mesh->Clear();
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(0, std::move(uvs));
    mesh->SetColors(std::vector<Engine::Color>(4, Engine::Color{1, 1, 1, 1}));
    mesh->SetNormals(std::vector<Engine::Vector3>(4, Engine::Vector3(0, 0, -1)));
    mesh->SetSubMeshCount(1);
    // Two triangles share the diagonal from corner 0 to corner 2; the indices rely on the corner
    // order above.
    mesh->SetTriangles({0, 1, 2, 2, 3, 0}, 0);
    mesh->RecalculateBounds();
    material = RegionMaterial(region.get());
    return mesh;
}

}  // namespace Scene
}  // namespace Spine
