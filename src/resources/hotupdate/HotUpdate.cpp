/*
 * Brings the resources to the version passed to Initialize. It picks a base manifest (staged,
 * installed or packaged), fetches the target manifest, downloads the archives that differ into a
 * staging tree and then applies that tree. Control runs from Initialize through DownHttpOutput,
 * ManifestStep and OnTargetManifest to GetHotUpdateList; after that job callbacks drive it, and
 * each outcome ends in FinishHotUpdate, which acts once per Initialize. downloaderList holds the
 * archives still waited for, and background_download decides between applying now and leaving the
 * staged files for a later start. Callbacks hold a Ref, since the object may be destroyed before
 * they run.
 */
#include "resources/hotupdate/HotUpdate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/config/AppConfig.h"
#include "core/config/ConfigSetting.h"
#include "core/root/GameCenter.h"
#include "core/script/ViewManagerFace.h"
#include "core/time/TimeTool.h"
#include "core/util/AtomicFile.h"
#include "core/util/UtilTool.h"
#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/text/AsciiCase.h"
#include "platform/time/Time.h"
#include "resources/bundles/AssetBundleMgr.h"
#include "resources/bundles/ResManager.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/files/FileTool.h"
#include "resources/hotupdate/HotUpdateApply.h"
#include "resources/json/JsonUtilityTool.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

using TesselAssetBundle::ConfigSetting;

namespace {

bool EndsWith(const std::string& text, std::string_view suffix) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string Bytes(int64_t bytes) {
    char text[32];
    // 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB".
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// Returns a pointer into the manifest, valid only while that manifest is neither reset nor
// changed; null when there is no manifest or no match. The search goes on past a matching group
// without the archive, so a group listed twice is searched in both places.
const HotUpdate::AbdData* FindEntry(const std::optional<HotUpdate::AbdMapData>& manifest,
                                    const std::string& group, const std::string& abName) {
    if (!manifest)
        return nullptr;
    for (const auto& g : manifest->lisGroupDatas) {
        if (g.m_strGroupName != group)
            continue;
        for (const auto& e : g.lisAbDatas)
            if (e.m_strABName == abName)
                return &e;
    }
    return nullptr;
}

}  // namespace

HotUpdate::HotUpdate() = default;

bool HotUpdate::NeedForceHotUpdate(int32_t updateUnix) {
    // A time of zero or less means at once. Otherwise the update is forced from that server second
    // on: with updateUnix 100 it is optional at 99 and forced at 100.
    return updateUnix <= 0 || force || TimeTool::ServerNowUnix() >= static_cast<int64_t>(updateUnix);
}

void HotUpdate::Dispos() {
    Engine::Object::Destroy(this);
}

void HotUpdate::Update() {
    // Pumps the download manager only while archives are waited for and WebTextrueMgrFields has no
    // current instance.
    if (downloaderList.empty() || WebTextrueMgrFields::Current())
        return;
    if (DownLoaderMgr* downloads = DownLoaderMgr::Current())
        downloads->update();
}

void HotUpdate::OnDestroy() {
    // Cancels nothing. Jobs still running find their Ref empty and skip this object, but go on
    // recording the MD5 and length of their staged files.
    downloaderList.clear();
}

// Staged and installed trees mirror each other: the same relative path names an archive in both,
// and only the folder below the asset path differs.
std::string HotUpdate::StagedPath(const std::string& relative) const {
    return appAssetPath + "/" + ConfigSetting::CLIENT_TEMP_FOLDER + "/" + UtilTool::AppPlatform() + "/" +
           relative;
}

std::string HotUpdate::InstalledPath(const std::string& relative) const {
    return appAssetPath + "/" + ConfigSetting::CLIENT_ASSET_FOLDER + "/" + UtilTool::AppPlatform() + "/" +
           relative;
}

std::string HotUpdate::GetDownloadPath(const std::string& filePath, bool output,
                                       const std::string& version) const {
    std::string path = filePath;
    // Without a version neither the folder nor the file name carries a suffix.
    if (version.empty())
        return hotUpdateWWW + UtilTool::AppPlatform() + "/" + path;
    if (output) {
        // Takes out each ".txt", wherever it stands, so that the version lands before the
        // extension. With version "1.2", "list.txt" becomes "list-1.2.txt" in the folder
        // "<platform>-1.2".
        for (std::size_t at; (at = path.find(".txt")) != std::string::npos;)
            path.erase(at, 4);
        path += "-" + version;
        if (!EndsWith(path, ".txt"))
            path += ".txt";
    }
    std::string url = hotUpdateWWW + UtilTool::AppPlatform() + "-" + version + "/" + path;
    // Archives get the version at the very end: "Art/Hero" with "1.2" is fetched as
    // "<platform>-1.2/Art/Hero-1.2".
    if (!output)
        url += "-" + version;
    return url;
}

std::string HotUpdate::GetDownloadFilePath(const std::string& groupName, const std::string& abName,
                                           const std::string& fileName) {
    std::string path = groupName + "/" + abName;
    // Archives are addressed without a file name, which gives "group/abName".
    if (!fileName.empty())
        path += "/" + fileName;
    return path;
}

std::string HotUpdate::GetDownloadPath(const std::string& groupName, const std::string& abName,
                                       const std::string& fileName, const std::string& version) const {
    return GetDownloadPath(GetDownloadFilePath(groupName, abName, fileName), false, version);
}

void HotUpdate::Initialize(std::function<void()> callback, const std::string& downLoadWWW,
                           const std::string& version, int32_t updateTime, const std::string& md5) {
    appAssetPath = Slashes(UtilTool::AppAssetPath());
    localOutput.reset();
    downloadCallback = std::move(callback);
    hotUpdateWWW = downLoadWWW;
    // GetDownloadPath appends the platform directly, so the base has to end in a slash.
    if (hotUpdateWWW.empty() || hotUpdateWWW.back() != '/')
        hotUpdateWWW += '/';
    hotUpdateVersion = version;
    force_at = updateTime;
    output_md5 = Engine::AsciiLower(md5);
    finished_ = false;
    Engine::Logger::Instance().Info("HotUpdate: content base " + hotUpdateWWW + ", version " + version);
    const std::string current = AppConfig::version().value_or("");
    // Stays true when the comparison throws, so a version that cannot be compared still leads to
    // an update unless KeepsResVersion refuses it below.
    bool differs = true;
    try {
        differs = AppConfig::CompareResVersion(hotUpdateVersion, current, false);
    } catch (const std::exception&) {
        Engine::Logger::Instance().Warning("hot update: \"" + version + "\" is not a version");
    }
    if (differs && !AppConfig::KeepsResVersion(hotUpdateVersion)) {
        // Installed, it would be deleted again by the archive manager's next read.
        Engine::Logger::Instance().Warning("hot update: " + hotUpdateVersion +
                                           " does not suit this app; the installed resources are used");
        differs = false;
    }
    if (differs)
        DownHttpOutput();
    else
        FinishHotUpdate(false);
}

// Chooses what the target is compared with. A staged manifest of another version serves as the
// base, one of the wanted version is applied if its archives are complete, and otherwise the
// installed manifest is tried and then the packaged one.
void HotUpdate::DownHttpOutput() {
    const std::string staged = StagedPath(GetOutPutTxtName());
    if (FileTool::IsExsitFile(staged))
        localOutput = HotUpdateApply::ReadManifestFile(staged);
    if (localOutput) {
        bool differs = true;
        try {
            differs = AppConfig::CompareResVersion(hotUpdateVersion, localOutput->m_strVersion, false);
        } catch (const std::exception&) {
        }
        if (differs) {
            ManifestStep();
            return;
        }
        if (HotUpdateApply::StagedComplete(appAssetPath, *localOutput)) {
            // Staged completely by an earlier run: applied without any download.
            Engine::Logger::Instance().Info("hot update: applying the staged resources " +
                                            localOutput->m_strVersion);
            // FinishHotUpdate applies httpOutput, so the staged manifest takes the place of a
            // downloaded one.
            httpOutput = localOutput;
            FinishHotUpdate(true);
            return;
        }
        // What is missing is worked out against the installed resources.
        Engine::Logger::Instance().Warning("hot update: the staged resources " + localOutput->m_strVersion +
                                           " are incomplete; the missing archives are downloaded");
        // Kept as the base, it would be compared with a target of the same version, and archives
        // missing from the staging tree could pass as unchanged.
        localOutput.reset();
    }
    localOutput = HotUpdateApply::ReadManifestFile(InstalledPath(GetOutPutTxtName()));
    if (localOutput) {
        ManifestStep();
        return;
    }
    const std::string packaged =
        UtilTool::AppStreamingAssetsPath() + UtilTool::AppPlatform() + "/" + GetOutPutTxtName();
    // The packaged manifest is read asynchronously and goes to apkOutput, not localOutput. If
    // reading fails the update goes on without a base, and IsNeedDownLoad then treats each archive
    // as a candidate.
    Engine::Ref<HotUpdate> self(this);
    StartRoutine(FileTool::WebReadStr(
        packaged,
        [self](const std::string& text) {
            if (HotUpdate* live = self.Get()) {
                live->apkOutput = HotUpdateApply::ReadManifest(text, "the packaged manifest");
                live->ManifestStep();
            }
        },
        [self] {
            if (HotUpdate* live = self.Get())
                live->ManifestStep();
        }));
}

void HotUpdate::ManifestStep() {
    const std::string local = StagedPath(GetServerTxtName());
    // Without an MD5 there is nothing to check a staged copy against, so the manifest is fetched
    // again.
    bool needDownload = true;
    if (!output_md5.empty()) {
        std::string path = local;
        int64_t length = 0;
        needDownload = !DownLoaderMgr::IsDownLoad(path, output_md5, length, false);
    }
    Engine::Ref<HotUpdate> self(this);
    // When the update is not yet due, the caller's callback runs now and the downloads go on
    // behind it. FinishHotUpdate later sees background_download and leaves the installed files
    // alone.
    if (!NeedForceHotUpdate(force_at)) {
        background_download = true;
        Engine::Logger::Instance().Info("hot update: " + hotUpdateVersion +
                                        " downloads in the background; it is applied on a later start");
        // Moved out and cleared before the call, so it cannot run twice. The callback may destroy
        // this object, hence the Ref check before any member is used again.
        std::function<void()> callback = std::move(downloadCallback);
        downloadCallback = nullptr;
        if (callback)
            callback();
        if (!self.Get())
            return;
    }
    if (!needDownload) {
        OnTargetManifest();
        return;
    }
    DownLoaderMgr* downloads = DownLoaderMgr::Find(gameObject());
    if (!downloads) {
        Engine::Logger::Instance().Error("hot update: no download manager");
        // No target manifest has been read at this point, so nothing is applied; in the foreground
        // the caller still gets its callback through Continue.
        FinishHotUpdate(true);
        return;
    }
    auto job = DownLoaderMgr::DownloaderPool().PutOut();
    const std::string md5 = output_md5;
    // The MD5 record gets the length reached while data arrives and 1 at completion. Path and MD5
    // are captured by value, so the record is kept up even when this object is gone.
    job->SetData(
        GetDownloadPath(GetOutPutTxtName(), true, hotUpdateVersion), local, md5, 0, nullptr,
        [self, local, md5](bool now) {
            if (now)
                DownLoaderMgr::WriteMd5(local, md5, 1);
            if (HotUpdate* live = self.Get())
                live->OnTargetManifest();
        },
        true, [local, md5](int64_t length) { DownLoaderMgr::WriteMd5(local, md5, length); }, RetryLimit());
    job->onDropped = [self](const std::string& reason) {
        if (HotUpdate* live = self.Get())
            live->Abandon("the manifest of " + live->hotUpdateVersion + " cannot be downloaded (" + reason +
                          ")");
    };
    downloads->AddDownLoadQueue(job);
}

void HotUpdate::Abandon(const std::string& why) {
    // Several jobs may be dropped one after another; only the first ends the update.
    if (finished_)
        return;
    Engine::Logger::Instance().Error("hot update: " + why +
                                     "; nothing is updated, the installed resources are used");
    // Jobs still running finish into the staging tree for a later update; this
    // one no longer waits for them.
    for (const auto& [path, job] : downloaderList)
        job->onDropped = nullptr;
    // With the list empty, a late OnArchiveDone finds nothing to erase and returns before it can
    // touch the totals or finish again.
    downloaderList.clear();
    written_.clear();
    // Must precede FinishHotUpdate(true), which would otherwise apply a manifest whose archives
    // have not all arrived.
    httpOutput.reset();
    FinishHotUpdate(true);
}

// Runs once the target manifest is staged. A differing version inside it is only logged, and the
// manifest's own version is the one recorded later.
void HotUpdate::OnTargetManifest() {
    httpOutput = HotUpdateApply::ReadManifestFile(StagedPath(GetServerTxtName()));
    if (!httpOutput)
        Engine::Logger::Instance().Error("hot update: the manifest of " + hotUpdateVersion +
                                         " cannot be read; nothing is updated");
    else if (httpOutput->m_strVersion != hotUpdateVersion)
        Engine::Logger::Instance().Warning("hot update: the manifest of " + hotUpdateVersion + " says " +
                                           httpOutput->m_strVersion);
    GetHotUpdateList();
    // Covers an unreadable manifest, where FinishHotUpdate applies nothing, as well as archives
    // that are all staged or unchanged, where it applies the manifest at once.
    if (downloaderList.empty()) {
        FinishHotUpdate(true);
        return;
    }
    startedAt_ = Engine::Time::RealtimeSinceStartup();
    Engine::Logger::Instance().Info("hot update: " + std::to_string(downloaderList.size()) +
                                    (downloaderList.size() == 1 ? " archive, " : " archives, ") +
                                    Bytes(totalBytes_) + " to download");
}

// Rebuilds the job list and byte totals from the target manifest. The result tells whether an
// archive needs downloading, which is not the same as a job having been queued; OnTargetManifest
// therefore looks at downloaderList.
bool HotUpdate::GetHotUpdateList() {
    downloaderList.clear();
    written_.clear();
    totalBytes_ = 0;
    finishedBytes_ = 0;
    if (!httpOutput || httpOutput->lisGroupDatas.empty())
        return false;
    bool queued = false;
    // A job may complete while later archives are still being examined. The flag stops
    // OnArchiveDone from taking a briefly empty list for the end; OnTargetManifest checks the list
    // once the loop is over.
    building_ = true;
    for (auto& group : httpOutput->lisGroupDatas) {
        if (group.lisAbDatas.empty()) {
            // A group the target lists without archives has its staged folder removed, so
            // leftovers are not kept.
            FileTool::DeleteFolders(StagedPath(group.m_strGroupName));
            continue;
        }
        for (auto& entry : group.lisAbDatas) {
            if (entry.lisABMembersData.empty())
                continue;
            int64_t length = 0;
            if (IsNeedDownLoad(group, entry.m_strABName, entry, hotUpdateWWW, length))
                queued = true;
        }
    }
    building_ = false;
    return queued;
}

bool HotUpdate::IsNeedDownLoad(AbdGroupData& groupData, const std::string& abName, AbdData& abData,
                               const std::string&, int64_t& fileLength) {
    const std::string& group = groupData.m_strGroupName;
    // The staged or installed manifest goes before the packaged one; an archive missing there is
    // still looked up in apkOutput below.
    const std::optional<AbdMapData>& reference = localOutput ? localOutput : apkOutput;
    const AbdData* found = FindEntry(reference, group, abName);
    if (!found)
        found = FindEntry(apkOutput, group, abName);
    // An archive is a candidate when there is no base, when the base does not list it or when its
    // MD5 differs. With equal MD5s, a copy that did not come with the package is still checked for
    // damage.
    bool candidate = !reference || !found || found->m_damageMD5 != abData.m_damageMD5;
    if (!candidate && found->m_resVersion != AppConfig::apkVersion) {
        AbdData old = *found;
        candidate = old.IsDamage();
    }
    const std::string relative = GetDownloadFilePath(group, abName);
    // An archive the packaged copy cannot stand in for and that is not
    // installed is fetched whatever the base manifest says.
    if (!candidate && abData.m_resVersion != AppConfig::apkVersion &&
        !FileTool::IsExsitFile(Slashes(InstalledPath(relative))))
        candidate = true;
    const std::string local = StagedPath(relative);
    const std::string md5 = Engine::AsciiLower(abData.m_damageMD5);
    bool need = false;
    if (candidate) {
        // A candidate may already lie complete in the staging tree from an interrupted run. It is
        // then not downloaded again, and applying picks it up from there.
        std::string path = local;
        need = !DownLoaderMgr::IsDownLoad(path, md5, fileLength, false);
    }
    // abData belongs to httpOutput, so the path set here travels with the manifest that is applied
    // or staged. Entries of the package's own version keep the path they came with.
    if (abData.m_resVersion != AppConfig::apkVersion) {
        const std::string installed = Slashes(InstalledPath(relative));
        if (need || FileTool::IsExsitFile(installed))
            abData.m_strABPath = installed;
        else
            return need;
    }
    if (!need)
        return false;
    DownLoaderMgr* downloads = DownLoaderMgr::Find(gameObject());
    // The staged path identifies a job, so an archive listed twice is queued and counted once.
    if (!downloads || downloaderList.count(local))
        return need;
    auto job = DownLoaderMgr::DownloaderPool().PutOut();
    Engine::Ref<HotUpdate> self(this);
    // The URL uses the version the entry names, not hotUpdateVersion, so one update can draw
    // archives from several version folders.
    job->SetData(
        GetDownloadPath(relative, false, abData.m_resVersion), local, md5, fileLength, nullptr,
        [self, group, abName, local, md5](bool now) {
            if (HotUpdate* live = self.Get())
                live->OnArchiveDone(group, abName, local, md5, now);
        },
        true,
        [self, local, md5](int64_t length) {
            DownLoaderMgr::WriteMd5(local, md5, length);
            if (HotUpdate* live = self.Get()) {
                live->written_[local] = length;
                live->ReportProgress(false);
            }
        },
        RetryLimit());
    job->onDropped = [self, relative](const std::string& reason) {
        if (HotUpdate* live = self.Get())
            live->Abandon("the archive " + relative + " of " + live->hotUpdateVersion +
                          " cannot be downloaded (" + reason + ")");
    };
    // Registered before queuing: if the job completes at once, OnArchiveDone must find its entry,
    // or the archive would be waited for without end.
    downloaderList[local] = job;
    written_[local] = 0;
    // A negative size in the manifest counts as zero.
    totalBytes_ += std::max<int64_t>(0, abData.m_size);
    downloads->AddDownLoadQueue(job);
    return need;
}

// Finished archives count with their file size and running ones with the last length reported. The
// result can exceed totalBytes_, because that sum comes from sizes in the manifest; ReportProgress
// caps it.
int64_t HotUpdate::DoneBytes() const {
    int64_t done = finishedBytes_;
    for (const auto& [path, bytes] : written_)
        done += bytes;
    return std::min(done, std::max(totalBytes_, done));
}

void HotUpdate::ReportProgress(bool force) {
    // Also guards the division by totalBytes_ below.
    if (totalBytes_ <= 0)
        return;
    const double now = Engine::Time::RealtimeSinceStartup();
    // At most one line per quarter second unless forced; a negative lastReport_ means that nothing
    // has been reported yet.
    if (!force && lastReport_ >= 0 && now - lastReport_ < 0.25)
        return;
    lastReport_ = now;
    // The cap keeps the bar within its width. More than 24 filled cells would make the remainder
    // negative, and the cast would turn it into a huge count. 5 of 20 MB gives 5 * 24 / 20 = 6
    // cells filled and 18 open.
    const int64_t done = std::min(DoneBytes(), totalBytes_);
    constexpr int kWidth = 24;
    const int filled =
        static_cast<int>(static_cast<double>(done) * kWidth / static_cast<double>(totalBytes_));
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '-');
    // The rate is the average since startedAt_, not the current speed; in the first millisecond
    // "-" stands in for it.
    const double seconds = now - startedAt_;
    const std::string rate =
        seconds > 0.001 ? Bytes(static_cast<int64_t>(static_cast<double>(done) / seconds)) + "/s" : "-";
    Engine::Logger::Instance().Info("hot update: [" + bar + "] " + Bytes(done) + " / " + Bytes(totalBytes_) +
                                    " at " + rate);
}

void HotUpdate::OnArchiveDone(const std::string& group, const std::string& abName,
                              const std::string& localPath, const std::string& md5, bool now) {
    if (now) {
        DownLoaderMgr::WriteMd5(localPath, md5, 1);
        // These bundles are disposed by their dotted name, for example "Art.UI_Atlas.UI_Atlas",
        // when the new file arrives; Start_Atlas is left alone.
        if (group == "Art" && (EndsWith(abName, "Atlas") || EndsWith(abName, "Fonts")) &&
            abName != "Start_Atlas") {
            GameCenter* root = GameCenter::Existing();
            if (root && root->mResManager && root->mResManager->bundleMgr)
                root->mResManager->bundleMgr->DisposAsset("Art." + abName + "." + abName, false);
        }
        if (LoadingViewFace* view = ViewManagerFace::Current().loadingView)
            view->AddSlider(0.001f);
    }
    // An already complete file (`now` false) counts as arrived too: waiting for
    // it would hold the update for ever.
    if (!downloaderList.erase(localPath))
        return;
    // Moves the archive from the running to the finished bytes. Erasing its written_ entry is
    // needed so that DoneBytes does not count it twice. A size of zero or less adds nothing.
    finishedBytes_ += FileTool::GetFileSize(localPath) > 0 ? FileTool::GetFileSize(localPath) : 0;
    written_.erase(localPath);
    ReportProgress(true);
    if (downloaderList.empty() && !building_)
        FinishHotUpdate(true);
}

// Ends the update and does so only once, as finished_ is set before anything else happens. With
// write true the target manifest is applied, or staged in background mode; with false at most its
// version is taken over.
void HotUpdate::FinishHotUpdate(bool write) {
    if (finished_)
        return;
    finished_ = true;
    force = false;
    // The game is already running on the installed files, so only the manifest is written, beside
    // the staged archives. DownHttpOutput finds it on the next start. The callback has run in
    // ManifestStep, so Continue is not called.
    if (background_download) {
        if (write && httpOutput) {
            std::string error;
            if (AtomicFile::Write(StagedPath(GetOutPutTxtName()), JsonUtilityTool::ToStr(*httpOutput), true,
                                  &error, true))
                Engine::Logger::Instance().Info("hot update: " + httpOutput->m_strVersion +
                                                " staged; it is applied on the next start");
            else
                Engine::Logger::Instance().Error("hot update: cannot stage the manifest: " + error);
        }
        return;
    }
    if (!httpOutput) {
        if (localOutput)
            AppConfig::set_version(localOutput->m_strVersion);
    } else if (write) {
        // The version changes only after Apply succeeds, so a failed install is not recorded as
        // the current one.
        const HotUpdateApply::Result result = HotUpdateApply::Apply(appAssetPath, *httpOutput);
        if (result.ok) {
            AppConfig::set_version(httpOutput->m_strVersion);
            Engine::Logger::Instance().Info("hot update: resources " + httpOutput->m_strVersion +
                                            " installed");
        } else {
            // The installed manifest decides the version; the staging tree stays
            // for the next start.
            Engine::Logger::Instance().Error("hot update: " + httpOutput->m_strVersion +
                                             " was not installed; the next start tries again");
            if (result.storageFull)
                DownLoaderMgr::LowDiskSpaceWarning();
        }
    } else {
        AppConfig::set_version(httpOutput->m_strVersion);
    }
    Continue();
}

void HotUpdate::Continue() {
    Engine::Ref<HotUpdate> self(this);
    // Runs after the resource manager's Init, or directly when there is none. The callback is
    // moved out before Dispos because it is stored in the object being destroyed, and no member is
    // touched after that.
    auto done = [self] {
        HotUpdate* live = self.Get();
        if (!live)
            return;
        std::function<void()> callback = std::move(live->downloadCallback);
        live->downloadCallback = nullptr;
        live->Dispos();
        if (callback)
            callback();
    };
    GameCenter* root = GameCenter::Existing();
    if (root && root->mResManager)
        root->mResManager->Init(done);
    else
        done();
}

// Drops the installed manifest when its version does not fit this app. Only the manifest is
// deleted, not the archives; DownHttpOutput then no longer finds it and, unless a staged one
// exists, turns to the packaged manifest.
void HotUpdate::IsOldApkRes() {
    const std::string installed = InstalledPath(GetOutPutTxtName());
    const auto manifest = HotUpdateApply::ReadManifestFile(installed);
    // Stays false when the manifest is missing or unreadable or its version cannot be compared, so
    // nothing is deleted in doubt.
    bool old = false;
    if (manifest) {
        try {
            old = !AppConfig::CompareApkVersion(manifest->m_strVersion);
        } catch (const std::exception&) {
        }
    }
    if (old) {
        FileTool::DeleteFile(installed);
        AppConfig::set_version(AppConfig::apkVersion);
        Engine::Logger::Instance().Error("删除旧包的资源");
    } else {
        Engine::Logger::Instance().Error("当前是最新的包");
    }
}

}  // namespace TesselFrameWork
