/*
 * Chooses the user's language, saves that choice, and fetches, unpacks and runs the downloadable
 * language pack. A language is resolved on first request from the saved number, else from the
 * system, and each selection passes through SetLanguage so that language and key stay in step. The
 * pack goes from Fetch to Unpack to Deliver; a failed unpack goes through Restart back to Fetch
 * with a higher count. Pack scripts run at once if the script VM is open, otherwise from its open
 * hook. Callbacks that arrive later look the manager up again instead of holding a pointer to it.
 */
#include "core/language/LanguageManager.h"

#include <charconv>
#include <filesystem>
#include <utility>

#include "core/paths/SafePath.h"
#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "core/singleton/SingletonMono.h"
#include "core/strings/StringExtension.h"
#include "core/util/AtomicFile.h"
#include "core/util/UtilTool.h"
#include "platform/file/ReadFile.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

struct KeyRow {
    LanguageManager::Lang language;
    const char* key;
};
// Searched in both directions, so languages and keys must each be unique. A language without a row
// falls back to English.
constexpr KeyRow kKeys[] = {
    {Engine::SystemLanguage::English, "en-US"}, {Engine::SystemLanguage::French, "fr-FR"},
    {Engine::SystemLanguage::German, "de-DE"},  {Engine::SystemLanguage::Portuguese, "pt-PT"},
    {Engine::SystemLanguage::Spanish, "es-ES"},
};

LanguageManager::PackServices& PackServicesSlot() {
    // A function-local static is built on first use, so services can be installed even during
    // static initialization of another source file.
    static LanguageManager::PackServices services;
    return services;
}

// The engine's reset gives the next request a fresh manager, as a new process would.
const bool kResetHook = [] {
    Engine::Application::AddResetHook([] { LanguageManager::Forget(); });
    return true;
}();

// Prefers the manager held by the game root and falls back to the singleton. The result can be
// null, so callers test it.
LuaManager* Host() {
    if (GameCenter* root = GameCenter::Existing())
        if (LuaManager* host = root->mLuaManager())
            return host;
    return SingletonMono<LuaManager>::Existing();
}

std::filesystem::path DataRoot() {
    return std::filesystem::path(UtilTool::AppAssetPath());
}

std::string FolderPath() {
    return (DataRoot() / LanguageManager::kPackFolder).string();
}

std::string ZipPath() {
    return (DataRoot() / LanguageManager::kPackRelativePath).string();
}

}  // namespace

void LanguageManager::SetPackServices(PackServices services) {
    PackServicesSlot() = std::move(services);
}

const LanguageManager::PackServices& LanguageManager::Services() {
    return PackServicesSlot();
}

std::string LanguageManager::KeyOf(Lang language) {
    for (const KeyRow& row : kKeys)
        if (row.language == language)
            return row.key;
    return "en-US";
}

LanguageManager::Lang LanguageManager::LanguageOfKey(const std::string& key) {
    for (const KeyRow& row : kKeys)
        if (key == row.key)
            return row.language;
    return Lang::English;
}

// Accepts only a text that is entirely one int32 number: "10" gives 10, while "10" followed by a
// newline, " 10", "+10" and out-of-range numbers give nothing.
std::optional<int32_t> LanguageManager::ReadSavedNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    int32_t number = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, number);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return number;
}

LanguageManager::LanguageManager() {
    (void)kResetHook;
}

void LanguageManager::Forget() {
    Retire();
    initialized = false;
}

// Selecting a language: one that is not open becomes English; one without a
// key selects English as well.
void LanguageManager::SetLanguage(Lang value) {
    Engine::Logger& log = Engine::Logger::Instance();
    log.Info(std::string("设置用户的语言:") + Engine::SystemLanguageName(value));
    _language = value;
    // The key is derived after this fallback, so it belongs to the language really selected and
    // not to the one asked for.
    if (!openLanguages.count(value)) {
        log.Error(std::string("当前语言没有打开, ") + Engine::SystemLanguageName(value));
        _language = Lang::English;
    }
    ExcuteLanguageKey();
}

void LanguageManager::ExcuteLanguageKey() {
    for (const KeyRow& row : kKeys)
        if (row.language == _language) {
            language_Key = row.key;
            return;
        }
    // Reached when the selected language has no row. SetLanguage calls back into this method, but
    // English has a row, so the recursion ends after one round.
    SetLanguage(Lang::English);
    language_Key = "en-US";
}

LanguageManager::Lang LanguageManager::GetLanguage() {
    // Unknown marks a language not yet resolved; any other value is returned without reading the
    // file again.
    if (_language != Lang::Unknown)
        return _language;
    std::string text;
    const std::filesystem::path saved = DataRoot() / languageRelativePath;
    bool chosen = false;
    if (Engine::ReadWholeFile(saved, text) == Engine::ReadStatus::Ok)
        if (std::optional<int32_t> number = ReadSavedNumber(text)) {
            // The number is not checked here: one that names no open language becomes English in
            // SetLanguage. It still counts as chosen, so the system language is not consulted.
            SetLanguage(static_cast<Lang>(*number));
            chosen = true;
        }
    if (!chosen)
        SetLanguage(Engine::Application::systemLanguage());
    return _language;
}

std::string LanguageManager::GetLanguageName() const {
    return Engine::SystemLanguageName(_language);
}

bool LanguageManager::ChangeLanguage(Lang targetLanguage) {
    // Unlike SetLanguage, a language that is not open is refused and the current one stays. The
    // change is not written to disk; that takes SaveLanguage.
    if (!openLanguages.count(targetLanguage))
        return false;
    SetLanguage(targetLanguage);
    return true;
}

void LanguageManager::SaveLanguage() {
    const std::filesystem::path path = DataRoot() / languageRelativePath;
    std::string error;
    // The folder is made first: the choice is saved even before any pack came.
    if (!AtomicFile::Write(path, std::to_string(static_cast<int32_t>(_language)), true, &error))
        Engine::Logger::Instance().Error("cannot save the language choice " + path.string() + ": " + error);
}

void LanguageManager::OpenLanguage(const std::string& key) {
    // An unknown key maps to English and therefore opens English. Opening a language twice leaves
    // the existing entry as it is.
    openLanguages.emplace(LanguageOfKey(key), 1);
}

void LanguageManager::InitLags() {
    // Called for its side effect: _language must be resolved before the texts are picked.
    GetLanguage();
    lags.clear();
    if (_language == Lang::Portuguese) {
        lags["lag_new_version"] = "Nova versão";
        lags["lag_OK"] = "OK";
        lags["lag_new_version_content"] =
            "Esta versão está desatualizada. Acesse sua loja de aplicativos para baixar a versão mais "
            "recente.";
    } else {
        // Every language other than Portuguese gets the English texts.
        lags["lag_new_version"] = "New Version";
        lags["lag_OK"] = "OK";
        lags["lag_new_version_content"] =
            "This version is out of date. Please go to your app store to download the newest version.";
    }
}

std::optional<std::string> LanguageManager::GetLag(const std::string& lagKey) const {
    auto found = lags.find(lagKey);
    if (found == lags.end())
        return std::nullopt;
    return found->second;
}

// ---------------------------------------------------------------- the pack

void LanguageManager::BackgroundDownload(const std::string& url, const std::string& md5,
                                         std::function<void()> callback) {
    Fetch(url, md5, std::move(callback), 0);
}

void LanguageManager::Fetch(const std::string& url, const std::string& md5, std::function<void()> callback,
                            int restarts) {
    // This hash ends the fetch early: nothing is downloaded or unpacked, but the callback still
    // runs so that the caller can go on.
    if (md5 == apkLanguageMd5) {
        Engine::Logger::Instance().Error("服务器语言包的md5空异常");
        if (callback)
            callback();
        return;
    }
    const PackServices& services = Services();
    // All three services are needed to go further. The callback is not called on this path.
    if (!services.isUnpacked || !services.unpack || !services.download) {
        Engine::Logger::Instance().Warning("language pack: no downloads installed; " + url + " not fetched");
        return;
    }
    const std::string zip = ZipPath();
    const std::string folder = FolderPath();
    // A pack already unpacked for this hash skips the download but still passes through unpack,
    // which supplies the file list that Deliver needs.
    if (services.isUnpacked(zip, folder, md5)) {
        Unpack(url, md5, std::move(callback), restarts, false);
        return;
    }
    Engine::Logger::Instance().Info("language pack: downloading " + url);
    // The lambda may run after this call has returned, so it captures copies of the strings and
    // the callback.
    services.download(url, zip, md5, [url, md5, callback, restarts, zip, folder](bool newlyDownloaded) {
        LanguageManager* self = Instance();
        if (!self)
            return;
        // The marker is written only for a fresh download, and before Unpack starts.
        if (newlyDownloaded && Services().writeMarker)
            Services().writeMarker(zip, folder, md5);
        self->Unpack(url, md5, callback, restarts, true);
    });
}

void LanguageManager::Unpack(const std::string& url, const std::string& md5, std::function<void()> callback,
                             int restarts, bool logFailure) {
    Services().unpack(
        ZipPath(), FolderPath(), md5,
        [callback](const FileList& files) {
            // The manager may have been replaced or removed while unpacking ran, so the current
            // one is looked up here.
            if (LanguageManager* self = Instance())
                self->Deliver(files, callback);
        },
        [url, md5, callback, restarts, logFailure](const std::string& error) {
            // The extra error is logged only after the download route; a failure of the already
            // unpacked pack gives just the warning below.
            if (logFailure)
                Engine::Logger::Instance().Error("解压语言包失败");
            Engine::Logger::Instance().Warning("language pack: unpacking failed: " + error);
            if (LanguageManager* self = Instance())
                self->Restart(url, md5, callback, restarts);
        });
}

// A failed unpack removed the marker and the zip: the fetch starts over and
// downloads the pack again (the download manager is told to forget it), a
// bounded number of times.
void LanguageManager::Restart(const std::string& url, const std::string& md5, std::function<void()> callback,
                              int restarts) {
    // The count starts at 0, so kMaxPackRestarts restarts allow one more attempt than that.
    // Arriving here with restarts at 2 would report 3 failures. The callback is not called after
    // giving up.
    if (restarts >= kMaxPackRestarts) {
        Engine::Logger::Instance().Error("language pack: " + url + " failed to unpack " +
                                         std::to_string(restarts + 1) + " times; given up for this run");
        return;
    }
    // Must come before the new Fetch, so that the download manager does not treat the old zip as
    // already fetched.
    if (Services().forgetDownload)
        Services().forgetDownload(ZipPath());
    Fetch(url, md5, std::move(callback), restarts + 1);
}

void LanguageManager::Deliver(const FileList& files, const std::function<void()>& callback) {
    Engine::Logger::Instance().Info("language pack: unpacked (" + std::to_string(files.size()) + " files)");
    LuaManager* host = Host();
    // Scripts can run only in an open VM. Without any host the files are not run, yet the callback
    // below is still called.
    if (host && host->openLuaVM) {
        RequirLanguages(files);
    } else if (host) {
        // The list is copied into the hook because the reference ends with this call. Assigning
        // replaces any hook set earlier, and the callback below does not wait for this one.
        host->onOpenFunc = [files] {
            if (LanguageManager* self = Instance())
                self->RequirLanguages(files);
        };
    }
    if (callback)
        callback();
}

void LanguageManager::RequirLanguages(const std::optional<FileList>& filesPath) {
    LuaManager* host = Host();
    const std::filesystem::path folder = DataRoot() / kPackFolder;
    // An absent list skips the loading and goes straight to the language initialization.
    if (filesPath) {
        for (const std::string& path : *filesPath) {
            const std::string chunkName = std::string("Language/") + UtilTool::GetFileName(path);
            // Files that are not Lua scripts are passed over silently, as is everything when no
            // script state is available.
            if (!StringExtension::StrEndsWith(chunkName, ".lua") || !host || !host->Lua())
                continue;
            // Only files of the unpacked pack run: inside the data directory's "Language" folder.
            if (!SafePath::IsUnder(folder, path)) {
                Engine::Logger::Instance().Error("language file refused: " + path +
                                                 " (not under the Language folder)");
                continue;
            }
            std::string bytes;
            if (Engine::ReadWholeFile(path, bytes) != Engine::ReadStatus::Ok) {
                Engine::Logger::Instance().Error("language file unreadable: " + path);
                // One refused or unreadable file does not stop the rest from loading.
                continue;
            }
            host->RunBytes(bytes, chunkName);
        }
    }
    // Runs after the loop so that the pack's scripts are loaded first. The table is passed as the
    // first argument, as a Lua method call with ":" would do.
    if (host && host->Lua())
        host->CallFunction("LanguageSetting.InitLanguageType", host->GetTable("LanguageSetting"));
    // Set on every call, even when no file was run.
    isRequired = true;
}

}  // namespace TesselFrameWork
