/*
 * Picks the manifest for this run, then serves requests for assets named by dotted keys such as
 * "group.archive.asset". A request whose archive is absent from dicResData loads the dependencies,
 * then the archive, and then runs itself again to take the asset from the registered record.
 * loadingResDatas holds the archive and asset keys in flight, and a finished load starts the next
 * entry of loadQueues. The rest weighs, unloads and disposes registered archives. The manifest
 * must have been read first, since without it no archive counts as listed.
 */
#include "resources/bundles/AssetBundleMgr.h"

#include <algorithm>

#include "core/config/AppConfig.h"
#include "core/config/ConfigSetting.h"
#include "core/paths/SafePath.h"
#include "core/strings/StringExtension.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/app/Application.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "resources/bundles/ApkResourceSetting.h"
#include "resources/bundles/AssetBundleLoaders.h"
#include "resources/bundles/ResManager.h"
#include "resources/files/FileTool.h"
#include "resources/hotupdate/HotUpdateApply.h"
#include "resources/json/JsonUtilityTool.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

using TesselAssetBundle::AbdManifest;
using TesselAssetBundle::AbdMapData;
using TesselAssetBundle::AbdMapManifest;
using TesselAssetBundle::ConfigSetting;

namespace {

// The suffix contains dots of its own, so SplitNames must cut it off before splitting a key and
// put it back afterwards.
constexpr std::string_view kLuaSuffix = ".lua.bytes";

bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string InstalledManifestPath() {
    return UtilTool::GetLocalABPath(ConfigSetting::OUTPUT_TXT, "");
}

}  // namespace

// ---------------------------------------------------------------- start-up

void AssetBundleMgr::Init(std::function<void()> finishCallback) {
    // Turns on the MD5 check that GetResPath makes on an installed file before handing out its
    // path.
    needCheckDamage = true;
    ReadManifest(std::move(finishCallback));
}

// Reads the manifest again and leaves needCheckDamage as it stands. The table is replaced, so
// archives added through InsertMapData are gone from it afterwards.
void AssetBundleMgr::ResetMapData(std::function<void()> finishCallback) {
    ReadManifest(std::move(finishCallback));
}

// Chooses between the installed and the packaged manifest. With a usable installed one the
// callback runs before this returns; otherwise it is handed on to the routine that reads the
// packaged one.
void AssetBundleMgr::ReadManifest(std::function<void()> finishCallback) {
    auto& log = Engine::Logger::Instance();
    // An update whose switch was cut short is finished first, so the archives
    // and the manifest read here always agree. One that cannot be finished
    // leaves the installed tree untouched for a later start; this run uses
    // the packaged resources.
    packagedOnly_ = false;
    // A failed recovery matters only while an interrupted update is still reported; if none is
    // left, the installed tree is read as usual.
    if (!HotUpdateApply::RecoverInterruptedApply(UtilTool::AppAssetPath()).ok &&
        HotUpdateApply::Interrupted(UtilTool::AppAssetPath())) {
        log.Error(
            "AssetBundleMgr: an interrupted update cannot be finished; the installed resources are left "
            "as they are and this run uses the packaged ones");
        packagedOnly_ = true;
        UsePackagedManifest(std::move(finishCallback));
        return;
    }
    const std::string installed = InstalledManifestPath();
    if (FileTool::IsExsitFile(installed)) {
        // The flag keeps a failed read away from the JSON parser. A failed read and an unparsable
        // text both end as no data and lead to the packaged manifest.
        bool readFailed = false;
        const std::string text = FileTool::ReadStr(installed, [&] { readFailed = true; });
        std::optional<AbdMapData> data =
            readFailed ? std::nullopt : JsonUtilityTool::ToJson<AbdMapData>(text);
        if (!data) {
            log.Error("AssetBundleMgr: the installed manifest " + installed +
                      " cannot be read; the packaged one is used");
        } else {
            if (AppConfig::KeepsResVersion(data->m_strVersion)) {
                mAbdMapData = AbdMapManifest::GetMapManifest(&*data);
                AppConfig::set_version(mAbdMapData->m_strVersion);
                if (finishCallback)
                    finishCallback();
                return;
            }
            // The version was refused, so the client's asset folder is removed before falling
            // back. GetResPath prefers an installed file whenever one exists, and such a file
            // would belong to a different manifest from the packaged one.
            FileTool::DeleteFolders(UtilTool::AppAssetPath() + "/" + ConfigSetting::CLIENT_ASSET_FOLDER);
        }
    }
    UsePackagedManifest(std::move(finishCallback));
}

void AssetBundleMgr::UsePackagedManifest(std::function<void()> finishCallback) {
    const std::string path =
        UtilTool::AppStreamingAssetsPath() + UtilTool::AppPlatform() + "/" + ConfigSetting::OUTPUT_TXT;
    // Start-up waits for this completion, so every way out reports it.
    auto finish = std::make_shared<std::function<void()>>(std::move(finishCallback));
    auto install = [this, finish, path](std::optional<AbdMapData> data) {
        if (!data) {
            Engine::Logger::Instance().Error("AssetBundleMgr: the packaged manifest " + path +
                                             " cannot be read; no archive is listed");
            // An empty document stands in for the unreadable one, so mAbdMapData is still set: it
            // has no groups and carries the default version "1.0.0", and lookups simply find
            // nothing.
            data = AbdMapData{};
        }
        mAbdMapData = AbdMapManifest::GetMapManifest(&*data);
        AppConfig::set_version(mAbdMapData->m_strVersion);
        if (*finish)
            (*finish)();
    };
    // Both callbacks hold their own copy of install, and the copies share a single finish
    // function, so success and failure end in the same place after this call has returned its
    // stack.
    StartRoutine(FileTool::WebReadStr(
        path, [install](const std::string& text) { install(JsonUtilityTool::ToJson<AbdMapData>(text)); },
        [install] { install(std::nullopt); }));
}

// ---------------------------------------------------------------- keys and paths

const std::vector<std::string>* AssetBundleMgr::SplitNames(const std::string& resKey) {
    // Null is returned for an empty key only; callers check the number of parts themselves.
    if (resKey.empty())
        return nullptr;
    // For "Lua.Story.main.lua.bytes" the text before the suffix, "Lua.Story.main", is split into
    // Lua, Story and main, and the last becomes "main.lua.bytes". A key without the suffix, or
    // consisting of nothing else, is split as it stands.
    const size_t at = resKey.rfind(kLuaSuffix);
    if (at == std::string::npos || at == 0)
        return &StringExtension::StrSplit(resKey, ".", 1);
    std::vector<std::string>& parts = StringExtension::StrSplit(resKey.substr(0, at), ".", 1);
    // StrSplit returns a reference and the suffix is appended to that very vector. The EndsWith
    // test keeps the suffix from being added twice if the same vector is handed out for a repeated
    // key.
    if (parts.size() > 2 && !EndsWith(parts[2], kLuaSuffix))
        parts[2] += kLuaSuffix;
    return &parts;
}

// Builds the archive key used in dicResData: Art, Hero and body give "Art.Hero". Fewer than two
// parts give an empty string.
std::string AssetBundleMgr::GetKey(const std::vector<std::string>& names) {
    return names.size() < 2 ? std::string() : names[0] + "." + names[1];
}

// Needs at least two names, as it indexes them unchecked. An installed file comes first, then a
// web resource packaged with the app, then the archive in the package's platform folder.
std::string AssetBundleMgr::GetResPath(const std::vector<std::string>& names) {
    const std::string& group = names[0];
    const std::string& archive = names[1];
    const std::string installed = UtilTool::GetLocalABPath(group, archive);
    const std::string packaged = UtilTool::AppStreamingAssetsPath();
    // While an unfinished update is left installed, its archives belong to
    // another manifest than this run's: neither used nor taken for damaged.
    if (!packagedOnly_ && FileTool::IsExsitFile(installed)) {
        if (!needCheckDamage)
            return installed;
        const AbdManifest* record = mAbdMapData ? mAbdMapData->Find(group, archive) : nullptr;
        // An archive the manifest does not list has no digest to compare with, so its installed
        // file is used as it is.
        if (!record || !record->IsDamage(installed))
            return installed;
        // Damaged: this archive comes from the package, and the whole hot update
        // is cleared once the current load has been served.
        Engine::Logger::Instance().Warning("AssetBundleMgr: " + installed +
                                           " fails its MD5 check; the packaged copy is used");
        LoomSingleton::QueueOnMainThread([] { ResManager::ClearHotUpdate(); });
    } else {
        const std::string file = UtilTool::GetFileName(installed);
        // Files named in the packaged resource table lie directly under the streaming folder,
        // without the platform and group folders used below.
        if (ApkResourceSetting::apkDatas().count(file))
            return packaged + file;
    }
    return packaged + UtilTool::AppPlatform() + "/" + group + "/" + archive;
}

// Stores the load path in the manifest record, so later calls can reuse it. While damage checking
// is on, a stored path is ignored and the file is looked at anew, because the check takes place
// inside GetResPath.
void AssetBundleMgr::ResolvePath(AbdManifest& manifest, const std::vector<std::string>& names) {
    if (!manifest.m_strABPath.empty() && !needCheckDamage) {
        // A manifest path is used only inside the data directory or the package.
        const std::string file = Engine::Application::LocalFilePath(manifest.m_strABPath);
        if (!file.empty() && (SafePath::IsUnder(Engine::Application::DataPath(), file) ||
                              SafePath::IsUnder(Engine::Application::PackagePath(), file)))
            return;
        Engine::Logger::Instance().Warning(
            "AssetBundleMgr: the path of " + GetKey(names) +
            " lies outside the data directory and the package; it is resolved anew");
    }
    manifest.m_strABPath = GetResPath(names);
}

// Raises the version inside the installed manifest file; the table in memory and the running
// version stay as they are. Nothing happens when that file is missing or cannot be parsed.
// FinishArchive calls this when an archive fails to open.
void AssetBundleMgr::ChangeVersion() {
    const std::string path = InstalledManifestPath();
    if (!FileTool::IsExsitFile(path))
        return;
    std::optional<AbdMapData> data = JsonUtilityTool::ToJson<AbdMapData>(FileTool::ReadStr(path));
    if (!data)
        return;
    data->m_strVersion = UpVeriosn(data->m_strVersion);
    FileTool::WriteStr(JsonUtilityTool::ToStr(*data), path);
}

// Adds 100 to the last number: "1.0.7" has the tail 7 and becomes "1.0.107". A version without a
// dot, or whose tail is not purely digits, is replaced by the app's own version.
std::string AssetBundleMgr::UpVeriosn(const std::string& version) {
    const size_t dot = version.rfind('.');
    if (dot == std::string::npos)
        return AppConfig::apkVersion;
    const std::string tail = version.substr(dot + 1);
    // Ten digits at most keep stoll within range. The sum is then held to 32 bits: a tail of
    // 2147483547 still passes and gives 2147483647, while 2147483548 falls back to the app
    // version.
    if (tail.empty() || tail.size() > 10 ||
        !std::all_of(tail.begin(), tail.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return AppConfig::apkVersion;
    const long long number = std::stoll(tail);
    if (number + 100 > 2147483647LL)
        return AppConfig::apkVersion;
    return version.substr(0, dot) + "." + std::to_string(number + 100);
}

// Before a manifest has been read there is no table to extend, and the registration is dropped
// silently.
void AssetBundleMgr::InsertMapData(const std::string& groupName, const std::string& abName,
                                   const std::string& name, const std::string& path, const std::string& md5,
                                   int64_t size) {
    if (mAbdMapData)
        AbdMapManifest::InsertMapMainfest(*mAbdMapData, groupName, abName, name, path, md5, size);
}

void AssetBundleMgr::InsertMbrData(const std::string& groupName, const std::string& abName,
                                   const std::string& name, int64_t size) {
    if (mAbdMapData)
        AbdMapManifest::InsertAbdMbrData(*mAbdMapData, groupName, abName, name, size);
}

bool AssetBundleMgr::IsExsitABData(const std::string& groupName, const std::string& abName) const {
    return mAbdMapData && mAbdMapData->Find(groupName, abName);
}

bool AssetBundleMgr::IsNotExsit(const std::vector<std::string>& names) const {
    return names.size() < 2 || !IsExsitABData(names[0], names[1]);
}

bool AssetBundleMgr::IsLoadAB(const TesselAssetBundle::AbdGroupData& group,
                              const TesselAssetBundle::AbdData& ab) const {
    return dicResData.count(group.m_strGroupName + "." + ab.m_strABName) > 0;
}

// True as long as one of the archives that depend on this one is registered in dicResData.
bool AssetBundleMgr::IsByReference(const AbdManifest& manifest) const {
    for (const auto& key : manifest.m_lisByDependOnABs) {
        if (dicResData.count(key))
            return true;
    }
    return false;
}

// A non-null result does not mean the archive is open: FinishArchive also registers failed loads,
// whose assetBundle() is null. The pointer belongs to dicResData and must not be kept across a
// disposal.
IResData* AssetBundleMgr::Loaded(const std::string& abKey) const {
    auto it = dicResData.find(abKey);
    return it == dicResData.end() ? nullptr : it->second.get();
}

bool AssetBundleMgr::IsLoading() {
    const MapManagerFields* map = MapManagerFields::Current();
    return map && map->isLoading;
}

// ---------------------------------------------------------------- archive loading

std::shared_ptr<ResData> AssetBundleMgr::MakeRecord(const std::string& group, const std::string& archive) {
    // Walks the tables itself instead of calling Find, because the record needs the shared pointer
    // and not the raw one. The path is resolved before the record is built. The new record is not
    // in dicResData yet; that happens when its load finishes. An unlisted archive gives null.
    if (!mAbdMapData)
        return nullptr;
    auto g = mAbdMapData->lisGroupDatas.find(group);
    if (g == mAbdMapData->lisGroupDatas.end())
        return nullptr;
    auto a = g->second.lisAbDatas.find(archive);
    if (a == g->second.lisAbDatas.end())
        return nullptr;
    ResolvePath(*a->second, {group, archive});
    auto record = std::make_shared<ResData>(a->second, this);
    record->key(group + "." + archive);
    return record;
}

// Returns the first problem found among the direct and indirect dependencies, or none.
// LoadAssetBundle needs this beforehand, because a cycle would make its recursion wait on itself.
// If A needs B and B needs A, visiting B meets A still marked 1 and reports it.
std::optional<std::string> AssetBundleMgr::DependencyFault(const std::string& abKey) const {
    // Depth-first over the dependency lists: grey = on the current path.
    std::map<std::string, int> colour;
    std::optional<std::string> fault;
    std::function<void(const std::string&)> visit = [&](const std::string& key) {
        if (fault)
            return;
        colour[key] = 1;
        const std::vector<std::string>* parts = SplitNames(key);
        const AbdManifest* record = parts && parts->size() >= 2 && mAbdMapData
                                        ? mAbdMapData->Find((*parts)[0], (*parts)[1])
                                        : nullptr;
        // An unlisted dependency has to be caught here, since GetRelyResDatas passes over it and
        // the archive would then open without it.
        if (!record) {
            fault = "the dependency " + key + " is not listed";
            return;
        }
        for (const auto& dep : record->m_lisDependOnABs) {
            const int c = colour[dep];
            if (c == 1) {
                fault = "the dependencies of " + dep + " form a cycle";
                return;
            }
            if (c == 0)
                visit(dep);
            if (fault)
                return;
        }
        // Marked 2 once its whole subtree is done, so a dependency shared by two archives is
        // neither visited again nor mistaken for a cycle.
        colour[key] = 2;
    };
    visit(abKey);
    return fault;
}

std::vector<std::shared_ptr<ResData>> AssetBundleMgr::GetRelyResDatas(const std::vector<std::string>& keys) {
    std::vector<std::shared_ptr<ResData>> records;
    for (const auto& key : keys) {
        // Dependencies already registered are left out, even those registered as failed. One that
        // is still in flight does get a record, and LoadClientAssetBundle then makes that request
        // wait.
        if (dicResData.count(key))
            continue;
        const std::vector<std::string>* parts = SplitNames(key);
        if (!parts || parts->size() < 2)
            continue;
        if (auto record = MakeRecord((*parts)[0], (*parts)[1]))
            records.push_back(std::move(record));
    }
    return records;
}

void AssetBundleMgr::LoadAssetBundle(std::shared_ptr<ResData> record, std::function<void()> done,
                                     LoadType type) {
    // The caller's record is not the registered one, so it is given the same archive; callers that
    // read their own record afterwards rely on this.
    if (IResData* loaded = Loaded(record->key())) {
        record->assetBundle(loaded->assetBundle());
        if (done)
            done();
        RunNextTask();
        return;
    }
    if (auto fault = DependencyFault(record->key())) {
        Engine::Logger::Instance().Error("AssetBundleMgr: " + record->key() + " cannot load: " + *fault);
        // Ends as a failed load: a record with a null archive is registered and done runs, so
        // those waiting get an answer and later requests find the record instead of checking
        // again.
        FinishArchive(record, nullptr, done);
        return;
    }
    const auto* deps = record->GetRelyDatas();
    std::vector<std::shared_ptr<ResData>> missing =
        deps ? GetRelyResDatas(*deps) : std::vector<std::shared_ptr<ResData>>{};
    if (missing.empty()) {
        LoadClientAssetBundle(std::move(record), std::move(done), type);
        return;
    }
    struct Counter {
        size_t count = 0;
        size_t target = 0;
    };
    auto counter = std::make_shared<Counter>();
    // The target is fixed before the first dependency starts, because a synchronous load calls
    // onDone inside the loop below. With two missing, the first call counts to 1 and does nothing,
    // and the second reaches 2 and opens the archive itself.
    counter->target = missing.size();
    auto onDone = [this, counter, record, done, type] {
        if (++counter->count == counter->target)
            LoadClientAssetBundle(record, done, type);
    };
    for (auto& dep : missing) {
        const auto* own = dep->GetRelyDatas();
        // A dependency with dependencies of its own goes through the full sequence again; one
        // without goes straight to opening.
        if (own && !own->empty())
            LoadAssetBundle(dep, onDone, type);
        else
            LoadClientAssetBundle(dep, onDone, type);
    }
}

// Registers the record, opened or not, and releases its in-flight key before calling done. The
// order matters: done usually repeats the original request, which must find the archive in
// dicResData and no longer in loadingResDatas. The next queued task starts last.
void AssetBundleMgr::FinishArchive(const std::shared_ptr<ResData>& record, BundlePtr bundle,
                                   const std::function<void()>& done) {
    if (!bundle)
        ChangeVersion();
    record->assetBundle(std::move(bundle));
    dicResData[record->key()] = record;
    loadingResDatas.erase(record->key());
    if (done)
        done();
    RunNextTask();
}

void AssetBundleMgr::LoadClientAssetBundle(std::shared_ptr<ResData> record, std::function<void()> done,
                                           LoadType type) {
    // The key is copied, since the lambdas below outlive this call and need it to release the
    // in-flight mark.
    const std::string key = record->key();
    // Checked again although LoadAssetBundle did so already: a deferred call arrives here later,
    // when another request may have finished the same archive.
    if (IResData* loaded = Loaded(key)) {
        record->assetBundle(loaded->assetBundle());
        if (done)
            done();
        RunNextTask();
        return;
    }
    if (IsLoading()) {
        // While a map is loading, even asynchronous requests are opened within the call, which
        // also lets them past the Busy test below.
        type = LoadType::Sync;
    } else if (Busy() && type == LoadType::Asyn) {
        Defer([this, record, done, type] { LoadClientAssetBundle(record, done, type); });
        return;
    }
    if (loadingResDatas.count(key)) {
        // Another request is already opening this archive. This one is put off so that the file is
        // not opened twice, and on its next run it finds the registered record.
        Defer([this, record, done, type] { LoadClientAssetBundle(record, done, type); });
        return;
    }
    loadingResDatas.insert(key);
    if (type == LoadType::Asyn) {
        auto progress = std::make_shared<Progress<BundlePtr>>();
        progress->set_sucCallback(
            [this, record, done](BundlePtr bundle) { FinishArchive(record, std::move(bundle), done); });
        // The last argument covers a pause: the key is released so that a later request can try
        // again, but the record is not registered and done does not run.
        StartRoutine(AsynAssetBundleLoader::Load(record->path(), progress, record->IsEnctypt(),
                                                 [this, key] { loadingResDatas.erase(key); }));
        return;
    }
    bool paused = false;
    BundlePtr bundle = SyncAssetBundleLoader::Load(record->path(), nullptr, record->IsEnctypt(), &paused);
    // A null archive caused by a pause must not reach FinishArchive, which would register it as
    // failed and raise the installed version.
    if (paused) {
        loadingResDatas.erase(key);
        return;
    }
    FinishArchive(record, std::move(bundle), done);
}

// Starts one task per call. It is taken off the queue before it runs, because the task may finish
// a load within the call and come back here.
void AssetBundleMgr::RunNextTask() {
    if (loadQueues.empty())
        return;
    auto task = std::move(loadQueues.front());
    loadQueues.pop_front();
    if (task)
        task();
}

void AssetBundleMgr::Update() {
    if (nextFrame_.empty())
        return;
    // The list is moved out first, so an action that schedules another one does not alter the
    // vector being walked; the new action waits for the next Update.
    auto due = std::move(nextFrame_);
    nextFrame_.clear();
    for (auto& action : due)
        action();
}

// ---------------------------------------------------------------- asset loads

void AssetBundleMgr::SyncLoadAssetCore(const std::string& key, AssetCallback callback, KindTest kind,
                                       int attempt) {
    // Runs in passes. When the archive is absent, the first pass loads it with this same request
    // as its completion, and the next pass finds the record and takes the asset. A key of fewer
    // than three parts is answered with null at once.
    const std::vector<std::string>* names = SplitNames(key);
    if (!names || names->size() < 3) {
        if (callback)
            callback(nullptr);
        return;
    }
    const std::string abKey = GetKey(*names);
    const std::string name = (*names)[2];
    IResData* record = Loaded(abKey);
    if (!record) {
        if (IsNotExsit(*names)) {
            if (callback)
                callback(nullptr);
            return;
        }
        auto fresh = MakeRecord((*names)[0], (*names)[1]);
        LoadAssetBundle(
            fresh, [this, key, callback, kind, attempt] { SyncLoadAssetCore(key, callback, kind, attempt); },
            LoadType::Sync);
        return;
    }
    // A cached asset counts only if it passes the requested kind test; one of another kind falls
    // through to a fresh load.
    if (AssetPtr cached = record->GetAsset(name); cached && kind(*cached)) {
        if (callback)
            callback(cached);
        RunNextTask();
        return;
    }
    if (loadingResDatas.count(key) || Busy()) {
        Defer([this, key, callback, kind, attempt] { SyncLoadAssetCore(key, callback, kind, attempt); });
        return;
    }
    loadingResDatas.insert(key);
    auto progress = std::make_shared<Progress<AssetPtr>>();
    progress->set_sucCallback([this, key, name, callback, kind, attempt, abKey](AssetPtr asset) {
        // The key is released before the callback runs, so the callback can ask for the same asset
        // without being put off.
        loadingResDatas.erase(key);
        if (asset && kind(*asset)) {
            if (IResData* owner = Loaded(abKey))
                owner->Cach(name, asset);
            if (callback)
                callback(asset);
        } else if (attempt < kMissingAssetAttempts) {
            // A missing asset, or one of the wrong kind, is tried again on a later frame with the
            // attempt number raised by one. Once that number reaches kMissingAssetAttempts, the
            // callback gets null.
            NextFrame([this, key, callback, kind, attempt] {
                SyncLoadAssetCore(key, callback, kind, attempt + 1);
            });
        } else {
            if (callback)
                callback(nullptr);
        }
        RunNextTask();
    });
    bool paused = false;
    // The loader reports through the progress record within this call, so the lambda above has
    // already run on return, unless loading is paused. In that case the callback is not called and
    // just the key is released.
    SyncAssetBundleLoader::Get(record->assetBundle(), name, progress.get(), &paused);
    if (paused)
        loadingResDatas.erase(key);
}

void AssetBundleMgr::AsynLoadAssetCore(const std::string& key, AssetCallback callback, KindTest kind,
                                       std::shared_ptr<Progress<BundlePtr>> abProgress,
                                       std::shared_ptr<IProgress<AssetPtr>> assetProgress, int attempt) {
    // The asynchronous counterpart of SyncLoadAssetCore, with the same passes. abProgress must not
    // be null, as it is used without a check.
    const std::vector<std::string>* names = SplitNames(key);
    if (!names || names->size() < 3) {
        if (callback)
            callback(nullptr);
        return;
    }
    const std::string abKey = GetKey(*names);
    const std::string name = (*names)[2];
    // Makes a closure that repeats this request with a given attempt number. It holds copies of
    // the key and callbacks, since it may run long after the references passed in are gone.
    auto repeat = [this, key, callback, kind, abProgress, assetProgress](int nextAttempt) {
        return [this, key, callback, kind, abProgress, assetProgress, nextAttempt] {
            AsynLoadAssetCore(key, callback, kind, abProgress, assetProgress, nextAttempt);
        };
    };
    IResData* record = Loaded(abKey);
    if (!record) {
        if (IsNotExsit(*names)) {
            if (callback)
                callback(nullptr);
            return;
        }
        // The attempt number is passed on unchanged: bringing in the archive does not use up a try
        // at the asset.
        LoadAssetBundle(MakeRecord((*names)[0], (*names)[1]), repeat(attempt), LoadType::Asyn);
        return;
    }
    if (AssetPtr cached = record->GetAsset(name); cached && kind(*cached)) {
        abProgress->UpdateProgress(1);
        if (callback)
            callback(cached);
        RunNextTask();
        return;
    }
    if (loadingResDatas.count(key) || Busy()) {
        Defer(repeat(attempt));
        return;
    }
    loadingResDatas.insert(key);
    // The loader reports into a copy of the caller's record; the repeat holds
    // only the caller's, so nothing holds itself.
    auto loaderProgress = std::make_shared<Progress<AssetPtr>>();
    loaderProgress->updateProgressFunc = [assetProgress](float p) { assetProgress->UpdateProgress(p); };
    loaderProgress->set_sucCallback(
        [this, key, name, callback, kind, attempt, abKey, abProgress, repeat](AssetPtr asset) {
            loadingResDatas.erase(key);
            if (asset && kind(*asset)) {
                // The record is looked up again by key and not captured, because the archive may
                // have been disposed while the request was running. The asset still goes to the
                // caller then, but is not cached.
                if (IResData* owner = Loaded(abKey))
                    owner->Cach(name, asset);
                abProgress->max_progress = 1;
                abProgress->UpdateProgress(1);
                if (callback)
                    callback(asset);
            } else if (attempt < kMissingAssetAttempts) {
                NextFrame(repeat(attempt + 1));
            } else if (callback) {
                callback(nullptr);
            }
            RunNextTask();
        });
    StartRoutine(AsynAssetBundleLoader::Get(record->assetBundle(), name, loaderProgress,
                                            [this, key] { loadingResDatas.erase(key); }));
}

// Answers within the call and returns null wherever the callback versions would wait or retry. The
// repeated flag allows a single further pass, so a failed archive cannot make it call itself
// without end.
AssetPtr AssetBundleMgr::LoadAssetCore(const std::string& key, float size, bool disposable, KindTest kind,
                                       bool repeated) {
    const std::vector<std::string>* names = SplitNames(key);
    if (!names || names->size() < 3)
        return nullptr;
    const std::string abKey = GetKey(*names);
    const std::string name = (*names)[2];
    IResData* record = Loaded(abKey);
    if (record) {
        if (AssetPtr cached = record->GetAsset(name); cached && kind(*cached))
            return cached;
    } else {
        if (IsNotExsit(*names) || repeated)
            return nullptr;
        // A load of this archive in flight on later frames cannot be waited for here.
        if (loadingResDatas.count(abKey))
            return nullptr;
        auto fresh = MakeRecord((*names)[0], (*names)[1]);
        // A positive size replaces the record's own before loading; zero or less leaves the
        // manifest's figure.
        if (size > 0)
            fresh->size(size);
        LoadAssetBundle(fresh, {}, LoadType::Sync);
        if (!fresh->assetBundle()) {
            // Failed (registered with a null archive) or still waiting on a dependency in flight.
            return dicResData.count(abKey) ? LoadAssetCore(key, size, disposable, kind, true) : nullptr;
        }
        fresh->disposable(disposable);
        record = Loaded(abKey);
        if (!record)
            return nullptr;
    }
    // The key is marked for the length of the load, so that a request for the same asset arriving
    // meanwhile is put off, and it is released whether or not the load succeeded.
    loadingResDatas.insert(key);
    bool paused = false;
    AssetPtr asset = SyncAssetBundleLoader::Get(record->assetBundle(), name, nullptr, &paused);
    loadingResDatas.erase(key);
    // An asset of the wrong kind is not cached, and the caller cannot tell it from a missing one.
    if (!asset || !kind(*asset))
        return nullptr;
    record->Cach(name, asset);
    return asset;
}

// Answers with the archive's record and not with the assets themselves. The key needs three parts,
// though only the first two choose what is loaded. If nothing could be loaded, the callback still
// receives the record, with nothing added to it.
void AssetBundleMgr::SyncLoadAllAssets(const std::string& key, RecordCallback callback) {
    const std::vector<std::string>* names = SplitNames(key);
    if (!names || names->size() < 3) {
        if (callback)
            callback(nullptr);
        return;
    }
    const std::string abKey = GetKey(*names);
    auto it = dicResData.find(abKey);
    if (it == dicResData.end()) {
        if (IsNotExsit(*names)) {
            if (callback)
                callback(nullptr);
            return;
        }
        LoadAssetBundle(
            MakeRecord((*names)[0], (*names)[1]), [this, key, callback] { SyncLoadAllAssets(key, callback); },
            LoadType::Sync);
        return;
    }
    ResDataPtr record = it->second;
    auto* concrete = dynamic_cast<ResData*>(record.get());
    if (concrete && !concrete->GetMirrorData().empty()) {
        if (callback)
            callback(record);
        RunNextTask();
        return;
    }
    if (loadingResDatas.count(key) || Busy()) {
        Defer([this, key, callback] { SyncLoadAllAssets(key, callback); });
        return;
    }
    loadingResDatas.insert(key);
    auto progress = std::make_shared<Progress<std::vector<AssetPtr>>>();
    // The lambda holds the record by shared pointer, so it stays alive even if dicResData drops it
    // in the meantime.
    progress->set_sucCallback([this, key, record, callback](std::vector<AssetPtr> all) {
        loadingResDatas.erase(key);
        if (!all.empty())
            record->CachAll(all);
        if (callback)
            callback(record);
        RunNextTask();
    });
    bool paused = false;
    SyncAssetBundleLoader::LoadAll(record->assetBundle(), progress.get(), &paused);
    if (paused)
        loadingResDatas.erase(key);
}

// The progress record is moved into shared storage because the load can finish after this call has
// ended. Attempts count from 1.
void AssetBundleMgr::AsynLoadAllAssts(const std::string& key, std::function<void()> callback,
                                      Progress<BundlePtr> abProgress, Progress<std::vector<AssetPtr>>) {
    AsynLoadAllCore(key, std::move(callback), std::make_shared<Progress<BundlePtr>>(std::move(abProgress)),
                    1);
}

void AssetBundleMgr::AsynLoadAllCore(const std::string& key, std::function<void()> callback,
                                     std::shared_ptr<Progress<BundlePtr>> abProgress, int attempt) {
    const std::vector<std::string>* names = SplitNames(key);
    if (!names || names->size() < 3) {
        // The callback carries no result and also runs for a bad key, an unlisted archive and a
        // load that was given up, so it means finished and not succeeded.
        if (callback)
            callback();
        return;
    }
    const std::string abKey = GetKey(*names);
    auto repeat = [this, key, callback, abProgress](int next) {
        return [this, key, callback, abProgress, next] { AsynLoadAllCore(key, callback, abProgress, next); };
    };
    auto it = dicResData.find(abKey);
    if (it == dicResData.end()) {
        if (IsNotExsit(*names)) {
            if (callback)
                callback();
            return;
        }
        LoadAssetBundle(MakeRecord((*names)[0], (*names)[1]), repeat(attempt), LoadType::Asyn);
        return;
    }
    ResDataPtr record = it->second;
    auto* concrete = dynamic_cast<ResData*>(record.get());
    if (concrete && !concrete->GetMirrorData().empty()) {
        if (callback)
            callback();
        RunNextTask();
        return;
    }
    if (loadingResDatas.count(key) || Busy()) {
        Defer(repeat(attempt));
        return;
    }
    loadingResDatas.insert(key);
    auto progress = std::make_shared<Progress<std::vector<AssetPtr>>>();
    progress->set_sucCallback(
        [this, key, record, callback, abProgress, attempt, repeat](std::vector<AssetPtr> all) {
            loadingResDatas.erase(key);
            // An empty result counts as a miss and is tried again on a later frame, up to the same
            // limit as single assets.
            if (!all.empty()) {
                record->CachAll(all);
                abProgress->max_progress = 1;
                abProgress->UpdateProgress(1);
                if (callback)
                    callback();
            } else if (attempt < kMissingAssetAttempts) {
                NextFrame(repeat(attempt + 1));
            } else if (callback) {
                callback();
            }
            RunNextTask();
        });
    StartRoutine(AsynAssetBundleLoader::LoadAll(record->assetBundle(), progress,
                                                [this, key] { loadingResDatas.erase(key); }));
}

BundlePtr AssetBundleMgr::SyncLoadAssetBundle(const std::string& key, BundleCallback callback) {
    const std::vector<std::string>* names = SplitNames(key);
    // Passes the outcome to the callback and returns it as well, so both ways of using the call
    // see the same archive.
    auto reply = [&](BundlePtr bundle, const std::string& name) {
        if (callback)
            callback(bundle, name);
        return bundle;
    };
    if (!names || names->size() < 3)
        return reply(nullptr, {});
    const std::string abKey = GetKey(*names);
    const std::string name = (*names)[2];
    if (IResData* record = Loaded(abKey))
        return reply(record->assetBundle(), name);
    // An archive still in flight cannot be waited for here. The name tells the two null answers
    // apart: filled in when the archive is being loaded, empty when it is not listed.
    if (IsNotExsit(*names) || loadingResDatas.count(abKey))
        return reply(nullptr, loadingResDatas.count(abKey) ? name : std::string());
    auto fresh = MakeRecord((*names)[0], (*names)[1]);
    LoadAssetBundle(fresh, {}, LoadType::Sync);
    // This is null when the load failed, was paused, or still waits for a dependency in flight.
    return reply(fresh->assetBundle(), name);
}

std::shared_ptr<Progress<BundlePtr>> AssetBundleMgr::AsynLoadAssetBundle(const std::string& key,
                                                                         BundleCallback callback,
                                                                         Progress<BundlePtr> progress) {
    auto box = std::make_shared<Progress<BundlePtr>>(std::move(progress));
    const std::vector<std::string>* names = SplitNames(key);
    if (!names || names->size() < 3) {
        if (callback)
            callback(nullptr, {});
        // Null is returned for a malformed key only; the other ways out return a progress record,
        // even for an unlisted archive.
        return nullptr;
    }
    const std::string abKey = GetKey(*names);
    const std::string name = (*names)[2];
    if (IResData* record = Loaded(abKey)) {
        if (callback)
            callback(record->assetBundle(), name);
        return std::make_shared<Progress<BundlePtr>>(*box);
    }
    if (IsNotExsit(*names)) {
        if (callback)
            callback(nullptr, name);
        box->UpdateProgress(1);
        return std::make_shared<Progress<BundlePtr>>(*box);
    }
    auto fresh = MakeRecord((*names)[0], (*names)[1]);
    // The completion holds fresh, so the record is there to be read even though the caller has no
    // other handle on it.
    LoadAssetBundle(
        fresh,
        [fresh, callback, name] {
            if (callback)
                callback(fresh->assetBundle(), name);
        },
        LoadType::Asyn);
    return std::make_shared<Progress<BundlePtr>>(*box);
}

void AssetBundleMgr::LoadEfFromExtraAB(const std::string& path, const std::string& name,
                                       Engine::Transform* parent,
                                       std::function<void(Engine::GameObject*)> callback) {
    // The parent goes in as a Ref because the routine uses it on a later frame. Archives opened
    // this way are not entered in dicResData, so the disposal methods below do not reach them.
    StartRoutine(AsynAssetBundleLoader::LoadExtra(path, name, Engine::Ref<Engine::Transform>(parent),
                                                  std::move(callback)));
}

// ---------------------------------------------------------------- cache, weights and unloading

std::shared_ptr<IInstanceAsset> AssetBundleMgr::GetInstance(const std::string& resKey) {
    const std::vector<std::string>* names = SplitNames(resKey);
    if (!names || names->size() < 3)
        return nullptr;
    IResData* record = Loaded(GetKey(*names));
    return record ? record->GetInstance((*names)[2]) : nullptr;
}

std::shared_ptr<IInstanceAsset> AssetBundleMgr::CachInstance(const std::string& resKey,
                                                             Engine::GameObject* object, bool inUse) {
    // With inUse false this merely looks the instance up; with true it registers the object under
    // its instance ID and shows it unless it is already in use. The archive must be registered,
    // otherwise the result is null.
    if (!object)
        return nullptr;
    const std::vector<std::string>* names = SplitNames(resKey);
    if (!names || names->size() < 3)
        return nullptr;
    IResData* record = Loaded(GetKey(*names));
    if (!record)
        return nullptr;
    if (!inUse)
        return record->GetInstanceById((*names)[2], object->GetInstanceID());
    auto instance = record->CachInstance((*names)[2], object->GetInstanceID(), object);
    if (instance && !instance->IsUsed())
        instance->Show();
    return instance;
}

void AssetBundleMgr::CachInstance(const std::string& resKey, std::shared_ptr<IInstanceAsset> asset) {
    const std::vector<std::string>* names = SplitNames(resKey);
    if (!names || names->size() < 3)
        return;
    if (IResData* record = Loaded(GetKey(*names)))
        record->CachInstance((*names)[2], std::move(asset));
}

void AssetBundleMgr::SetInUse(const std::string& resKey, Engine::GameObject* object) {
    if (object)
        CachInstance(resKey, object, true);
}

// An object that was not registered before is left alone, since the lookup does not create an
// instance for it.
void AssetBundleMgr::SetNoUse(const std::string& resKey, Engine::GameObject* object) {
    if (!object)
        return;
    if (auto instance = CachInstance(resKey, object, false))
        instance->Hide(true);
}

void AssetBundleMgr::SetNoUse(const std::string& resKey, int count) {
    const std::vector<std::string>* names = SplitNames(resKey);
    if (!names || names->size() < 3)
        return;
    if (IResData* record = Loaded(GetKey(*names)))
        record->ReduceQuote((*names)[2], count);
}

// The weight decides the order in UnloadAssets, where lower values go first. An archive that is
// not registered is ignored.
void AssetBundleMgr::SetWeight(const std::string& abKey, int weight) {
    if (IResData* record = Loaded(abKey))
        record->weight(weight);
}

// Reads the manifest, so the archive need not be loaded. Anything unlisted counts as 0.
float AssetBundleMgr::GetSize(const std::string& resKey) const {
    const std::vector<std::string>* names = SplitNames(resKey);
    if (!names || names->size() < 3 || !mAbdMapData)
        return 0;
    const AbdManifest* record = mAbdMapData->Find((*names)[0], (*names)[1]);
    if (!record)
        return 0;
    auto it = record->lisABMembersData.find((*names)[2]);
    return it == record->lisABMembersData.end() ? 0 : it->second.m_size;
}

const std::vector<std::string>* AssetBundleMgr::GetRelys(const std::string& abKey) const {
    IResData* record = Loaded(abKey);
    return record ? record->GetRelyDatas() : nullptr;
}

const std::vector<std::string>* AssetBundleMgr::GetByRelys(const std::string& abKey) const {
    IResData* record = Loaded(abKey);
    return record ? record->GetByRelyDatas() : nullptr;
}

// Unloads archives from the lowest weight upwards until more than tarSize has been freed, and
// returns the sum. The test is strict: with a target of 10, freeing 4 and then 6 gives 10 and the
// loop still takes the next record. It works on a copied list, so entries can leave dicResData on
// the way.
float AssetBundleMgr::UnloadAssets(float tarSize) {
    if (dicResData.empty())
        return 0;
    std::vector<ResDataPtr> records;
    for (const auto& [key, record] : dicResData)
        records.push_back(record);
    std::stable_sort(records.begin(), records.end(),
                     [](const ResDataPtr& a, const ResDataPtr& b) { return a->weight() < b->weight(); });
    float sum = 0;
    for (const auto& record : records) {
        const float freed = record->Unload();
        if (!record->assetBundle()) {
            auto it = dicResData.find(record->key());
            // The entry is removed only if it is still this same record, as the key may have been
            // registered anew.
            if (it != dicResData.end() && it->second == record)
                dicResData.erase(it);
        }
        if (freed > 0) {
            sum += freed;
            if (sum > tarSize)
                break;
        }
    }
    return sum;
}

// Takes an archive key or a full asset key, as only the first two parts are used. An archive that
// is not registered frees 0.
float AssetBundleMgr::DisposAsset(const std::string& resKey, bool all) {
    const std::vector<std::string>* names = SplitNames(resKey);
    if (!names || names->size() < 2)
        return 0;
    auto it = dicResData.find(GetKey(*names));
    if (it == dicResData.end())
        return 0;
    // Out of the table before the cascade, so a dependant that lists this
    // archive back finds it gone.
    ResDataPtr record = std::move(it->second);
    dicResData.erase(it);
    return record->Dispos(all);
}

// Disposes a view's archive and then those of its dependencies that no registered archive needs
// any longer. A non-empty unloadModel that differs from the record's model stops it. disposed is
// set to true on success and otherwise not written, so the caller must initialise it.
float AssetBundleMgr::DisposView(const std::string& resKey, const std::string& unloadModel, bool& disposed) {
    const std::vector<std::string>* names = SplitNames(resKey);
    if (!names || names->size() < 2)
        return 0;
    auto it = dicResData.find(GetKey(*names));
    if (it == dicResData.end())
        return 0;
    auto* concrete = dynamic_cast<ResData*>(it->second.get());
    if (!unloadModel.empty() && concrete && unloadModel != concrete->model())
        return 0;
    // Copied before the disposal below, because the list is reached through the record that is
    // about to go.
    const std::vector<std::string> relys =
        it->second->GetRelyDatas() ? *it->second->GetRelyDatas() : std::vector<std::string>{};
    float freed = DisposAsset(GetKey(*names), true);
    disposed = true;
    for (const auto& dep : relys) {
        IResData* record = Loaded(dep);
        if (!record || !record->GetByRelyDatas())
            continue;
        bool needed = false;
        // The view itself has already left dicResData and no longer counts as a user. If A and B
        // both depend on D and A was disposed, D stays while B is registered and goes otherwise.
        for (const auto& user : *record->GetByRelyDatas())
            needed = needed || dicResData.count(user) > 0;
        if (!needed)
            freed += DisposAsset(dep, true);
    }
    return freed;
}

void AssetBundleMgr::DisposAll() {
    std::vector<ResDataPtr> records;
    for (const auto& [key, record] : dicResData)
        records.push_back(record);
    // The table is emptied before the first Dispos, so a record that looks up others during its
    // disposal finds none of them.
    dicResData.clear();
    for (const auto& record : records)
        record->Dispos(false);
}

// Goes key by key through DisposAsset, on a copied list because one disposal may remove further
// entries; a key already gone frees 0. The final clear drops what is left, such as records whose
// keys do not split into two parts.
void AssetBundleMgr::DisposAssets() {
    std::vector<std::string> keys;
    for (const auto& [key, record] : dicResData)
        keys.push_back(key);
    for (const auto& key : keys)
        DisposAsset(key, true);
    dicResData.clear();
}

void AssetBundleMgr::DisposLow() {
    std::vector<std::string> targets;
    for (const char* atlas : {"Art.Start_Atlas", "Art.Activity_Atlas"}) {
        targets.push_back(atlas);
        // The dependants are gathered before anything is disposed, since their list belongs to the
        // atlas record.
        if (IResData* record = Loaded(atlas); record && record->GetByRelyDatas())
            targets.insert(targets.end(), record->GetByRelyDatas()->begin(), record->GetByRelyDatas()->end());
    }
    for (const auto& key : targets)
        DisposAsset(key, false);
}

void AssetBundleMgr::DisposStory() {
    std::vector<std::string> keys;
    for (const auto& [key, record] : dicResData) {
        // Matches the text anywhere in the key, unlike the prefix tests of the two methods below.
        if (key.find("Lua.Story") != std::string::npos)
            keys.push_back(key);
    }
    for (const auto& key : keys)
        DisposAsset(key, true);
}

void AssetBundleMgr::DisposLuaArchives() {
    std::vector<std::string> keys;
    for (const auto& [key, record] : dicResData) {
        // rfind with position 0 can match at the start only, which makes it a prefix test.
        if (key.rfind("Lua.", 0) == 0)
            keys.push_back(key);
    }
    for (const auto& key : keys)
        DisposAsset(key, true);
}

// Disposes the archives outside the "Art." and "Lua." groups, then reads the manifest again, which
// also drops their run-time registrations. The callback is passed on to that read and runs when
// the new table is in place.
void AssetBundleMgr::DisposWebAb(std::function<void()> callback) {
    std::vector<std::string> keys;
    for (const auto& [key, record] : dicResData) {
        if (key.rfind("Art.", 0) != 0 && key.rfind("Lua.", 0) != 0)
            keys.push_back(key);
    }
    for (const auto& key : keys) {
        // Registered web archives are keyed by file name; the key is taken whole.
        auto it = dicResData.find(key);
        if (it == dicResData.end())
            continue;
        ResDataPtr record = std::move(it->second);
        dicResData.erase(it);
        record->Dispos(true);
    }
    ResetMapData(std::move(callback));
}

// Binds the material to the shader the engine finds under the same name. If none is found, the
// material keeps the one it has.
void AssetBundleMgr::ReplaceShader(const std::shared_ptr<Engine::Material>& mat) {
    if (!mat || !mat->shader())
        return;
    if (Engine::Shader* shader = Engine::Shader::Find(mat->shader()->name()))
        mat->SetShader(shader);
}

}  // namespace TesselFrameWork
