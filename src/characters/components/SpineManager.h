// The one place where story characters are made, handed out and taken back.
// The root owns it (GameCenter::mSpineManager, made by the characters'
// start-up step under the root's "SpinePool" child). Two pools, world and UI,
// keep per resource id (the skeleton URL without version tag) a creator, the
// registry of every character made and the parked ones. A new character is
// built from the skeleton file the web cache loads once, or from a copy of a
// live character of the id.
//
// It also holds what every character consults: the part mutexes and custom
// slots ("PART_TYPES" or built in, read once on first use), the source
// materials per colour type, and the frame limiter's settings. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/components/PartTypes.h"
#include "characters/components/SpineMono.h"
#include "core/pool/MixPoolMono.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Material;
class Transform;
}  // namespace Engine

namespace Spine {
class Skin;
}

namespace TesselFrameWork {

class SpineManager {
  public:
    using MaterialList = std::vector<std::shared_ptr<Engine::Material>>;
    using Callback = std::function<void(SpineMono*)>;
    using Bytes = std::vector<uint8_t>;

    explicit SpineManager(Engine::Transform* _parent);
    SpineManager(const SpineManager&) = delete;
    SpineManager& operator=(const SpineManager&) = delete;

    // The root's manager, or null.
    static SpineManager* Current();

    // ---- Registration and pops ----
    // A world creator for the id of the URL (".bytes": the binary skeleton
    // form, else JSON), unless the id has one.
    void AddMixPool(const std::string& http, const std::string& md5, const std::string& localPath);
    // A world creator that builds from these bytes, unless the id has one.
    void AddMixPool(const std::string& http, std::shared_ptr<const Bytes> bytes,
                    const std::string& localPath);
    void AddUIMixPool(const std::string& http, const std::string& md5, const std::string& localPath);
    // A character of the id under `parent`, now or later: a parked one
    // already wearing `skins`, else any parked one, else a new one. The
    // callback gets none when the pool can serve the id with neither.
    void Pop(const std::string& resKey, const std::optional<std::vector<std::string>>& skins, bool isChange,
             float maxAtlasSize, int32_t identity, bool localAtlas, int32_t roleId, int32_t suit_id,
             Engine::Transform* parent, Callback callback);
    void PopUI(const std::string& resKey, const std::optional<std::vector<std::string>>& skins, bool isChange,
               float maxAtlasSize, int32_t identity, bool localAtlas, int32_t roleId, int32_t suit_id,
               Engine::Transform* parent, Callback callback);
    void Push(SpineMono* mono);
    void PushUI(SpineMono* mono);

    // ---- Building ----
    // From a parsed JSON skeleton or the bytes of a binary one (scale 0.01);
    // with a valid `data` the skeleton is copied from it instead.
    SpineMono* CreateSpine(std::shared_ptr<const Spine::JsonValue> json, bool isUI, SpineMono* data,
                           const std::string& resId);
    SpineMono* CreateSpine(std::shared_ptr<const Bytes> bytes, bool isUI, SpineMono* data,
                           const std::string& resId);
    SpineMono* CreateSpine(std::shared_ptr<Spine::Scene::SkeletonDataAsset> dataAsset, bool isUI,
                           SpineMono* data, const std::string& resId);

    // ---- Questions ----
    bool IsPasserby(int32_t identity) const;
    int32_t GetMaxAtlasSize(int32_t identity) const;
    static bool IsNeedCombine(const Spine::Skin* skin);
    static bool IsSameSkin(const std::string& a, const std::string& b) { return a == b; }
    // Same length and every name of the first found in the second.
    static bool IsSameSkin(const std::optional<std::vector<std::string>>& a,
                           const std::optional<std::vector<std::string>>& b);
    std::shared_ptr<Engine::Material> GetSpineMat(int32_t type) const;
    std::shared_ptr<Engine::Material> GetUISpineMat(int32_t type) const;
    std::shared_ptr<Engine::Material> GetMat(bool is_ui, int32_t type) const {
        return is_ui ? GetUISpineMat(type) : GetSpineMat(type);
    }

    // ---- Mutexes and custom slots ----
    const std::vector<std::string>& CustomSlots();
    const std::vector<SpineMutex>& Mutexes();
    void SetCustomSlot(const std::string& name);
    void SetMutex(const std::string& name, const std::vector<std::string>& excludes);

    // ---- Clean-ups ----
    void Init(const std::string&) {}
    // Parks every character of the pool that is in use (not deactivated).
    void ClearAllSpines();
    void ClearAllUISpines();
    // Destroys the parked characters and forgets the creators of both pools.
    void ClearAllSpine();
    // ClearAllSpine, then the registries without destroyed characters.
    void Check();
    // Destroys the "SpinePool" object and everything under it; empties both pools.
    void Dispos();

    // ---- Fields ----
    bool LimitEnable = false;
    float FrameDeltaTime = 0.033333335f;
    int32_t MaxFrameSkip = 4;
    bool FrameSkipMeshUpdate = false;
    float TimeOffset = 0;
    bool OnlyAnimationUpdate = false;
    std::string bookId = "00001";
    bool notExchange = false;
    bool customAnimationName = true;
    Engine::Ref<Engine::Transform> parent;
    MixPoolMono<SpineMono> spinePool;
    MixPoolMono<SpineMono> uiSpinePool;
    MaterialList spineSrcMat;
    MaterialList uiSpineSrcMat;
    std::shared_ptr<Engine::Material> spinePropSrcMat;

    static constexpr const char* kLoadFault =
        "tomvek --------------> Pop Spine Fault: load asset is null and sameMono is null.\r\n";

  private:
    void Register(MixPoolMono<SpineMono>& pool, bool isUI, const std::string& http, const std::string& md5,
                  const std::string& localPath);
    void PopFrom(MixPoolMono<SpineMono>& pool, const std::string& resKey,
                 const std::optional<std::vector<std::string>>& skins, bool isChange, float maxAtlasSize,
                 bool localAtlas, int32_t roleId, int32_t suit_id, Engine::Transform* parent,
                 Callback callback);
    // The pool's first live character of the id (used or parked), or none.
    static SpineMono* SameMono(MixPoolMono<SpineMono>& pool, const std::string& id);
    std::shared_ptr<Engine::Material> SourceMat(const MaterialList& table, int32_t type) const;

    std::optional<std::vector<std::string>> customSlots;
    std::optional<std::vector<SpineMutex>> mutexes;
    // Creators waiting on the web cache test it before they build.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace TesselFrameWork
