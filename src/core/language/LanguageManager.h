// The language manager: the chosen language and its key, the languages the
// server opened, the built-in texts needed before a pack is there, the saved
// choice ("Language/LanguageSeting.txt" under the data directory), and the
// language pack: fetched ("Language/Languages.zip"), unpacked into
// "Language/" and its Lua files run in the script state, which defines the
// table `LanguageSetting` the texts are read through.
//
// The downloads and the unpacking belong to the resources layer, which
// installs them (SetPackServices); without them a pack is not fetched.
//
// One instance per process (kept across restarts of the app). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/singleton/Singleton.h"
#include "platform/app/Application.h"

namespace TesselFrameWork {

class LanguageManager : public Singleton<LanguageManager> {
  public:
    using Lang = Engine::SystemLanguage;
    using FileList = std::vector<std::string>;

    static constexpr const char* languageRelativePath = "Language/LanguageSeting.txt";
    static constexpr const char* kPackRelativePath = "Language/Languages.zip";
    static constexpr const char* kPackFolder = "Language";
    // How often one fetch starts over after its pack failed to unpack; every
    // restart downloads the pack afresh.
    static constexpr int kMaxPackRestarts = 3;

    // What the pack needs of the resources layer (downloads and zip packs).
    struct PackServices {
        // Whether the unzip marker of `md5` is in `folder`.
        std::function<bool(const std::string& zip, const std::string& folder, const std::string& md5)>
            isUnpacked;
        // Unpacks `zip` into `folder` (or only lists it when the marker is
        // there and the zip is gone); one of the two callbacks, on the main thread.
        std::function<void(const std::string& zip, const std::string& folder, const std::string& md5,
                           std::function<void(const FileList&)> done,
                           std::function<void(const std::string& error)> failed)>
            unpack;
        // Queues the download of `url` to `zip`; `done(newlyDownloaded)` on
        // success (false: the file was already fetched in this run).
        std::function<void(const std::string& url, const std::string& zip, const std::string& md5,
                           std::function<void(bool)> done)>
            download;
        // Writes the unzip marker of `md5` (length value 1).
        std::function<void(const std::string& zip, const std::string& folder, const std::string& md5)>
            writeMarker;
        // Forgets that `zip` was downloaded in this run, so the next download fetches it.
        std::function<void(const std::string& zip)> forgetDownload;
    };
    static void SetPackServices(PackServices services);
    static const PackServices& Services();

    // The key of a language number ("en-US" for numbers outside the table)
    // and the number of a key (10 for keys outside it).
    static std::string KeyOf(Lang language);
    static Lang LanguageOfKey(const std::string& key);

    // The saved choice's text read as a language number: decimal digits of an
    // int32 (an optional "-"), nothing else; none otherwise.
    static std::optional<int32_t> ReadSavedNumber(std::string_view text);

    LanguageManager();

    // The current language, without resolving it.
    Lang language() const { return _language; }
    std::string language_Key = "en-US";
    bool isRequired = false;
    std::map<Lang, int32_t> openLanguages;

    // Resolves the language the first time (the saved number, else the
    // device's language; one that is not open becomes English) and returns it.
    Lang GetLanguage();
    std::string GetLanguageName() const;
    // False when the language is not open; else selects it (not saved).
    bool ChangeLanguage(Lang targetLanguage);
    // Writes the current number to "Language/LanguageSeting.txt", creating the folder first.
    void SaveLanguage();
    void OpenLanguage(const std::string& key);
    int32_t GetOpenCount() const { return static_cast<int32_t>(openLanguages.size()); }
    // Resolves the language, then rebuilds the built-in texts.
    void InitLags();
    // The built-in text of the key, or none.
    std::optional<std::string> GetLag(const std::string& lagKey) const;

    // Gets the pack at `url` with `md5` and loads it; `callback` after a
    // successful unpack (at once for an empty md5).
    void BackgroundDownload(const std::string& url, const std::string& md5, std::function<void()> callback);
    // Runs the listed Lua files of the data directory's "Language" folder in
    // the script state, then "LanguageSetting.InitLanguageType"; sets isRequired.
    void RequirLanguages(const std::optional<FileList>& filesPath);

    // A fresh manager for the next request (tests; the engine's reset).
    static void Forget();

  private:
    void SetLanguage(Lang value);
    void ExcuteLanguageKey();
    void Fetch(const std::string& url, const std::string& md5, std::function<void()> callback, int restarts);
    void Unpack(const std::string& url, const std::string& md5, std::function<void()> callback, int restarts,
                bool logFailure);
    void Restart(const std::string& url, const std::string& md5, std::function<void()> callback,
                 int restarts);
    void Deliver(const FileList& files, const std::function<void()>& callback);

    Lang _language = Lang::Unknown;
    std::string apkLanguageMd5;
    std::map<std::string, std::string> lags;
};

}  // namespace TesselFrameWork
