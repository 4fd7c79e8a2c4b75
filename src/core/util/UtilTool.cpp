/*
 * Gathers static helpers for storage paths, file names, escaped text, device state, resized image
 * addresses, translations and the feedback page. The storage path builders complete the suffix
 * first and then join folder, platform and file in UnderData. The image address helpers leave the
 * address alone on a high device and otherwise scale the wanted size with DownloadScale and
 * Scaled. Language lookups prefer an installed source and fall back to the language manager or the
 * scripts. The version cache and both sources are function-local statics used without a lock.
 */
#include "core/util/UtilTool.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/config/AppConfig.h"
#include "core/device/DeceviceInfoManager.h"
#include "core/device/DeviceBridge.h"
#include "core/device/RuntimePlatform.h"
#include "core/device/SystemTool.h"
#include "core/language/LanguageManager.h"
#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "core/singleton/SingletonMono.h"
#include "core/strings/StringExtension.h"
#include "platform/app/Application.h"
#include "platform/app/SystemServices.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/scene/SceneManager.h"
#include "platform/settings/Settings.h"
#include "platform/text/HexDigit.h"
#include "platform/text/Utf8.h"

namespace TesselFrameWork {

namespace {

std::unordered_map<std::string, std::string>& RemoveVersionCache() {
    static std::unordered_map<std::string, std::string> cache;
    return cache;
}

std::string WithSuffix(const std::string& path, const std::string& suffix) {
    return UtilTool::CheckSuffix(path, suffix);
}

// D + "/" + folder + "/" + ("Android/" unless output) + f.
std::string UnderData(const char* folder, const std::string& file, bool output) {
    std::string path = UtilTool::AppAssetPath() + "/" + folder + "/";
    if (!output)
        path += UtilTool::AppPlatform() + "/";
    return path + file;
}

// The value of four hex digits at `at`, or -1.
int32_t Hex4(const std::string& text, std::size_t at) {
    // Covers a start position beyond the end too, so callers need not check how much text is left.
    if (at + 4 > text.size())
        return -1;
    int32_t code = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int digit = Engine::HexDigitValue(text[at + k]);
        if (digit < 0)
            return -1;
        // Each digit shifts the earlier ones up by four bits: "00e9" gives 233.
        code = code * 16 + digit;
    }
    return code;
}

// floor(scale × value) in single precision, as the servers' sizes expect.
int32_t Scaled(float scale, int32_t value) {
    // The product is rounded to float before the floor, which can change the result: 0.7f times 10
    // becomes 7, while double precision would stay just below and give 6.
    const float product = scale * static_cast<float>(value);
    return static_cast<int32_t>(std::floor(product));
}

float DownloadScale() {
    return DeceviceInfoManager::Instance()->GetImageScale();
}

bool IsHighDevice() {
    return DeceviceInfoManager::Instance()->GetDecevieTpye() == DeceviceInfoManager::DecviceType::HIGH;
}

}  // namespace

// Returns a reference to the one stored prefix, so assigning to it changes the addresses built
// afterwards.
std::string& UtilTool::UrlImgStr() {
    static std::string prefix = "?x-oss-process=image/resize";
    return prefix;
}

std::string UtilTool::AppAssetPath() {
    return Engine::Application::DataPath().string();
}

std::string UtilTool::AppStreamingAssetsPath() {
    const std::string p = Engine::Application::PackagePath().string();
    switch (Engine::Application::Platform()) {
        case Engine::RuntimePlatform::Android:
            // Assets inside an Android package are reached through a jar address. Each form here
            // ends in a slash, so a relative name can be appended directly.
            return "jar:file://" + p + "!/assets/";
        case Engine::RuntimePlatform::IPhone:
            return p + "/Raw/";
        default:
            return p + "/";
    }
}

// Unlike AppStreamingAssetsPath, the result has no final slash, and the default case gives a file
// address instead of a plain path.
std::string UtilTool::AppWWWPath() {
    const std::string p = Engine::Application::PackagePath().string();
    switch (Engine::Application::Platform()) {
        case Engine::RuntimePlatform::Android:
            return "jar:file://" + p + "!/assets";
        case Engine::RuntimePlatform::IPhone:
            return p + "/Raw";
        default:
            return "file://" + p;
    }
}

// Applying it twice adds nothing more: with ".ab", "icon" becomes "icon.ab" and "icon.ab" stays as
// it is.
std::string UtilTool::CheckSuffix(const std::string& str, const std::string& suffix) {
    if (suffix.empty() || StringExtension::StrEndsWith(str, suffix))
        return str;
    return str + suffix;
}

std::string UtilTool::GetLocalPath(const std::string& filePath, const std::string& suffix, bool output,
                                   bool) {
    return UnderData("GameAsset", WithSuffix(filePath, suffix), output);
}

std::string UtilTool::GetTempLocalPath(const std::string& filePath, const std::string& suffix, bool output,
                                       bool) {
    return UnderData("Bundle_Temp", WithSuffix(filePath, suffix), output);
}

std::string UtilTool::GetWebABPath(const std::string& filePath, const std::string& suffix, bool output) {
    return UnderData("WebAb", WithSuffix(filePath, suffix), output);
}

std::string UtilTool::GetLocalABPath(const std::string& groupName, const std::string& abName,
                                     const std::string& suffix) {
    // With an empty abName the group itself is the file; otherwise "ui" and "icon" give "ui/icon"
    // before the suffix is added.
    return GetLocalPath(abName.empty() ? groupName : groupName + "/" + abName, suffix, false, false);
}

std::string UtilTool::GetTempLocalABPath(const std::string& groupName, const std::string& abName,
                                         const std::string& suffix) {
    return GetTempLocalPath(abName.empty() ? groupName : groupName + "/" + abName, suffix, false, false);
}

std::string UtilTool::getRecordPath() {
    return AppAssetPath() + "/Recordings";
}

std::string UtilTool::GetSaveErrorLogFilePath() {
    std::string dir = AppAssetPath() + "/Log";
    // Both kinds of separator become "/" before the directory is created and the name appended.
    for (char& c : dir) {
        if (c == '\\')
            c = '/';
    }
    std::error_code ec;
    // The error code overload does not throw on a file system error; the path is returned even
    // when the directory could not be made.
    std::filesystem::create_directories(dir, ec);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // The hour is the finest part of the name, so calls within one local hour give the same file.
    // The 13 characters of a four-digit year's stamp fit the buffer with room to spare.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H", &local);
    return dir + "/log" + stamp + ".txt";
}

std::string UtilTool::AppExePath() {
    std::error_code ec;
    // If the working directory cannot be read, the error code overload yields an empty path
    // instead of throwing.
    return std::filesystem::current_path(ec).string();
}

std::string UtilTool::ConfigFilePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_DATA_HOME counts as unset. Without HOME as well, the base becomes the relative
    // "./.local/share".
    std::string base = (xdg && *xdg) ? xdg : std::string(home ? home : ".") + "/.local/share";
    return base + "/TesselTools/Config";
}

// Cuts from the last "-ver" on and puts the extension back: "ui/icon-ver12.ab" becomes
// "ui/icon.ab". Names without the marker return early and take no room in the cache.
std::string UtilTool::RemoveVersion(const std::string& str) {
    const int32_t i = StringExtension::StrLastIndexOf(str, "-ver");
    if (i < 0)
        return str;
    auto& cache = RemoveVersionCache();
    // The whole cache is dropped once it exceeds the limit, so it holds at most one entry more
    // than that. Clearing before the lookup keeps the iterator below valid.
    if (cache.size() > REMOVE_VERSION_CACHE_LIMIT)
        cache.clear();
    if (auto it = cache.find(str); it != cache.end())
        return it->second;
    std::string result = str.substr(0, static_cast<std::size_t>(i));
    if (auto dot = str.rfind('.'); dot != std::string::npos)
        result += str.substr(dot);
    cache.emplace(str, result);
    return result;
}

std::size_t UtilTool::RemoveVersionCacheSize() {
    return RemoveVersionCache().size();
}

std::string UtilTool::GetFileName(std::string_view path) {
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Drops a query after the name: "img/a.png?v=2" gives "a.png". Without a "?" find returns npos
    // and substr keeps everything.
    return std::string(name.substr(0, name.find('?')));
}

// Keeps the dot and starts at the last one: "a.tar.gz" gives ".gz".
std::string UtilTool::GetExtension(std::string_view path) {
    auto dot = path.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string UtilTool::GetFileNameWithoutExtension(std::string_view path) {
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Cuts at the first dot, whereas GetExtension starts at the last: "a.tar.gz" gives "a" here
    // and ".gz" there, so the two do not add up to the full name.
    return std::string(name.substr(0, name.find('.')));
}

std::string UtilTool::GetDirectoryName(std::string_view path) {
    if (path.empty())
        return "";
    std::string text(path);
    auto slash = text.rfind('/');
    if (slash == std::string::npos)
        return "";
    // The root has no parent and gives an empty text, while "/a" gives "/".
    if (slash == 0)
        return text.size() == 1 ? "" : "/";
    // Repeated separators before the name belong to no part.
    std::size_t end = slash;
    // "a//b" gives "a". Stopping at 1 keeps the leading slash, so "//a" gives "/".
    while (end > 1 && text[end - 1] == '/')
        --end;
    return text.substr(0, end);
}

// Replaces backslash escapes in one pass. On each round i ends on the last character consumed, and
// the loop's own step moves past it. An unknown escape loses its backslash and keeps its
// character.
std::string UtilTool::GetUnescapeStr(const std::string& str) {
    if (str.empty())
        return str;
    std::string out;
    out.reserve(str.size());
    for (std::size_t i = 0; i < str.size(); ++i) {
        char c = str[i];
        // A backslash at the very end has nothing to escape and is copied.
        if (c != '\\' || i + 1 == str.size()) {
            out += c;
            continue;
        }
        char e = str[++i];
        switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'v':
                out += '\v';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'e':
                out += '\x1b';
                break;
            case 'x':
            case 'u': {
                const std::size_t digits = e == 'x' ? 2 : 4;
                uint32_t code = 0;
                std::size_t k = 0;
                // Digits are counted ahead without moving i, so after a short run the following
                // rounds copy them as ordinary text: \x4z gives x4z.
                for (; k < digits && i + 1 + k < str.size() && Engine::HexDigitValue(str[i + 1 + k]) >= 0;
                     ++k) {
                    code = code * 16 + static_cast<uint32_t>(Engine::HexDigitValue(str[i + 1 + k]));
                }
                if (k < digits) {  // not an escape after all: kept as written
                    out += e;
                    break;
                }
                i += digits;
                // Values from D800 to DFFF are halves of a UTF-16 pair and cannot be encoded in
                // UTF-8 by themselves.
                if (e == 'u' && code >= 0xD800 && code <= 0xDFFF) {
                    // A high half followed by "\\u" and a low half is one character;
                    // a half on its own is no character.
                    const int32_t low =
                        code <= 0xDBFF && i + 2 < str.size() && str[i + 1] == '\\' && str[i + 2] == 'u'
                            ? Hex4(str, i + 3)
                            : -1;
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                        // = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
                        // Skips the second escape, six characters long, which is already part of
                        // this character.
                        i += 6;
                    } else {
                        // The lone half alone is replaced; whatever follows it is still read by
                        // the next rounds.
                        code = 0xFFFD;
                    }
                }
                // The number is a code point, not a raw byte, so \xE9 stands for U+00E9 and takes
                // two bytes in UTF-8.
                Engine::AppendUtf8(out, static_cast<char32_t>(code));
                break;
            }
            case 'c':
                if (i + 1 < str.size() && std::isalpha(static_cast<unsigned char>(str[i + 1]))) {
                    // Letters map to control codes 1 to 26 regardless of case: \cA and \ca both
                    // give 1.
                    out += static_cast<char>(std::toupper(static_cast<unsigned char>(str[++i])) - '@');
                } else {
                    out += e;
                }
                break;
            default:
                // Octal, with up to two digits after the first: \101 gives 65, the letter A.
                if (e >= '0' && e <= '7') {
                    uint32_t code = static_cast<uint32_t>(e - '0');
                    for (int k = 0; k < 2 && i + 1 < str.size() && str[i + 1] >= '0' && str[i + 1] <= '7';
                         ++k) {
                        code = code * 8 + static_cast<uint32_t>(str[++i] - '0');
                    }
                    // Three digits can exceed a byte, so the low eight bits are kept: \777 is 511
                    // and becomes 255.
                    Engine::AppendUtf8(out, static_cast<char32_t>(code & 0xFF));
                } else {
                    out += e;
                }
        }
    }
    return out;
}

bool UtilTool::StringContains(std::string_view self, std::string_view target) {
    // An empty target is found in every text.
    return self.find(target) != std::string_view::npos;
}

bool UtilTool::StringStartsWith(std::string_view self, std::string_view target) {
    return StringExtension::StrStartsWith(std::string(self), std::string(target));
}

bool UtilTool::isIos() {
    // The macOS editor and player count as iOS here too, so a true result does not prove a phone.
    switch (CurrentRuntimePlatform()) {
        case RuntimePlatform::IPhonePlayer:
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::OSXPlayer:
            return true;
        default:
            return false;
    }
}

bool UtilTool::IsRunLevel(const std::string& levelName) {
    return Engine::SceneManager::ActiveSceneName() == levelName;
}

bool UtilTool::netWorkReachable() {
    return Engine::Network::Reachability() != Engine::NetworkReachability::NotReachable;
}

bool UtilTool::isWifi() {
    // Reachable through something other than a local network gives false here, though
    // netWorkReachable gives true.
    return Engine::Network::Reachability() == Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

int32_t UtilTool::GetNetworkState() {
    switch (Engine::Network::Reachability()) {
        case Engine::NetworkReachability::NotReachable:
            return 0;
        case Engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return 1;
        // Takes in whatever is reachable other than by local network, including states added to
        // the enumeration later.
        default:
            return 204;
    }
}

std::string UtilTool::GetScaleUrl(const std::string& url) {
    if (IsHighDevice())
        return url;
    // A scale of 0.5 appends ",p_50", a percentage. The default prefix opens a query with "?", so
    // url is expected to have none yet.
    return url + UrlImgStr() + ",p_" + std::to_string(Scaled(DownloadScale(), 100));
}

std::string UtilTool::GetScaleUrlWidth(const std::string& url, int32_t width) {
    if (IsHighDevice())
        return url;
    // Here the scaled width is sent in place of a percentage: 750 at scale 0.5 gives ",w_375".
    return url + UrlImgStr() + ",w_" + std::to_string(Scaled(DownloadScale(), width));
}

std::string UtilTool::GetScaleUrlHeight(const std::string& url, int32_t height) {
    if (IsHighDevice())
        return url;
    return url + UrlImgStr() + ",h_" + std::to_string(Scaled(DownloadScale(), height));
}

std::string UtilTool::GetScaleUrlWidthHeight(const std::string& url, int32_t width, int32_t height) {
    if (IsHighDevice())
        return url;
    // Read once, so width and height are scaled by the same factor.
    const float s = DownloadScale();
    return url + UrlImgStr() + ",w_" + std::to_string(Scaled(s, width)) + ",h_" +
           std::to_string(Scaled(s, height));
}

int32_t UtilTool::GetImageScale() {
    const float thousandths = DownloadScale() * 1000.0f;
    // The cast drops the fraction: a scale of 0.75 gives 750.
    return static_cast<int32_t>(thousandths);
}

namespace {

// An empty function means that no source is installed.
std::function<std::string()>& LanguageKeySource() {
    static std::function<std::string()> source;
    return source;
}

}  // namespace

std::string UtilTool::GetLanguageKey() {
    auto& source = LanguageKeySource();
    // The source is asked on each call and its answer is not stored, so a language change shows at
    // once.
    return source ? source() : LanguageManager::Instance()->language_Key;
}

void UtilTool::SetLanguageKeySource(std::function<std::string()> source) {
    // Installing an empty function brings back the language manager's key.
    LanguageKeySource() = std::move(source);
}

namespace {
std::function<std::string(const std::string&)>& LanguageTextSource() {
    static std::function<std::string(const std::string&)> source;
    return source;
}
}  // namespace

// "LanguageSetting.Get" of the pack's scripts; the key itself while there is
// no state or no such function.
std::string UtilTool::GetLanguage(const std::string& key_name) {
    // An installed source answers alone; the scripts are not consulted after it, even for an empty
    // text.
    auto& source = LanguageTextSource();
    if (source)
        return source(key_name);
    LuaManager* host = nullptr;
    if (GameCenter* root = GameCenter::Existing())
        host = root->mLuaManager();
    // Reached when there is no game root or its script manager is not set; the separately
    // registered manager is the second choice.
    if (!host)
        host = SingletonMono<LuaManager>::Existing();
    // The manager can exist before its script state does, so both are tested.
    if (!host || !host->Lua())
        return key_name;
    Engine::Binding::ScriptTable table = host->GetTable("LanguageSetting");
    if (!table)
        return key_name;
    // The table goes first, as the receiver a Lua method call with a colon would pass.
    return host->InvokeFunction<std::string>("LanguageSetting.Get", table, key_name);
}

std::string UtilTool::GetLanguageOr(const std::string& key_name, const std::string& fallback) {
    const std::string text = GetLanguage(key_name);
    // GetLanguage returns the key when it cannot look it up, so a text that contains the key
    // counts as untranslated. An empty key is contained in every text and gives the fallback.
    return text.empty() || text.find(key_name) != std::string::npos ? fallback : text;
}

void UtilTool::SetLanguageTextSource(std::function<std::string(const std::string&)> source) {
    LanguageTextSource() = std::move(source);
}

std::string UtilTool::FeedbackURL(const std::string& url, const std::string& uuid, const std::string& from,
                                  const std::string& case_scene_type, const std::string& contextTitle) {
    const std::string adid =
        DeviceBridge::Current().getStaticReturnString("com.drovanne.qalvine.NimbelUtil", "getADIDStr");
    // The array fixes the order of the parameters in the address. An unknown version is sent as an
    // empty value, so its key is still present.
    const std::pair<const char*, std::string> pairs[] = {
        {"appid", AppConfig::AppID},
        {"channel", AppConfig::channel()},
        {"language", GetLanguageKey()},
        {"from", from},
        {"devicePlatform", AppPlatform() + adid},
        {"uuid", uuid},
        {"deviceName", Engine::SystemInfo::DeviceName()},
        {"version", AppConfig::GetCurVer().value_or("")},
        {"did", SystemTool::GetDeviceUniqueIdentifier()},
        {"package-name", AppConfig::PackageName()},
        {"contextTitle", contextTitle},
        {"caseType", case_scene_type},
    };
    std::string text = AppConfig::GetH5FeedbackHttpUrl() + url + "?";
    bool first = true;
    for (const auto& [key, value] : pairs) {
        // Puts "&" between pairs but not ahead of the first, which follows the "?".
        if (!first)
            text += "&";
        first = false;
        text += key;
        text += "=";
        text += value;
    }
    return text;
}

void UtilTool::OpenFeedbackURL(const std::string& url, const std::string& uuid, const std::string& from,
                               const std::string& case_scene_type, const std::string& contextTitle) {
    // Built once, so the logged address is exactly the one opened.
    const std::string page = FeedbackURL(url, uuid, from, case_scene_type, contextTitle);
    Engine::Logger::Instance().Info(page);
    Engine::SystemServices::OpenURL(page);
}

void UtilTool::SaveUUIDToLocal(const std::string& uuid) {
    Engine::Settings::Shared().SetString(UUID_KEY, uuid);
}

std::string UtilTool::GetUUIDToLocal() {
    // Shares its key with SaveUUIDToLocal; an empty text means that none has been saved.
    return Engine::Settings::Shared().GetString(UUID_KEY, "");
}

}  // namespace TesselFrameWork
