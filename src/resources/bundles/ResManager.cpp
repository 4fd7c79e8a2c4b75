#include "resources/bundles/ResManager.h"

#include <filesystem>
#include <memory>

#include "core/config/ConfigSetting.h"
#include "core/root/GameCenter.h"
#include "core/script/ViewManager.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/clearing/FolderClearing.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/files/FileTool.h"

namespace TesselFrameWork {

void ResManager::Init(std::function<void()> finishCallback) {
    // The web cache and the download scheduler are found, not made, until they are in.
    textrueMgr = WebTextrueMgrFields::Current();
    httpLoaderMgr = DownLoaderMgrFields::Current();
    if (!httpLoaderMgr) {
        // The scheduler lives on the root object, beside the archive manager.
        Engine::GameObject* root = nullptr;
        if (bundleMgr)
            root = bundleMgr->gameObject();
        else if (GameCenter* center = GameCenter::Existing())
            root = center->gameObject();
        if (root)
            httpLoaderMgr = root->AddComponent<DownLoaderMgr>();
    }
    if (bundleMgr)
        bundleMgr->Init(std::move(finishCallback));
}

void ResManager::update() {
    if (textrueMgr)
        textrueMgr->update();
    if (TickClearCounter() && textrueMgr)
        textrueMgr->UnloadAssets(false);
}

Engine::GameObject* ResManager::LoadGameObject(const std::string& resKey, Engine::Transform* parent) {
    if (!bundleMgr)
        return nullptr;
    if (auto cached = bundleMgr->GetInstance(resKey); cached && cached->asset()) {
        cached->Show(parent);
        return cached->asset();
    }
    auto tmpl = bundleMgr->LoadAsset<Engine::GameObjectTemplate>(resKey, 0, true);
    if (!tmpl)
        return nullptr;
    Engine::GameObject* object = nullptr;
    Instantiate(resKey, *tmpl, parent, object);
    return object;
}

void ResManager::LoadGameObject(const std::string& resKey, Engine::Transform* parent, LoadType loadType,
                                ObjectCallback callback) {
    LoadObjectCore(resKey, parent, true, loadType, std::move(callback));
}

void ResManager::LoadGameObjectNoParent(const std::string& resKey, LoadType loadType,
                                        ObjectCallback callback) {
    LoadObjectCore(resKey, nullptr, false, loadType, std::move(callback));
}

void ResManager::LoadObjectCore(const std::string& resKey, Engine::Transform* parent, bool withParent,
                                LoadType loadType, ObjectCallback callback) {
    if (!bundleMgr)
        return;
    if (auto cached = bundleMgr->GetInstance(resKey)) {
        if (withParent)
            cached->Show(parent);
        else
            cached->Show();
        if (callback)
            callback(cached->asset(), cached);
        return;
    }
    // The parent may be destroyed before an asynchronous template arrives.
    Engine::Ref<Engine::Transform> parentRef(parent);
    auto made = [this, resKey, parentRef, withParent,
                 callback](std::shared_ptr<Engine::GameObjectTemplate> tmpl) {
        if (!tmpl)
            return;
        if (withParent && !parentRef) {
            Engine::Logger::Instance().Warning("ResManager: the parent of " + resKey +
                                               " went before it loaded");
            return;
        }
        Engine::GameObject* object = nullptr;
        auto record = Instantiate(resKey, *tmpl, withParent ? parentRef.Get() : nullptr, object);
        if (callback)
            callback(object, record);
    };
    if (loadType == LoadType::Asyn)
        bundleMgr->AsynLoadAsset<Engine::GameObjectTemplate>(resKey, std::move(made));
    else
        bundleMgr->SyncLoadAsset<Engine::GameObjectTemplate>(resKey, std::move(made));
}

std::shared_ptr<IInstanceAsset> ResManager::Instantiate(const std::string& resKey,
                                                        const Engine::GameObjectTemplate& tmpl,
                                                        Engine::Transform* parent,
                                                        Engine::GameObject*& object) {
    object = tmpl.Instantiate(parent);
    if (!object)
        return nullptr;
    bundleMgr->ReplaceShader(object);
    auto record = bundleMgr->CachInstance(resKey, object, true);
    memoryUsed += record ? record->size() : 0;
    return record;
}

std::shared_ptr<Progress<BundlePtr>> ResManager::LoadAB(const std::string& resKey, LoadType loadType,
                                                        AssetBundleMgr::BundleCallback callback) {
    if (!bundleMgr)
        return nullptr;
    auto inner = [callback](BundlePtr bundle, const std::string& name) {
        if (callback)
            callback(std::move(bundle), name);
    };
    if (loadType == LoadType::Asyn)
        return bundleMgr->AsynLoadAssetBundle(resKey, std::move(inner));
    bundleMgr->SyncLoadAssetBundle(resKey, std::move(inner));
    return nullptr;
}

void ResManager::LoadAll(const std::string& resKey, LoadType loadType, std::function<void()> callback) {
    if (!bundleMgr)
        return;
    if (loadType == LoadType::Asyn) {
        bundleMgr->AsynLoadAllAssts(resKey, [callback] {
            if (callback)
                callback();
        });
    } else {
        bundleMgr->SyncLoadAllAssets(resKey, [callback](ResDataPtr) {
            if (callback)
                callback();
        });
    }
}

void ResManager::LoadAtlas(const std::string& resKey, AssetBundleMgr::RecordCallback callback) {
    if (!bundleMgr) {
        if (callback)
            callback(nullptr);
        return;
    }
    bundleMgr->SyncLoadAllAssets(resKey, std::move(callback));
}

std::shared_ptr<Engine::Sprite> ResManager::LoadAtlasSprite(const std::string& resKey,
                                                            const std::string& name) {
    ResDataPtr record;
    bool called = false;
    LoadAtlas(resKey, [&](ResDataPtr data) {
        record = std::move(data);
        called = true;
    });
    if (!called || !record)
        return nullptr;
    auto asset = record->Get<Engine::SpriteAsset>(name);
    return asset ? asset->sprite() : nullptr;
}

std::shared_ptr<Engine::Sprite> ResManager::LoadSprite(const std::string& resKey) {
    if (resKey.find(':') != std::string::npos) {
        std::string atlasKey, spriteName;
        if (!SplitSpriteKey(resKey, atlasKey, spriteName))
            return nullptr;
        return LoadAtlasSprite(atlasKey, spriteName);
    }
    auto asset = LoadCounted<Engine::SpriteAsset>(resKey, 0.15f);
    return asset ? asset->sprite() : nullptr;
}

void ResManager::LoadSprite(const std::string& resKey, LoadType loadType,
                            TypedCallback<Engine::Sprite> callback) {
    Load<Engine::SpriteAsset>(resKey, loadType,
                              [callback](std::shared_ptr<Engine::SpriteAsset> asset, float size) {
                                  if (callback)
                                      callback(asset ? asset->sprite() : nullptr, size);
                              });
}

std::shared_ptr<Engine::Texture> ResManager::LoadTex(const std::string& resKey) {
    return LoadTex2D(resKey);
}

void ResManager::LoadTex(const std::string& resKey, LoadType loadType,
                         TypedCallback<Engine::Texture> callback) {
    LoadTex2D(resKey, loadType, [callback](std::shared_ptr<Engine::Texture2D> texture, float size) {
        if (callback)
            callback(std::move(texture), size);
    });
}

std::shared_ptr<Engine::Texture2D> ResManager::LoadTex2D(const std::string& resKey) {
    auto asset = LoadCounted<Engine::TextureAsset>(resKey, 0);
    return asset ? asset->texture() : nullptr;
}

void ResManager::LoadTex2D(const std::string& resKey, LoadType loadType,
                           TypedCallback<Engine::Texture2D> callback) {
    Load<Engine::TextureAsset>(resKey, loadType,
                               [callback](std::shared_ptr<Engine::TextureAsset> asset, float size) {
                                   if (callback)
                                       callback(asset ? asset->texture() : nullptr, size);
                               });
}

std::shared_ptr<Engine::Material> ResManager::LoadMat(const std::string& resKey) {
    auto asset = LoadCounted<Engine::MaterialAsset>(resKey, 0);
    return asset ? asset->material() : nullptr;
}

void ResManager::LoadMat(const std::string& resKey, LoadType loadType,
                         TypedCallback<Engine::Material> callback) {
    // Materials keep the key as given (no version tag is removed).
    Load<Engine::MaterialAsset>(
        resKey, loadType,
        [callback](std::shared_ptr<Engine::MaterialAsset> asset, float size) {
            if (callback)
                callback(asset ? asset->material() : nullptr, size);
        },
        false);
}

std::shared_ptr<Engine::AudioClip> ResManager::LoadAudioClip(const std::string& resKey) {
    auto asset = LoadCounted<Engine::AudioClipAsset>(resKey, 0);
    return asset ? asset->clip() : nullptr;
}

void ResManager::LoadAudioClip(const std::string& resKey, LoadType loadType,
                               TypedCallback<Engine::AudioClip> callback) {
    Load<Engine::AudioClipAsset>(resKey, loadType,
                                 [callback](std::shared_ptr<Engine::AudioClipAsset> asset, float size) {
                                     if (callback)
                                         callback(asset ? asset->clip() : nullptr, size);
                                 });
}

std::shared_ptr<Engine::TextAsset> ResManager::LoadTextAsset(const std::string& resKey, float size,
                                                             bool disposable) {
    return bundleMgr ? bundleMgr->LoadAsset<Engine::TextAsset>(resKey, size, disposable) : nullptr;
}

void ResManager::LoadTextAsset(const std::string& resKey, LoadType loadType,
                               TypedCallback<Engine::TextAsset> callback) {
    Load<Engine::TextAsset>(resKey, loadType, std::move(callback));
}

void ResManager::LoadEffectAsset(const std::string& abPath, const std::string& prefabName,
                                 Engine::Transform* parent,
                                 std::function<void(Engine::GameObject*)> callback) {
    if (bundleMgr)
        bundleMgr->LoadEfFromExtraAB(abPath, prefabName, parent, std::move(callback));
}

std::shared_ptr<Engine::Sprite> ResManager::TextureToSprite(std::shared_ptr<Engine::Texture> tex,
                                                            Engine::Vector2 pivot) {
    if (!tex)
        return nullptr;
    const Engine::Rect rect(0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height()));
    return Engine::Sprite::Create(std::move(tex), rect, pivot, 100, 0, Engine::SpriteMeshType::FullRect);
}

std::shared_ptr<Engine::RenderTexture> ResManager::CreateRenderTexture(int width, int height, int depth) {
    return Engine::RenderTexture::Create(width, height, depth);
}

std::optional<std::string> ResManager::ReadLua(const std::string& resKey) {
    auto asset = LoadTextAsset(resKey, 0.01f, false);
    if (!asset)
        return std::nullopt;
    std::string bytes = asset->bytes();
    asset->Unload();
    return bytes;
}

bool ResManager::SplitSpriteKey(const std::string& key, std::string& atlasKey, std::string& spriteName) {
    const size_t colon = key.find(':');
    if (colon == std::string::npos)
        return false;
    const std::vector<std::string>* parts = AssetBundleMgr::SplitNames(key.substr(0, colon));
    if (!parts || parts->size() < 3)
        return false;
    atlasKey = key.substr(0, colon);
    spriteName = key.substr(colon + 1);
    return true;
}

void ResManager::UnloadAssets() {
    if (memoryUsed < 0)
        return;
    memoryUsed -= bundleMgr ? bundleMgr->UnloadAssets(memoryUsed) : 0;
}

void ResManager::ClearHotUpdate(std::function<void()> callback) {
    FolderClearing::ClearHotUpdate(std::move(callback));
}

void ResManager::ClearFolder(const std::string& path, bool withHotupdate, std::function<void()> callback) {
    FolderClearing::ClearFolder(path, withHotupdate, std::move(callback));
}

void ResManager::ClearFolder(std::vector<std::string> paths, bool withHotupdate,
                             std::function<void()> callback) {
    FolderClearing::ClearFolder(std::move(paths), withHotupdate, std::move(callback));
}

void ResManager::ClearGameAsset(std::function<void()> callback) {
    FolderClearing::ClearGameAsset(std::move(callback));
}

void ResManager::ClearGameArchive(const std::string& uuid) {
    if (uuid.empty())
        return;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(UtilTool::AppAssetPath()) / "GameArchive";
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    std::vector<fs::path> doomed;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // The entry's own name is tested, so a data root whose path holds the
        // uuid text does not take every entry with it.
        if (entry.path().filename().string().find(uuid) != std::string::npos)
            doomed.push_back(entry.path());
    }
    for (const auto& path : doomed) {
        fs::remove_all(path, ec);
        if (ec)
            Engine::Logger::Instance().Error("ResManager: deleting " + path.generic_string() +
                                             " failed: " + ec.message());
    }
}

void ResManager::DeleteAllRes() {
    for (const char* folder : {"/WebRes/", "/WebAb/"}) {
        const std::string path = UtilTool::AppAssetPath() + folder;
        if (FileTool::IsExsitDirectory(path))
            FileTool::DeleteFolder(path);
    }
}

std::string ResManager::GetSubName(std::string& url) {
    const size_t slash = url.rfind('/');
    if (slash == std::string::npos)
        return {};
    std::string name = url.substr(slash + 1);
    url.resize(slash);
    return name;
}

std::string ResManager::DownloadBaseName(std::string& url) {
    std::string name = UtilTool::RemoveVersion(GetSubName(url));
    const size_t bracket = name.rfind(']');
    if (bracket != std::string::npos && bracket > 0)
        name = name.substr(bracket + 1);
    return name;
}

}  // namespace TesselFrameWork
