// Asset archives: one file (or buffer) of named assets, the format of
// docs/archives.md (a zip container with the index entry "__index.json").
// Opened from a file or from memory (a scrambled archive is unscrambled into
// memory first), at once or as a request that completes on a later frame;
// assets load one by one or all together, at once or as requests. Unload
// closes the archive, with or without the assets it handed out.
//
// Malformed input never crashes: an archive that cannot be opened or whose
// index is unreadable gives null (logged as a warning); an asset whose entry
// is missing, too large or damaged gives null. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/Asset.h"
#include "platform/archive/AssetKinds.h"
#include "platform/routine/AsyncOperation.h"

struct zip;

namespace Engine {

// The container's index entry and the bounds the reader keeps to.
inline constexpr const char* kArchiveIndexEntry = "__index.json";
inline constexpr const char* kArchiveFormat = "tessel-archive";
inline constexpr int kArchiveFormatVersion = 1;
inline constexpr uint64_t kArchiveMaxEntryBytes = 256ull << 20;
inline constexpr uint64_t kArchiveMaxIndexBytes = 16ull << 20;

class AssetBundleCreateRequest;
class AssetBundleRequest;

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
  public:
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::filesystem::path path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::string bytes);
    // Archives open in this process.
    static int OpenCount();

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // The file name, or "memory".
    const std::string& Name() const { return name_; }
    bool IsLoaded() const { return archive_ != nullptr; }
    bool Contains(std::string_view name) const;
    // Asset names in index order.
    std::vector<std::string> GetAllAssetNames() const;
    const std::vector<AssetEntry>& Entries() const { return entries_; }

    // The asset of that name (the same object while it lives), or null.
    std::shared_ptr<Asset> LoadAsset(std::string_view name);
    template <typename T>
    std::shared_ptr<T> LoadAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name));
    }
    // Every asset that loads, in index order.
    std::vector<std::shared_ptr<Asset>> LoadAllAssets();
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string name);
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync();

    // The stored bytes of a container entry; false when it is missing,
    // larger than the bound or damaged. For kind loaders.
    bool ReadEntry(std::string_view entry, std::string& out, uint64_t limit = kArchiveMaxEntryBytes) const;

    // Closes the archive; with `unloadAllLoadedObjects` every asset it handed
    // out is unloaded too (they test as gone). Later loads give null.
    void Unload(bool unloadAllLoadedObjects);

  private:
    AssetBundle() = default;
    static std::shared_ptr<AssetBundle> Open(zip* archive, std::string name, std::string bytes);
    bool ReadIndex(std::string& error);

    zip* archive_ = nullptr;
    std::string memory_;  // the buffer a memory archive reads from
    std::string name_;
    std::vector<AssetEntry> entries_;
    std::map<std::string, size_t, std::less<>> byName_;
    std::map<std::string, std::weak_ptr<Asset>, std::less<>> loaded_;
};

class AssetBundleCreateRequest final : public AsyncOperation {
  public:
    AssetBundleCreateRequest(std::filesystem::path path, std::string bytes, bool fromMemory)
        : path_(std::move(path)), bytes_(std::move(bytes)), fromMemory_(fromMemory) {}
    // Null until done, and when the archive could not be opened.
    const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }

  protected:
    void Complete() override;

  private:
    std::filesystem::path path_;
    std::string bytes_;
    bool fromMemory_;
    std::shared_ptr<AssetBundle> bundle_;
};

class AssetBundleRequest final : public AsyncOperation {
  public:
    AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string name, bool all)
        : bundle_(std::move(bundle)), name_(std::move(name)), all_(all) {}
    const std::shared_ptr<Asset>& asset() const { return asset_; }
    const std::vector<std::shared_ptr<Asset>>& allAssets() const { return all_assets_; }

  protected:
    void Complete() override;

  private:
    std::shared_ptr<AssetBundle> bundle_;
    std::string name_;
    bool all_;
    std::shared_ptr<Asset> asset_;
    std::vector<std::shared_ptr<Asset>> all_assets_;
};

// One asset to store.
struct ArchiveAsset {
    std::string name;
    std::string kind;
    std::string bytes;
};

// Writes an archive of `assets` to `path` (replacing it); entries carry a
// fixed time, so the same assets give the same bytes. An error text on failure.
std::string WriteArchive(const std::filesystem::path& path, const std::vector<ArchiveAsset>& assets);

}  // namespace Engine
