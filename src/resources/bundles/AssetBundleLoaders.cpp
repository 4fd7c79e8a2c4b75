/*
 * Opens archives and takes assets out of them, either within the call or as routines that wait for
 * an engine request. Each regular load first checks the pause state, then the archive handed in,
 * and reports its outcome through the progress record. Scrambled files are read into memory,
 * decrypted in place and opened from there; plain ones are opened by path. A failed load still
 * reaches the success callback, with a null or empty result, whereas a paused one does not.
 */
#include "resources/bundles/AssetBundleLoaders.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "resources/crypto/SimpleEnctypt.h"
#include "resources/files/FileTool.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

namespace {

constexpr const char* kNoArchive = "assetBundle为空";

// The flag is written on both outcomes, so a caller that gets null can tell a pause, after which
// no callback has run, from a load that failed.
bool CheckPaused(bool* paused) {
    const bool now = WebTextrueMgrFields::Paused();
    if (paused)
        *paused = now;
    return now;
}

// The wait for a request, as a named awaiter (GCC 12 mishandles temporaries
// holding captures inside co_await). The request outlives the wait: the routine holds it.
Engine::WaitUntil Done(Engine::AsyncOperation* request) {
    return Engine::WaitUntil{[request] { return request->isDone(); }};
}

// The bytes are taken by value because decryption rewrites the buffer in place before it is moved
// into the archive.
std::shared_ptr<Engine::AssetBundle> FromScrambled(std::string bytes) {
    SimpleEnctypt::Decrypt(std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    return Engine::AssetBundle::LoadFromMemory(std::move(bytes));
}

}  // namespace

std::shared_ptr<Engine::AssetBundle> SyncAssetBundleLoader::Load(
    const std::string& path, IProgress<std::shared_ptr<Engine::AssetBundle>>* progress, bool scrambled,
    bool* paused) {
    if (CheckPaused(paused))
        return nullptr;
    std::shared_ptr<Engine::AssetBundle> bundle;
    if (scrambled) {
        if (auto bytes = ReadBytes(path))
            bundle = FromScrambled(std::move(*bytes));
    } else {
        bundle = Engine::AssetBundle::LoadFromFile(path);
    }
    if (progress) {
        // The error text is set before the callback runs, so the callback can already read it when
        // it receives null.
        if (!bundle)
            progress->setError(kNoArchive);
        progress->UpdateProgress(1);
        progress->DoSucCallback(bundle);
    }
    return bundle;
}

// Turns the exceptions of the file read into an empty optional, so Load treats an unreadable file
// as an archive that did not open.
std::optional<std::string> SyncAssetBundleLoader::ReadBytes(const std::string& path) {
    try {
        const std::vector<uint8_t> bytes = FileTool::ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A missing archive and a missing asset both give null, but with different error texts; the second
// one contains the asset's name.
std::shared_ptr<Engine::Asset> SyncAssetBundleLoader::Get(const std::shared_ptr<Engine::AssetBundle>& bundle,
                                                          const std::string& name,
                                                          IProgress<std::shared_ptr<Engine::Asset>>* progress,
                                                          bool* paused) {
    if (CheckPaused(paused))
        return nullptr;
    if (!bundle) {
        if (progress) {
            progress->setError(kNoArchive);
            progress->UpdateProgress(1);
            progress->DoSucCallback(nullptr);
        }
        return nullptr;
    }
    std::shared_ptr<Engine::Asset> asset = bundle->LoadAsset(name);
    if (progress) {
        if (!asset)
            progress->setError("加载的资源:" + name + "为空");
        progress->UpdateProgress(1);
        progress->DoSucCallback(asset);
    }
    return asset;
}

std::vector<std::shared_ptr<Engine::Asset>> SyncAssetBundleLoader::LoadAll(
    const std::shared_ptr<Engine::AssetBundle>& bundle,
    IProgress<std::vector<std::shared_ptr<Engine::Asset>>>* progress, bool* paused) {
    if (CheckPaused(paused))
        return {};
    if (!bundle) {
        if (progress) {
            progress->setError(kNoArchive);
            progress->UpdateProgress(1);
            progress->DoSucCallback({});
        }
        return {};
    }
    std::vector<std::shared_ptr<Engine::Asset>> all = bundle->LoadAllAssets();
    if (progress) {
        if (!all.empty()) {
            // Here the callback runs before progress reaches 1, the reverse of the order in Load
            // and Get.
            progress->DoSucCallback(all);
            progress->UpdateProgress(1);
        } else {
            progress->setError("加载资源失败");
            progress->DoSucCallback({});
            progress->UpdateProgress(1);
        }
    }
    return all;
}

// Closes the archive but keeps the objects already loaded from it; Dispos passes true instead,
// which takes those objects along.
void SyncAssetBundleLoader::Release(const std::shared_ptr<Engine::AssetBundle>& bundle) {
    if (bundle)
        bundle->Unload(false);
}

void SyncAssetBundleLoader::Dispos(const std::shared_ptr<Engine::AssetBundle>& bundle) {
    if (bundle)
        bundle->Unload(true);
}

// The parameters are values because the routine goes on after the caller's frame is gone. A null
// progress is treated like a pause: onPaused runs and nothing is loaded, since there would be
// nobody to report to.
Engine::Routine AsynAssetBundleLoader::Load(
    std::string path, std::shared_ptr<IProgress<std::shared_ptr<Engine::AssetBundle>>> progress,
    bool scrambled, std::function<void()> onPaused) {
    if (WebTextrueMgrFields::Paused() || !progress) {
        if (onPaused)
            onPaused();
        co_return;
    }
    std::shared_ptr<Engine::AssetBundleCreateRequest> request;
    if (scrambled) {
        bool read = false;
        std::string bytes;
        // The lambda may capture bytes and read by reference because both live in the routine's
        // own frame, which persists across the wait.
        co_await FileTool::WebReadBytes(path,
                                        [&](const std::vector<uint8_t>& got) {
                                            bytes.assign(got.begin(), got.end());
                                            read = true;
                                        },
                                        {});
        // The flag, rather than an empty buffer, marks failure, so a file of zero length still
        // goes on to the open step.
        if (!read) {
            progress->DoSucCallback(nullptr);
            co_return;
        }
        SimpleEnctypt::Decrypt(std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
        request = Engine::AssetBundle::LoadFromMemoryAsync(std::move(bytes));
    } else {
        request = Engine::AssetBundle::LoadFromFileAsync(path);
    }
    co_await Done(request.get());
    progress->DoSucCallback(request->assetBundle());
}

Engine::Routine AsynAssetBundleLoader::Get(
    std::shared_ptr<Engine::AssetBundle> bundle, std::string name,
    std::shared_ptr<IProgress<std::shared_ptr<Engine::Asset>>> progress, std::function<void()> onPaused) {
    if (WebTextrueMgrFields::Paused() || !progress) {
        if (onPaused)
            onPaused();
        co_return;
    }
    // A null archive is what a failed archive load leaves in its record, so this is answered as a
    // failed asset load and not dereferenced.
    if (!bundle) {
        progress->setError(kNoArchive);
        progress->UpdateProgress(1);
        progress->DoSucCallback(nullptr);
        co_return;
    }
    auto request = bundle->LoadAssetAsync(name);
    co_await Done(request.get());
    progress->DoSucCallback(request->asset());
}

Engine::Routine AsynAssetBundleLoader::LoadAll(
    std::shared_ptr<Engine::AssetBundle> bundle,
    std::shared_ptr<IProgress<std::vector<std::shared_ptr<Engine::Asset>>>> progress,
    std::function<void()> onPaused) {
    if (WebTextrueMgrFields::Paused() || !progress) {
        if (onPaused)
            onPaused();
        co_return;
    }
    if (!bundle) {
        progress->setError(kNoArchive);
        progress->UpdateProgress(1);
        progress->DoSucCallback({});
        co_return;
    }
    auto request = bundle->LoadAllAssetsAsync();
    co_await Done(request.get());
    progress->DoSucCallback(request->allAssets());
}

// Unlike the other routines this one does not look at the pause state. An archive that fails to
// open ends it without calling back, while a missing template calls back with null.
Engine::Routine AsynAssetBundleLoader::LoadExtra(std::string path, std::string name,
                                                 Engine::Ref<Engine::Transform> parent,
                                                 std::function<void(Engine::GameObject*)> callback) {
    auto request = Engine::AssetBundle::LoadFromFileAsync(path);
    co_await Done(request.get());
    std::shared_ptr<Engine::AssetBundle> bundle = request->assetBundle();
    if (!bundle)
        co_return;
    auto prefab = bundle->LoadAsset<Engine::GameObjectTemplate>(name);
    // The parent is resolved here, after the wait, and the instance is made before the archive is
    // closed on the next line.
    Engine::GameObject* instance = prefab ? prefab->Instantiate(parent.Get()) : nullptr;
    bundle->Unload(false);
    if (callback)
        callback(instance);
}

}  // namespace TesselFrameWork
