// Static utilities: the directory and path scheme of the app's files, the
// platform folder names, file-name operations and the removal of version
// tags, network reachability, image URLs scaled by the quality tiers, the
// user id kept in the key-value settings and localised texts from the scripts.
//
// Main thread only (RemoveVersion's cache has no lock), except the path
// properties, which any thread may read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace TesselFrameWork {

class UtilTool {
  public:
    // Query prefix of scaled image URLs; scripts may replace it.
    static std::string& UrlImgStr();

    // Paths and platform names.
    static std::string AppAssetPath();
    static std::string DefaultAssetPath() { return AppAssetPath(); }
    static std::string AppExePath();
    static std::string ConfigFilePath();
    static std::string AppStreamingAssetsPath();
    static std::string AppWWWPath();
    static std::string AppPlatform() { return "Android"; }
    static std::string ServerPlatform() { return "android"; }
    static std::string getRecordPath();
    static std::string CheckSuffix(const std::string& str, const std::string& suffix);
    static std::string GetLocalPath(const std::string& filePath, const std::string& suffix = "",
                                    bool output = false, bool appPath = false);
    static std::string GetTempLocalPath(const std::string& filePath, const std::string& suffix = "",
                                        bool output = false, bool appPath = false);
    static std::string GetWebABPath(const std::string& filePath, const std::string& suffix = "",
                                    bool output = false);
    static std::string GetLocalABPath(const std::string& groupName, const std::string& abName,
                                      const std::string& suffix = "");
    static std::string GetTempLocalABPath(const std::string& groupName, const std::string& abName,
                                          const std::string& suffix = "");
    // Creates the log folder; the file name carries the local hour.
    static std::string GetSaveErrorLogFilePath();

    // File names and texts.
    static std::string RemoveVersion(const std::string& str);
    static std::string GetFileName(std::string_view path);
    static std::string GetExtension(std::string_view path);
    static std::string GetFileNameWithoutExtension(std::string_view path);
    static std::string GetDirectoryName(std::string_view path);
    static std::string GetUnescapeStr(const std::string& str);
    static bool StringContains(std::string_view self, std::string_view target);
    static bool StringStartsWith(std::string_view self, std::string_view target);

    // Platform and network facts.
    static bool isIos();
    static bool IsIpad() { return false; }
    // Whether the active scene's name equals levelName.
    static bool IsRunLevel(const std::string& levelName);
    static bool netWorkReachable();
    static bool isWifi();
    static int32_t GetNetworkState();

    // Image URLs scaled by the device and download tiers.
    static std::string GetScaleUrl(const std::string& url);
    static std::string GetScaleUrlWidth(const std::string& url, int32_t width);
    static std::string GetScaleUrlHeight(const std::string& url, int32_t height);
    static std::string GetScaleUrlWidthHeight(const std::string& url, int32_t width, int32_t height);
    static int32_t GetImageScale();

    // Identity: the user id in the key-value settings under "uuid".
    static constexpr const char* UUID_KEY = "uuid";
    static void SaveUUIDToLocal(const std::string& uuid);
    static std::string GetUUIDToLocal();

    // The current language key ("en-US"): the language manager's, installed
    // by it through SetLanguageKeySource; "en-US" until then.
    static std::string GetLanguageKey();
    static void SetLanguageKeySource(std::function<std::string()> source);
    // The text of a language key in the current language: the language
    // manager's, installed by it through SetLanguageTextSource; the key itself
    // until then.
    static std::string GetLanguage(const std::string& key_name);
    // The language text of the key, or `fallback` when the pack has none
    // (an empty text, or one that still holds the key).
    static std::string GetLanguageOr(const std::string& key_name, const std::string& fallback);
    static void SetLanguageTextSource(std::function<std::string(const std::string&)> source);

    // The feedback page: the feedback web base + url + "?" + the pairs appid,
    // channel, language, from, devicePlatform, uuid, deviceName, version, did,
    // package-name, contextTitle, caseType, values inserted as they are.
    static std::string FeedbackURL(const std::string& url, const std::string& uuid, const std::string& from,
                                   const std::string& case_scene_type, const std::string& contextTitle);
    // Logs the page's URL and hands it to the system's browser (the hook set
    // by SetOpenURLHandler; without one it is only logged).
    static void OpenFeedbackURL(const std::string& url, const std::string& uuid, const std::string& from,
                                const std::string& case_scene_type, const std::string& contextTitle);
    static void SetOpenURLHandler(std::function<void(const std::string& url)> handler);

    // RemoveVersion's cache, emptied when it holds more than this many entries.
    static constexpr std::size_t REMOVE_VERSION_CACHE_LIMIT = 500;
    static std::size_t RemoveVersionCacheSize();
};

}  // namespace TesselFrameWork
