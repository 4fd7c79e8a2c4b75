// TesselFrameWork.ResManager, TesselFrameWork.AssetBundleMgr,
// TesselFrameWork.LoadType and TesselFrameWork.MapManager: the scripts'
// resource loads by key, the archive manager's bookkeeping and the scene
// switcher. Callbacks take the registered callback types; the framework's own
// callbacks are adapted here.
#include <optional>
#include <string>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/loading/MapManager.h"
#include "scripting/bindings/WebCallbacks.h"
#include "scripting/bindings/Wraps.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {

namespace {

using Action = std::function<void()>;
using ObjectCb = std::function<void(Engine::GameObject*, const std::shared_ptr<IInstanceAsset>&)>;
// Callback shape for loads that report an asset together with a float; Sized turns it into the
// manager's own TypedCallback.
template <class T>
using SizedCb = std::function<void(const std::shared_ptr<T>&, float)>;
using BundleCb = std::function<void(const std::shared_ptr<Engine::AssetBundle>&, const std::string&)>;
using RecordCb = std::function<void(const std::shared_ptr<IResData>&)>;
using Tag = std::optional<std::string>;

// Shared by the typed loaders below, so that each of them treats a missing callback in the same
// way.
template <class T>
ResManager::TypedCallback<T> Sized(SizedCb<T> cb) {
    // An absent callback must stay absent: a lambda around an empty std::function would itself
    // count as set, and would throw bad_function_call when it ran.
    if (!cb)
        return {};
    // The function is captured by value, because the load may report after this call has returned
    // and its parameters are gone.
    return [cb](std::shared_ptr<T> asset, float size) { cb(asset, size); };
}

// The immediate form: the object is the return value, and there is neither a load type nor a
// callback.
Engine::GameObject* LoadGameObjectNow(ResManager* r, const std::string& key, Engine::Transform* parent) {
    return r->LoadGameObject(key, parent);
}
void LoadGameObjectLater(ResManager* r, const std::string& key, Engine::Transform* parent, LoadType type,
                         ObjectCb cb) {
    // The manager is given a lambda even when the script passed no callback; the test inside turns
    // that case into a no-op. This differs from Sized, which passes an empty callback on as empty.
    r->LoadGameObject(key, parent, type, [cb](Engine::GameObject* o, std::shared_ptr<IInstanceAsset> a) {
        if (cb)
            cb(o, a);
    });
}
// LoadGameObjectNoParent(key) in a script is a complete call: the type becomes Asyn and the
// callback is empty.
void LoadGameObjectNoParent(ResManager* r, const std::string& key, LoadType type, ObjectCb cb) {
    r->LoadGameObjectNoParent(key, type, [cb](Engine::GameObject* o, std::shared_ptr<IInstanceAsset> a) {
        if (cb)
            cb(o, a);
    });
}
// Gives the script two ways to follow the load: the progress record returned here and the
// callback, which receives the bundle and a name.
std::shared_ptr<Progress<BundlePtr>> LoadAB(ResManager* r, const std::string& key, LoadType type,
                                            BundleCb cb) {
    return r->LoadAB(key, type, [cb](BundlePtr b, const std::string& name) {
        if (cb)
            cb(b, name);
    });
}
void LoadAll(ResManager* r, const std::string& key, LoadType type, Action cb) {
    r->LoadAll(key, type, std::move(cb));
}
void LoadAtlas(ResManager* r, const std::string& key, RecordCb cb) {
    // The captured copy keeps the script's function alive for as long as the manager holds the
    // lambda.
    r->LoadAtlas(key, [cb](ResDataPtr record) {
        if (cb)
            cb(record);
    });
}
std::shared_ptr<Engine::Sprite> LoadAtlasSprite(ResManager* r, const std::string& key,
                                                const std::string& name) {
    return r->LoadAtlasSprite(key, name);
}
std::shared_ptr<Engine::AudioClip> LoadAudioClipNow(ResManager* r, const std::string& key) {
    return r->LoadAudioClip(key);
}
// The registration has a default for the callback but none for the type. LoadAudioClip(key)
// therefore means the immediate form, while LoadAudioClip(key, LoadType.Sync) lands here with an
// empty callback. The sprite, texture and material loaders follow the same pattern.
void LoadAudioClipLater(ResManager* r, const std::string& key, LoadType type, SizedCb<Engine::AudioClip> cb) {
    r->LoadAudioClip(key, type, Sized(std::move(cb)));
}
std::shared_ptr<Engine::Sprite> LoadSpriteNow(ResManager* r, const std::string& key) {
    return r->LoadSprite(key);
}
void LoadSpriteLater(ResManager* r, const std::string& key, LoadType type, SizedCb<Engine::Sprite> cb) {
    r->LoadSprite(key, type, Sized(std::move(cb)));
}
std::shared_ptr<Engine::Texture> LoadTexNow(ResManager* r, const std::string& key) {
    return r->LoadTex(key);
}
void LoadTexLater(ResManager* r, const std::string& key, LoadType type, SizedCb<Engine::Texture> cb) {
    r->LoadTex(key, type, Sized(std::move(cb)));
}
std::shared_ptr<Engine::Texture2D> LoadTex2DNow(ResManager* r, const std::string& key) {
    return r->LoadTex2D(key);
}
void LoadTex2DLater(ResManager* r, const std::string& key, LoadType type, SizedCb<Engine::Texture2D> cb) {
    r->LoadTex2D(key, type, Sized(std::move(cb)));
}
std::shared_ptr<Engine::Material> LoadMatNow(ResManager* r, const std::string& key) {
    return r->LoadMat(key);
}
void LoadMatLater(ResManager* r, const std::string& key, LoadType type, SizedCb<Engine::Material> cb) {
    r->LoadMat(key, type, Sized(std::move(cb)));
}
// size has no default, so LoadTextAsset(key) cannot mean this form: it goes to LoadTextAssetLater,
// with Asyn and an empty callback. LoadTextAsset(key, 2.5) does match here, with size 2.5 and
// disposable set to true by the registration.
std::shared_ptr<Engine::TextAsset> LoadTextAssetNow(ResManager* r, const std::string& key, float size,
                                                    bool disposable) {
    return r->LoadTextAsset(key, size, disposable);
}
void LoadTextAssetLater(ResManager* r, const std::string& key, LoadType type, SizedCb<Engine::TextAsset> cb) {
    r->LoadTextAsset(key, type, Sized(std::move(cb)));
}
// The optional keeps a missing script file distinct from one whose text is empty.
std::optional<std::string> ReadLua(ResManager* r, const std::string& key) {
    return r->ReadLua(key);
}
// The manager function is static, so the first parameter is left unnamed and unused; it is there
// so that scripts can call this as a method of the manager object, like the rest. The other
// wrappers with an unnamed manager parameter do the same.
void ClearHotUpdate(ResManager*, Action cb) {
    ResManager::ClearHotUpdate(std::move(cb));
}
// Shares the script name ClearFolder with ClearFolderMany; the type of the first argument, a
// string or a list of strings, tells them apart. withHotupdate has no default in either form.
void ClearFolderOne(ResManager*, const std::string& path, bool withHotupdate, Action cb) {
    ResManager::ClearFolder(path, withHotupdate, std::move(cb));
}
void ClearFolderMany(ResManager*, std::vector<std::string> paths, bool withHotupdate, Action cb) {
    ResManager::ClearFolder(std::move(paths), withHotupdate, std::move(cb));
}
void ClearGameAsset(ResManager*, Action cb) {
    ResManager::ClearGameAsset(std::move(cb));
}
// The callback stands before the two optional values, so a script has to fill its place in order
// to set them. With both left out, showErr is true and maxRetryNum is 0.
void DownloadAssetBundle(ResManager* r, const std::string& url, const std::string& md5, int64_t size,
                         const std::string& localPath, Action cb, bool showErr, int32_t maxRetryNum) {
    r->DownloadAssetBundle(url, md5, size, localPath, std::move(cb), showErr, maxRetryNum);
}
void AddABChildData(ResManager* r, const std::string& url, const std::string& name, int64_t size) {
    r->AddABChildData(url, name, size);
}
// Takes no local path and no retry count, unlike DownloadAssetBundle, so the fifth argument here
// is the callback and not a path.
void DownloadEffectBundle(ResManager* r, const std::string& url, const std::string& md5, int64_t size,
                          Action cb, bool showErr) {
    r->DownloadEffectBundle(url, md5, size, std::move(cb), showErr);
}
// ClearWebRes() without arguments passes true and an empty callback, so a script that wants the
// flag off must say false.
void ClearWebRes(ResManager* r, bool withClearGameAsset, Action cb) {
    r->ClearWebRes(withClearGameAsset, std::move(cb));
}
void ClearBook(ResManager* r, const std::string& bookId, Action cb) {
    r->ClearBook(bookId, std::move(cb));
}
// Web loads: the web cache's callback adapters (scripting/bindings/WebCallbacks.h).
using WebCallbacks::Adapt;
using WebCallbacks::AdaptList;
using WebCallbacks::AudioCb;
using WebCallbacks::BytesCb;
using WebCallbacks::ListCb;
using WebCallbacks::SpriteCb;
using WebCallbacks::TextAssetCb;
using WebCallbacks::TextCb;
using WebCallbacks::TextureCb;
// Written out by hand because it has openReadWrite between showErr and maxRetryNum, which the
// signature in the macro below has no place for. The registration fills the last five parameters
// in the order false, empty name, true, false, 0.
void LoadWebTexture(ResManager* r, const std::string& http, const std::string& path, const std::string& md5,
                    const std::string& ver, TextureCb cb, bool onlyDownload, const std::string& mixName,
                    bool showErr, bool openReadWrite, int32_t maxRetryNum) {
    r->LoadWebTexture(http, path, md5, ver, Adapt(std::move(cb)), onlyDownload, mixName, showErr,
                      openReadWrite, maxRetryNum);
}
// Name is used twice, for the wrapper and for the ResManager method it calls, so the two must be
// spelled alike. Cb picks the overload of Adapt. The order of the last four parameters must agree
// with the defaults in the registration (false, empty name, true, 0), since these are matched by
// position.
#define TESSEL_RES_WEB_LOADER(Name, Cb)                                                                   \
    void Name(ResManager* r, const std::string& http, const std::string& path, const std::string& md5,    \
              const std::string& ver, Cb cb, bool onlyDownload, const std::string& mixName, bool showErr, \
              int32_t maxRetryNum) {                                                                      \
        r->Name(http, path, md5, ver, Adapt(std::move(cb)), onlyDownload, mixName, showErr, maxRetryNum); \
    }
// The JSON loader spells out WebCallbacks::ObjectCb because the plain name ObjectCb already stands
// for the scene object callback defined above.
TESSEL_RES_WEB_LOADER(LoadWebSprite, SpriteCb)
TESSEL_RES_WEB_LOADER(LoadWebTextAsset, TextAssetCb)
TESSEL_RES_WEB_LOADER(LoadWebText, TextCb)
TESSEL_RES_WEB_LOADER(LoadWebBytes, BytesCb)
TESSEL_RES_WEB_LOADER(LoadWebJson, WebCallbacks::ObjectCb)
TESSEL_RES_WEB_LOADER(LoadWebAudioClip, AudioCb)
#undef TESSEL_RES_WEB_LOADER
void LoadWebZip(ResManager* r, const std::string& http, const std::string& path, const std::string& md5,
                const std::string& ver, ListCb cb, bool onlyDownload, const std::string& mixName,
                bool showErr, std::optional<std::string> resKey, int32_t maxRetryNum) {
    // The zip loader reports a list, hence AdaptList in place of Adapt. The manager takes resKey
    // as a plain string, so an absent key is turned into an empty one before the call.
    r->LoadWebZip(http, path, md5, ver, AdaptList(std::move(cb)), onlyDownload, mixName, showErr,
                  resKey.value_or(""), maxRetryNum);
}
void ClearGameArchive(ResManager*, const std::string& uuid) {
    ResManager::ClearGameArchive(uuid);
}
void DeleteAllRes(ResManager*) {
    ResManager::DeleteAllRes();
}
std::shared_ptr<Engine::Sprite> TextureToSprite(ResManager*, std::shared_ptr<Engine::Texture> tex,
                                                Engine::Vector2 pivot) {
    return ResManager::TextureToSprite(std::move(tex), pivot);
}
std::shared_ptr<Engine::RenderTexture> CreateRenderTexture(ResManager*, int32_t w, int32_t h, int32_t depth) {
    return ResManager::CreateRenderTexture(w, h, depth);
}
// The callback goes to the manager without a wrapper or a test, as its shape already fits; an
// empty one is therefore passed on as empty.
void LoadEffectAsset(ResManager* r, const std::string& path, const std::string& name,
                     Engine::Transform* parent, std::function<void(Engine::GameObject*)> cb) {
    r->LoadEffectAsset(path, name, parent, std::move(cb));
}
void Init(ResManager* r, Action cb) {
    r->Init(std::move(cb));
}
// The web content cache the manager ticks (nil until Init found one).
int TextrueMgrGetter(lua_State* L) {
    using namespace Engine::Binding;
    // The member is held under another type, so it is cast down to WebTextrueMgr before it is
    // pushed. dynamic_cast gives null both for an unset pointer and for a manager of a different
    // class, so a script sees no difference between the two. The 1 is the number of values left on
    // the Lua stack.
    return Protect(L, [L] {
        const Handle* h = nullptr;
        auto* self = Detail::SelfOrNilIndex<ResManager>(L, 2, h);
        PushObject(L, dynamic_cast<WebTextrueMgr*>(self->textrueMgr));
        return 1;
    });
}

bool IsLoadAB(AssetBundleMgr* m, const TesselAssetBundle::AbdGroupData& group,
              const TesselAssetBundle::AbdData& ab) {
    return m->IsLoadAB(group, ab);
}
// Has a name of its own because Init above already wraps the ResManager method, and a second Init
// would make &Init ambiguous as a template argument. Scripts still see it as Init.
void InitBundles(AssetBundleMgr* m, Action cb) {
    m->Init(std::move(cb));
}
void ResetMapData(AssetBundleMgr* m, Action cb) {
    m->ResetMapData(std::move(cb));
}
void InsertMapData(AssetBundleMgr* m, const std::string& group, const std::string& archive,
                   const std::string& name, const std::string& path, const std::string& md5, int64_t size) {
    m->InsertMapData(group, archive, name, path, md5, size);
}
// Shorter than InsertMapData: there is no path and no md5, so size follows directly after name.
void InsertMbrData(AssetBundleMgr* m, const std::string& group, const std::string& archive,
                   const std::string& name, int64_t size) {
    m->InsertMbrData(group, archive, name, size);
}
std::optional<std::vector<std::string>> SplitNames(AssetBundleMgr*, const std::string& key) {
    const std::vector<std::string>* parts = AssetBundleMgr::SplitNames(key);
    // A null result means there are no parts to give, which is reported as an absent value and not
    // as an empty list.
    if (!parts)
        return std::nullopt;
    // Copies the list out, so the script's value does not depend on the vector that the manager
    // points to.
    return *parts;
}
// Bound under the same script name as ReplaceShaderMaterial; the argument's type, object or
// material, chooses between them. This one needs the manager instance, the other calls a static
// function.
void ReplaceShaderObject(AssetBundleMgr* m, Engine::GameObject* object) {
    m->ReplaceShader(object);
}
void ReplaceShaderMaterial(AssetBundleMgr*, std::shared_ptr<Engine::Material> mat) {
    AssetBundleMgr::ReplaceShader(mat);
}
bool IsByReference(AssetBundleMgr* m, const TesselAssetBundle::AbdManifest& manifest) {
    return m->IsByReference(manifest);
}
void SyncLoadAllAssets(AssetBundleMgr* m, const std::string& key, RecordCb cb) {
    // The same guard as in LoadAtlas: an empty callback makes the report a no-op.
    m->SyncLoadAllAssets(key, [cb](ResDataPtr record) {
        if (cb)
            cb(record);
    });
}
// Scripts cannot make progress records: nil (or any record) gives empty ones.
void AsynLoadAllAssts(AssetBundleMgr* m, const std::string& key, Action cb, Progress<BundlePtr>*,
                      Progress<std::vector<AssetPtr>>*) {
    // Passes on the key and the callback alone; the two progress parameters are accepted and
    // dropped.
    m->AsynLoadAllAssts(key, std::move(cb));
}
// The bundle is the direct return value, and the callback receives a bundle with its name as well,
// so a script can use either.
BundlePtr SyncLoadAssetBundle(AssetBundleMgr* m, const std::string& key, BundleCb cb) {
    return m->SyncLoadAssetBundle(key, [cb](BundlePtr bundle, const std::string& name) {
        if (cb)
            cb(bundle, name);
    });
}
// The last parameter has no name and is not used. The progress record to follow is the one
// returned.
std::shared_ptr<Progress<BundlePtr>> AsynLoadAssetBundle(AssetBundleMgr* m, const std::string& key,
                                                         BundleCb cb, Progress<BundlePtr>*) {
    return m->AsynLoadAssetBundle(key, [cb](BundlePtr bundle, const std::string& name) {
        if (cb)
            cb(bundle, name);
    });
}
std::shared_ptr<IInstanceAsset> GetInstance(AssetBundleMgr* m, const std::string& key) {
    return m->GetInstance(key);
}
// isUsed is true when the script leaves it out, so CachInstance(key, object) stores the object as
// in use.
std::shared_ptr<IInstanceAsset> CachInstanceObject(AssetBundleMgr* m, const std::string& key,
                                                   Engine::GameObject* object, bool isUsed) {
    // Without an object nothing is stored, and the null record returned tells the script so.
    if (!object)
        return nullptr;
    return m->CachInstance(key, object, isUsed);
}
// The second form of CachInstance, for a script that already has a record: it takes no isUsed and
// returns nothing.
void CachInstanceRecord(AssetBundleMgr* m, const std::string& key, std::shared_ptr<IInstanceAsset> asset) {
    m->CachInstance(key, std::move(asset));
}
// dispos is a reference that the manager can change, so it is a second result beside the returned
// float.
float DisposView(AssetBundleMgr* m, const std::string& key, const std::string& unloadModel, bool& dispos) {
    return m->DisposView(key, unloadModel, dispos);
}
// Registered as UnloadAssets; the C++ name differs from the script name, so look for the string in
// the registration when tracing a script call.
float UnloadBundles(AssetBundleMgr* m, float tarSize) {
    return m->UnloadAssets(tarSize);
}
void LoadEfFromExtraAB(AssetBundleMgr* m, const std::string& path, const std::string& name,
                       Engine::Transform* parent, std::function<void(Engine::GameObject*)> cb) {
    m->LoadEfFromExtraAB(path, name, parent, std::move(cb));
}
// all is true by default, so DisposAsset(key) in a script is the same as DisposAsset(key, true).
float DisposAsset(AssetBundleMgr* m, const std::string& key, bool all) {
    return m->DisposAsset(key, all);
}
float GetSize(AssetBundleMgr* m, const std::string& key) {
    return m->GetSize(key);
}
void SetWeight(AssetBundleMgr* m, const std::string& key, int32_t weight) {
    m->SetWeight(key, weight);
}
void SetInUse(AssetBundleMgr* m, const std::string& key, Engine::GameObject* object) {
    // With no object there is nothing to mark, so the call ends here and the manager's record for
    // the key is left as it was.
    if (object)
        m->SetInUse(key, object);
}
void SetNoUseObject(AssetBundleMgr* m, const std::string& key, Engine::GameObject* object) {
    m->SetNoUse(key, object);
}
// reduce is 0 when left out, which makes SetNoUse(key) a call of this form with SetNoUse(key, 0);
// the object form needs both arguments.
void SetNoUseCount(AssetBundleMgr* m, const std::string& key, int32_t reduce) {
    m->SetNoUse(key, reduce);
}
bool IsExsitABData(AssetBundleMgr* m, const std::string& group, const std::string& archive) {
    return m->IsExsitABData(group, archive);
}
// The callback is optional in a script: DisposWebAb() passes an empty function.
void DisposWebAb(AssetBundleMgr* m, Action cb) {
    m->DisposWebAb(std::move(cb));
}

// Both callbacks have to be given their place in the call; the tag alone has a default. A tag left
// out arrives as an absent value, which is distinct from an empty string.
void LoadMap(MapManager* m, const std::string& key, bool useProgress, Action begin, Action finish, Tag tag) {
    m->LoadMap(key, useProgress, std::move(begin), std::move(finish), std::move(tag));
}
// Takes the same arguments in the same order as LoadMap, so a change to one signature or its tag
// default most likely belongs in both.
void LoadStoryView(MapManager* m, const std::string& key, bool useProgress, Action begin, Action finish,
                   Tag tag) {
    m->LoadStoryView(key, useProgress, std::move(begin), std::move(finish), std::move(tag));
}
void AddTask(MapManager* m, Action task) {
    m->AddTask(std::move(task));
}
void EndStoryLoading(MapManager* m, Action cb) {
    m->EndStoryLoading(std::move(cb));
}
// The switch's routines, handed to the script unstarted; the manager runs its own copies.
std::shared_ptr<Engine::Routine> StartLoading(MapManager* m) {
    // Each call makes a new routine and puts it under shared ownership, so it lives as long as the
    // script keeps it.
    return std::make_shared<Engine::Routine>(m->StartLoading());
}
std::shared_ptr<Engine::Routine> IEDoTask(MapManager* m) {
    // Like StartLoading, this makes a separate routine on each call.
    return std::make_shared<Engine::Routine>(m->IEDoTask());
}

}  // namespace

void TesselFrameWork_LoadTypeWrap::Register(lua_State* L) {
    // These values are what scripts pass as the type argument of the loaders; a new enumerator
    // stays unknown to them until it is added here.
    Engine::Binding::EnumBinder<LoadType>(L, "LoadType")
        .Value("Asyn", LoadType::Asyn)
        .Value("Sync", LoadType::Sync);
}

void TesselFrameWork_ResManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The values in a Form stand for the last parameters of its wrapper, in order: with
    // (LoadType::Asyn, ObjectCb()) the type and the callback may be left out. A parameter added at
    // the end of a wrapper therefore shifts the meaning of the list, and both must change
    // together. textrueMgr has a getter but a null setter, unlike bundleMgr and httpLoaderMgr,
    // which are plain variables.
    ClassBinder<ResManager>(L, "ResManager")
        .Constructor<>()
        .Function<&ResManager::UnloadAssets>("UnloadAssets")
        .Function<&Init>("Init")
        .Function<&ResManager::update>("update")
        .Overloads("LoadGameObject", Form<&LoadGameObjectNow>(),
                   Form<&LoadGameObjectLater>(LoadType::Asyn, ObjectCb()))
        .Overloads("LoadGameObjectNoParent", Form<&LoadGameObjectNoParent>(LoadType::Asyn, ObjectCb()))
        .Overloads("LoadAB", Form<&LoadAB>(LoadType::Asyn, BundleCb()))
        .Overloads("LoadAll", Form<&LoadAll>(LoadType::Asyn, Action()))
        .Overloads("LoadAudioClip", Form<&LoadAudioClipNow>(),
                   Form<&LoadAudioClipLater>(SizedCb<Engine::AudioClip>()))
        .Function<&LoadAtlas>("LoadAtlas")
        .Function<&LoadAtlasSprite>("LoadAtlasSprite")
        .Overloads("LoadSprite", Form<&LoadSpriteNow>(), Form<&LoadSpriteLater>(SizedCb<Engine::Sprite>()))
        .Overloads("LoadTex", Form<&LoadTexNow>(), Form<&LoadTexLater>(SizedCb<Engine::Texture>()))
        .Overloads("LoadTex2D", Form<&LoadTex2DNow>(), Form<&LoadTex2DLater>(SizedCb<Engine::Texture2D>()))
        .Overloads("LoadMat", Form<&LoadMatNow>(), Form<&LoadMatLater>(SizedCb<Engine::Material>()))
        .Overloads("LoadTextAsset", Form<&LoadTextAssetLater>(LoadType::Asyn, SizedCb<Engine::TextAsset>()),
                   Form<&LoadTextAssetNow>(true))
        .Function<&ReadLua>("ReadLua")
        .Function<&ResManager::SetLoadEnable>("SetLoadEnable")
        .Function<&ResManager::UnloadUnusedAssets>("UnloadUnusedAssets")
        .Function<&ResManager::CollectGC>("CollectGC")
        .Function<&DeleteAllRes>("DeleteAllRes")
        .Overloads("ClearHotUpdate", Form<&ClearHotUpdate>(Action()))
        .Overloads("ClearGameAsset", Form<&ClearGameAsset>(Action()))
        .Overloads("ClearFolder", Form<&ClearFolderOne>(Action()), Form<&ClearFolderMany>(Action()))
        .Function<&ClearGameArchive>("ClearGameArchive")
        .Overloads("LoadWebTexture", Form<&LoadWebTexture>(false, std::string(), true, false, int32_t{0}))
        .Overloads("LoadWebSprite", Form<&LoadWebSprite>(false, std::string(), true, int32_t{0}))
        .Overloads("LoadWebTextAsset", Form<&LoadWebTextAsset>(false, std::string(), true, int32_t{0}))
        .Overloads("LoadWebText", Form<&LoadWebText>(false, std::string(), true, int32_t{0}))
        .Overloads("LoadWebBytes", Form<&LoadWebBytes>(false, std::string(), true, int32_t{0}))
        .Overloads("LoadWebJson", Form<&LoadWebJson>(false, std::string(), true, int32_t{0}))
        .Overloads("LoadWebAudioClip", Form<&LoadWebAudioClip>(false, std::string(), true, int32_t{0}))
        .Overloads("LoadWebZip", Form<&LoadWebZip>(false, std::string(), true, Tag(), int32_t{0}))
        .Overloads("DownloadAssetBundle", Form<&DownloadAssetBundle>(true, int32_t{0}))
        .Function<&AddABChildData>("AddABChildData")
        .Overloads("DownloadEffectBundle", Form<&DownloadEffectBundle>(true))
        .Overloads("ClearWebRes", Form<&ClearWebRes>(true, Action()))
        .Overloads("ClearBook", Form<&ClearBook>(Action()))
        .Function<&LoadEffectAsset>("LoadEffectAsset")
        .Function<&TextureToSprite>("TextureToSprite")
        .Function<&CreateRenderTexture>("CreateRenderTexture")
        .Function<&ResManager::ClearDownloaders>("ClearDownloaders")
        .Function<&ResManager::ClearShowErrorDownloaders>("ClearShowErrorDownloaders")
        .Var<&ResManager::memoryUsed>("memoryUsed")
        .Var<&ResManager::lastClearTime>("lastClearTime")
        .Const("CLEAR_INTERVAL", ResManager::CLEAR_INTERVAL)
        .Var<&ResManager::bundleMgr>("bundleMgr")
        .Var<&ResManager::httpLoaderMgr>("httpLoaderMgr")
        .VarGlue("textrueMgr", &TextrueMgrGetter, nullptr);
}

void TesselFrameWork_AssetBundleMgrWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The wrappers take the manager as their first parameter, so they are bound like members.
    // Several script names differ from the wrapper's: Init, UnloadAssets, and the overloaded
    // ReplaceShader, CachInstance and SetNoUse.
    ClassBinder<AssetBundleMgr>(L, "AssetBundleMgr")
        .Function<&IsLoadAB>("IsLoadAB")
        .Function<&InitBundles>("Init")
        .Function<&ResetMapData>("ResetMapData")
        .Function<&InsertMapData>("InsertMapData")
        .Function<&InsertMbrData>("InsertMbrData")
        .Function<&IsExsitABData>("IsExsitABData")
        .Function<&SplitNames>("SplitNames")
        .Overloads("ReplaceShader", Form<&ReplaceShaderObject>(), Form<&ReplaceShaderMaterial>())
        .Function<&IsByReference>("IsByReference")
        .Function<&SyncLoadAllAssets>("SyncLoadAllAssets")
        .Function<&AsynLoadAllAssts>("AsynLoadAllAssts")
        .Function<&SyncLoadAssetBundle>("SyncLoadAssetBundle")
        .Function<&AsynLoadAssetBundle>("AsynLoadAssetBundle")
        .Function<&GetInstance>("GetInstance")
        .Overloads("CachInstance", Form<&CachInstanceObject>(true), Form<&CachInstanceRecord>())
        .Function<&DisposView>("DisposView")
        .Function<&UnloadBundles>("UnloadAssets")
        .Function<&LoadEfFromExtraAB>("LoadEfFromExtraAB")
        .Function<&GetSize>("GetSize")
        .Overloads("DisposAsset", Form<&DisposAsset>(true))
        .Function<&AssetBundleMgr::DisposAll>("DisposAll")
        .Function<&AssetBundleMgr::DisposLow>("DisposLow")
        .Function<&AssetBundleMgr::DisposStory>("DisposStory")
        .Function<&AssetBundleMgr::DisposAssets>("DisposAssets")
        .Overloads("DisposWebAb", Form<&DisposWebAb>(Action()))
        .Function<&SetInUse>("SetInUse")
        .Overloads("SetNoUse", Form<&SetNoUseCount>(int32_t{0}), Form<&SetNoUseObject>())
        .Function<&SetWeight>("SetWeight")
        .Var<&AssetBundleMgr::needCheckDamage>("needCheckDamage");
}

void TesselFrameWork_MapManagerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // mapName, lastMapName, finishTask, isLoading and isStory are bound directly to the manager's
    // fields, so a script's assignment changes the same state that the native side uses, without
    // passing through a method.
    ClassBinder<MapManager>(L, "MapManager")
        .Overloads("LoadMap", Form<&LoadMap>(Tag()))
        .Overloads("LoadStoryView", Form<&LoadStoryView>(Tag()))
        .Function<&StartLoading>("StartLoading")
        .Function<&IEDoTask>("IEDoTask")
        .Function<&AddTask>("AddTask")
        .Function<&MapManager::EndLoading>("EndLoading")
        .Function<&EndStoryLoading>("EndStoryLoading")
        .Function<&MapManager::EndCallback>("EndCallback")
        .Var<&MapManager::mapName>("mapName")
        .Var<&MapManager::lastMapName>("lastMapName")
        .Var<&MapManager::finishTask>("finishTask")
        .Var<&MapManager::isLoading>("isLoading")
        .Var<&MapManager::isStory>("isStory");
}

}  // namespace TesselFrameWork
