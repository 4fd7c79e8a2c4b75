// The story character component, on every skeletal character object next to
// its renderer (SkeletonAnimation in the world, SkeletonGraphic under a UI
// canvas). A pooled object: the character manager makes it and sets it up,
// its pools reset it (Revert) at every pop and park, and the web content
// cache holds it by handle for its texture records.
//
// Sharing between characters of one resource id: one run-time animation map
// (the same map object), and counted part atlas records (each character has
// its own map of them; a record lives while any character holds it). The
// costume (skinNames, isCombine, the composed regions) survives resets.
//
// A character whose skeleton failed to load is not valid: every member that
// needs the skeleton does nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "characters/components/AtlasColorInfo.h"
#include "characters/runtime/Animation.h"
#include "characters/runtime/Atlas.h"
#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/scene/AtlasAssets.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "core/pool/RegenerantMono.h"
#include "platform/scene/Ref.h"
#include "webcache/SpineWebUser.h"

namespace Engine {
class MeshRenderer;
class Renderer;
class Sprite;
class TextAsset;
}  // namespace Engine

namespace Spine {
class AnimationState;
class Bone;
class Skeleton;
namespace Scene {
class SkeletonAnimation;
class SkeletonGraphic;
}  // namespace Scene
}  // namespace Spine

namespace TesselFrameWork {
namespace SpineInterface {

class SpineMono : public RegenerantMono, public ISpineWebUser {
  public:
    // A part atlas: its atlas files in order of addition, counted by holders.
    struct AtlasAsset {
        using File = std::pair<std::string, std::shared_ptr<Spine::Scene::SpineAtlasAsset>>;
        std::string name;
        std::vector<File> originalAtlases;
        int32_t m_Count = 1;

        std::shared_ptr<Spine::Scene::SpineAtlasAsset> Find(const std::string& file) const;
        void Retain() { ++m_Count; }
        // The last holder's release disposes and forgets every atlas file.
        void Release();
    };
    using AtlasRecords = std::map<std::string, std::shared_ptr<AtlasAsset>>;

    // Run-time animations added under one file key.
    struct AnimationAsset {
        std::string name;
        int32_t version = 0;
        std::vector<std::shared_ptr<Spine::Animation>> originalAnimations;
    };
    using AnimationRecords = std::map<std::string, std::shared_ptr<AnimationAsset>>;

    // A sprite shown in a slot.
    struct SpriteAsset {
        std::shared_ptr<Engine::Sprite> sprite;
        std::shared_ptr<Engine::Texture> texture;
        std::shared_ptr<Engine::Material> material;
        std::shared_ptr<Spine::RegionAttachment> attachment;
        std::string slotName;
    };

    SpineMono() = default;
    SpineMono(const SpineMono&) = delete;

    // ---- Set-up and state ----
    // Binds the renderer on the same object, reads its skeleton data and,
    // with a live character of the same id, shares its animation map and
    // retains its part atlas records (releasing the ones held before).
    void InitSkeleton(bool is_ui, SpineMono* sameMono, const std::optional<std::string>& res_id);
    bool IsValid() const;
    // The body model of a resource name (0 for none).
    static int32_t GetModelType(const std::string& res_id);

    Spine::Scene::SkeletonDataAsset* DataAsset() const;
    const std::shared_ptr<Spine::SkeletonData>& SkeletonData() const { return m_skeletonData; }
    void SkeletonData(std::shared_ptr<Spine::SkeletonData> data) { m_skeletonData = std::move(data); }
    // None without a renderer (a failing read is reported and reads as none).
    Spine::Skeleton* Skeleton() const;
    // The renderer component: a SkeletonAnimation or a SkeletonGraphic.
    Engine::Component* SkeletonAnimation() const { return m_skeletonAnimation.Get(); }
    Spine::Scene::SkeletonAnimation* WorldRenderer() const;
    Spine::Scene::SkeletonGraphic* UIRenderer() const;
    Spine::AnimationState* AnimationState() const;
    Engine::MeshRenderer* MeshRenderer();
    // Writing ignores the value and looks the renderer up again.
    void MeshRenderer(Engine::MeshRenderer*) {
        _meshRender = nullptr;
        MeshRenderer();
    }
    bool IsCanPick() const;
    void IsCanPick(bool pick);
    void NeedRefreshColor(bool refresh);

    // ---- Pool and destruction ----
    // The reset of the pools (layer 1 at a pop, 5 at a park); nothing at all
    // for a character that is not valid. Keeps the costume.
    void Revert(Engine::Transform* parent, int layer) override;
    // Once: hands live textures to the cache, drops colours, costume and
    // animations, releases the part atlases, then the base's disposal.
    void Dispos() override;
    // Dispos unless disposed already; 0.
    float Destroy() override;
    // Disposes every live texture of the records, then Dispos; the MB freed.
    float DestroyAll() override;
    // Disposes the unloadable, disposable live textures; the MB freed.
    float Unload() override;

    // ---- Texture records ----
    std::optional<SpineWebData> AddTexture(const std::string& url,
                                           const std::shared_ptr<Engine::Texture>& texture = nullptr);
    void RemoveTexture(const std::string& url);
    bool IsRemoveTexture(const std::string& url) const;
    void UnlockAll(bool unlockUsed = true);

    // ---- Dressing ----
    void AddAtlas(const std::string& name, const std::shared_ptr<Engine::TextAsset>& data,
                  const Spine::Scene::TextureList& textures, float scale = 1.0f);
    void AddAtlas(const std::string& name, const std::vector<uint8_t>* data,
                  const Spine::Scene::TextureList& textures, float scale = 1.0f);
    std::shared_ptr<Spine::Scene::SpineAtlasAsset> AddAtlas(const std::shared_ptr<Spine::Atlas>& atlas,
                                                            const Spine::Scene::MaterialList& materials);
    void RemoveAtlas(const std::shared_ptr<Spine::Scene::SpineAtlasAsset>& atlasAsset);
    std::optional<std::string> GetAtlas(const std::string& name) const;
    void RefreshSkin(const std::vector<std::string>* skinNames, bool repack = false,
                     int32_t maxAtlasSize = 1024);
    void AsyncRefreshSkin(const std::vector<std::string>* skinNames, bool repack, int32_t maxAtlasSize,
                          const std::function<void()>& onComplete);
    void MutexAtlas(Spine::RegionTable& regions) const;
    void RefreshSlots();
    void ConstraintAtlas(const std::vector<std::shared_ptr<Spine::Atlas>>& atlases);
    void UpdateSkin();
    bool IsFlatfoot() const;
    void AddSkin(const std::string& name, const Spine::JsonValue& json);
    void AddSkinList(const std::string&, const std::vector<Spine::JsonValue>&) {}
    void AddSkin(const std::string&, const std::shared_ptr<Spine::Skin>&, const Spine::JsonValue&) {}
    bool AddSkin(const std::string&, SpineMono*) { return false; }

    // ---- Colour, sprite and bone members the reset and set-up call ----
    void HideSlot(const std::vector<std::string>* slotNames);
    void ClearBoneIgnoreTSR();
    void RemoveAllSprite();
    void ClearAllAtlasColor();
    void SetBrightness(float from, float to, float duration, int32_t loopType);
    void RefreshBrightnessColor();
    void ResetCustomBones();
    void RefreshPartColor();
    // Applies the part colours to one renderer (a mirror's too).
    void RefreshRendererColor(Engine::Renderer* renderer);
    std::shared_ptr<Engine::Material> CreateUIMaterial(const std::shared_ptr<Engine::Texture>& texture);
    void RefreshUIPartColor(Engine::Material* material, Engine::Texture* texture);

    // ---- ISpineWebUser ----
    bool IsUICharacter() const override { return isUI; }
    bool IsBeingDressed() const override { return isRefreshing; }
    const std::optional<std::string>& GetRegId() const override { return RegenerantMono::GetRegId(); }
    bool IsUsed() const override { return RegenerantMono::IsUsed(); }
    bool IsDispos() const override { return RegenerantMono::IsDispos(); }

    // ---- Fields ----
    std::map<int32_t, std::shared_ptr<AtlasColorInfo>> m_TextureToColor;
    std::map<std::string, std::shared_ptr<AtlasColorInfo>> m_AtlasToColor;
    float m_Brightness = 0;
    Engine::Color m_BrightnessDark{0, 0, 0, 1};
    Engine::Color m_BrightnessLight{1, 1, 1, 1};
    bool isChange = false;
    bool isUI = false;
    std::optional<std::vector<std::string>> skinNames;
    std::vector<std::string> originalNames;
    bool isCombine = false;
    bool isPassersRole = false;
    bool isCostar = false;
    bool isRefreshing = false;
    std::vector<std::shared_ptr<Spine::Atlas>> m_refreshAtlases;
    std::vector<Spine::Bone*> m_offsetBones;
    std::vector<Spine::Bone*> m_customBones;
    Spine::RegionTable m_refreshRegions;
    std::map<std::string, SpriteAsset> m_sprites;
    std::shared_ptr<AnimationRecords> m_animations;
    std::optional<AtlasRecords> m_atlases;
    Engine::Ref<Engine::GameObject> ColliderObj;
    int32_t ModelType = 0;
    // Read by the touch picking; 0 after a reset.
    int32_t ModelID = 0;
    // True while separated part renderers draw the character.
    bool IsSeparator = false;
    int32_t roleId = 0;
    int32_t suit_id = 0;
    std::string sceneName = "Chapter";
    static inline float PreviewColorVar = 0.8f;
    std::optional<std::vector<std::string>> _hide_slot_names;

  protected:
    void OnDestroy() override;

  private:
    // Steps 1 to 3 of Dispos (the object is left to the caller).
    void ReleaseParts();
    // The source material of this character's kind for an atlas name.
    std::shared_ptr<Engine::Material> SourceMaterial(const std::string& atlasName) const;
    // The part atlas record of `name`, made and stored when missing.
    AtlasAsset& RecordOf(const std::string& name);
    bool CanAddAtlas(const Spine::Scene::TextureList& textures) const;

    Engine::Ref<Engine::Component> m_skeletonAnimation;
    Engine::Ref<Engine::Component> m_animationState;
    Engine::Ref<Engine::MeshRenderer> _meshRender;
    std::shared_ptr<Spine::SkeletonData> m_skeletonData;
};

}  // namespace SpineInterface

using SpineInterface::SpineMono;

}  // namespace TesselFrameWork
