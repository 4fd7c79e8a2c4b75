// TesselFrameWork.UtilTool: the utility class as scripts see it. Every member
// is static; "New" makes an object with no use: paths, file names, network
// state, scaled image addresses, localised texts, the stored user id, the
// feedback page, background saving, and the members that work on scene
// objects (particles, animations, sprites, textures, blur masks and the stack
// blur, character pictures, colours, UI widgets and texts, word effects,
// collider copies, picking, pinch-face names).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/util/UtilTool.h"
#include "net/StaticServer.h"
#include "platform/animation/Animator.h"
#include "platform/binding/AnyValue.h"
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Errors.h"
#include "platform/binding/Handle.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "resources/download/DownLoaderMgr.h"
#include "resources/files/UtilToolResources.h"
#include "resources/root/LanguagePacks.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/effects/EffectTool.h"

namespace TesselFrameWork {

namespace {

std::shared_ptr<UtilTool> New() {
    return std::make_shared<UtilTool>();
}

// The binder passes the state as well as the script's arguments, so that a missing texture can be
// reported against argument 1. L itself takes up no script argument.
std::shared_ptr<Engine::Texture2D> TextureToTextTure2D(lua_State* L, Engine::Texture* texture) {
    if (!texture)
        Engine::Binding::ThrowArgError(L, 1, "texture");
    return UtilTool::TextureToTextTure2D(texture);
}

// A size of 0 or less is the caller's error, raised as a script error.
template <auto F, class R>
R WithSizes(Engine::Texture* tex, int32_t width, int32_t height, int32_t iter) {
    // Both sides are checked before F runs, and the message shows both: 0 by 8 gives "got 0 x 8".
    // The tex and iter arguments go on as given.
    if (width <= 0 || height <= 0)
        throw Engine::Binding::ScriptError("width and height must be above 0 (got " + std::to_string(width) +
                                           " x " + std::to_string(height) + ")");
    // F is a template argument, so one body serves the two blur functions below; R has to be named
    // by the caller because it cannot be deduced from the arguments.
    return F(tex, width, height, iter);
}
// Register supplies 8, 8 and 3 when width, height and iter are left out, and these pass the size
// check: a script that gives only the texture asks for 8 by 8 with an iter of 3.
std::shared_ptr<Engine::Texture2D> CreateBlurMask(Engine::Texture* tex, int32_t width, int32_t height,
                                                  int32_t iter) {
    return WithSizes<&UtilTool::CreateBlurMask, std::shared_ptr<Engine::Texture2D>>(tex, width, height, iter);
}
// Shares the size check and the defaults with CreateBlurMask but returns a sprite.
std::shared_ptr<Engine::Sprite> CreateBlurSprite(Engine::Texture* tex, int32_t width, int32_t height,
                                                 int32_t iter) {
    return WithSizes<&UtilTool::CreateBlurSprite, std::shared_ptr<Engine::Sprite>>(tex, width, height, iter);
}

void TakeRolePicture(const std::string& folder, const std::string& name, Engine::Transform* spine) {
    UtilTool::TakeRolePicture(folder, name, spine);
}
void SaveSceneImage(const std::string& folder, const std::string& name,
                    const std::vector<std::string>& images) {
    UtilTool::SaveSceneImage(folder, name, images);
}

// True only for nil: an empty text is a value.
bool IsNullOrEmpty(lua_State* L, const Engine::Binding::AnyValue&) {
    // The value is read from stack slot 1; the AnyValue parameter only declares that one argument
    // is taken. Nil gives true, while false, 0 and an empty table give false.
    return lua_isnil(L, 1);
}

// The type's full name as the framework receives the value.
std::string GetTypeName(lua_State* L, const Engine::Binding::AnyValue&) {
    // Plain Lua kinds map to fixed names. Script numbers have a single name here, so 3 and 3.5
    // both give System.Double, and a table gives ScriptTable even when it is a vector with its own
    // metatable.
    switch (lua_type(L, 1)) {
        case LUA_TNIL:
            return "null";
        case LUA_TBOOLEAN:
            return "System.Boolean";
        case LUA_TNUMBER:
            return "System.Double";
        case LUA_TSTRING:
            return "System.String";
        case LUA_TTABLE:
            return "Engine.Binding.ScriptTable";
        case LUA_TFUNCTION:
            return "Engine.Binding.ScriptFunction";
        default:
            break;
    }
    // Userdata and threads end up here. A handle reports the full name of the class it carries; a
    // handle without a class, and a value that is no handle, fall through to System.Object.
    if (const Engine::Binding::Handle* h = Engine::Binding::ToHandle(L, 1); h && h->cls)
        return h->cls->fullName;
    return "System.Object";
}

// The same as SyncSaveData, with the text enciphered under `key` first (the
// plain text when that fails).
void EncryptSyncSaveData(const std::string& dir, const std::string& path, const std::string& str,
                         const std::string& key) {
    // The result of Encrypt goes straight into the same save call, so dir and path mean the same
    // in both script functions, and a change to how files are written needs no change here.
    UtilToolResources::SyncSaveData(dir, path, StaticServer::Encrypt(str, key));
}
std::vector<uint8_t> GenerateVideoKey(int32_t story_id, int32_t chapter_id) {
    // The result can be empty, so it is tested before it is read. An empty result becomes a script
    // error instead of an empty list, which a script could mistake for a key.
    auto key = UtilToolResources::GenerateVideoKey(story_id, chapter_id);
    if (!key)
        throw Engine::Binding::ScriptError("GenerateVideoKey: the key could not be derived");
    // Copies the key's bytes, in order, into a vector of the same length, the type this function
    // returns to the binder.
    return std::vector<uint8_t>(key->begin(), key->end());
}
// The failure callback of the root's download manager.
void SetDownloadFailedCallback(std::function<void()> callback) {
    // There is one slot, so a new callback replaces the one before it and an empty function clears
    // it. When OfRoot gives no download manager the callback is dropped, and the script must set
    // it again once there is one.
    if (DownLoaderMgr* downloads = DownLoaderMgr::OfRoot())
        downloads->downloadFailCallback = std::move(callback);
}

// UtilTool::UrlImgStr() gives access to the stored text itself. Returning by value hands the
// script a copy, so changes have to go through the setter.
std::string GetUrlImgStr() {
    return UtilTool::UrlImgStr();
}
// Assigns to the stored text in place, so later reads of UrlImgStr() see the script's value.
void SetUrlImgStr(const std::string& value) {
    UtilTool::UrlImgStr() = value;
}
// This and the next three path helpers fix one std::string signature for the binder, whatever text
// type the UtilTool functions take.
std::string GetFileName(const std::string& path) {
    return UtilTool::GetFileName(path);
}
std::string GetExtension(const std::string& path) {
    return UtilTool::GetExtension(path);
}
std::string GetFileNameWithoutExtension(const std::string& path) {
    return UtilTool::GetFileNameWithoutExtension(path);
}
std::string GetDirectoryName(const std::string& path) {
    return UtilTool::GetDirectoryName(path);
}
// The two text tests follow the pattern of the path helpers and hand their arguments on in script
// order.
bool StringContains(const std::string& self, const std::string& target) {
    return UtilTool::StringContains(self, target);
}
bool StringStartsWith(const std::string& self, const std::string& target) {
    return UtilTool::StringStartsWith(self, target);
}

}  // namespace

// GetImageScale is registered through a cast that spells out its type, int32_t with no parameters,
// which picks that form when the name is overloaded. Functions that need the script state, a size
// check or a fixed signature are bound through the local helpers; binding the UtilTool member of
// the same name instead would bypass these steps.
void TesselFrameWork_UtilToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The names all land on the one script class UtilTool, though some functions come from
    // UtilToolResources, EffectTool or the helpers above, so a new name must not clash with any of
    // them. Values in a Form fill the last parameters: PlayAnimation has 0.4f for its last one. An
    // OutArg mask marks by position the parameters that the C++ function fills, so it must be
    // updated when those parameters move. UrlImgStr is the only property with a setter.
    ClassBinder<UtilTool>(L, "UtilTool")
        .Constructors(Form<&New>())
        .Function<&UtilTool::getRecordPath>("getRecordPath")
        .Function<&UtilTool::CheckSuffix>("CheckSuffix")
        .Overloads("GetLocalPath", Form<&UtilTool::GetLocalPath>(false, false))
        .Overloads("GetTempLocalPath", Form<&UtilTool::GetTempLocalPath>(false, false))
        .Overloads("GetWebABPath", Form<&UtilTool::GetWebABPath>(false))
        .Overloads("GetLocalABPath", Form<&UtilTool::GetLocalABPath>(std::string()))
        .Overloads("GetTempLocalABPath", Form<&UtilTool::GetTempLocalABPath>(std::string()))
        .Function<&UtilTool::RemoveVersion>("RemoveVersion")
        .Function<&GetFileName>("GetFileName")
        .Function<&GetExtension>("GetExtension")
        .Function<&GetFileNameWithoutExtension>("GetFileNameWithoutExtension")
        .Function<&UtilTool::GetUnescapeStr>("GetUnescapeStr")
        .Function<&IsNullOrEmpty>("IsNullOrEmpty")
        .Function<&UtilTool::IsRunLevel>("IsRunLevel")
        .Function<&UtilTool::GetNetworkState>("GetNetworkState")
        .Function<&UtilTool::IsIpad>("IsIpad")
        .Function<&GetTypeName>("GetTypeName")
        .Function<&StringContains>("StringContains")
        .Function<&StringStartsWith>("StringStartsWith")
        .Function<&UtilTool::GetScaleUrl>("GetScaleUrl")
        .Function<static_cast<int32_t (*)()>(&UtilTool::GetImageScale)>("GetImageScale")
        .Function<&UtilTool::GetScaleUrlWidth>("GetScaleUrlWidth")
        .Function<&UtilTool::GetScaleUrlHeight>("GetScaleUrlHeight")
        .Function<&UtilTool::GetScaleUrlWidthHeight>("GetScaleUrlWidthHeight")
        .Function<&GetDirectoryName>("GetDirectoryName")
        .Function<&UtilTool::GetLanguage>("GetLanguage")
        .Function<&UtilTool::GetLanguageKey>("GetLanguageKey")
        .Function<&UtilTool::GetSaveErrorLogFilePath>("GetSaveErrorLogFilePath")
        .Function<&SetDownloadFailedCallback>("SetDownloadFailedCallback")
        .Function<&UtilToolResources::SyncSaveData>("SyncSaveData")
        .Function<&EncryptSyncSaveData>("EncryptSyncSaveData")
        .Function<&UtilToolResources::RemoveBookMapDirSize>("RemoveBookMapDirSize")
        .Function<&GenerateVideoKey>("GenerateVideoKey")
        .Overloads("OpenFeedbackURL", Form<&UtilTool::OpenFeedbackURL>(std::string()))
        .Function<&UtilTool::SaveUUIDToLocal>("SaveUUIDToLocal")
        .Function<&UtilTool::GetUUIDToLocal>("GetUUIDToLocal")
        .Var<&GetUrlImgStr, &SetUrlImgStr>("UrlImgStr")
        .ReadOnly<&UtilTool::AppAssetPath>("AppAssetPath")
        .ReadOnly<&UtilTool::DefaultAssetPath>("DefaultAssetPath")
        .ReadOnly<&UtilTool::AppExePath>("AppExePath")
        .ReadOnly<&UtilTool::ConfigFilePath>("ConfigFilePath")
        .ReadOnly<&UtilTool::AppStreamingAssetsPath>("AppStreamingAssetsPath")
        .ReadOnly<&UtilTool::AppWWWPath>("AppWWWPath")
        .ReadOnly<&UtilTool::AppPlatform>("AppPlatform")
        .ReadOnly<&UtilTool::ServerPlatform>("ServerPlatform")
        .ReadOnly<&UtilTool::isIos>("isIos")
        .ReadOnly<&UtilTool::isWifi>("isWifi")
        .ReadOnly<&UtilTool::netWorkReachable>("netWorkReachable")
        .Function<&UtilTool::GetParticleSystemRenderer, OutArg(1) | OutArg(2)>("GetParticleSystemRenderer")
        .Overloads("SetParticleSystemRenderer", Form<&UtilTool::SetParticleSystemRenderer>(std::string()))
        .Function<&UtilTool::PlayParticleSystem>("PlayParticleSystem")
        .Overloads("PlayAnimation", Form<&UtilTool::PlayAnimation>(0.4f))
        .Function<&UtilTool::PhoneVibrate>("PhoneVibrate")
        .Function<&UtilTool::SetSpriteRenderShader>("SetSpriteRenderShader")
        .Function<&UtilTool::SetTextureWrapMode>("SetTextureWrapMode")
        .Function<&UtilTool::AnimatorIsFinish>("AnimatorIsFinish")
        .Function<&TextureToTextTure2D>("TextureToTextTure2D")
        .Function<&UtilTool::SetFrame>("SetFrame")
        .Function<&UtilTool::SetParticleState>("SetParticleState")
        .Function<&UtilTool::SetParticleMaxCount>("SetParticleMaxCount")
        .Function<&UtilTool::SetParticleRate>("SetParticleRate")
        .Function<&UtilTool::SetSpriteRate>("SetSpriteRate")
        .Function<&UtilTool::SetAnimatorRate>("SetAnimatorRate")
        .Function<&UtilTool::SetMultiTouch>("SetMultiTouch")
        .Function<&UtilTool::GetPinchFaceResourceName>("GetPinchFaceResourceName")
        .Function<&TakeRolePicture>("TakeRolePicture")
        .Function<&SaveSceneImage>("SaveSceneImage")
        .Function<&UtilTool::GetPinchFaceResourceHuZiName, OutArg(1)>("GetPinchFaceResourceHuZiName")
        .Function<&UtilTool::PickObject, OutArg(3) | OutArg(4)>("PickObject")
        .Function<&UtilTool::GetPinchFaceResourceColorType>("GetPinchFaceResourceColorType")
        .Function<&UtilTool::ColorFromString>("ColorFromString")
        .Overloads("CreateBlurMask", Form<&CreateBlurMask>(int32_t{8}, int32_t{8}, int32_t{3}))
        .Overloads("CreateBlurSprite", Form<&CreateBlurSprite>(int32_t{8}, int32_t{8}, int32_t{3}))
        .Function<&UtilTool::SetParticleSystemShapeScale>("SetParticleSystemShapeScale")
        .Function<&UtilTool::GetParticleSystemShapeScale>("GetParticleSystemShapeScale")
        .Function<&UtilTool::GetTextLineCount>("GetTextLineCount")
        .Function<&UtilTool::SetImageColor>("SetImageColor")
        .Function<&UtilTool::SetRawImageColor>("SetRawImageColor")
        .Function<&UtilTool::GetCanvasResolution>("GetCanvasResolution")
        .Function<&UtilTool::GetCanvasPos>("GetCanvasPos")
        .Function<&EffectTool::TextureAddBlur>("TextureAddBlur")
        .Function<&EffectTool::CopyCollider>("CopyCollider")
        .Function<&EffectTool::ShowWordEffect>("ShowWordEffect")
        .Function<&EffectTool::ClearWordEffect>("ClearWordEffect")
        .Function<&UtilTool::SetTextOverflowModes>("SetTextOverflowModes")
        .Function<&UtilTool::ValueChangedAddListener>("ValueChangedAddListener")
        .Function<&UtilTool::ValueChangedRemoveAllListener>("ValueChangedRemoveAllListener")
        .Function<&UtilTool::EndEditAddListener>("EndEditAddListener")
        .Function<&UtilTool::EndEditRemoveAllListener>("EndEditRemoveAllListener")
        .Function<&UtilTool::InitDropDown>("InitDropDown");
}

}  // namespace TesselFrameWork
