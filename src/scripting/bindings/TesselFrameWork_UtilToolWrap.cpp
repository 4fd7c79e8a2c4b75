// TesselFrameWork.UtilTool: the utility class as scripts see it. Every member
// is static; "New" makes an object with no use. This file holds the members
// that work on scene objects (particles, animations, sprites, textures, blur
// masks and the stack blur, character pictures, colours, UI widgets and texts,
// word effects, collider copies, picking, pinch-face names); the other
// utility members join it with their own bindings.
#include <memory>
#include <string>
#include <vector>

#include "core/util/UtilTool.h"
#include "platform/animation/Animator.h"
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Errors.h"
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
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

std::shared_ptr<UtilTool> New() {
    return std::make_shared<UtilTool>();
}

std::shared_ptr<Engine::Texture2D> TextureToTextTure2D(lua_State* L, Engine::Texture* texture) {
    if (!texture)
        Engine::Binding::ThrowArgError(L, 1, "texture");
    return UtilTool::TextureToTextTure2D(texture);
}

// A size of 0 or less is the caller's error, raised as a script error.
template <auto F, class R>
R WithSizes(Engine::Texture* tex, int32_t width, int32_t height, int32_t iter) {
    if (width <= 0 || height <= 0)
        throw Engine::Binding::ScriptError("width and height must be above 0 (got " + std::to_string(width) +
                                           " x " + std::to_string(height) + ")");
    return F(tex, width, height, iter);
}
std::shared_ptr<Engine::Texture2D> CreateBlurMask(Engine::Texture* tex, int32_t width, int32_t height,
                                                  int32_t iter) {
    return WithSizes<&UtilTool::CreateBlurMask, std::shared_ptr<Engine::Texture2D>>(tex, width, height, iter);
}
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

}  // namespace

void TesselFrameWork_UtilToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<UtilTool>(L, "UtilTool")
        .Constructors(Form<&New>())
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
        .Function<&UtilTool::TextureAddBlur>("TextureAddBlur")
        .Function<&UtilTool::CopyCollider>("CopyCollider")
        .Function<&UtilTool::ShowWordEffect>("ShowWordEffect")
        .Function<&UtilTool::ClearWordEffect>("ClearWordEffect")
        .Function<&UtilTool::SetTextOverflowModes>("SetTextOverflowModes")
        .Function<&UtilTool::ValueChangedAddListener>("ValueChangedAddListener")
        .Function<&UtilTool::ValueChangedRemoveAllListener>("ValueChangedRemoveAllListener")
        .Function<&UtilTool::EndEditAddListener>("EndEditAddListener")
        .Function<&UtilTool::EndEditRemoveAllListener>("EndEditRemoveAllListener")
        .Function<&UtilTool::InitDropDown>("InitDropDown");
}

}  // namespace TesselFrameWork
