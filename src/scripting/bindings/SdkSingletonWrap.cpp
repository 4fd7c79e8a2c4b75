// SdkSingleton: the native bridge, its fields and every operation; the
// shared object is Singleton_SdkSingleton.Instance, and "New" makes an
// independent one.
#include <optional>
#include <string>

#include "native/SdkSingleton.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/MemberHandle.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// The channel is static in C++; scripts call it on the object.
void InvokeLuaCallback(SdkSingleton*, const std::string& funname, const std::string& info) {
    // The object argument has no name and is not read; it is there so that the binder sees a
    // function of the object and takes the call as object, funname, info. Both texts go unchanged
    // to the static channel, so a call on an object made with "New" ends in the same place as a
    // call on the shared instance, and state held in the object plays no part in it.
    SdkSingleton::invokeLuaCallback(funname, info);
}

}  // namespace

// The quoted names are what scripts look up; the member pointers are what the C++ compiler checks.
// A member renamed in C++ needs its pointer changed here and nothing more, while a changed quoted
// name breaks the scripts that use it with no compile error to tell. That holds for odd spellings
// such as GetInputAreaConent as well. The names must also stay distinct: setCrashUid the function
// and crashUid the variable are two entries of one class, and differ in more than letter case.
void SdkSingletonWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using S = SdkSingleton;
    // Singleton<S> is given as the base, so what SingletonWrap binds for it (Initialize, Dispos,
    // Instance) is not listed again. The constructor form makes a separate object under shared
    // ownership and leaves the shared instance alone. OpenEmail has a default for its one
    // argument: a call without it passes an empty optional, which C++ can tell from an empty text.
    // Plain fields use Var with a member pointer; crashUid, crashOtherMsg and IS_SDK go through
    // accessor pairs, so a script assignment runs the setter; the two PERMISSION_ANDROID fields
    // use the glue of MemberHandle.h.
    ClassBinder<S, Singleton<S>>(L, "SdkSingleton")
        .Constructors(Form<kMakeShared<S>>())
        .Function<&InvokeLuaCallback>("invokeLuaCallback")
        .Function<&S::setCrashUid>("setCrashUid")
        .Function<&S::setCrashOtherMsg>("setCrashOtherMsg")
        .Function<&S::getStaticReturnString>("getStaticReturnString")
        .Function<&S::initGame>("initGame")
        .Overloads("OpenEmail", Form<&S::OpenEmail>(std::optional<std::string>()))
        .Function<&S::OpenPhotoHandler>("OpenPhotoHandler")
        .Function<&S::OpenCameraHandler>("OpenCameraHandler")
        .Function<&S::Camera>("Camera")
        .Function<&S::CameraNoCrop>("CameraNoCrop")
        .Function<&S::Photo>("Photo")
        .Function<&S::PhotoNoCrop>("PhotoNoCrop")
        .Function<&S::CheckPermission>("CheckPermission")
        .Function<&S::RequestPermission>("RequestPermission")
        .Function<&S::OnShowInputArea>("OnShowInputArea")
        .Function<&S::OnHideInputArea>("OnHideInputArea")
        .Function<&S::OnCloseInputArea>("OnCloseInputArea")
        .Function<&S::GetInputAreaConent>("GetInputAreaConent")
        .Function<&S::GetKeyBoardHeight>("GetKeyBoardHeight")
        .Function<&S::HideSysUi>("HideSysUi")
        .Function<&S::GetStatusBarHeight>("GetStatusBarHeight")
        .Function<&S::GetNavigationBarHeight>("GetNavigationBarHeight")
        .Function<&S::OpenGoogle>("OpenGoogle")
        .Function<&S::CopyTextToClipboard>("CopyTextToClipboard")
        .Function<&S::GetTextFromClipboard>("GetTextFromClipboard")
        .Function<&S::OpenURL>("OpenURL")
        .Function<&S::ShareContent>("ShareContent")
        .Function<&S::FacebookLogin>("FacebookLogin")
        .Function<&S::GoogleLogin>("GoogleLogin")
        .Function<&S::AppleLogin>("AppleLogin")
        .Function<&S::ReportCrash>("ReportCrash")
        .Function<&S::adjustEventStat>("adjustEventStat")
        .Function<&S::facebookEventStat>("facebookEventStat")
        .Function<&S::fbMobileAdEvent>("fbMobileAdEvent")
        .Function<&S::firebaseEventStat>("firebaseEventStat")
        .Function<&S::setAdjustRevenueReportOn>("setAdjustRevenueReportOn")
        .Function<&S::setFirebaseRevenueReportOn>("setFirebaseRevenueReportOn")
        .Function<&S::setFacebookRevenueReportOn>("setFacebookRevenueReportOn")
        .Function<&S::GetFCMToken>("GetFCMToken")
        .Function<&S::appsflyerEvent>("appsflyerEvent")
        .Function<&S::appsflyerEventWithJson>("appsflyerEventWithJson")
        .Function<&S::getAppsflyerData>("getAppsflyerData")
        .Function<&S::setServerUUID>("setServerUUID")
        .Function<&S::GetLoginUUID>("GetLoginUUID")
        .Function<&S::GetNotchHeight>("GetNotchHeight")
        .Function<&S::GetNotchManu>("GetNotchManu")
        .Function<&S::GetFreeStorageSpace>("GetFreeStorageSpace")
        .Function<&S::GetDeviceMemory>("GetDeviceMemory")
        .Function<&S::JLog>("JLog")
        .Function<&S::AppExit>("AppExit")
        .Function<&S::GetAreaType>("GetAreaType")
        .Function<&S::GetNetWorkState>("GetNetWorkState")
        .Function<&S::GetCPUMaxFreqMHz>("GetCPUMaxFreqMHz")
        .Function<&S::GetNumberOfCPUCores>("GetNumberOfCPUCores")
        .Function<&S::GetDeepLink>("GetDeepLink")
        .Function<&S::GetDeviceVersion>("GetDeviceVersion")
        .Function<&S::getAPPVersion>("getAPPVersion")
        .Function<&S::initADForIOS>("initADForIOS")
        .Function<&S::loadRewardVideo>("loadRewardVideo")
        .Function<&S::showRewardVideo>("showRewardVideo")
        .Function<&S::isRewardVideoAvailable>("isRewardVideoAvailable")
        .Function<&S::loadInterstitial>("loadInterstitial")
        .Function<&S::showInterstitial>("showInterstitial")
        .Function<&S::isInterstitialAvailable>("isInterstitialAvailable")
        .Function<&S::isAllInterstitialReady>("isAllInterstitialReady")
        .Function<&S::showAdInspector>("showAdInspector")
        .Function<&S::requestIOSIdfa>("requestIOSIdfa")
        .Function<&S::checkIOSIdfaState>("checkIOSIdfaState")
        .Function<&S::openAppSettingPage>("openAppSettingPage")
        .Function<&S::SetTapjoyKey>("SetTapjoyKey")
        .Function<&S::ConnectToTapjoy>("ConnectToTapjoy")
        .Function<&S::PreloadOffwall>("PreloadOffwall")
        .Function<&S::ShowContent>("ShowContent")
        .Function<&S::TapJoyCanPlay>("TapJoyCanPlay")
        .Function<&S::OpenDatePicker>("OpenDatePicker")
        .Function<&S::SetLogSwitch>("SetLogSwitch")
        .Function<&S::SetAppIcon>("SetAppIcon")
        .VarGlue("PERMISSION_ANDROID_KEY", &MemberHandleGetter<&S::PERMISSION_ANDROID_KEY>,
                 &MemberHandleSetter<&S::PERMISSION_ANDROID_KEY>)
        .VarGlue("PERMISSION_ANDROID_CODE", &MemberHandleGetter<&S::PERMISSION_ANDROID_CODE>,
                 &MemberHandleSetter<&S::PERMISSION_ANDROID_CODE>)
        .Var<&S::mCallback>("mCallback")
        .Var<&S::inputChangeCallBack>("inputChangeCallBack")
        .Var<&S::inputSendCallback>("inputSendCallback")
        .Var<&S::idfaCallback>("idfaCallback")
        .Var<&S::get_crashUid, &S::set_crashUid>("crashUid")
        .Var<&S::get_crashOtherMsg, &S::set_crashOtherMsg>("crashOtherMsg")
        .Var<&S::chooseType>("chooseType")
        .Var<&S::rawImage>("rawImage")
        .Var<&S::isClip>("isClip")
        .Var<&S::get_IS_SDK, &S::set_IS_SDK>("IS_SDK");
}

}  // namespace TesselFrameWork
