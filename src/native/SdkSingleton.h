// The framework's one façade over the native Android layer. Every call into
// the makers' Java classes or the host activity goes through an operation
// here, and every asynchronous result for the scripts leaves through the
// script callback channel (invokeLuaCallback).
//
// The calling pattern of every native operation:
//   1. with IS_SDK false: no native call, the operation's fallback;
//   2. off Android (the engine's running platform): likewise (a few test only
//      the switch);
//   3. static calls open a class handle of their own for the call
//      (Engine::AndroidJavaClass) and release it after;
//   4. host-activity calls go to Engine::AndroidJavaActivity; several pass
//      one empty text;
//   5. results come back as the native layer gives them (a null text reads
//      as "");
//   6. a native failure (class or method missing, a Java exception) reaches
//      the caller as Engine::JavaException, except in the operations marked
//      "swallows", which give their fallback;
//   7. no class handle is kept between calls.
//
// Main thread, except invokeLuaCallback and ReportCrash (any thread): the
// fields ReportCrash reads (crashUid, crashOtherMsg, IS_SDK) are guarded.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/config/ConfigSetting.h"
#include "core/device/DeviceBridge.h"
#include "core/singleton/Singleton.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "webcache/TextureLoader.h"

namespace TesselFrameWork {

enum class ChooseType : int32_t { photo = 0, camera = 1 };

class SdkSingleton : public Singleton<SdkSingleton>, public DeviceBridge {
  public:
    using AreaType = TesselAssetBundle::ConfigSetting::AreaType;
    using PictureCallback = std::function<void(const std::shared_ptr<PictureTexture>&, const std::string&)>;
    using TextCallback = std::function<void(const std::string&)>;

    static constexpr const char* IMAGE_MANAGER = "com.drovanne.qalvine.ImageManager";
    static constexpr const char* COMMON_UTILS = "com.drovanne.qalvine.CommonUtils";
    static constexpr const char* NIMBEL_UTIL = "com.drovanne.qalvine.NimbelUtil";
    static constexpr const char* DEVICE_INFO = "com.drovanne.qalvine.DeviceInfo";
    static constexpr const char* QALVINE_UTILITY = "com.drovanne.qalvine.QalvineUtility";
    static constexpr const char* GOOGLE_UTILITY = "com.drovanne.qalvine.GoogleUtility";
    static constexpr const char* DV_LOG = "com.drovanne.qalvine.DvLog";
    static constexpr const char* SHARE_TOOL = "com.drovanne.qalvine.ShareTool";
    static constexpr const char* STATISTIC_HELPER = "com.drovanne.qalvine.statistics.StatisticHelper";
    static constexpr const char* APPS_FLYER_STAT = "com.drovanne.qalvine.statistics.AppsFlyerStat";
    static constexpr const char* AD_MOB_MGR = "com.drovanne.qalvine.ad.AdMobMgr";
    // The script function every channel event calls.
    static constexpr const char* CALLBACK_FUNCTION = "NativeCallbackTool.onCallbackfun";
    static constexpr int32_t STORAGE_CODE = 10086;
    static constexpr int32_t CAMERA_CODE = 10087;

    SdkSingleton();

    // Makes the shared bridge and installs it as the core's device bridge.
    static SdkSingleton* InstallAsDeviceBridge();

    // --- fields (script-visible) ---
    std::map<std::string, std::string> PERMISSION_ANDROID_KEY;
    std::map<std::string, int32_t> PERMISSION_ANDROID_CODE;
    PictureCallback mCallback;
    TextCallback inputChangeCallBack;
    TextCallback inputSendCallback;
    TextCallback idfaCallback;  // nothing calls it
    ChooseType chooseType = ChooseType::photo;
    Engine::Ref<Engine::Component> rawImage;  // never read
    bool isClip = false;

    // The bridge switch; any thread.
    bool get_IS_SDK() const { return IS_SDK_.load(); }
    void set_IS_SDK(bool on) { IS_SDK_.store(on); }
    // Crash report fields; any thread.
    std::string get_crashUid() const;
    // The device bridge's form of get_crashUid (the statistics records read it).
    std::string crashUid() override { return get_crashUid(); }
    void set_crashUid(std::string uid);
    std::string get_crashOtherMsg() const;
    void set_crashOtherMsg(std::string msg);

    // --- core and channel ---
    // Any thread: queues "NativeCallbackTool.onCallbackfun"(funname, info) on
    // the main-thread queue. Works with the switch off. The event is dropped
    // when, on delivery, the root's script host is missing, stopping or has no
    // open state, or the scripts define no such function.
    static void invokeLuaCallback(const std::string& funname, const std::string& info);
    // Swallows.
    std::string getStaticReturnString(const std::string& classname, const std::string& funname) override;
    void initGame();
    // Swallows.
    void SetLogSwitch(bool open);
    void JLog(const std::string& msg);

    // --- device facts and system services ---
    int32_t GetFreeStorageSpace() override;
    int GetDeviceMemory() override;
    int GetCPUMaxFreqMHz() override;
    int GetNumberOfCPUCores() override;
    int32_t GetNetWorkState();
    int32_t GetNotchHeight() override;
    std::string GetNotchManu();
    int32_t GetStatusBarHeight();
    int32_t GetNavigationBarHeight();
    AreaType GetAreaType();
    std::string GetDeviceVersion() override;
    std::string getAPPVersion() override;
    void AppExit() override;
    void ShareContent(int32_t contentType, const std::string& content);
    void OpenGoogle();
    // A null or empty subject becomes the product name.
    void OpenEmail(const std::string& mailStr, const std::optional<std::string>& subject);
    // Throws std::invalid_argument for a text that is not an absolute URI.
    void OpenURL(const std::optional<std::string>& urlStr);
    void CopyTextToClipboard(const std::string& str);
    std::string GetTextFromClipboard();
    void SetAppIcon(int32_t iconType);
    void openAppSettingPage();

    // --- sign-in, identity, analytics, crash reports ---
    void FacebookLogin();
    void GoogleLogin();
    void AppleLogin();
    std::string GetLoginUUID() override;
    // With the switch off: "" (see the architecture notes).
    std::string GetDeepLink();
    std::string GetFCMToken();
    void setCrashUid(const std::string& uid);
    void setServerUUID(const std::string& uuid);
    void setCrashOtherMsg(const std::string& msg);
    // Any thread.
    void ReportCrash(const std::string& log) override;
    void adjustEventStat(const std::string& eventName);
    void facebookEventStat(const std::string& eventName);
    void fbMobileAdEvent(const std::string& eventName, const std::string& contentType,
                         const std::string& contentId);
    void firebaseEventStat(const std::string& eventName);
    void setAdjustRevenueReportOn(bool ison);
    void setFirebaseRevenueReportOn(bool ison);
    void setFacebookRevenueReportOn(bool ison);
    void appsflyerEvent(const std::string& eventName);
    void appsflyerEventWithJson(const std::string& eventName, const std::string& jsondata);
    std::string getAppsflyerData();

    // --- advertising and offer wall (all swallow) ---
    void loadRewardVideo(const std::string& adid);
    void showRewardVideo(const std::string& adid);
    bool isRewardVideoAvailable(const std::string& adid);
    void loadInterstitial(const std::string& adid);
    void showInterstitial(const std::string& adid);
    bool isInterstitialAvailable(const std::string& adid);
    bool isAllInterstitialReady(const std::string& adid1, const std::string& adid2);
    // The offer-wall key is AppConfig::TapjoyKey, read at each call; never logged.
    void SetTapjoyKey(const std::string& uid);
    void ConnectToTapjoy(const std::string& uid);
    void PreloadOffwall(const std::string& name);
    void ShowContent();
    bool TapJoyCanPlay();
    void initADForIOS(const std::string& adid1, const std::string& adid2);
    void showAdInspector();
    void requestIOSIdfa(const std::string& status, const TextCallback& callback);
    std::string checkIOSIdfaState();

    // --- photos, camera, permissions, input area, date picker ---
    void OpenPhotoHandler(PictureCallback tex, bool isNoCorp, const std::string& objectName);
    void OpenCameraHandler(PictureCallback tex, bool isNoCorp, const std::string& objectName);
    void Photo(const std::string& type);
    void Camera(const std::string& type);
    void PhotoNoCrop();
    void CameraNoCrop();
    bool CheckPermission(const std::string& permissonName);
    bool RequestPermission(const std::string& permissonName, int32_t permissonCode);
    // The continuation of the pending picture request after a granted
    // permission. Throws std::invalid_argument in camera mode for a code that
    // is not a decimal int32.
    void ContinuePictureRequest(const std::string& requestCode);
    void OnShowInputArea(const std::string& content, const std::string& hint, const std::string& btnDesc,
                         int32_t limitLen, TextCallback change, TextCallback send);
    void OnHideInputArea();
    void OnCloseInputArea();
    // Checks the shared bridge's switch.
    static void HideSysUi();
    std::string GetInputAreaConent();
    int32_t GetKeyBoardHeight();
    void OpenDatePicker(int32_t year, int32_t month, int32_t day);

  private:
    bool NativeOn() const;
    void ChooseObject(const std::string& name);
    void OpenPicture(const char* method, const std::string& type);

    std::atomic<bool> IS_SDK_{true};
    mutable std::mutex crashMutex_;
    std::string crashUid_;
    std::string crashOtherMsg_;
};

// The iOS side's singleton: empty in this build.
class SDKSingletonForiOS : public Singleton<SDKSingletonForiOS> {
  public:
    static inline std::string UUID;
    std::function<void(const std::string&)> loginSuccessCallback;
};

}  // namespace TesselFrameWork
