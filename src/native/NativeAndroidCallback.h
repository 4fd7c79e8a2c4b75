// The receivers of native messages. The native layer names a scene object and
// a method and passes one text; the engine delivers it on the main thread
// (Engine::NativeMessages) to the component of that object.
//
// NativeAndroidCallback turns the advertising, offer-wall, network,
// exception, date-picker and deep-link notices into events of the script
// callback channel (most unchanged, a few handled here: the busy spinner and
// the permission tip). SdkCommon receives the results of the bridge's own
// requests: pictures, permission answers, the input area, and sign-in.
// NativeiOSCallback is the iOS side's empty receiver. Main thread.
#pragma once

#include <string>

#include "platform/native/NativeMessages.h"
#include "platform/scene/Component.h"
#include "webcache/TextureLoader.h"

namespace TesselFrameWork {

class NativeAndroidCallback : public Engine::Component, public Engine::NativeMessageReceiver {
  public:
    void OnReceiveException(const std::string& info);
    void onAppsflyerEventError(const std::string& info);
    // Shows the permission tip (language key "lag_permission"); the text is not used.
    void OnNonePermissionTips(const std::string& content);
    void onNetworkChangeBack(const std::string& info);
    void OnAdMobVideoLoadSuccess(const std::string& info);
    void OnAdMobVideoLoadFailed(const std::string& info);
    void OnAdMobVideoShowFailed(const std::string& info);
    void OnAdMobVideoClosed(const std::string& info);
    void OnAdMobInterstitialLoadSuccess(const std::string& info);
    void OnAdMobInterstitialLoadFailed(const std::string& info);
    void OnAdMobInterstitialClosed(const std::string& info);
    void OnAdMobRevenueCallback(const std::string& info);
    // The event with "" (the text is dropped).
    void OnTJConnectSuccess(const std::string& message);
    void OnTJConnectFailed(const std::string& message);
    void OnTJVideoOpened(const std::string& message);
    // Closes the busy spinner, then the event "reward_tapjoy" with "".
    void OnTJVideoClosed(const std::string& message);
    void OnTJShowLoading(const std::string& message);
    void OnTJHideLoading(const std::string& message);
    void OnDatePickerCallback(const std::string& info);
    void OnDeepLinkCallback(const std::string& info);

    bool ReceiveNativeMessage(const std::string& method, const std::string& text) override;
};

class SdkCommon : public Engine::Component, public Engine::NativeMessageReceiver {
  public:
    // Never set by the framework.
    std::shared_ptr<PictureTexture> tempTexture;

    // Loads the picture file as a routine of this component; with a picture
    // and a set SdkSingleton.mCallback, calls it with the picture and path.
    void OnImageBack(const std::string& path);
    // Continues the pending picture request of the shared bridge; in camera
    // mode a code that is not a decimal integer throws std::invalid_argument.
    void OnPermissionRequestSuccess(const std::string& requestCode);
    void OnPermissionRequestFailed(const std::string& requestCode);
    void OnEditInfoBack(const std::string& content);
    void GetChangeContent(const std::string& content);
    void OnKeyBoardShow(const std::string& height);
    void OnKeyBoardHide(const std::string& height);
    void ThirdLoginFinish(const std::string& strJson);
    void ThirdLoginFailed(const std::string& failedJson);
    // Parses the sign-in result: "UpdateUserInfo" with the whole text, then
    // "LoginSuccessCallBack" with the text of its member "id". A text that is
    // not a JSON object with "id" throws std::invalid_argument and sends nothing.
    void LoginInfo(const std::string& json);

    bool ReceiveNativeMessage(const std::string& method, const std::string& text) override;

  private:
    void LoadLocalImage(const std::string& path);
};

class NativeiOSCallback : public Engine::Component {};

}  // namespace TesselFrameWork
