/*
 * Takes messages that arrive by method name with one text and runs the matching handler.
 * ReceiveNativeMessage of either class hands its static table to Dispatch, which finds the member
 * function and calls it, or answers false for an unknown name. The NativeAndroidCallback handlers
 * mostly pass the text on through Forward to SdkSingleton::invokeLuaCallback, which queues a
 * script event. The SdkCommon handlers finish what SdkSingleton began, so they read the callbacks
 * and the picture state kept in the shared SdkSingleton.
 */
#include "native/NativeAndroidCallback.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <stdexcept>

#include "core/script/ViewManagerFace.h"
#include "core/util/JsonScan.h"
#include "core/util/UtilTool.h"
#include "native/SdkSingleton.h"
#include "webcache/TextureLoader.h"

namespace TesselFrameWork {

namespace {

// The event name travels as data beside the text. The script call is queued, so it has not
// necessarily run when Forward returns.
void Forward(const char* event, const std::string& text) {
    SdkSingleton::invokeLuaCallback(event, text);
}

// The handlers share one signature, so a handler that needs no text still takes one. The
// transparent comparator std::less<> lets find accept other string types without building a
// std::string.
template <class C>
using Receivers = std::map<std::string, void (C::*)(const std::string&), std::less<>>;

// The match is exact and case-sensitive: "onNetworkChangeBack" is found, "OnNetworkChangeBack" is
// not. False means only that no handler has the name; an exception thrown by a handler passes
// through to the caller.
template <class C>
bool Dispatch(C& self, const Receivers<C>& table, const std::string& method, const std::string& text) {
    auto it = table.find(method);
    if (it == table.end())
        return false;
    (self.*(it->second))(text);
    return true;
}

}  // namespace

// --- NativeAndroidCallback ---

void NativeAndroidCallback::OnReceiveException(const std::string& info) {
    Forward("OnReceiveException", info);
}
void NativeAndroidCallback::onAppsflyerEventError(const std::string& info) {
    Forward("onAppsflyerEventError", info);
}
// Handled entirely here: no script event follows.
void NativeAndroidCallback::OnNonePermissionTips(const std::string&) {
    ViewManagerFace::Current().PopTipView(UtilTool::GetLanguage("lag_permission"), 0);
}
void NativeAndroidCallback::onNetworkChangeBack(const std::string& info) {
    Forward("onNetworkChangeBack", info);
}
void NativeAndroidCallback::OnAdMobVideoLoadSuccess(const std::string& info) {
    Forward("OnAdMobVideoLoadSuccess", info);
}
void NativeAndroidCallback::OnAdMobVideoLoadFailed(const std::string& info) {
    Forward("OnAdMobVideoLoadFailed", info);
}
void NativeAndroidCallback::OnAdMobVideoShowFailed(const std::string& info) {
    Forward("OnAdMobVideoShowFailed", info);
}
void NativeAndroidCallback::OnAdMobVideoClosed(const std::string& info) {
    Forward("OnAdMobVideoClosed", info);
}
void NativeAndroidCallback::OnAdMobInterstitialLoadSuccess(const std::string& info) {
    Forward("OnAdMobInterstitialLoadSuccess", info);
}
void NativeAndroidCallback::OnAdMobInterstitialLoadFailed(const std::string& info) {
    Forward("OnAdMobInterstitialLoadFailed", info);
}
void NativeAndroidCallback::OnAdMobInterstitialClosed(const std::string& info) {
    Forward("OnAdMobInterstitialClosed", info);
}
void NativeAndroidCallback::OnAdMobRevenueCallback(const std::string& info) {
    Forward("OnAdMobRevenueCallback", info);
}
void NativeAndroidCallback::OnTJConnectSuccess(const std::string&) {
    Forward("OnTJConnectSuccess", "");
}
// Empty, yet listed in the table, so Dispatch reports the message as handled instead of unknown.
void NativeAndroidCallback::OnTJConnectFailed(const std::string&) {}
void NativeAndroidCallback::OnTJVideoOpened(const std::string&) {}
// The scripts hear "reward_tapjoy" here, not the name of the message, so renaming either one does
// not carry over to the other.
void NativeAndroidCallback::OnTJVideoClosed(const std::string&) {
    ViewManagerFace::Current().CloseCircleView({});
    Forward("reward_tapjoy", "");
}
// The spinner opened here is closed by OnTJHideLoading or by OnTJVideoClosed.
void NativeAndroidCallback::OnTJShowLoading(const std::string&) {
    ViewManagerFace::Current().PopCircleView({}, 0, {});
}
void NativeAndroidCallback::OnTJHideLoading(const std::string&) {
    ViewManagerFace::Current().CloseCircleView({});
}
void NativeAndroidCallback::OnDatePickerCallback(const std::string& info) {
    Forward("OnDatePickerCallback", info);
}
void NativeAndroidCallback::OnDeepLinkCallback(const std::string& info) {
    Forward("OnDeepLinkCallback", info);
}

// The table is built once, on the first call. A new handler needs an entry here, or its message
// comes back as false.
bool NativeAndroidCallback::ReceiveNativeMessage(const std::string& method, const std::string& text) {
    using C = NativeAndroidCallback;
    static const Receivers<C> table = {
        {"OnReceiveException", &C::OnReceiveException},
        {"onAppsflyerEventError", &C::onAppsflyerEventError},
        {"OnNonePermissionTips", &C::OnNonePermissionTips},
        {"onNetworkChangeBack", &C::onNetworkChangeBack},
        {"OnAdMobVideoLoadSuccess", &C::OnAdMobVideoLoadSuccess},
        {"OnAdMobVideoLoadFailed", &C::OnAdMobVideoLoadFailed},
        {"OnAdMobVideoShowFailed", &C::OnAdMobVideoShowFailed},
        {"OnAdMobVideoClosed", &C::OnAdMobVideoClosed},
        {"OnAdMobInterstitialLoadSuccess", &C::OnAdMobInterstitialLoadSuccess},
        {"OnAdMobInterstitialLoadFailed", &C::OnAdMobInterstitialLoadFailed},
        {"OnAdMobInterstitialClosed", &C::OnAdMobInterstitialClosed},
        {"OnAdMobRevenueCallback", &C::OnAdMobRevenueCallback},
        {"OnTJConnectSuccess", &C::OnTJConnectSuccess},
        {"OnTJConnectFailed", &C::OnTJConnectFailed},
        {"OnTJVideoOpened", &C::OnTJVideoOpened},
        {"OnTJVideoClosed", &C::OnTJVideoClosed},
        {"OnTJShowLoading", &C::OnTJShowLoading},
        {"OnTJHideLoading", &C::OnTJHideLoading},
        {"OnDatePickerCallback", &C::OnDatePickerCallback},
        {"OnDeepLinkCallback", &C::OnDeepLinkCallback},
    };
    return Dispatch(*this, table, method, text);
}

// --- SdkCommon ---

void SdkCommon::OnImageBack(const std::string& path) {
    LoadLocalImage(path);
}

void SdkCommon::LoadLocalImage(const std::string& path) {
    TextureProgress progress;
    // The path is captured by copy because the load can finish after the caller's string is gone.
    progress.set_sucCallback([path](std::shared_ptr<PictureTexture> texture) {
        SdkSingleton* sdk = SdkSingleton::Instance();
        // The bridge and its callback are read when the picture arrives, not when the load starts,
        // so a newer request's mCallback receives it. Without a texture nobody is called.
        if (!texture || !sdk || !sdk->mCallback)
            return;
        sdk->mCallback(texture, path);
    });
    StartRoutine(TextureLoader::AsynLoad(path, std::move(progress), false));
}

// Resumes the request that OpenPhotoHandler or OpenCameraHandler left waiting for a permission.
void SdkCommon::OnPermissionRequestSuccess(const std::string& requestCode) {
    SdkSingleton::Instance()->ContinuePictureRequest(requestCode);
}

// A refusal ends the matter here: nothing is asked again and the picture callback is not called.
void SdkCommon::OnPermissionRequestFailed(const std::string&) {}

// Hands the text to the send callback stored by SdkSingleton::OnShowInputArea; an unset callback
// is passed over.
void SdkCommon::OnEditInfoBack(const std::string& content) {
    SdkSingleton* sdk = SdkSingleton::Instance();
    if (sdk->inputSendCallback)
        sdk->inputSendCallback(content);
}

void SdkCommon::GetChangeContent(const std::string& content) {
    SdkSingleton* sdk = SdkSingleton::Instance();
    if (sdk->inputChangeCallBack)
        sdk->inputChangeCallBack(content);
}

void SdkCommon::OnKeyBoardShow(const std::string&) {}
void SdkCommon::OnKeyBoardHide(const std::string&) {}

// Both message names, this one and "LoginInfo", end in the same parsing, including its exceptions.
void SdkCommon::ThirdLoginFinish(const std::string& strJson) {
    LoginInfo(strJson);
}

void SdkCommon::ThirdLoginFailed(const std::string& failedJson) {
    SdkSingleton::invokeLuaCallback("LoginFailedCallBack", failedJson);
}

void SdkCommon::LoginInfo(const std::string& json) {
    rapidjson::Document doc;
    // IsObject has to be tested before FindMember, which RapidJSON allows on objects only.
    if (!JsonParse(doc, json) || !doc.IsObject())
        throw std::invalid_argument("LoginInfo: the sign-in result is not a JSON object");
    auto id = doc.FindMember("id");
    if (id == doc.MemberEnd())
        throw std::invalid_argument("LoginInfo: the sign-in result has no \"id\"");
    std::string idText;
    // A string is taken without its quotes and by its length; another JSON type is written back as
    // JSON text. So {"id":"42"} and {"id":42} both give 42, and {"id":null} gives null.
    if (id->value.IsString()) {
        idText.assign(id->value.GetString(), id->value.GetStringLength());
    } else {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        id->value.Accept(writer);
        idText = buffer.GetString();
    }
    // Both events are sent only after the checks above, the user data ahead of the success notice.
    SdkSingleton::invokeLuaCallback("UpdateUserInfo", json);
    SdkSingleton::invokeLuaCallback("LoginSuccessCallBack", idText);
}

bool SdkCommon::ReceiveNativeMessage(const std::string& method, const std::string& text) {
    using C = SdkCommon;
    static const Receivers<C> table = {
        {"OnImageBack", &C::OnImageBack},
        {"OnPermissionRequestSuccess", &C::OnPermissionRequestSuccess},
        {"OnPermissionRequestFailed", &C::OnPermissionRequestFailed},
        {"OnEditInfoBack", &C::OnEditInfoBack},
        {"GetChangeContent", &C::GetChangeContent},
        {"OnKeyBoardShow", &C::OnKeyBoardShow},
        {"OnKeyBoardHide", &C::OnKeyBoardHide},
        {"ThirdLoginFinish", &C::ThirdLoginFinish},
        {"ThirdLoginFailed", &C::ThirdLoginFailed},
        {"LoginInfo", &C::LoginInfo},
    };
    return Dispatch(*this, table, method, text);
}

}  // namespace TesselFrameWork
