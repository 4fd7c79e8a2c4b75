// The client's configuration in three layers: build constants and switches,
// values settled at run time (resource version, chosen game-server base), and
// the system values the game server sends with "/batch/init/". Also the version
// comparisons that choose between store update, hot update and nothing.
//
// Keys (signing keys, offer-wall key) are not written here: they come from the
// key store (KeyStore.h). Static; main thread only (start-up writes the
// run-time values before the scripts start).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/ConfigSetting.h"
#include "core/config/KeyStore.h"
#include "core/startup/StartupRecords.h"

namespace TesselFrameWork {

class AppConfig {
  public:
    using AreaType = TesselAssetBundle::ConfigSetting::AreaType;
    using Operator = TesselAssetBundle::ConfigSetting::Operator;

    // ---- Build constants and switches ----
    static inline bool useLZip = false;
    // Another name of the same switch: true makes the unzip use the native zip plug-in.
    static inline bool& useNativeZip = useLZip;
    static inline bool useEnctypt = true;
    static constexpr Operator mOperator = Operator::TEST;
    static constexpr int32_t apkVersionCode = 2022073004;
    static constexpr const char* chapterVersion = "0.0";
    static constexpr const char* apkVersion = "1.181.1";
    static inline int32_t CdnMinSpeed = 10;
    static inline int32_t AppLuaTimes = 0;
    static constexpr const char* HTTP_HOST = "api.qalvine.example";
    static inline bool RES_MD5_VERIFY = true;
    static inline std::string auditRequesHeader = "audit";
    static inline bool OFFICAL_TO_AUDIT = false;
    static constexpr const char* AUDIT_CDN_HOST = "https://cdn-audit.qalvine.example/";
    static inline std::string artCurServerPort;
    static inline AreaType area = AreaType::Default;
    static constexpr const char* AppID = "pw1002";

    static bool IsOfficalPackage() { return true; }
    static bool IsAuditPackage() { return false; }
    static bool IsAPIGrayPackage() { return false; }
    static bool IsTestPackage() { return false; }
    static bool IsIntranPackage() { return false; }
    static bool IsGM() { return false; }
    static bool IsEditorModel() { return false; }
    static bool IsAppProject() { return true; }
    static bool IsDebuggerModel() { return false; }

    // "com.pellowinstudio.qalvine" on iPhone, otherwise "com.drovanne.qalvine".
    static std::string PackageName();
    static std::string GetCurrentPlatformAbTitle() { return "and"; }
    static int32_t AreaInt() { return static_cast<int32_t>(area); }

    static const std::string& channel();
    static void set_channel(std::string value);

    // The offer-wall key: the key store's value unless scripts set another.
    static KeyText TapjoyKey();
    static void set_TapjoyKey(std::string value);
    // Request-signing keys of the game server and of the feedback server.
    static KeyText HTTP_PUB_KEY();
    static KeyText HTTP_SPM_PUB_KEY();

    // ---- Run-time values ----
    // The installed resources' version; setting it recomputes GetCurVer and realApkVer.
    static const std::optional<std::string>& version();
    static void set_version(std::string value);
    // apkVersion up to its last "." followed by the resource version from its
    // last "." on; none until `version` is first set.
    static const std::optional<std::string>& GetCurVer();
    // apkVersion without its last part ("1.181"); none until `version` is first set.
    static const std::optional<std::string>& realApkVer();
    // Setting either only recomputes both from apkVersion and version.
    static void set_GetCurVer(std::string_view ignored);
    static void set_realApkVer(std::string_view ignored);

    static void SetHttpServerUrl(std::string url);
    // The chosen base, or the built-in default while none (or an empty one) is chosen.
    static std::string GetHttpServerUrl();
    static const std::string& httpServerHost();
    static std::string GetAPIAddress();
    static std::string GetPublicServerHttpUrl();
    static std::string GetPublicServerAPIAddress();
    static std::string GetH5FeedbackHttpUrl();
    static std::string GetTranslateUrl();

    // The fixed bases of the service; tests and local runs point them elsewhere.
    struct Endpoints {
        std::string defaultGameServer = "https://api.qalvine.example";
        std::string publicServer = "https://feedback.qalvine.example";
        std::string h5Feedback = "https://help.qalvine.example/feedback/";
        std::string translate = "https://translate.qalvine.example";
        // The game-server bases the start-up races, in order.
        std::vector<std::string> raceServers = {"https://api.qalvine.example", "https://api2.qalvine.example",
                                                "https://api3.qalvine.example",
                                                "https://api4.qalvine.example"};
    };
    static const Endpoints& endpoints();
    static void SetEndpoints(Endpoints value);

    // ---- Neighbours the configuration reads (set by the layers that own them) ----
    struct SceneFacts {
        std::string mapName;
        bool isLoading = false;
    };
    // The root's map manager; without one the scene reads "Entrance", not loading.
    static void SetSceneSource(std::function<SceneFacts()> source);
    static bool IsEnterHall();
    static bool IsEnterChapter();

    struct ContentHostHooks {
        std::function<std::string()> maxWeightUrl;  // the downloader's base of highest weight
        std::function<void(const std::string&, int32_t)> addSpareUrl;  // (host, weight)
    };
    static void SetContentHostHooks(ContentHostHooks hooks);
    static std::string GetResourceServerUrl();

    // Whether the binding runtime's script loader reads scripts from archives.
    static void SetScriptsFromArchives(bool fromArchives);
    static bool IsLuaEditorModel();

    // ---- System values ----
    // Absent only when scripts clear it; replaced whole by the start-up flow.
    static std::optional<std::map<std::string, std::string>>& system_configs();
    static std::string GetSystemValue(std::string_view key);
    static void SetSystemValue(const std::string& key, std::string value);

    // The language pack's configuration from "LANGUAGE_CONF".
    struct LanguageConf {
        std::string path;
        std::string md5;
    };
    // What the start-up flow takes out of a "/batch/init/" reply.
    struct SystemConfResult {
        std::map<std::string, std::string> values;  // the new system values
        std::optional<LanguageConf> languageConf;   // none when absent or unusable
        std::optional<std::string> languageListJson;
    };
    // Builds the system values from the reply's items: null values skipped, a
    // later entry of a name replacing an earlier one, texts and integers as
    // their text, other values as their JSON text; "LANGUAGE_CONF" and
    // "LANGUAGE_LIST" taken out. A "LANGUAGE_CONF" that is not an object with
    // text members "path" and "md5" counts as absent.
    static SystemConfResult ReadSystemConf(const std::vector<system_conf_response::Item>& items);
    static std::optional<LanguageConf> ReadLanguageConf(std::string_view valueJson);

    // Reads "CDN_HOSTS" and installs the first non-empty host (weight 10) as
    // the content delivery base. None when the value is empty or not a list of
    // host objects; nothing is installed then.
    static std::optional<std::vector<cnd_host_respone>> GetCDNHost();

    // ---- Versions ----
    // Parts are decimal 32-bit integers; a version with a part that the rule
    // reads and that is not a number counts as absent.
    static bool CompareApkVersion(std::string_view newVer);
    static bool CompareApkVersion(std::string_view newVer, std::string_view oldVer);
    static bool CompareApkResVersion(std::string_view newVer, std::string_view oldVer);
    // Whether the archive manager keeps installed resources of `resVersion`
    // over this app's packaged ones (same middle number, higher patch): the
    // one rule for what a hot update may install.
    static bool KeepsResVersion(std::string_view resVersion);
    static bool CompareResVersion(std::string_view newVersion, std::string_view oldVersion, bool toBiger);

    // ---- Settings and switches for scripts ----
    static void SetCurServer(int32_t server);
    static int32_t GetCurServer();
    static void SetAuditHeaderSwitch(bool on) { OFFICAL_TO_AUDIT = on; }

    // Back to the state of a fresh process (tests, restarts of the whole client).
    static void ResetForTests();
};

}  // namespace TesselFrameWork
