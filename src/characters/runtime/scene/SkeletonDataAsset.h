// The skeleton data asset: a skeleton source (a text asset with JSON text or
// binary bytes, or an in-memory JSON map or byte array), its atlas assets in
// search order, the scale, the loaded skeleton data and its mix table.
// Loading never throws: a failure leaves the data none and sets
// loadExceptionMsg. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "characters/runtime/AnimationState.h"
#include "characters/runtime/Json.h"
#include "characters/runtime/SkeletonData.h"
#include "characters/runtime/scene/AtlasAssets.h"

namespace Spine {
namespace Scene {

using AtlasAssetList = std::vector<std::shared_ptr<AtlasAssetBase>>;
// The in-memory source: none, a JSON map, or bytes of the binary form.
using SkeletonSource = std::variant<std::monostate, std::shared_ptr<const JsonValue>, std::vector<uint8_t>>;

class SkeletonDataModifier {
  public:
    virtual ~SkeletonDataModifier() = default;
    virtual void Apply(SkeletonData& data) = 0;
};

class SkeletonDataAsset : public Engine::ScriptableObject {
  public:
    using ScriptableObject::ScriptableObject;

    AtlasAssetList atlasAssets;
    float scale = 0.01f;
    std::shared_ptr<Engine::TextAsset> skeletonJSON;
    SkeletonSource loadSkeletonObj;
    std::string loadExceptionMsg;
    std::vector<std::shared_ptr<SkeletonDataModifier>> skeletonDataModifiers;
    std::vector<std::string> fromAnimation;
    std::vector<std::string> toAnimation;
    std::vector<float> duration;
    float defaultMix = 0;

    static std::shared_ptr<SkeletonDataAsset> CreateRuntimeInstance(std::shared_ptr<const JsonValue> map,
                                                                    AtlasAssetList atlasAssets,
                                                                    bool initialize, float scale = 0.01f);
    static std::shared_ptr<SkeletonDataAsset> CreateRuntimeInstance(std::vector<uint8_t> bytes,
                                                                    AtlasAssetList atlasAssets,
                                                                    bool initialize, float scale = 0.01f);
    static std::shared_ptr<SkeletonDataAsset> CreateRuntimeInstance(std::shared_ptr<Engine::TextAsset> text,
                                                                    AtlasAssetList atlasAssets,
                                                                    bool initialize, float scale = 0.01f);

    // Loads when needed; none on failure (logged unless quiet).
    std::shared_ptr<SkeletonData> GetSkeletonData(bool quiet);
    // Adopts ready data: a new mix table is built for it.
    std::shared_ptr<SkeletonData> GetSkeletonData(std::shared_ptr<SkeletonData> data);
    void InitializeWithData(std::shared_ptr<SkeletonData> data);
    const std::shared_ptr<SkeletonData>& skeletonData() const { return skeletonData_; }
    const std::shared_ptr<AnimationStateData>& stateData() const { return stateData_; }
    std::shared_ptr<AnimationStateData> GetAnimationStateData();
    // The mix table from the asset's mix settings (pairs naming a missing
    // animation are skipped).
    void FillStateData();
    void Clear();
    bool IsLoaded() const { return skeletonData_ != nullptr; }

    // Adds animations (skins) from a JSON document; returns the names now
    // available. Text that is not a JSON map counts as none.
    std::vector<std::string> AddAnimationData(std::string_view json);
    std::vector<std::string> AddAnimationData(const JsonValue& map);
    std::vector<std::string> AddSkinData(std::string_view json);
    std::vector<std::string> AddSkinData(const JsonValue& map);

    void AddAtlas(std::shared_ptr<AtlasAssetBase> atlas);
    void RemoveAtlas(const AtlasAssetBase* atlas);
    void RefreshAllSkins();
    void RefreshSkin(Skin& skin);
    // The loaded atlases of the non-empty atlas assets, in order.
    AtlasList GetAtlasArray() const;

  private:
    std::shared_ptr<SkeletonData> ReadFromSource(const std::shared_ptr<AttachmentLoader>& loader);
    std::shared_ptr<SkeletonData> skeletonData_;
    std::shared_ptr<AnimationStateData> stateData_;
};

}  // namespace Scene
}  // namespace Spine
