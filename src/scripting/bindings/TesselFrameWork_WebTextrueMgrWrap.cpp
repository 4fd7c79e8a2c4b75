// TesselFrameWork.WebTextrueMgr: the web content cache for the scripts — the
// loader family with its progress records, downloads, zip packs, reference
// counts and weights, instance bookkeeping, the cache folders and the unload
// passes. Scripts reach it through the resource manager's `textrueMgr`.
// Texts and file lists travel through callback types that cannot carry nil:
// a text that could not be loaded arrives as "" and a pack that is not one (or
// was given up) as an empty list; byte arrays and objects arrive as nil.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/components/SpineMono.h"
#include "characters/runtime/Json.h"
#include "platform/archive/Asset.h"
#include "platform/audio/AudioClip.h"
#include "platform/binding/AnyValue.h"
#include "platform/binding/ClassBinder.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "scripting/bindings/MemberHandle.h"
#include "scripting/bindings/WebCallbacks.h"
#include "scripting/bindings/Wraps.h"
#include "webcache/WebTextrueMgr.h"

namespace TesselFrameWork {

namespace {

using W = WebTextrueMgr;
using Progress = std::shared_ptr<IProgressData>;
using Action = std::function<void()>;
using FloatCb = std::function<void(float)>;
using namespace WebCallbacks;

// The loader family: Name(http, md5, ver, local, callback, onlyDownload, mixName, showErr, maxRetryNum)
// and RealName(..., showErr, onlyLoad, maxRetryNum).
#define TESSEL_WEB_LOADER(Name, Cb)                                                                       \
    Progress Name(W* w, const std::string& http, const std::string& md5, const std::string& ver,          \
                  const std::string& local, Cb cb, bool onlyDownload, const std::string& mixName,         \
                  bool showErr, int32_t maxRetryNum) {                                                    \
        return w->Name(http, md5, ver, local, Adapt(std::move(cb)), onlyDownload, mixName, showErr,       \
                       maxRetryNum);                                                                      \
    }                                                                                                     \
    Progress Real##Name(W* w, const std::string& http, const std::string& md5, const std::string& ver,    \
                        const std::string& local, Cb cb, bool onlyDownload, const std::string& mixName,   \
                        bool showErr, bool onlyLoad, int32_t maxRetryNum) {                               \
        return w->Real##Name(http, md5, ver, local, Adapt(std::move(cb)), onlyDownload, mixName, showErr, \
                             onlyLoad, maxRetryNum);                                                      \
    }

// Each of these lines expands to two wrappers, LoadText and RealLoadText for the first, which call
// the manager's methods of the same names. The second argument is the script-side callback type,
// which Adapt turns into the one the manager takes. The Real form has onlyLoad between showErr and
// maxRetryNum. A new loader needs a line here, both methods on the manager and its two entries in
// Register.
TESSEL_WEB_LOADER(LoadText, TextCb)
TESSEL_WEB_LOADER(LoadTextAsset, TextAssetCb)
TESSEL_WEB_LOADER(LoadBytes, BytesCb)
TESSEL_WEB_LOADER(LoadSpineJson, ObjectCb)
TESSEL_WEB_LOADER(LoadAudioClip, AudioCb)
#undef TESSEL_WEB_LOADER

Progress LoadSprite(W* w, const std::string& http, const std::string& md5, const std::string& ver,
                    const std::string& local, SpriteCb cb, bool onlyDownload, const std::string& mixName,
                    bool showError, int32_t maxRetryNum) {
    // Written out by hand because the macro would also define a RealLoadSprite wrapper. The
    // argument order is that of the macro's plain form.
    return w->LoadSprite(http, md5, ver, local, Adapt(std::move(cb)), onlyDownload, mixName, showError,
                         maxRetryNum);
}
// Does not fit the macro, since openReadWrite stands before the callback. Every argument from the
// callback on is thus one place later than in LoadSprite: the callback is the sixth after the
// manager, not the fifth.
Progress Load(W* w, const std::string& http, const std::string& md5, const std::string& ver,
              const std::string& local, bool openReadWrite, TextureCb cb, bool onlyDownload,
              const std::string& mixName, bool showErr, int32_t maxRetryNum) {
    return w->Load(http, md5, ver, local, openReadWrite, Adapt(std::move(cb)), onlyDownload, mixName, showErr,
                   maxRetryNum);
}
// Unlike the loaders it takes no ver and returns no progress record; progress is reported through
// the second callback instead. Both callbacks have plain signatures and need no Adapt. showErr and
// maxRetryNum come before them and so have to be given; just the progress callback has a default,
// an empty FloatCb.
void DownloadAsset(W* w, const std::string& http, const std::string& md5, const std::string& local,
                   bool showErr, int32_t maxRetryNum, Action cb, FloatCb progress) {
    w->DownloadAsset(http, md5, local, showErr, maxRetryNum, std::move(cb), std::move(progress));
}
// The file list goes through AdaptList, not Adapt. A nil resKey is turned into an empty string by
// value_or, so from here on the manager cannot tell a nil key from an empty one.
void LoadZipFiles(W* w, const std::string& http, const std::string& md5, const std::string& ver,
                  const std::string& local, ListCb cb, bool onlyDownload, bool showErr, bool compress,
                  std::optional<std::string> resKey, int32_t maxRetryNum) {
    w->LoadZipFiles(http, md5, ver, local, AdaptList(std::move(cb)), onlyDownload, showErr, compress,
                    resKey.value_or(std::string()), maxRetryNum);
}
// Has the argument order of DownloadAsset without the progress callback, and is registered with no
// defaults, so the callback is part of the full call.
void DownloadZip(W* w, const std::string& http, const std::string& md5, const std::string& local,
                 bool showErr, int32_t maxRetryNum, Action cb) {
    w->DownloadZip(http, md5, local, showErr, maxRetryNum, std::move(cb));
}

// UnloadAssets is overloaded on bool and float. The typed parameter picks the version; an int
// argument in C++ would convert equally well to both and be ambiguous. Scripts that pass nothing
// get this form with force set to false.
void UnloadAssetsForced(W* w, bool force) {
    w->UnloadAssets(force);
}
// The number form, which also hands the manager's float result back to the script; the forced form
// returns nothing.
float UnloadAssetsBySize(W* w, float tarSize) {
    return w->UnloadAssets(tarSize);
}
// Caches a game object under a path and returns the record made for it. isUsed is true when the
// script leaves it out. CachInstanceRecord shares the script name but takes a finished record and
// returns nothing.
std::shared_ptr<IInstanceAsset> CachInstanceObject(W* w, const std::string& path, Engine::GameObject* t,
                                                   bool isUsed) {
    return w->CachInstance(path, t, isUsed);
}
// The shared pointer is moved on, so the wrapper keeps no reference to the record after the call.
void CachInstanceRecord(W* w, const std::string& path, std::shared_ptr<IInstanceAsset> asset) {
    w->CachInstance(path, std::move(asset));
}
WebDataPtr PushSpineWebData(W* w, const std::string& url, bool dispos) {
    return w->PushSpineWebData(url, dispos);
}
// With one argument the first text is the name; in GetLocalPathIn the first is the directory and
// the name comes second. Adding a directory to a call therefore means putting it in front.
std::string GetLocalPathOf(W* w, const std::string& name) {
    return w->GetLocalPath(name);
}
std::string GetLocalPathIn(W* w, const std::string& dir, const std::string& name) {
    return w->GetLocalPath(dir, name);
}
// Without an argument it gives the manager's own directory, while GetLocalDirOf passes a directory
// name on.
std::string GetLocalDirRoot(W* w) {
    return w->GetLocalDir();
}
std::string GetLocalDirOf(W* w, const std::string& dir) {
    return w->GetLocalDir(dir);
}
// localPath and fileLength are non-const references, so the manager can write to both and the new
// values reach the binder's variables. The wrapper has to keep the reference types: with values
// such changes would be lost. realPath is true when left out.
bool IsDownLoad(W* w, std::string& localPath, const std::string& md5, int64_t& fileLength, bool realPath) {
    return w->IsDownLoad(localPath, md5, fileLength, realPath);
}
// Looks the entry up by name, SetNoUseByPath by path. In both, reduce is 0 when the script leaves
// it out.
void SetNoUse(W* w, const std::string& name, int32_t reduce) {
    w->SetNoUse(name, reduce);
}
void SetNoUseByPath(W* w, const std::string& path, int32_t reduce) {
    w->SetNoUseByPath(path, reduce);
}
// The cast keeps the low 8 bits. Weights from 0 to 255 pass unchanged, while 300 becomes 44 and -1
// becomes 255, so callers have to stay within that range.
void SetWeight(W* w, const std::string& key, int32_t weight) {
    w->SetWeight(key, static_cast<uint8_t>(weight));
}
// The optional separates "no such asset" from an asset of zero bytes, and the bytes are returned
// by value, apart from the cached data.
std::optional<std::vector<uint8_t>> GetWebTextAsset(W* w, const std::string& path) {
    return w->GetWebTextAsset(path);
}
void CachWebTexData(W* w, const std::string& http, const std::string& path, float size,
                    std::shared_ptr<Engine::Texture2D> texture, const std::string& mixName) {
    w->CachWebTexData(http, path, size, std::move(texture), mixName);
}
// The text stays optional all the way to the manager, so a missing text is not mixed up with an
// empty one.
void CachWebTextData(W* w, const std::string& http, const std::string& path, float size,
                     std::optional<std::string> text, const std::string& mixName) {
    w->CachWebTextData(http, path, size, std::move(text), mixName);
}
// Missing bytes become a null pointer, an empty array a valid pointer to an empty vector. The
// bytes are moved into the shared block, not copied, and the const element type keeps holders of
// that pointer from changing them.
void CachWebBytesData(W* w, const std::string& http, const std::string& path, float size,
                      std::optional<std::vector<uint8_t>> bytes, const std::string& mixName) {
    w->CachWebBytesData(http, path, size,
                        bytes ? std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)) : nullptr,
                        mixName);
}
void CachWebJsonData(W* w, const std::string& http, const std::string& path, float size,
                     std::shared_ptr<Spine::JsonValue> json, const std::string& mixName) {
    // Parsed skeleton data as LoadSpineJson handed it out.
    w->CachWebJsonData(http, path, size, std::move(json), mixName);
}

void CachSpineInstance(W* w, SpineMono* character) {
    // A null character is ignored here, so no SpineWebUserPtr is built around a null pointer.
    if (character)
        w->CachSpineInstance(SpineWebUserPtr(character));
}
// The cache hands out the general user type that CachSpineInstance wrapped, so it has to be cast
// back. dynamic_cast yields null both when Get() gives null and when the object is not a
// SpineMono; scripts should test the result before use.
SpineMono* GetCachSpineInstance(W* w, const std::string& resId, bool isUI) {
    return dynamic_cast<SpineMono*>(w->GetCachSpineInstance(resId, isUI).Get());
}

}  // namespace

// Methods bound directly by address have a single signature. Overloaded ones, and those whose
// arguments need converting, go through the wrappers above, so a second overload added to a
// directly bound method would need a wrapper too.
void TesselFrameWork_WebTextrueMgrWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The loaders' defaults are onlyDownload false, an empty mixName, showErr true and maxRetryNum
    // 0; the Real forms add onlyLoad false before the last. The ninth argument after the manager
    // is thus maxRetryNum for LoadText but onlyLoad for RealLoadText. webMemoryUsed is a getter
    // and setter pair of one name, so the casts choose the two overloads. The containers are
    // exposed through member handles with setters, unlike the fresh tables of ViewState.
    ClassBinder<W, Engine::Component>(L, "WebTextrueMgr")
        .Overloads("UnloadAssets", Form<&UnloadAssetsForced>(false), Form<&UnloadAssetsBySize>())
        .Function<&W::Dispos>("Dispos")
        .Function<&W::UnloadAllSpine>("UnloadAllSpine")
        .Function<&W::SetInstanceInUse>("SetInstanceInUse")
        .Function<&W::SetInstanceNoUse>("SetInstanceNoUse")
        .Overloads("CachInstance", Form<&CachInstanceObject>(true), Form<&CachInstanceRecord>())
        .Function<&CachSpineInstance>("CachSpineInstance")
        .Function<&GetCachSpineInstance>("GetCachSpineInstance")
        .Overloads("PushSpineWebData", Form<&PushSpineWebData>(false))
        .Function<&W::IsDestroy>("IsDestroy")
        .Function<&W::DestroyWebData>("DestroyWebData")
        .Function<&W::ClearCache>("ClearCache")
        .Overloads("SetNoUse", Form<&SetNoUse>(int32_t{0}))
        .Function<&W::SetQuote>("SetQuote")
        .Function<&W::SetQuoteByPath>("SetQuoteByPath")
        .Overloads("SetNoUseByPath", Form<&SetNoUseByPath>(int32_t{0}))
        .Function<&W::Awake>("Awake")
        .Function<&CachWebTexData>("CachWebTexData")
        .Function<&W::CachWebSpriteData>("CachWebSpriteData")
        .Function<&CachWebTextData>("CachWebTextData")
        .Function<&W::CachWebTextAssetData>("CachWebTextAssetData")
        .Function<&CachWebBytesData>("CachWebBytesData")
        .Function<&CachWebJsonData>("CachWebJsonData")
        .Function<&W::CachWebAudioData>("CachWebAudioData")
        .Overloads("LoadSprite", Form<&LoadSprite>(false, std::string(), true, int32_t{0}))
        .Overloads("Load", Form<&Load>(false, std::string(), true, int32_t{0}))
        .Overloads("DownloadAsset", Form<&DownloadAsset>(FloatCb()))
        .Overloads("LoadText", Form<&LoadText>(false, std::string(), true, int32_t{0}))
        .Overloads("RealLoadText", Form<&RealLoadText>(false, std::string(), true, false, int32_t{0}))
        .Overloads("LoadTextAsset", Form<&LoadTextAsset>(false, std::string(), true, int32_t{0}))
        .Overloads("RealLoadTextAsset",
                   Form<&RealLoadTextAsset>(false, std::string(), true, false, int32_t{0}))
        .Overloads("LoadBytes", Form<&LoadBytes>(false, std::string(), true, int32_t{0}))
        .Overloads("RealLoadBytes", Form<&RealLoadBytes>(false, std::string(), true, false, int32_t{0}))
        .Overloads("LoadSpineJson", Form<&LoadSpineJson>(false, std::string(), true, int32_t{0}))
        .Overloads("RealLoadSpineJson",
                   Form<&RealLoadSpineJson>(false, std::string(), true, false, int32_t{0}))
        .Overloads("LoadAudioClip", Form<&LoadAudioClip>(false, std::string(), true, int32_t{0}))
        .Overloads("RealLoadAudioClip",
                   Form<&RealLoadAudioClip>(false, std::string(), true, false, int32_t{0}))
        .Overloads("LoadZipFiles",
                   Form<&LoadZipFiles>(false, true, false, std::optional<std::string>(), int32_t{0}))
        .Function<&DownloadZip>("DownloadZip")
        .Function<&W::update>("update")
        .Function<&W::IsNeedDownloadZipFiles>("IsNeedDownloadZipFiles")
        .Function<&W::IsDownloading>("IsDownloading")
        .Overloads("GetLocalPath", Form<&GetLocalPathOf>(), Form<&GetLocalPathIn>())
        .Overloads("GetLocalDir", Form<&GetLocalDirRoot>(), Form<&GetLocalDirOf>())
        .Overloads("IsDownLoad", Form<&IsDownLoad>(true))
        .Function<&W::UnLoadLow>("UnLoadLow")
        .Function<&W::DisposLow>("DisposLow")
        .Function<&W::UnloadSpineAssets>("UnloadSpineAssets")
        .Function<&W::DisposSpineAssets>("DisposSpineAssets")
        .Function<&W::DisposJsons>("DisposJsons")
        .Function<&SetWeight>("SetWeight")
        .Function<&W::SetDiposable>("SetDiposable")
        .Function<&W::UnlockSpines>("UnlockSpines")
        .Function<&GetWebTextAsset>("GetWebTextAsset")
        .Function<&W::IsUnloadWebTex>("IsUnloadWebTex")
        .Function<&W::UnloadAudio>("UnloadAudio")
        .Var<&W::parseLoad>("parseLoad")
        .Var<&W::MIN_WEB_MEMORY_SIZE>("MIN_WEB_MEMORY_SIZE")
        .Var<&W::MAX_WEB_MEMORY_SIZE>("MAX_WEB_MEMORY_SIZE")
        .Var<static_cast<float (W::*)() const>(&W::webMemoryUsed),
             static_cast<void (W::*)(float)>(&W::webMemoryUsed)>("webMemoryUsed")
        .VarGlue("cacheWebDatas", &MemberHandleGetter<&W::cacheWebDatas>,
                 &MemberHandleSetter<&W::cacheWebDatas>)
        .VarGlue("zipDatas", &MemberHandleGetter<&W::zipDatas>, &MemberHandleSetter<&W::zipDatas>)
        .VarGlue("spineTexDatas", &MemberHandleGetter<&W::spineTexDatas>,
                 &MemberHandleSetter<&W::spineTexDatas>)
        .VarGlue("loadingDatas", &MemberHandleGetter<&W::loadingDatas>, &MemberHandleSetter<&W::loadingDatas>)
        .VarGlue("downLoadingZipDatas", &MemberHandleGetter<&W::downLoadingZipDatas>,
                 &MemberHandleSetter<&W::downLoadingZipDatas>)
        .VarGlue("loadQueues", &MemberHandleGetter<&W::loadQueues>, &MemberHandleSetter<&W::loadQueues>)
        .VarGlue("unzipQueues", &MemberHandleGetter<&W::unzipQueues>, &MemberHandleSetter<&W::unzipQueues>);
}

}  // namespace TesselFrameWork
