/*
 * Holds application-wide settings in one shared State and answers questions about them: channel,
 * keys, versions, server addresses, the current scene and server-sent system values. Setters and
 * hooks fill the State, and getters fall back to defaults while something is unset. The derived
 * versions are rebuilt from apkVersion and the set version by Recompute. The version comparisons
 * keep no state: they split dotted texts and compare chosen parts as numbers.
 */
#include "core/config/AppConfig.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <charconv>

#include "core/util/JsonScan.h"
#include "platform/app/Application.h"
#include "platform/settings/Settings.h"
#include "platform/text/AsciiCase.h"

namespace TesselFrameWork {

namespace {

constexpr const char* kChannel = "KRT10003";
// Weight passed to the addSpareUrl hook along with a CDN host.
constexpr int32_t kCdnHostWeight = 10;

struct State {
    std::string channel = kChannel;
    std::optional<std::string> tapjoyKey;  // set by scripts; otherwise the key store's
    std::optional<std::string> version;
    std::optional<std::string> curVer;
    std::optional<std::string> realApkVer;
    std::string httpServerUrl;
    std::string httpServerHost;
    AppConfig::Endpoints endpoints;
    std::function<AppConfig::SceneFacts()> sceneSource;
    AppConfig::ContentHostHooks contentHosts;
    bool scriptsFromArchives = false;
    // Starts as an empty map, not as none. Code holding the reference from system_configs can
    // reset it to none, after which reads give an empty text and writes are dropped.
    std::optional<std::map<std::string, std::string>> systemConfigs = std::map<std::string, std::string>();
};

// Built on first use, so it is ready even when another static initialiser asks for it.
State& S() {
    static State state;
    return state;
}

// Cut at every "." keeping empty pieces.
std::vector<std::string_view> SplitVersion(std::string_view text) {
    // The pieces are views into the caller's text and must not outlive it. "1..3" gives "1", ""
    // and "3", and an empty text gives one empty piece.
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// A decimal 32-bit integer with optional surrounding blanks and sign.
std::optional<int32_t> ParsePart(std::string_view part) {
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front()))) {
        part.remove_prefix(1);
    }
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) {
        part.remove_suffix(1);
    }
    // from_chars does not accept a leading plus, so it is removed by hand. Without the check for a
    // following minus, "+-5" would then pass as -5.
    if (!part.empty() && part.front() == '+') {
        part.remove_prefix(1);
        if (!part.empty() && part.front() == '-') {
            return std::nullopt;
        }
    }
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The whole piece has to be used up, so "3a" is refused; a number outside the 32-bit range is
    // refused through ec.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) {
        return std::nullopt;
    }
    return value;
}

// The numbers of the parts a rule reads, or none when one of them is not a number.
std::optional<std::vector<int32_t>> Numbers(const std::vector<std::string_view>& parts,
                                            std::initializer_list<size_t> indices) {
    // Sized like parts so that a rule can index by part position. Parts not asked for stay 0 and
    // may hold any text: "1.2.beta" passes when only 0 and 1 are read. Callers check for three
    // parts before they index.
    std::vector<int32_t> out(parts.size(), 0);
    for (size_t i : indices) {
        auto n = ParsePart(parts[i]);
        if (!n) {
            return std::nullopt;
        }
        out[i] = *n;
    }
    return out;
}

// The frame of the two apk-version rules: an empty text gives false, an old
// version of fewer than three parts true, a new one false, and a part the rule
// reads that is not a number false (it counts as absent). Otherwise `rule`
// decides on the numbers (old, new).
template <typename Rule>
bool CompareApkParts(std::string_view newVer, std::string_view oldVer, std::initializer_list<size_t> indices,
                     Rule rule) {
    if (newVer.empty() || oldVer.empty()) {
        return false;
    }
    const auto oldParts = SplitVersion(oldVer);
    const auto newParts = SplitVersion(newVer);
    // The old version is tested first, so two short versions give true.
    if (oldParts.size() < 3) {
        return true;
    }
    if (newParts.size() < 3) {
        return false;
    }
    const auto oldN = Numbers(oldParts, indices);
    const auto newN = Numbers(newParts, indices);
    if (!oldN || !newN) {
        return false;
    }
    return rule(*oldN, *newN);
}

// Joins the apk version without its last part to the last part of the set version. Apk "1.4.2"
// with version "1.3.37" gives realApkVer "1.4" and curVer "1.4.37"; the "1.3" is dropped. It has
// to run again whenever either source changes.
void Recompute() {
    State& s = S();
    const std::string apk = AppConfig::apkVersion;
    const size_t apkDot = apk.rfind('.');
    const std::string apkHead = apkDot == std::string::npos ? apk : apk.substr(0, apkDot);
    s.realApkVer = apkHead;
    const std::string& ver = s.version.value_or(std::string());
    const size_t verDot = ver.rfind('.');
    // A version without any "." counts as a bare patch number.
    s.curVer = apkHead + (verDot == std::string::npos ? "." + ver : ver.substr(verDot));
}

// Host of an absolute URI ("scheme://[user@]host[:port][/...]"), lower-cased; "" when not absolute.
std::string HostOf(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0) {
        return {};
    }
    std::string_view rest = url.substr(scheme + 3);
    // The path, query and fragment go first, so an "@" or ":" inside them cannot be taken for user
    // or port marks.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // The last "@" ends the user part, even if that part contains another one.
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
        rest = rest.substr(at + 1);
    }
    std::string_view host;
    // A bracketed IPv6 address contains colons, so it is cut at its closing bracket, which stays
    // in the result. Without a closing bracket there is no host.
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            return {};
        }
        host = rest.substr(0, close + 1);
    } else {
        // Drops the port: "Host:8080" becomes "host" after lower-casing.
        host = rest.substr(0, rest.find(':'));
    }
    return Engine::AsciiLower(host);
}

}  // namespace

std::string AppConfig::PackageName() {
    return Engine::Application::Platform() == Engine::RuntimePlatform::IPhone ? "com.pellowinstudio.qalvine"
                                                                              : "com.drovanne.qalvine";
}

const std::string& AppConfig::channel() {
    return S().channel;
}
void AppConfig::set_channel(std::string value) {
    S().channel = std::move(value);
}

KeyText AppConfig::TapjoyKey() {
    // A value set by scripts wins even when it is empty, because the test is whether it was set.
    if (S().tapjoyKey) {
        return KeyText{*S().tapjoyKey, {}};
    }
    return KeyStore::Instance().GetText(KeyNames::kTapjoyKey);
}
void AppConfig::set_TapjoyKey(std::string value) {
    S().tapjoyKey = std::move(value);
}
KeyText AppConfig::HTTP_PUB_KEY() {
    return KeyStore::Instance().GetText(KeyNames::kHttpPubKey);
}
KeyText AppConfig::HTTP_SPM_PUB_KEY() {
    return KeyStore::Instance().GetText(KeyNames::kHttpSpmPubKey);
}

const std::optional<std::string>& AppConfig::version() {
    return S().version;
}
void AppConfig::set_version(std::string value) {
    S().version = std::move(value);
    Recompute();
}
// None until the first Recompute, which set_version and the two setters below trigger.
const std::optional<std::string>& AppConfig::GetCurVer() {
    return S().curVer;
}
const std::optional<std::string>& AppConfig::realApkVer() {
    return S().realApkVer;
}
// The passed text is ignored, since this value is derived. Assigning to it only asks for a rebuild
// from apkVersion and the set version.
void AppConfig::set_GetCurVer(std::string_view) {
    Recompute();
}
void AppConfig::set_realApkVer(std::string_view) {
    Recompute();
}

void AppConfig::SetHttpServerUrl(std::string url) {
    // The host is taken before the move below empties url.
    S().httpServerHost = HostOf(url);
    S().httpServerUrl = std::move(url);
}
std::string AppConfig::GetHttpServerUrl() {
    return S().httpServerUrl.empty() ? S().endpoints.defaultGameServer : S().httpServerUrl;
}
// Reflects only a URL given to SetHttpServerUrl; while the default game server is in use this
// stays empty.
const std::string& AppConfig::httpServerHost() {
    return S().httpServerHost;
}
// Built on each call, so a later SetHttpServerUrl or SetEndpoints takes effect at once.
std::string AppConfig::GetAPIAddress() {
    return GetHttpServerUrl() + "/api/v1";
}
std::string AppConfig::GetPublicServerHttpUrl() {
    return S().endpoints.publicServer;
}
std::string AppConfig::GetPublicServerAPIAddress() {
    return GetPublicServerHttpUrl() + "/api/v1";
}
std::string AppConfig::GetH5FeedbackHttpUrl() {
    return S().endpoints.h5Feedback;
}
std::string AppConfig::GetTranslateUrl() {
    return S().endpoints.translate;
}
const AppConfig::Endpoints& AppConfig::endpoints() {
    return S().endpoints;
}
void AppConfig::SetEndpoints(Endpoints value) {
    S().endpoints = std::move(value);
}

void AppConfig::SetSceneSource(std::function<SceneFacts()> source) {
    S().sceneSource = std::move(source);
}

bool AppConfig::IsEnterHall() {
    // Without a source the application counts as being in "Entrance", so the answer is false. A
    // hall that is still loading does not count as entered either.
    const SceneFacts facts = S().sceneSource ? S().sceneSource() : SceneFacts{"Entrance", false};
    return facts.mapName == "Hall" && !facts.isLoading;
}

bool AppConfig::IsEnterChapter() {
    const SceneFacts facts = S().sceneSource ? S().sceneSource() : SceneFacts{"Entrance", false};
    return facts.mapName == "Chapter" && !facts.isLoading;
}

void AppConfig::SetContentHostHooks(ContentHostHooks hooks) {
    S().contentHosts = std::move(hooks);
}
std::string AppConfig::GetResourceServerUrl() {
    // The hook is tested first because calling an empty std::function throws.
    return S().contentHosts.maxWeightUrl ? S().contentHosts.maxWeightUrl() : std::string();
}

void AppConfig::SetScriptsFromArchives(bool fromArchives) {
    S().scriptsFromArchives = fromArchives;
}
// The inverse of the archive flag, so it is true until SetScriptsFromArchives(true) is called.
bool AppConfig::IsLuaEditorModel() {
    return !S().scriptsFromArchives;
}

std::optional<std::map<std::string, std::string>>& AppConfig::system_configs() {
    return S().systemConfigs;
}

// An unknown key, a key with an empty value and a missing map all look the same to the caller: an
// empty text.
std::string AppConfig::GetSystemValue(std::string_view key) {
    const auto& configs = S().systemConfigs;
    if (!configs) {
        return {};
    }
    auto it = configs->find(std::string(key));
    return it == configs->end() ? std::string() : it->second;
}

void AppConfig::SetSystemValue(const std::string& key, std::string value) {
    if (S().systemConfigs) {
        (*S().systemConfigs)[key] = std::move(value);
    }
}

std::optional<AppConfig::LanguageConf> AppConfig::ReadLanguageConf(std::string_view valueJson) {
    if (valueJson.empty()) {
        return std::nullopt;
    }
    rapidjson::Document doc;
    if (!JsonParse(doc, valueJson) || !doc.IsObject()) {
        return std::nullopt;
    }
    const rapidjson::Value* path = JsonMember(doc, "path");
    const rapidjson::Value* md5 = JsonMember(doc, "md5");
    // Both members must be present as strings; a half-filled entry is refused as a whole.
    if (!path || !md5 || !path->IsString() || !md5->IsString()) {
        return std::nullopt;
    }
    return LanguageConf{JsonString(*path), JsonString(*md5)};
}

// Sorts the server's items into a result and stores nothing itself, so the caller has to apply it.
// The two language items go to their own fields and stay out of values. When a name repeats, the
// last usable item wins.
AppConfig::SystemConfResult AppConfig::ReadSystemConf(const std::vector<system_conf_response::Item>& items) {
    SystemConfResult result;
    for (const auto& item : items) {
        if (item.value.empty()) {
            continue;  // member missing
        }
        rapidjson::Document doc;
        // Text that does not parse and a JSON null are both skipped, so neither replaces an
        // earlier value of that name.
        if (!JsonParse(doc, item.value) || doc.IsNull()) {
            continue;
        }
        if (item.name == "LANGUAGE_CONF") {
            // An unusable entry counts as absent and leaves an earlier one in force.
            if (auto conf = ReadLanguageConf(item.value)) {
                result.languageConf = std::move(conf);
            }
            continue;
        }
        if (item.name == "LANGUAGE_LIST") {
            result.languageListJson = JsonCompact(doc);
            continue;
        }
        std::string text;
        // Strings lose their quotes, so "abc" is stored as abc. Integers become decimal text, and
        // anything else, such as 1.5, true or an object, stays as compact JSON.
        if (doc.IsString()) {
            text.assign(doc.GetString(), doc.GetStringLength());
        } else if (doc.IsInt64()) {
            // The signed form is tried first; the unsigned one is left with values above the
            // signed 64-bit maximum.
            text = std::to_string(doc.GetInt64());
        } else if (doc.IsUint64()) {
            text = std::to_string(doc.GetUint64());
        } else {
            text = JsonCompact(doc);
        }
        result.values[item.name] = std::move(text);
    }
    return result;
}

// Reads the list from the system values, so CDN_HOSTS must be stored there beforehand. As a side
// effect the first entry with a host is offered to the content hosts, again on each call, while
// the full list is returned.
std::optional<std::vector<cnd_host_respone>> AppConfig::GetCDNHost() {
    const std::string value = GetSystemValue("CDN_HOSTS");
    if (value.empty()) {
        return std::nullopt;
    }
    auto hosts = StartupRecords::ReadCdnHosts(value);
    if (!hosts) {
        return std::nullopt;  // not a list of host objects: as if absent
    }
    for (const auto& entry : *hosts) {
        if (!entry.host.empty()) {
            if (S().contentHosts.addSpareUrl) {
                S().contentHosts.addSpareUrl(entry.host, kCdnHostWeight);
            }
            // Only the first usable host is registered, and the search ends there even when no
            // hook is set.
            break;
        }
    }
    return hosts;
}

bool AppConfig::CompareApkVersion(std::string_view newVer) {
    return CompareApkVersion(newVer, apkVersion);
}

bool AppConfig::CompareApkVersion(std::string_view newVer, std::string_view oldVer) {
    return CompareApkParts(newVer, oldVer, {0, 1}, [](const auto& oldN, const auto& newN) {
        // True when the first parts differ in either direction, or when the new second part is
        // higher. Against old "1.4.0", "1.5.0" and "2.0.0" give true and "1.3.9" gives false; the
        // third part plays no role.
        return oldN[0] != newN[0] || oldN[1] < newN[1];
    });
}

bool AppConfig::CompareApkResVersion(std::string_view newVer, std::string_view oldVer) {
    return CompareApkParts(newVer, oldVer, {1, 2}, [](const auto& oldN, const auto& newN) {
        // True when the second parts differ, or when the new third part is at least the old one.
        // Against old "1.4.7", "1.4.7" and "1.5.0" give true and "1.4.6" gives false.
        return oldN[1] != newN[1] || newN[2] >= oldN[2];
    });
}

// The apk takes the place of the new version. With apk "1.4.5" and resources "1.4.8" the
// comparison is false, so the resources are kept; resources "1.4.5" are not.
bool AppConfig::KeepsResVersion(std::string_view resVersion) {
    return !CompareApkResVersion(apkVersion, resVersion);
}

// Decides on the third part alone. With old "1.4.7" and new "1.4.5" the result is false when
// toBiger is set and true otherwise, since then any difference counts.
bool AppConfig::CompareResVersion(std::string_view newVersion, std::string_view oldVersion, bool toBiger) {
    // Tested before the old version, so two empty texts give false.
    if (newVersion.empty()) {
        return false;
    }
    if (oldVersion.empty()) {
        return true;
    }
    const auto oldParts = SplitVersion(oldVersion);
    const auto newParts = SplitVersion(newVersion);
    if (oldParts.size() < 3) {
        return true;
    }
    if (newParts.size() < 3) {
        return false;
    }
    // The new number is read first, so when neither third part is a number the answer is false.
    const auto newN = Numbers(newParts, {2});
    if (!newN) {
        return false;  // new version counts as absent
    }
    const auto oldN = Numbers(oldParts, {2});
    if (!oldN) {
        return true;  // old version counts as absent
    }
    return toBiger ? (*oldN)[2] < (*newN)[2] : (*oldN)[2] != (*newN)[2];
}

void AppConfig::SetCurServer(int32_t server) {
    Engine::Settings::Shared().SetInt("cur_server", server);
}

int32_t AppConfig::GetCurServer() {
    // -1 stands for nothing stored and is turned into server 1. A stored 0 is returned as it is.
    const int32_t stored = Engine::Settings::Shared().GetInt("cur_server", -1);
    return stored == -1 ? 1 : stored;
}

void AppConfig::ResetForTests() {
    // Assigns into the existing object, so references handed out by the getters stay valid and see
    // the fresh values. The static members below live outside State and have to be restored one by
    // one.
    S() = State();
    useLZip = false;
    useEnctypt = true;
    CdnMinSpeed = 10;
    AppLuaTimes = 0;
    RES_MD5_VERIFY = true;
    auditRequesHeader = "audit";
    OFFICAL_TO_AUDIT = false;
    artCurServerPort.clear();
    area = AreaType::Default;
}

}  // namespace TesselFrameWork
