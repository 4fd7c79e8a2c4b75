// Equip tools: four small components that change what a world skeleton wears
// without the part-atlas dressing of SpineMono. Nothing in the framework calls
// them and scripts do not see them; object templates name them and set their
// fields (ComponentRegistry, see InstallCharacterPicking).
//
//   EquipComponent   an equipment skin ("Equips") seeded from a template skin;
//                    equipment goes into it, and OptimizeSkin repacks what the
//                    skeleton wears onto one texture.
//   SpriteEquipTool  a picture becomes an attachment cloned from a template
//                    attachment (one clone per sprite, cached) and is equipped
//                    through an EquipComponent on the same object.
//   SkinEquipTool    switches the skeleton to a skin by name.
//   RegionEquipTool  on every rebuild of the renderer, chosen slots show
//                    regions of a separately loaded atlas.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/runtime/Atlas.h"
#include "characters/runtime/Attachments.h"
#include "characters/runtime/SkeletonData.h"
#include "characters/runtime/scene/AtlasAssets.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "characters/runtime/scene/SkeletonRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Material;
class Sprite;
class TextAsset;
class Texture2D;
}  // namespace Engine

namespace TesselFrameWork {

class EquipComponent : public Engine::Component {
  public:
    Engine::Ref<Spine::Scene::SkeletonAnimation> skeletonAnimation;
    // Empty: the name of the skin the skeleton wears when Init runs.
    std::string templateSkinName;
    std::shared_ptr<Spine::Skin> equipsSkin;
    std::shared_ptr<Spine::Skin> collectedSkin;  // made by the first OptimizeSkin, then reused
    std::shared_ptr<Engine::Material> runtimeMaterial;
    std::shared_ptr<Engine::Texture2D> runtimeTexture;
    std::shared_ptr<Spine::Atlas> runtimeAtlas;

    // A new "Equips" skin holding the template skin's attachments. A template
    // the skeleton data lacks keeps the previous equipment skin (none at first).
    void Init();
    // Puts the attachment into the equipment skin, wears that skin and lets
    // the current animation's keys win again. Without an equipment skin (or a
    // skeleton) nothing changes and the call is logged.
    void Equip(int32_t slotIndex, const std::string& attachmentName,
               std::shared_ptr<Spine::Attachment> attachment);
    // Slots to their setup pose, then the animation state applied once.
    void RefreshSkeletonAttachments();
    // Repacks the default skin's attachments with the equipment over them into
    // one 1024 × 1024 texture ("Repacked skin") and wears the result.
    void OptimizeSkin();

  private:
    Spine::Skeleton* Skeleton() const;
};

class SpriteEquipTool : public Engine::Component {
  public:
    std::shared_ptr<Spine::Scene::SkeletonDataAsset> skeletonDataAsset;
    // The material whose shader and properties the clones draw with; unset:
    // the primary material of the skeleton data's first atlas asset.
    std::shared_ptr<Engine::Material> sourceMaterial;
    std::string slot;
    std::string templateSkinName;
    std::string templateAttachmentName;
    std::map<std::shared_ptr<Engine::Sprite>, std::shared_ptr<Spine::Attachment>> cachedAttachments;
    bool applyPMA = true;
    Engine::Ref<EquipComponent> equipComponent;  // added on first use

    // The skeleton data asset this object offers (the last one equipped on).
    const std::shared_ptr<Spine::Scene::SkeletonDataAsset>& SkeletonDataAsset() const {
        return skeletonDataAsset;
    }

    // The object's world skeleton component form; nothing without an object.
    void Equip(Engine::GameObject* spine, const std::shared_ptr<Engine::Sprite>& sprite,
               const std::string& initSkinName);
    // A sprite equipped before (cached) changes nothing. A template skin or
    // attachment that is missing is logged and changes nothing.
    void Equip(Spine::Scene::SkeletonAnimation* skeleton, const std::shared_ptr<Engine::Sprite>& sprite,
               const std::string& initSkinName);
    void ClearCachedEquip() { cachedAttachments.clear(); }
};

class SkinEquipTool : public Engine::Component {
  public:
    // Unset: the object's own renderer, found on first use.
    Engine::Ref<Spine::Scene::SkeletonRenderer> skeletonComponent;

    // Throws Spine::SpineException for a skin the skeleton data lacks.
    void CombineSkin(const std::string& skinName);
};

struct SlotRegionPair {
    std::string slot;
    std::string region;
};

class RegionEquipTool : public Engine::Component {
  public:
    std::shared_ptr<Spine::Scene::AtlasAssetBase> atlasAsset;
    std::shared_ptr<Spine::Atlas> atlas;  // the atlas last taken from atlasAsset
    // Keep the current attachment's geometry and only remap its region.
    bool inheritProperties = true;
    std::vector<SlotRegionPair> attachments;                     // applied in list order
    std::vector<std::shared_ptr<Engine::Texture2D>> texture2Ds;  // the atlas pages, in page order
    // Unset: the object's own renderer, found on first use.
    Engine::Ref<Spine::Scene::SkeletonRenderer> _skeletonRenderer;

    // Subscribes the exchange to the renderer's rebuilds (each call adds one
    // more) and runs it now when the renderer is valid; nothing without one.
    void ExchangeAtlasRegion();
    // First builds atlasAsset from the atlas text over texture2Ds, with
    // `material` as the material source.
    void ExchangeAtlasRegion(const Engine::Material& material, std::shared_ptr<Engine::TextAsset> atlasText);

  private:
    void Exchange(Spine::Scene::SkeletonRenderer& renderer);
};

}  // namespace TesselFrameWork
