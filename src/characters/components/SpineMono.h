// The story character component, on every skeletal character object next to
// its renderer (SkeletonAnimation in the world, SkeletonGraphic under a UI
// canvas). A pooled object: the character manager makes it and sets it up,
// its pools reset it (Revert) at every pop and park, and the web content
// cache holds it by handle for its texture records.
//
// Sharing between characters of one resource id: one run-time animation map
// (the same map object), and counted part atlas records (each character has
// its own map of them; a record lives while any character holds it). The
// costume (skinNames, isCombine, the composed regions) survives resets;
// sprites and skin tints do not, and a character copied from a live one
// starts without them.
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
#include "characters/records/DataReader.h"
#include "characters/runtime/Animation.h"
#include "characters/runtime/Atlas.h"
#include "characters/runtime/SkinUtilities.h"
#include "characters/runtime/scene/AtlasAssets.h"
#include "characters/runtime/scene/SkeletonDataAsset.h"
#include "core/pool/RegenerantMono.h"
#include "core/script/TransitionCurve.h"
#include "platform/render/Material.h"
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
class Slot;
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
        // Where the attachment is entered (the skin, the slot's index and
        // setup attachment name) and the entry it covers there, none when
        // there was none: removing the sprite puts that entry back.
        std::weak_ptr<Spine::Skin> skin;
        int slotIndex = -1;
        std::string entryName;
        std::shared_ptr<Spine::Attachment> covered;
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

    // ---- Part colours and brightness ----
    // A recipe of one, two or three light colours and a back colour for the
    // part atlas `name` (nothing is kept for a part atlas not held), then
    // the refresh.
    void SetAtlasColor(const std::string& name, Engine::Color light, Engine::Color back);
    void SetAtlasColor(const std::string& name, Engine::Color lightR, Engine::Color lightG,
                       Engine::Color back);
    void SetAtlasColor(const std::string& name, Engine::Color lightR, Engine::Color lightG,
                       Engine::Color lightB, Engine::Color back);
    void ClearAtlasColor(const std::string& name);
    void ClearAllAtlasColor();
    // Enters the recipe under its part atlas and every page texture of it.
    void UpdateMaterialToColor(const std::shared_ptr<AtlasColorInfo>& aci);
    // The recipes into the world renderer (or each part renderer while
    // IsSeparator), then the brightness and its colours again.
    void RefreshPartColor();
    // Applies the part colours to one renderer (a mirror's too).
    void RefreshRendererColor(Engine::Renderer* renderer);
    // The UI renderer's hooks: a material of its own per texture (none for a
    // sprite's texture) and its colour values.
    std::shared_ptr<Engine::Material> CreateUIMaterial(const std::shared_ptr<Engine::Texture>& texture);
    void RefreshUIPartColor(Engine::Material* material, Engine::Texture* texture);
    static Engine::Color GetPreviewColor(Engine::Color light, Engine::Color back);
    // The brightness curve from `from` to `to` (loop type 0 once, 1 repeat,
    // 2 back and forth), applied at once and every frame while it moves.
    void SetBrightness(float from, float to, float duration, int32_t loopType);
    void SetBrightnessColor(Engine::Color dark, Engine::Color light);
    void RefreshBrightness();
    void RefreshRendererBrightness(Engine::Renderer* renderer, float brightness);
    void RefreshBrightnessColor();
    void RefreshRendererBrightnessColor(Engine::Renderer* renderer);

    // ---- Run-time animations ----
    // Adds the animation of a binary animation record under the file key
    // `name` and version `ver`, read on the background worker. `callback`
    // runs exactly once: on a later frame when the read is delivered
    // (whatever it gave, and also when the character went meanwhile), or at
    // once when nothing is to be read (no record, not valid, the key there).
    // A read dropped by a worker shut-down calls nothing.
    void AddAnimation(const std::string& name, std::shared_ptr<const ByteArray> data,
                      const std::function<void()>& callback, int32_t ver = 0);
    // Registers one animation under the key (a newer version replaces the
    // key's animations for every character sharing the map).
    void AddAnimation(const std::string& name, const std::shared_ptr<Spine::Animation>& timeline,
                      int32_t ver);
    // Takes over the other character's animation of the key.
    bool AddAnimation(const std::string& name, SpineMono* other, int32_t ver = 0);
    // The JSON animation file of a text asset; `callback` runs in every case.
    void AddAnimationTxt(const std::string& name, const std::shared_ptr<Engine::TextAsset>& data,
                         const std::function<void()>& callback);
    // The animations of a JSON map (none: nothing added); `callback` runs in every case.
    void AddAnimationJson(const std::string& name, const Spine::JsonValue* json,
                          const std::function<void()>& callback);
    // The name to play of the key's first animation (ver 0: any version),
    // linking the key's animations into this character's list; none when
    // the key or version is unknown.
    std::optional<std::string> GetAnimation(const std::string& name, int32_t ver = 0);
    // Drops every animation: the skeleton data's whole list and the shared map.
    void ClearAniamtion();

    // ---- Sprites ----
    // Shows the sprite in the slot (and in the skin under the slot's setup
    // attachment name) with a copy of the prop source material; false when
    // the slot, its setup attachment, the sprite or the skeleton is missing.
    // The skin entry the sprite covers is kept with it.
    bool AddSprite(const std::shared_ptr<Engine::Sprite>& sprite, const std::string& sp_name,
                   const std::string& slotName, float scale = 1.0f);
    // Destroys the sprite's material and puts the skin entry it covered
    // back; the slot shows that entry (or nothing when there was none).
    void RemoveSprite(const std::string& sp_name);
    void RemoveAllSprite();
    void MoveSpritePosition(const std::string& sp_name, float x, float y);
    void MoveSpriteRotation(const std::string& sp_name, float rotation);
    void MoveSpriteScale(const std::string& sp_name, float scaleX, float scaleY);
    // Skins copied (SkinUtilities::CopyTo) from `source`, this character's
    // skeleton data, into `copied` lose what this character wears on top of
    // them: its sprites give way to the entries they cover, and tinted
    // attachments take their colours as read again.
    void UndoLooksInCopy(const Spine::SkeletonData& source, Spine::SkeletonData& copied) const;

    // ---- Bones and slots ----
    // Offsets on top of the animation; unknown bones are ignored.
    void SetBonePosition(const std::string& boneName, float x, float y);
    void SetBoneRotation(const std::string& boneName, float rotation);
    void SetBoneScale(const std::string& boneName, float x, float y);
    void ResetCustomBones();
    void SetBoneIgnoreTSR(const std::string& bone_name, bool ignore);
    void ClearBoneIgnoreTSR();
    // Shows the slots the last call hid, then hides these (none: only shows).
    void HideSlot(const std::vector<std::string>* slotNames);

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
    TransitionCurve m_BrightnessCurve;
    // Reused by every refresh: one block and one material list.
    Engine::MaterialPropertyBlock mpb;
    std::vector<std::shared_ptr<Engine::Material>> m_CacheMats;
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
    void Update() override;
    void OnDestroy() override;

  private:
    // The world renderer's mesh renderer, or while IsSeparator the renderer
    // of every child object, each given to `apply`.
    template <class Apply>
    void ForEachColourRenderer(Apply&& apply);
    // Steps 1 to 3 of Dispos (the object is left to the caller).
    void ReleaseParts();
    // The source material of this character's kind for an atlas name.
    std::shared_ptr<Engine::Material> SourceMaterial(const std::string& atlasName) const;
    // The part atlas record of `name`, made and stored when missing.
    AtlasAsset& RecordOf(const std::string& name);
    bool CanAddAtlas(const Spine::Scene::TextureList& textures) const;
    // A delivered read: renamed and registered unless the key has it by now.
    void DeliverAnimation(const std::string& name, int32_t ver,
                          const std::shared_ptr<Spine::Animation>& animation);
    // A bone of the skeleton by name, remembered as customised.
    Spine::Bone* CustomBone(const std::string& boneName);
    // The skin a sprite is entered in, and the slot's setup attachment name.
    std::shared_ptr<Spine::Skin> SpriteSkin() const;
    // Enters the sprite's attachment in the skin under the slot's index and
    // setup attachment name, keeping the entry it covers.
    void Cover(SpriteAsset& record, const std::shared_ptr<Spine::Skin>& skin, const Spine::Slot& slot);
    // Takes the sprite's attachment out of its skin again, the covered entry
    // back in its place; answers what the skin then holds there.
    std::shared_ptr<Spine::Attachment> Uncover(SpriteAsset& record);
    // Every tinted attachment of the character's skins takes its colour as read.
    void RestoreSetupColors();

    Engine::Ref<Engine::Component> m_skeletonAnimation;
    Engine::Ref<Engine::Component> m_animationState;
    Engine::Ref<Engine::MeshRenderer> _meshRender;
    std::shared_ptr<Spine::SkeletonData> m_skeletonData;
};

}  // namespace SpineInterface

using SpineInterface::SpineMono;

}  // namespace TesselFrameWork
