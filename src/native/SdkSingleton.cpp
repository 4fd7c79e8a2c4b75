/*
 * Carries the game's requests to the Android layer and brings its events back to the scripts. Most
 * operations first ask NativeOn and otherwise return a fixed fallback or do nothing; the rest go
 * through Static or Activity to a Java method. Advertising and offer-wall calls run inside
 * Swallowing, while many others let a failure reach the caller. Picture requests span several
 * calls: the handler stores callback, mode and clip flag, and ContinuePictureRequest reads them
 * once a permission is granted. The crash texts are shared under crashMutex_.
 */
#include "native/SdkSingleton.h"

#include <charconv>
#include <stdexcept>

#include "core/config/AppConfig.h"
#include "core/device/DeceviceInfoManager.h"
#include "core/root/GameCenter.h"
#include "core/script/LuaManager.h"
#include "core/strings/StringExtension.h"
#include "core/threads/LoomSingleton.h"
#include "core/util/UtilTool.h"
#include "platform/app/Application.h"
#include "platform/app/SystemServices.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/native/AndroidJava.h"
#include "platform/text/HexDigit.h"

namespace TesselFrameWork {

namespace {

using Engine::AndroidJavaActivity;
using Engine::AndroidJavaClass;

// A static call with a handle of its own, released before a failure goes on.
template <class R = void, class... A>
R Static(const char* className, const char* method, const A&... args) {
    AndroidJavaClass javaClass(className);
    return javaClass.CallStatic<R>(method, args...);
}

template <class R = void, class... A>
R Activity(const char* method, const A&... args) {
    return AndroidJavaActivity::Call<R>(method, args...);
}

// Runs a call whose failures are swallowed: the fallback instead, logged
// without arguments.
template <class R, class F>
R Swallowing(const char* what, R fallback, F&& call) {
    // Only exceptions derived from std::exception are caught. The caller cannot tell a fallback
    // from a real answer of the same value; the log is the only sign.
    try {
        return call();
    } catch (const std::exception& error) {
        Engine::Logger::Instance().Warning(std::string("SdkSingleton.") + what + ": " + error.what());
        return fallback;
    }
}

// For calls without a result: the lambda returns a dummy 0, so the form above can do the catching.
template <class F>
void Swallowing(const char* what, F&& call) {
    Swallowing<int>(what, 0, [&] {
        call();
        return 0;
    });
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool IsReserved(unsigned char c) {
    return std::string_view(":/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

// Splits the byte into its two hex digits: a space, 0x20, gives hex[2] and hex[0], so "%20".
void AppendEscape(std::string& out, unsigned char c) {
    static const char* hex = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

// The absolute form of a URI text: characters outside the URI syntax
// percent-encoded, existing %XX escapes kept. Throws for a text without a scheme.
std::string NormalizedUri(const std::string& text) {
    size_t colon = text.find(':');
    bool scheme = colon != std::string::npos && colon > 0 &&
                  ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    // Starts at 1 because the first character was already required to be a letter. So "mailto:x"
    // passes, while "1a:x", ":x" and a text without a colon are refused.
    for (size_t i = 1; scheme && i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        scheme = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                 c == '-' || c == '.';
    }
    if (!scheme)
        throw std::invalid_argument("Invalid URI: The format of the URI could not be determined.");
    std::string out;
    // One escape turns one byte into three, so the 8 spare bytes cover four escapes before the
    // string has to grow.
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A "%" counts as an escape only with two hex digits after it. "a%20b" stays as it is,
        // while the "%" ending "100%" falls through to the last branch and becomes "%25".
        if (c == '%' && i + 2 < text.size() && Engine::HexDigitValue(text[i + 1]) >= 0 &&
            Engine::HexDigitValue(text[i + 2]) >= 0) {
            out.append(text, i, 3);
            i += 2;
        } else if (IsUnreserved(c) || IsReserved(c)) {
            out += static_cast<char>(c);
        } else {
            // Works byte by byte, so a UTF-8 character gives one escape per byte: "é" becomes
            // "%C3%A9".
            AppendEscape(out, c);
        }
    }
    return out;
}

// Escapes the given characters, so a part of a link adds no fields and cuts nothing.
std::string EscapeChars(const std::string& text, std::string_view chars) {
    std::string out;
    for (char c : text) {
        if (chars.find(c) != std::string_view::npos)
            AppendEscape(out, static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

// The offer-wall key, read at each call; a missing key is a native failure
// of the call (swallowed by its operation), never a text holding the key.
Engine::JavaValue OfferWallKey() {
    KeyText key = AppConfig::TapjoyKey();
    if (!key.ok())
        throw std::runtime_error("no offer-wall key: " + key.error);
    return Engine::JavaValue::Secret(std::move(key.value));
}

}  // namespace

// Both maps use the same short names. The picture requests read them with operator[], which would
// quietly insert an empty entry for an unknown name, so a new permission needs a row in both.
SdkSingleton::SdkSingleton() {
    PERMISSION_ANDROID_KEY = {{"WRITE_EXTERNAL_STORAGE", "android.permission.WRITE_EXTERNAL_STORAGE"},
                              {"CAMERA", "android.permission.CAMERA"}};
    PERMISSION_ANDROID_CODE = {{"WRITE_EXTERNAL_STORAGE", STORAGE_CODE}, {"CAMERA", CAMERA_CODE}};
}

SdkSingleton* SdkSingleton::InstallAsDeviceBridge() {
    SdkSingleton* sdk = Instance();
    DeviceBridge::Install(sdk);
    return sdk;
}

// True only with the SDK switch on and the platform being Android. Methods that test IS_SDK_ alone
// also go on elsewhere, for instance to store callbacks.
bool SdkSingleton::NativeOn() const {
    return IS_SDK_.load() && Engine::Application::Platform() == Engine::RuntimePlatform::Android;
}

// Returns a copy made under the lock, so the caller can use it while another thread sets a new
// one.
std::string SdkSingleton::get_crashUid() const {
    std::lock_guard lock(crashMutex_);
    return crashUid_;
}
void SdkSingleton::set_crashUid(std::string uid) {
    std::lock_guard lock(crashMutex_);
    crashUid_ = std::move(uid);
}
std::string SdkSingleton::get_crashOtherMsg() const {
    std::lock_guard lock(crashMutex_);
    return crashOtherMsg_;
}
void SdkSingleton::set_crashOtherMsg(std::string msg) {
    std::lock_guard lock(crashMutex_);
    crashOtherMsg_ = std::move(msg);
}

// --- core and channel ---

void SdkSingleton::invokeLuaCallback(const std::string& funname, const std::string& info) {
    // The texts are captured by value because the task can outlive the caller's strings. The host
    // is checked when the task runs, not when it is queued, so an event queued before the script
    // VM opens is still delivered if the VM is open by then.
    LoomSingleton::_QueueOnMainThread([funname, info] {
        GameCenter* root = GameCenter::Existing();
        LuaManager* host = root ? root->mLuaManager() : nullptr;
        if (!host || !host->isOpenLuaVM() || Engine::Application::IsQuitting())
            return;  // dropped: nobody to hear it
        host->CallFunction(CALLBACK_FUNCTION, funname, info);
    });
}

// Returns "" both off Android and when the call fails, so callers such as GetAreaType need no
// catch of their own.
std::string SdkSingleton::getStaticReturnString(const std::string& classname, const std::string& funname) {
    if (!NativeOn())
        return "";
    return Swallowing<std::string>("getStaticReturnString", "",
                                   [&] { return Static<std::string>(classname.c_str(), funname.c_str()); });
}

// A failing native initGame is not caught here: it leaves before the log switch is set, and
// StartBridge logs it.
void SdkSingleton::initGame() {
    if (!IS_SDK_.load())
        return;
    if (NativeOn())
        Static(NIMBEL_UTIL, "initGame");
    SetLogSwitch(false);
}

void SdkSingleton::SetLogSwitch(bool open) {
    if (!NativeOn())
        return;
    // The switch is sent as the int 1 or 0, since Static forwards the argument with the type it
    // has here.
    Swallowing("SetLogSwitch", [&] { Static(DV_LOG, "setSwitch", int32_t{open ? 1 : 0}); });
}

void SdkSingleton::JLog(const std::string&) {}

// --- device facts and system services ---

int32_t SdkSingleton::GetFreeStorageSpace() {
    if (!NativeOn())
        return 1024;
    const int64_t free = Static<int64_t>(NIMBEL_UTIL, "GetFreeStorageSpace");
    // An answer of -1 is replaced by the same 1024 used off Android, so it does not look like full
    // storage to StartBridge, which compares with 50.
    if (free == -1)
        return 1024;
    // Keeps the low 32 bits: 4294967396, which is 2^32 + 100, comes out as 100. Going through
    // unsigned types makes the cut well defined.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(free)));  // narrowed to 32 bits
}

int SdkSingleton::GetDeviceMemory() {
    return Engine::SystemInfo::SystemMemorySize();
}

// -1 is the answer off Android. A failed native call is not swallowed and reaches the caller.
int SdkSingleton::GetCPUMaxFreqMHz() {
    if (!NativeOn())
        return -1;
    return Static<int32_t>(DEVICE_INFO, "GetCPUMaxFreqMHz");
}

int SdkSingleton::GetNumberOfCPUCores() {
    if (!NativeOn())
        return -1;
    return Static<int32_t>(DEVICE_INFO, "getNumberOfCPUCores");
}

// Off Android the engine-side state is used, so callers get a real answer there too.
int32_t SdkSingleton::GetNetWorkState() {
    if (!NativeOn())
        return UtilTool::GetNetworkState();
    return Static<int32_t>(NIMBEL_UTIL, "getNetworkState");
}

int32_t SdkSingleton::GetNotchHeight() {
    if (!NativeOn())
        return 0;
    return Activity<int32_t>("GetNotchHeight", "");
}

std::string SdkSingleton::GetNotchManu() {
    if (!NativeOn())
        return "";
    return Static<std::string>(NIMBEL_UTIL, "GetNotchManu");
}

int32_t SdkSingleton::GetStatusBarHeight() {
    if (!NativeOn())
        return 0;
    return Static<int32_t>(QALVINE_UTILITY, "getStatusBarHeight");
}

int32_t SdkSingleton::GetNavigationBarHeight() {
    if (!NativeOn())
        return 0;
    return Static<int32_t>(QALVINE_UTILITY, "getNavigationBarHeight");
}

SdkSingleton::AreaType SdkSingleton::GetAreaType() {
    if (!IS_SDK_.load())
        return AreaType::Asian;
    const std::string& platform = DeceviceInfoManager::Instance()->getPlatform();
    if (platform != "and" && platform != "ios")
        return AreaType::Asian;
    // An empty or unlisted answer falls through to Default. Platform "ios" always ends there when
    // NativeOn is false, because the text is then "", whereas a platform other than "and" and
    // "ios" was already answered with Asian.
    const std::string server = getStaticReturnString(NIMBEL_UTIL, "GetServer");
    if (server == "Asian")
        return AreaType::Asian;
    if (server == "America")
        return AreaType::America;
    if (server == "HongKong")
        return AreaType::HongKong;
    return AreaType::Default;
}

// Three outcomes: the graphics device version with the SDK off, "" with it on but not on Android,
// and otherwise the prefix plus the native version. If that native call fails, the prefix stands
// alone.
std::string SdkSingleton::GetDeviceVersion() {
    if (!IS_SDK_.load())
        return Engine::SystemInfo::GraphicsDeviceVersion();
    if (!NativeOn())
        return "";
    return "Android OS " + getStaticReturnString(NIMBEL_UTIL, "getOSVersion");
}

// "0" means there was no native layer to ask; a call that was made and failed gives "" instead.
std::string SdkSingleton::getAPPVersion() {
    if (!NativeOn())
        return "0";
    return getStaticReturnString(NIMBEL_UTIL, "getVersionName");
}

void SdkSingleton::AppExit() {
    if (NativeOn()) {
        // The failure is caught here so that Quit below is still reached.
        try {
            Activity("exit");
        } catch (const std::exception& error) {
            Engine::Logger::Instance().Error(std::string("AppExit: ") + error.what());
        }
    }
    // The headless layer ends nothing itself: the engine's quit follows.
    Engine::Application::Quit();
}

void SdkSingleton::ShareContent(int32_t contentType, const std::string& content) {
    if (!NativeOn())
        return;
    // The int32_t only names the return type expected of the Java method; the value is dropped.
    Static<int32_t>(SHARE_TOOL, "share", contentType, content);
}

void SdkSingleton::OpenGoogle() {
    if (!NativeOn())
        return;
    Static(GOOGLE_UTILITY, "openGoogle");
}

void SdkSingleton::OpenEmail(const std::string& mailStr, const std::optional<std::string>& subject) {
    if (!IS_SDK_.load())
        return;
    // A missing and an empty subject are treated alike: the product name takes their place.
    std::string title = subject && !subject->empty() ? *subject : Engine::SystemServices::ProductName();
    if (Engine::Application::Platform() != Engine::RuntimePlatform::Android)
        return;
    // "&", "#" and "?" inside the subject (and "?", "#" inside the address)
    // are escaped first, so they add no fields and cut nothing.
    const std::string link = "mailto:" + EscapeChars(mailStr, "?#") + "?subject=" + EscapeChars(title, "&#?");
    Engine::SystemServices::OpenURL(NormalizedUri(link));
}

// No text or an empty one does nothing. A text without a scheme, such as "page.html", throws
// std::invalid_argument from NormalizedUri before anything is opened.
void SdkSingleton::OpenURL(const std::optional<std::string>& urlStr) {
    if (!urlStr || urlStr->empty())
        return;
    Engine::SystemServices::OpenURL(NormalizedUri(*urlStr));
}

void SdkSingleton::CopyTextToClipboard(const std::string& str) {
    Engine::SystemServices::SetClipboardText(str);
}

std::string SdkSingleton::GetTextFromClipboard() {
    return Engine::SystemServices::ClipboardText();
}

void SdkSingleton::SetAppIcon(int32_t iconType) {
    // Only a log entry is written: iconType 3 gives "SetAppIcon3".
    Engine::Logger::Instance().Error(StringExtension::Format("SetAppIcon{0}", iconType));
}

void SdkSingleton::openAppSettingPage() {}

// --- sign-in, identity, analytics, crash reports ---

void SdkSingleton::FacebookLogin() {
    if (NativeOn())
        Activity("FacebookLogin", "");
}

void SdkSingleton::GoogleLogin() {
    if (NativeOn())
        Activity("GoogleLogin", "");
}

void SdkSingleton::AppleLogin() {
    if (NativeOn())
        Activity("AppleLogin", "");
}

// With the SDK off the device identifier serves as the id; with it on but not on Android the
// result is "".
std::string SdkSingleton::GetLoginUUID() {
    if (!IS_SDK_.load())
        return Engine::SystemInfo::DeviceUniqueIdentifier();
    if (!NativeOn())
        return "";
    return Activity<std::string>("GetUUID", "");
}

std::string SdkSingleton::GetDeepLink() {
    if (!NativeOn())
        return "";
    return Activity<std::string>("GetDeepLink");
}

std::string SdkSingleton::GetFCMToken() {
    if (!NativeOn())
        return "";
    return Static<std::string>(NIMBEL_UTIL, "getFireBaseNotifyToken");
}

// The uid is stored first, so ReportCrash has it even if the native call in setServerUUID throws.
void SdkSingleton::setCrashUid(const std::string& uid) {
    set_crashUid(uid);
    setServerUUID(uid);
}

void SdkSingleton::setServerUUID(const std::string& uuid) {
    if (NativeOn())
        Static(APPS_FLYER_STAT, "setServerUUID", uuid);
}

void SdkSingleton::setCrashOtherMsg(const std::string& msg) {
    set_crashOtherMsg(msg);
}

void SdkSingleton::ReportCrash(const std::string& log) {
    if (!IS_SDK_.load())
        return;
    std::string report, uid;
    {
        // Copies both texts under the lock and releases it before the native call, so a slow or
        // failing call does not hold up the setters. With other message "lv5" and log "boom" the
        // report is "lv5#boom".
        std::lock_guard lock(crashMutex_);
        report = crashOtherMsg_ + "#" + log;
        uid = crashUid_;
    }
    if (!NativeOn())
        return;
    // The last argument is true for packages that are not official.
    Static(NIMBEL_UTIL, "reportCrash", report, uid, !AppConfig::IsOfficalPackage());
}

// The statistic calls are not wrapped in Swallowing, so a native failure reaches the caller,
// unlike the advertising calls below.
void SdkSingleton::adjustEventStat(const std::string& eventName) {
    if (NativeOn())
        Static(STATISTIC_HELPER, "adjustEventStat", eventName);
}

void SdkSingleton::facebookEventStat(const std::string& eventName) {
    if (NativeOn())
        Static(STATISTIC_HELPER, "facebookEventStat", eventName);
}

void SdkSingleton::fbMobileAdEvent(const std::string& eventName, const std::string& contentType,
                                   const std::string& contentId) {
    if (NativeOn())
        Static(STATISTIC_HELPER, "fbMobileAdEvent", eventName, contentType, contentId);
}

void SdkSingleton::firebaseEventStat(const std::string& eventName) {
    if (NativeOn())
        Static(STATISTIC_HELPER, "firebaseEventStat", eventName);
}

// Sent as the int 1 or 0, as in SetLogSwitch, and likewise in the two setters that follow.
void SdkSingleton::setAdjustRevenueReportOn(bool ison) {
    if (NativeOn())
        Static(STATISTIC_HELPER, "setAdjustRevenueReportOn", int32_t{ison ? 1 : 0});
}

void SdkSingleton::setFirebaseRevenueReportOn(bool ison) {
    if (NativeOn())
        Static(STATISTIC_HELPER, "setFirebaseRevenueReportOn", int32_t{ison ? 1 : 0});
}

void SdkSingleton::setFacebookRevenueReportOn(bool ison) {
    if (NativeOn())
        Static(STATISTIC_HELPER, "setFacebookRevenueReportOn", int32_t{ison ? 1 : 0});
}

void SdkSingleton::appsflyerEvent(const std::string& eventName) {
    if (NativeOn())
        Static(APPS_FLYER_STAT, "logEvent", eventName);
}

void SdkSingleton::appsflyerEventWithJson(const std::string& eventName, const std::string& jsondata) {
    if (NativeOn())
        Static(APPS_FLYER_STAT, "logEventWithJson", eventName, jsondata);
}

std::string SdkSingleton::getAppsflyerData() {
    if (!NativeOn())
        return "";
    return Static<std::string>(APPS_FLYER_STAT, "getAppsflyerData");
}

// --- advertising and offer wall ---

void SdkSingleton::loadRewardVideo(const std::string& adid) {
    if (NativeOn())
        Swallowing("loadRewardVideo", [&] { Static(AD_MOB_MGR, "loadRewardVideo", adid); });
}

void SdkSingleton::showRewardVideo(const std::string& adid) {
    if (NativeOn())
        Swallowing("showRewardVideo", [&] { Static(AD_MOB_MGR, "showRewardVideo", adid); });
}

// False covers three cases: no native layer, a failed call, and an ad that is not ready.
bool SdkSingleton::isRewardVideoAvailable(const std::string& adid) {
    if (!NativeOn())
        return false;
    return Swallowing("isRewardVideoAvailable", false,
                      [&] { return Static<bool>(AD_MOB_MGR, "isRewardVideoAvailable", adid); });
}

void SdkSingleton::loadInterstitial(const std::string& adid) {
    if (NativeOn())
        Swallowing("loadInterstitial", [&] { Static(AD_MOB_MGR, "loadInterstitial", adid); });
}

void SdkSingleton::showInterstitial(const std::string& adid) {
    if (NativeOn())
        Swallowing("showInterstitial", [&] { Static(AD_MOB_MGR, "showInterstitial", adid); });
}

bool SdkSingleton::isInterstitialAvailable(const std::string& adid) {
    if (!NativeOn())
        return false;
    return Swallowing("isInterstitialAvailable", false,
                      [&] { return Static<bool>(AD_MOB_MGR, "isInterstitialAvailable", adid); });
}

bool SdkSingleton::isAllInterstitialReady(const std::string& adid1, const std::string& adid2) {
    if (!NativeOn())
        return false;
    return Swallowing("isAllInterstitialReady", false,
                      [&] { return Static<bool>(AD_MOB_MGR, "isAllInterstitialReady", adid1, adid2); });
}

void SdkSingleton::SetTapjoyKey(const std::string& uid) {
    // The key is fetched inside the lambda, so a missing key ends as a logged warning like a
    // native failure.
    if (NativeOn())
        Swallowing("SetTapjoyKey", [&] { Activity("SetTapjoyKey", OfferWallKey(), uid); });
}

void SdkSingleton::ConnectToTapjoy(const std::string& uid) {
    if (NativeOn())
        Swallowing("ConnectToTapjoy", [&] { Activity("connectToTapjoy", OfferWallKey(), uid); });
}

void SdkSingleton::PreloadOffwall(const std::string& name) {
    if (NativeOn())
        Swallowing("PreloadOffwall", [&] { Activity("preloadOffwall", name); });
}

void SdkSingleton::ShowContent() {
    if (NativeOn())
        Swallowing("ShowContent", [&] { Activity("showContent"); });
}

bool SdkSingleton::TapJoyCanPlay() {
    if (!NativeOn())
        return false;
    return Swallowing("TapJoyCanPlay", false, [&] { return Activity<bool>("canPlay"); });
}

void SdkSingleton::initADForIOS(const std::string&, const std::string&) {}
void SdkSingleton::showAdInspector() {}
// The callback is not called, so a caller must not wait for it.
void SdkSingleton::requestIOSIdfa(const std::string&, const TextCallback&) {}
std::string SdkSingleton::checkIOSIdfaState() {
    return "1";
}

// --- photos, camera, permissions, input area, date picker ---

void SdkSingleton::ChooseObject(const std::string& name) {
    if (NativeOn())
        Static(IMAGE_MANAGER, "Choose", name);
}

void SdkSingleton::OpenPicture(const char* method, const std::string& type) {
    if (!IS_SDK_.load())
        return;
    // Only "1" selects the 9, 16, 720, 1280 set with false; any other type, such as the "2" used
    // by the handlers, gets 1, 1, 164, 164 with true.
    if (type == "1")
        Static(IMAGE_MANAGER, method, int32_t{9}, int32_t{16}, int32_t{720}, int32_t{1280}, false);
    else
        Static(IMAGE_MANAGER, method, int32_t{1}, int32_t{1}, int32_t{164}, int32_t{164}, true);
}

void SdkSingleton::Photo(const std::string& type) {
    OpenPicture("openPhoto", type);
}

void SdkSingleton::Camera(const std::string& type) {
    OpenPicture("openCamera", type);
}

// Fixes type "1", the same arguments that OpenPhotoHandler uses when its flag is false.
void SdkSingleton::PhotoNoCrop() {
    OpenPicture("openPhoto", "1");
}

void SdkSingleton::CameraNoCrop() {
    OpenPicture("openCamera", "1");
}

// Off Android a permission counts as held, so callers take their normal path.
bool SdkSingleton::CheckPermission(const std::string& permissonName) {
    if (!NativeOn())
        return true;
    return Static<bool>(COMMON_UTILS, "checkPermission", permissonName);
}

// The picture handlers ignore this result; they go on when the grant arrives as a message and
// SdkCommon calls ContinuePictureRequest.
bool SdkSingleton::RequestPermission(const std::string& permissonName, int32_t permissonCode) {
    if (!NativeOn())
        return true;
    return Static<bool>(COMMON_UTILS, "requestPermission", permissonName, permissonCode);
}

void SdkSingleton::OpenPhotoHandler(PictureCallback tex, bool isNoCorp, const std::string& objectName) {
    if (!IS_SDK_.load())
        return;
    // The state is stored before any permission is asked, because the answer comes back with only
    // a request code and ContinuePictureRequest needs the mode and the flag. A new request
    // replaces the callback of the one before.
    mCallback = std::move(tex);
    chooseType = ChooseType::photo;
    isClip = isNoCorp;
    ChooseObject(objectName);
    if (!NativeOn())
        return;
    const std::string& storage = PERMISSION_ANDROID_KEY["WRITE_EXTERNAL_STORAGE"];
    // With the permission held the picker opens now; otherwise this call ends with the request,
    // and Photo follows from ContinuePictureRequest with the same type.
    if (CheckPermission(storage))
        Photo(isNoCorp ? "2" : "1");
    else
        RequestPermission(storage, PERMISSION_ANDROID_CODE["WRITE_EXTERNAL_STORAGE"]);
}

void SdkSingleton::OpenCameraHandler(PictureCallback tex, bool isNoCorp, const std::string& objectName) {
    if (!IS_SDK_.load())
        return;
    mCallback = std::move(tex);
    chooseType = ChooseType::camera;
    ChooseObject(objectName);
    isClip = isNoCorp;
    if (!NativeOn())
        return;
    const std::string& storage = PERMISSION_ANDROID_KEY["WRITE_EXTERNAL_STORAGE"];
    const std::string& camera = PERMISSION_ANDROID_KEY["CAMERA"];
    // Storage is settled first: the camera permission is checked only if storage is held, and one
    // call asks for at most one permission. The second is asked for, if needed, when the first
    // grant comes back.
    const bool haveStorage = CheckPermission(storage);
    if (haveStorage && CheckPermission(camera))
        Camera(isNoCorp ? "2" : "1");
    else if (!haveStorage)
        RequestPermission(storage, PERMISSION_ANDROID_CODE["WRITE_EXTERNAL_STORAGE"]);
    else
        RequestPermission(camera, PERMISSION_ANDROID_CODE["CAMERA"]);
}

// A photo needs only the storage permission, so in that mode the code is not read at all. The
// camera needs two, and the code tells which one was just granted.
void SdkSingleton::ContinuePictureRequest(const std::string& requestCode) {
    if (chooseType == ChooseType::photo) {
        Photo(isClip ? "2" : "1");
        return;
    }
    int32_t code = 0;
    // The whole text must be consumed: "12" is accepted, while "12x", "+12", an empty text and a
    // number beyond 32 bits throw.
    const auto parsed = std::from_chars(requestCode.data(), requestCode.data() + requestCode.size(), code);
    if (requestCode.empty() || parsed.ec != std::errc() ||
        parsed.ptr != requestCode.data() + requestCode.size())
        throw std::invalid_argument("permission request code is not a decimal integer: \"" + requestCode +
                                    "\"");
    // Looks at the permission that was not just granted. With neither held at first, the storage
    // grant leads to a request for CAMERA, and the camera grant then finds storage held and opens
    // the camera. A code other than the storage one is treated as the camera's.
    const bool afterStorage = code == PERMISSION_ANDROID_CODE["WRITE_EXTERNAL_STORAGE"];
    const char* other = afterStorage ? "CAMERA" : "WRITE_EXTERNAL_STORAGE";
    const std::string& permission = PERMISSION_ANDROID_KEY[other];
    if (!CheckPermission(permission))
        RequestPermission(permission, PERMISSION_ANDROID_CODE[other]);
    else
        Camera(isClip ? "2" : "1");
}

void SdkSingleton::OnShowInputArea(const std::string& content, const std::string& hint,
                                   const std::string& btnDesc, int32_t limitLen, TextCallback change,
                                   TextCallback send) {
    if (!IS_SDK_.load())
        return;
    // Stored even off Android. SdkCommon::GetChangeContent and OnEditInfoBack call them when text
    // comes back.
    inputChangeCallBack = std::move(change);
    inputSendCallback = std::move(send);
    if (!NativeOn())
        return;
    // The Java order differs from this method's own: limit, button text, content, hint. All three
    // texts are strings, so a swap would still compile.
    Activity("showInputArea", int32_t{1}, limitLen, btnDesc, content, hint, "");
}

// Differs from OnCloseInputArea only in the Java method called. Both then hide the system bars and
// leave the stored callbacks as they are.
void SdkSingleton::OnHideInputArea() {
    if (!IS_SDK_.load())
        return;
    if (NativeOn())
        Activity("invisibleInputArea", "");
    HideSysUi();
}

void SdkSingleton::OnCloseInputArea() {
    if (!IS_SDK_.load())
        return;
    if (NativeOn())
        Activity("hideInputArea", "");
    HideSysUi();
}

// Asks the shared instance, not the object it is called on, whether the native layer is on. The
// returned text is dropped.
void SdkSingleton::HideSysUi() {
    SdkSingleton* shared = Instance();
    if (!shared || !shared->NativeOn())
        return;
    Static<std::string>(NIMBEL_UTIL, "hideSysUi");
}

std::string SdkSingleton::GetInputAreaConent() {
    if (!NativeOn())
        return "";
    return Activity<std::string>("getInputAreaConent", "");
}

// 0 off Android, the same as for the notch and bar heights, so layout sums need no special case.
int32_t SdkSingleton::GetKeyBoardHeight() {
    if (!NativeOn())
        return 0;
    return Activity<int32_t>("getKeyBoardHeight", "");
}

// The three numbers go over unchanged, with no range check or shift of the month;
// NativeAndroidCallback::OnDatePickerCallback passes the answer to the scripts.
void SdkSingleton::OpenDatePicker(int32_t year, int32_t month, int32_t day) {
    if (NativeOn())
        Activity("OpenDatePicker", year, month, day);
}

}  // namespace TesselFrameWork
