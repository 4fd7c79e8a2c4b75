/*
 * Changes what a Spine skeleton shows by swapping skins or slot attachments. SpriteEquipTool turns
 * a sprite into an attachment and passes it to an EquipComponent on its own object, which gathers
 * equipment in one skin; Init has to give that component a skin before Equip can have an effect.
 * OptimizeSkin then bakes the gathered skin onto one texture. SkinEquipTool only selects a skin
 * that already exists, while RegionEquipTool goes past skins and writes to the slots themselves,
 * again after each rebuild of the renderer.
 */
#include "characters/components/EquipTools.h"

#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Skeleton.h"
#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/scene/AtlasUtilities.h"
#include "characters/runtime/scene/SpriteTools.h"
#include "platform/archive/Asset.h"
#include "platform/log/Logger.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"

namespace TesselFrameWork {

namespace {

void Warn(const std::string& message) {
    Engine::Logger::Instance().Warning(message);
}

// The primary material of the data asset's first atlas asset, or none.
std::shared_ptr<Engine::Material> FirstAtlasMaterial(const Spine::Scene::SkeletonDataAsset& asset) {
    if (asset.atlasAssets.empty() || !asset.atlasAssets.front())
        return nullptr;
    const auto& materials = asset.atlasAssets.front()->Materials();
    return materials.empty() ? nullptr : materials.front();
}

}  // namespace

// ---- EquipComponent -------------------------------------------------------------

Spine::Skeleton* EquipComponent::Skeleton() const {
    // Null when the reference is empty or the component has no skeleton, so callers have to test
    // the result.
    auto* animation = skeletonAnimation.Get();
    return animation ? animation->skeleton() : nullptr;
}

void EquipComponent::Init() {
    Spine::Skeleton* skeleton = Skeleton();
    if (!skeleton)
        return;
    // An empty name is filled in once and then kept, so a later Init still starts from the
    // original skin even though the skeleton may be wearing "Equips" by then.
    if (templateSkinName.empty() && skeleton->GetSkin())
        templateSkinName = skeleton->GetSkin()->Name();
    std::shared_ptr<Spine::Skin> templateSkin = skeleton->Data().FindSkin(templateSkinName);
    if (!templateSkin)
        return;
    auto equips = std::make_shared<Spine::Skin>("Equips");
    // The entries go into a separate skin, so later equipping leaves the template skin in the
    // skeleton data unchanged.
    Spine::SkinUtilities::AddAttachments(*equips, *templateSkin);
    equipsSkin = std::move(equips);
}

void EquipComponent::Equip(int32_t slotIndex, const std::string& attachmentName,
                           std::shared_ptr<Spine::Attachment> attachment) {
    Spine::Skeleton* skeleton = Skeleton();
    if (!equipsSkin || !skeleton || !attachment) {
        // The reasons are tested in the same order as the condition above, so when several apply
        // the log names only the first.
        const std::string why = !equipsSkin ? "no equipment skin (template skin \"" + templateSkinName + "\")"
                                : !skeleton ? std::string("no skeleton")
                                            : std::string("no attachment");
        Warn("EquipComponent.Equip: " + why + ", \"" + attachmentName + "\" not equipped");
        return;
    }
    // A skin holds one attachment per slot and name, so equipping again under the same pair
    // replaces the earlier piece instead of adding to it.
    equipsSkin->SetAttachment(slotIndex, attachmentName, std::move(attachment));
    skeleton->SetSkin(equipsSkin, false);
    RefreshSkeletonAttachments();
}

void EquipComponent::RefreshSkeletonAttachments() {
    auto* animation = skeletonAnimation.Get();
    if (!animation || !animation->skeleton())
        return;
    // The setup pose makes the slots look their attachments up again through the skin now worn,
    // which is what brings a changed entry into view. The state has to be applied after it: the
    // other way round, the setup pose would wipe out what the current animation has keyed.
    animation->skeleton()->SetSlotsToSetupPose();
    if (Spine::AnimationState* state = animation->state())
        state->Apply(*animation->skeleton());
}

void EquipComponent::OptimizeSkin() {
    auto* animation = skeletonAnimation.Get();
    Spine::Skeleton* skeleton = Skeleton();
    // A skeleton here also proves that animation is not null, since Skeleton() reads the same
    // reference; that is why animation is used below without a test.
    if (!skeleton)
        return;
    std::shared_ptr<Engine::Material> source =
        animation->skeletonDataAsset ? FirstAtlasMaterial(*animation->skeletonDataAsset) : nullptr;
    if (!source) {
        Warn("EquipComponent.OptimizeSkin: the skeleton data has no atlas material, nothing repacked");
        return;
    }
    if (!collectedSkin)
        collectedSkin = std::make_shared<Spine::Skin>("Collected skin");
    Spine::SkinUtilities::Clear(*collectedSkin);
    // Order decides who wins: the default skin goes in first, so where both have an entry for the
    // same slot and name, the equipment added second covers it.
    if (const auto& defaultSkin = skeleton->Data().defaultSkin)
        Spine::SkinUtilities::AddAttachments(*collectedSkin, *defaultSkin);
    if (equipsSkin)
        Spine::SkinUtilities::AddAttachments(*collectedSkin, *equipsSkin);

    Spine::Scene::RepackedSkin repacked = Spine::Scene::AtlasUtilities::GetRepackedSkin(
        collectedSkin, "Repacked skin", *source, 1024, 2, Engine::TextureFormat::RGBA32, false, true, true);
    // These members keep the generated material, texture and atlas alive for the skin that draws
    // with them, until the next repack replaces them.
    runtimeMaterial = repacked.outputMaterial;
    runtimeTexture = repacked.outputTexture;
    runtimeAtlas = repacked.outputAtlas;

    // The collected skin is only a staging list, emptied so that it does not hold on to the source
    // attachments. The equipment skin is kept, and the next Equip puts the skeleton back on it, so
    // OptimizeSkin has to be called again after a change.
    Spine::SkinUtilities::Clear(*collectedSkin);
    skeleton->SetSkin(repacked.skin, false);
    RefreshSkeletonAttachments();
}

// ---- SpriteEquipTool ------------------------------------------------------------

void SpriteEquipTool::Equip(Engine::GameObject* spine, const std::shared_ptr<Engine::Sprite>& sprite,
                            const std::string& initSkinName) {
    if (!spine)
        return;
    Equip(spine->GetComponent<Spine::Scene::SkeletonAnimation>(), sprite, initSkinName);
}

void SpriteEquipTool::Equip(Spine::Scene::SkeletonAnimation* skeleton,
                            const std::shared_ptr<Engine::Sprite>& sprite, const std::string& initSkinName) {
    if (!skeleton)
        return;
    // The asset follows the skeleton at each call, whereas sourceMaterial is filled only while
    // unset and then stays.
    skeletonDataAsset = skeleton->skeletonDataAsset;
    if (!sourceMaterial && skeletonDataAsset)
        sourceMaterial = FirstAtlasMaterial(*skeletonDataAsset);
    std::shared_ptr<Spine::SkeletonData> data =
        skeletonDataAsset ? skeletonDataAsset->GetSkeletonData(true) : nullptr;
    if (!data || !sprite || !sourceMaterial) {
        Warn("SpriteEquipTool.Equip: " + std::string(!data     ? "no skeleton data"
                                                     : !sprite ? "no sprite"
                                                               : "no source material"));
        return;
    }
    const int slotIndex = data->FindSlotIndex(slot);
    // The cache is also the record of what has been equipped: a hit returns before anything is
    // worn. To equip the same sprite again, call ClearCachedEquip first.
    if (cachedAttachments.count(sprite))
        return;

    std::shared_ptr<Spine::Skin> templateSkin = data->FindSkin(templateSkinName);
    std::shared_ptr<Spine::Attachment> templateAttachment =
        templateSkin ? templateSkin->GetAttachment(slotIndex, templateAttachmentName) : nullptr;
    if (!templateAttachment) {
        Warn("SpriteEquipTool.Equip: no template attachment \"" + templateAttachmentName + "\" of slot \"" +
             slot + "\" in skin \"" + templateSkinName + "\"");
        return;
    }
    std::shared_ptr<Spine::Attachment> clone = Spine::Scene::SpriteTools::GetRemappedClone(
        templateAttachment, *sprite, *sourceMaterial, applyPMA, true, false);
    cachedAttachments[sprite] = clone;

    // With no component yet, or one set up for another skin name, Init runs and, if it finds the
    // template skin, starts a new equipment skin without the pieces gathered so far. With a
    // matching name the sprite joins the pieces already there.
    if (!equipComponent) {
        equipComponent = gameObject()->AddComponent<EquipComponent>();
        // The skeleton and the template name have to be set before Init, which reads both.
        equipComponent->skeletonAnimation = skeleton;
        equipComponent->templateSkinName = initSkinName;
        equipComponent->Init();
    } else if (equipComponent->templateSkinName != initSkinName) {
        equipComponent->skeletonAnimation = skeleton;
        equipComponent->templateSkinName = initSkinName;
        equipComponent->Init();
    }
    // Using the template attachment's name lets a setup pose or animation key that asks for that
    // name find the clone instead.
    equipComponent->Equip(slotIndex, templateAttachmentName, clone);
}

// ---- SkinEquipTool --------------------------------------------------------------

void SkinEquipTool::CombineSkin(const std::string& skinName) {
    if (!skeletonComponent)
        skeletonComponent = GetComponent<Spine::Scene::SkeletonRenderer>();
    // A renderer that has no skeleton yet is passed over without a log, so the call has to come
    // after the skeleton is built.
    if (auto* renderer = skeletonComponent.Get(); renderer && renderer->skeleton())
        renderer->skeleton()->SetSkin(skinName);
}

// ---- RegionEquipTool ------------------------------------------------------------

void RegionEquipTool::ExchangeAtlasRegion(const Engine::Material& material,
                                          std::shared_ptr<Engine::TextAsset> atlasText) {
    Spine::Scene::TextureList pages(texture2Ds.begin(), texture2Ds.end());
    atlasAsset = Spine::Scene::SpineAtlasAsset::CreateRuntimeInstance(std::move(atlasText), pages, material,
                                                                      true, 1.0f);
    // Comes after atlasAsset is replaced, because a valid renderer is exchanged at once and reads
    // the new asset.
    ExchangeAtlasRegion();
}

void RegionEquipTool::ExchangeAtlasRegion() {
    if (!_skeletonRenderer)
        _skeletonRenderer = GetComponent<Spine::Scene::SkeletonRenderer>();
    Spine::Scene::SkeletonRenderer* renderer = _skeletonRenderer.Get();
    if (!renderer)
        return;
    // The renderer may outlive this component: the handler asks for it first.
    renderer->OnRebuild.Add(
        [self = Engine::Ref<RegionEquipTool>(this)](Spine::Scene::SkeletonRenderer* rebuilt) {
            if (RegionEquipTool* tool = self.Get(); tool && rebuilt)
                tool->Exchange(*rebuilt);
        });
    // A renderer that is already valid may not rebuild again for a long time, so the exchange is
    // not left to the handler alone.
    if (renderer->valid())
        Exchange(*renderer);
}

void RegionEquipTool::Exchange(Spine::Scene::SkeletonRenderer& renderer) {
    // The handler stays subscribed while the component is disabled; this test makes it idle until
    // the component is enabled again.
    if (!Enabled() || !atlasAsset)
        return;
    // Fetched anew for each exchange, so a replaced atlasAsset takes effect at the next rebuild.
    atlas = atlasAsset->GetAtlas();
    Spine::Skeleton* skeleton = renderer.skeleton();
    if (!atlas || !skeleton)
        return;
    // The data asset's scale keeps new regions in proportion to the skeleton. The fallback of 0.01
    // makes a region 100 pixels wide 1 unit wide.
    const float scale = renderer.skeletonDataAsset ? renderer.skeletonDataAsset->scale : 0.01f;
    for (const SlotRegionPair& pair : attachments) {
        Spine::Slot* target = skeleton->FindSlot(pair.slot);
        if (!target) {
            Warn("RegionEquipTool: no slot \"" + pair.slot + "\" for region \"" + pair.region + "\"");
            continue;
        }
        const std::shared_ptr<Spine::Attachment> current = target->GetAttachment();
        std::shared_ptr<Spine::AtlasRegion> region = atlas->FindRegion(pair.region);
        // A region the atlas lacks empties the slot. Otherwise an existing attachment is cloned
        // onto the region if inheritProperties is set, and an empty slot gets a new region
        // attachment even then, as there is nothing to inherit from.
        if (!region)
            target->SetAttachment(nullptr);
        else if (current && inheritProperties)
            target->SetAttachment(
                Spine::AttachmentCloneExtensions::GetRemappedClone(current, region, true, true, scale));
        else
            target->SetAttachment(Spine::AttachmentRegionExtensions::ToRegionAttachment(region, scale, 0));
    }
}

}  // namespace TesselFrameWork
