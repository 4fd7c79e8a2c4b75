// Part colours and brightness of a character. World characters share their
// part atlases' materials, so every per-character value goes into property
// blocks: the recipes into per-material blocks, the brightness into the
// renderer-wide block and, read-modify-write, into the same per-material
// blocks. UI characters get a material of their own per texture and take
// the values directly.
#include <algorithm>

#include "characters/components/PropertyBlocks.h"
#include "characters/components/SpineManager.h"
#include "characters/components/SpineMono.h"
#include "characters/runtime/scene/SkeletonGraphic.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"

namespace TesselFrameWork {
namespace SpineInterface {

namespace {

// These names are written into property blocks and straight into UI materials alike, so a renamed
// one has to match the shaders of both kinds of character.
constexpr const char* kColorR = "_ColorR";
constexpr const char* kColorG = "_ColorG";
constexpr const char* kColorB = "_ColorB";
constexpr const char* kColorBack = "_ColorBack";
constexpr const char* kBrightness = "_Brightness";
constexpr const char* kDarkColor = "_DarkColor";
constexpr const char* kLightColor = "_LightColor";

// The recipe's light colours by its type, then its back colour; false (and
// nothing written) for a type outside 1 to 3.
template <class Target>
bool WriteRecipe(Target& target, const AtlasColorInfo& recipe) {
    // The cases run from the widest type down and fall through. The RGB type writes B, G, R and
    // the back colour, the RG type starts at G, and the R type writes R and the back colour.
    // Reordering the cases would drop colours; a light colour the type lacks is not written to the
    // target.
    switch (recipe.type) {
        case AtlasColorInfo::COLOR_TYPE_RGB:
            target.SetColor(kColorB, recipe.colorB);
            [[fallthrough]];
        case AtlasColorInfo::COLOR_TYPE_RG:
            target.SetColor(kColorG, recipe.colorG);
            [[fallthrough]];
        case AtlasColorInfo::COLOR_TYPE_R:
            target.SetColor(kColorR, recipe.colorR);
            target.SetColor(kColorBack, recipe.colorBack);
            return true;
        default:
            return false;
    }
}

// The instance id of every page texture of the part atlas `atlasName`; false
// when the character holds no part atlas of that name.
template <class Visit>
bool ForEachPageTexture(const std::optional<SpineMono::AtlasRecords>& atlases, const std::string& atlasName,
                        Visit&& visit) {
    // False is returned before the first visit, so a caller that stops on false has changed
    // nothing. True means only that the record exists: with no files or no textures in it, the
    // visitor may not have run at all.
    if (!atlases)
        return false;
    auto record = atlases->find(atlasName);
    if (record == atlases->end() || !record->second)
        return false;
    for (const SpineMono::AtlasAsset::File& file : record->second->originalAtlases) {
        if (!file.second)
            continue;
        for (const auto& material : file.second->materials)
            if (material)
                if (auto texture = material->mainTexture())
                    visit(texture->GetInstanceID());
    }
    return true;
}

}  // namespace

// ---- Recipes ----

void SpineMono::SetAtlasColor(const std::string& name, Engine::Color light, Engine::Color back) {
    // The maps are filled first because RefreshPartColor looks each material's texture up in them.
    // An unknown atlas name leaves the maps as they were, and the refresh then writes the same
    // recipes again.
    UpdateMaterialToColor(std::make_shared<AtlasColorInfo>(name, light, back));
    RefreshPartColor();
    if (isUI)
        NeedRefreshColor(true);
}

void SpineMono::SetAtlasColor(const std::string& name, Engine::Color lightR, Engine::Color lightG,
                              Engine::Color back) {
    UpdateMaterialToColor(std::make_shared<AtlasColorInfo>(name, lightR, lightG, back));
    RefreshPartColor();
    if (isUI)
        NeedRefreshColor(true);
}

void SpineMono::SetAtlasColor(const std::string& name, Engine::Color lightR, Engine::Color lightG,
                              Engine::Color lightB, Engine::Color back) {
    UpdateMaterialToColor(std::make_shared<AtlasColorInfo>(name, lightR, lightG, lightB, back));
    RefreshPartColor();
    if (isUI)
        NeedRefreshColor(true);
}

// One recipe object is shared by two maps. m_TextureToColor serves drawing, where only the
// material's texture is known; m_AtlasToColor keeps the recipe under the atlas name, so that
// textures delivered later for it can be given the same recipe. An atlas with two page textures
// gets two entries in the first map and one in the second.
void SpineMono::UpdateMaterialToColor(const std::shared_ptr<AtlasColorInfo>& aci) {
    if (!aci ||
        !ForEachPageTexture(m_atlases, aci->name, [&](int32_t texture) { m_TextureToColor[texture] = aci; }))
        return;
    m_AtlasToColor[aci->name] = aci;
}

// The page textures are found through the atlas record, so for a name the character holds no
// record of, both maps stay as they are and nothing is refreshed.
void SpineMono::ClearAtlasColor(const std::string& name) {
    if (!ForEachPageTexture(m_atlases, name, [&](int32_t texture) { m_TextureToColor.erase(texture); }))
        return;
    m_AtlasToColor.erase(name);
    RefreshPartColor();
    if (isUI)
        NeedRefreshColor(true);
}

// This does not go through the atlas records, so it also drops entries whose textures no record
// leads to any more.
void SpineMono::ClearAllAtlasColor() {
    m_AtlasToColor.clear();
    m_TextureToColor.clear();
    RefreshPartColor();
    if (isUI)
        NeedRefreshColor(true);
}

// ---- World renderers ----

template <class Apply>
void SpineMono::ForEachColourRenderer(Apply&& apply) {
    // A separated character is drawn by its direct children, so its own mesh renderer is passed
    // over; deeper descendants are not visited.
    if (!IsSeparator) {
        if (Engine::MeshRenderer* renderer = MeshRenderer())
            apply(renderer);
        return;
    }
    Engine::Transform* own = transform();
    if (!own)
        return;
    for (int i = 0; i < own->ChildCount(); ++i)
        if (Engine::Transform* child = own->GetChild(i))
            if (auto* renderer = child->GetComponent<Engine::Renderer>())
                apply(renderer);
}

// The order matters. RefreshRendererColor replaces each per-material block as a whole, which drops
// the brightness values in it, so the two brightness passes have to write theirs back afterwards.
void SpineMono::RefreshPartColor() {
    ForEachColourRenderer([this](Engine::Renderer* renderer) { RefreshRendererColor(renderer); });
    RefreshBrightness();
    RefreshBrightnessColor();
}

void SpineMono::RefreshRendererColor(Engine::Renderer* renderer) {
    if (!renderer)
        return;
    // The list is copied into a member that is emptied again at the end, so its storage is reused
    // between calls while the materials are not held beyond this one.
    m_CacheMats.assign(renderer->sharedMaterials().begin(), renderer->sharedMaterials().end());
    for (size_t i = 0; i < m_CacheMats.size(); ++i) {
        const int index = static_cast<int>(i);
        const Engine::Material* material = m_CacheMats[i].get();
        auto texture = material ? material->mainTexture() : nullptr;
        // The lookup goes by texture and not by material, because the material is shared with
        // other characters while m_TextureToColor belongs to this one.
        auto recipe = texture ? m_TextureToColor.find(texture->GetInstanceID()) : m_TextureToColor.end();
        if (recipe == m_TextureToColor.end() || !recipe->second) {
            // Without a recipe the slot's block is taken away, so that colours from a cleared
            // recipe or an earlier costume do not stay on it.
            renderer->SetPropertyBlock(nullptr, index);
            continue;
        }
        // mpb is reused for each material. Without the clear, an RGB recipe followed by an R
        // recipe would carry the first one's _ColorG and _ColorB into the second block.
        mpb.Clear();
        WriteRecipe(mpb, *recipe->second);
        renderer->SetPropertyBlock(&mpb, index);
    }
    m_CacheMats.clear();
}

// The world renderer is asked first, and the UI flag is raised only when there is none.
void SpineMono::NeedRefreshColor(bool refresh) {
    if (auto* world = WorldRenderer())
        world->NeedRefreshColor(refresh);
    else if (auto* ui = UIRenderer())
        ui->NeedRefreshPartColor = true;
}

// ---- UI materials ----

std::shared_ptr<Engine::Material> SpineMono::CreateUIMaterial(
    const std::shared_ptr<Engine::Texture>& texture) {
    if (!texture)
        return nullptr;
    // A texture that belongs to one of the character's sprites gets no material from here.
    for (const auto& [name, sprite] : m_sprites)
        if (sprite.texture == texture)
            return nullptr;
    SpineManager* manager = SpineManager::Current();
    std::shared_ptr<Engine::Material> source =
        manager ? manager->GetUISpineMat(AtlasColorInfo::GetColorType(texture->Name())) : nullptr;
    if (!source)
        return nullptr;
    // The manager's source material is shared, so it is copied: RefreshUIPartColor writes this
    // character's colours straight into the result.
    auto material = Engine::Material::Copy(*source);
    material->SetMainTexture(texture);
    return material;
}

void SpineMono::RefreshUIPartColor(Engine::Material* material, Engine::Texture* texture) {
    if (!material || !texture)
        return;
    auto recipe = m_TextureToColor.find(texture->GetInstanceID());
    if (recipe != m_TextureToColor.end() && recipe->second) {
        WriteRecipe(*material, *recipe->second);
        return;
    }
    // The material keeps what was last written to it, so a part without a recipe is set back
    // explicitly. The light colours become white with alpha 0 and the back colour clear black.
    material->SetColor(kColorR, {1, 1, 1, 0});
    material->SetColor(kColorG, {1, 1, 1, 0});
    material->SetColor(kColorB, {1, 1, 1, 0});
    material->SetColor(kColorBack, {0, 0, 0, 0});
}

// Mixes light and back by PreviewColorVar, with the light's alpha as extra gain. At 0.5, light red
// 0.8 with alpha 1 and back red 0.3 give 2 * 0.8 * 0.5 + 0.3 * 0.5 = 0.95, which is kept if the
// other channels fit too. Back red 0.6 would give 1.1, so the gain is dropped for all three
// channels and red becomes 0.4 + 0.3 = 0.7. The result's alpha is 1 either way.
Engine::Color SpineMono::GetPreviewColor(Engine::Color light, Engine::Color back) {
    const float v = PreviewColorVar;
    const float k = 1 + light.a;
    const Engine::Color boosted{k * light.r * v + back.r * (1 - v), k * light.g * v + back.g * (1 - v),
                                k * light.b * v + back.b * (1 - v), 1};
    if (boosted.r <= 1 && boosted.g <= 1 && boosted.b <= 1)
        return boosted;
    return {light.r * v + back.r * (1 - v), light.g * v + back.g * (1 - v), light.b * v + back.b * (1 - v),
            1};
}

// ---- Brightness ----

void SpineMono::SetBrightness(float from, float to, float duration, int32_t loopType) {
    m_BrightnessCurve.Reset();
    m_BrightnessCurve.from = from;
    m_BrightnessCurve.to = to;
    m_BrightnessCurve.duration = duration;
    m_BrightnessCurve.loop_type = loopType;
    // The value is taken and written at once. Update skips a static curve, so without this a
    // constant brightness would not reach the renderers.
    m_Brightness = m_BrightnessCurve.Value();
    RefreshBrightness();
}

// Advances the curve by the frame time before reading it; a static curve costs no renderer work
// per frame.
void SpineMono::Update() {
    if (m_BrightnessCurve.IsStatic())
        return;
    m_BrightnessCurve.Update(Engine::Time::DeltaTime());
    m_Brightness = m_BrightnessCurve.Value();
    RefreshBrightness();
}

// Both colours are stored as well as written, because RefreshPartColor has to put them back after
// it has replaced the per-material blocks.
void SpineMono::SetBrightnessColor(Engine::Color dark, Engine::Color light) {
    m_BrightnessDark = dark;
    m_BrightnessLight = light;
    RefreshBrightnessColor();
}

void SpineMono::RefreshBrightness() {
    ForEachColourRenderer(
        [this](Engine::Renderer* renderer) { RefreshRendererBrightness(renderer, m_Brightness); });
}

void SpineMono::RefreshRendererBrightness(Engine::Renderer* renderer, float brightness) {
    if (!renderer)
        return;
    // Only the brightness is set in each block, so the recipe colours written by
    // RefreshRendererColor stay beside it.
    RewritePropertyBlocks(*renderer, mpb, [brightness](Engine::MaterialPropertyBlock& block) {
        block.SetFloat(kBrightness, brightness);
    });
}

void SpineMono::RefreshBrightnessColor() {
    ForEachColourRenderer([this](Engine::Renderer* renderer) { RefreshRendererBrightnessColor(renderer); });
}

void SpineMono::RefreshRendererBrightnessColor(Engine::Renderer* renderer) {
    if (!renderer)
        return;
    RewritePropertyBlocks(*renderer, mpb, [this](Engine::MaterialPropertyBlock& block) {
        block.SetColor(kDarkColor, m_BrightnessDark);
        block.SetColor(kLightColor, m_BrightnessLight);
    });
}

}  // namespace SpineInterface
}  // namespace TesselFrameWork
