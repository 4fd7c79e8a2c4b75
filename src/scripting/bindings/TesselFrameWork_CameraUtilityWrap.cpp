// TesselFrameWork.CameraUtility (base Engine.Component): a story camera's
// colour filter, mask, blur settings, captures, place and shake.
#include "platform/binding/ClassBinder.h"
#include "platform/math/Rect.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/camera/CameraUtility.h"

namespace TesselFrameWork {

namespace {

// The rectangle comes as a 4-vector: x, y, width z, height w.
void GetTemporarySprite(CameraUtility& self, Engine::Vector4 rect, CameraUtility::SpriteCallback callback) {
    // The last two components are sizes and not a second corner: (10, 20, 100, 50) becomes a
    // rectangle at 10, 20 that is 100 wide and 50 high. The callback is moved on and is not to be
    // used afterwards.
    self.GetTemporarySprite(Engine::Rect(rect.x, rect.y, rect.z, rect.w), std::move(callback));
}

}  // namespace

// Registers the camera helper as a component class. Methods are bound straight from C++ apart from
// GetTemporarySprite, which goes through the function above so that scripts can pass a 4-vector in
// place of a rectangle. No method here has fallback values, so every argument has to be given.
void TesselFrameWork_CameraUtilityWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = CameraUtility;
    // CopyTo exists for another CameraUtility and for a plain camera. The address of an overloaded
    // member is ambiguous, so each static_cast picks one signature; without the casts this would
    // not compile. Both forms take one argument, so the type of the object passed is what tells
    // them apart. A further CopyTo overload would need its own cast and Form.
    ClassBinder<C, Engine::Component>(L, "CameraUtility")
        .Overloads("CopyTo", Form<static_cast<void (C::*)(C*)>(&C::CopyTo)>(),
                   Form<static_cast<void (C::*)(Engine::Camera*)>(&C::CopyTo)>())
        .Function<&C::SetColorFilter>("SetColorFilter")
        .Function<&C::SetBlur>("SetBlur")
        .Function<&C::SetDownSample>("SetDownSample")
        .Function<&C::SetBlurValue>("SetBlurValue")
        .Function<&C::SetFilter>("SetFilter")
        .Function<&C::EnableFilter>("EnableFilter")
        .Function<&C::DisableFilter>("DisableFilter")
        .Function<&C::CloseColorFilter>("CloseColorFilter")
        .Function<&C::SetMask>("SetMask")
        .Function<&C::UpdateMaskOffset>("UpdateMaskOffset")
        .Function<&C::CloseMask>("CloseMask")
        .Function<&C::EnableMask>("EnableMask")
        .Function<&C::DisableMask>("DisableMask")
        .Function<&C::GetTemporaryRenderTexture>("GetTemporaryRenderTexture")
        .Function<&C::GetCurRenderTexture>("GetCurRenderTexture")
        .Function<&C::GetCurSprite>("GetCurSprite")
        .Function<&C::GetCurTexture2D>("GetCurTexture2D")
        .Function<&GetTemporarySprite>("GetTemporarySprite")
        .Function<&C::ReleaseTemporaryRenderTexture>("ReleaseTemporaryRenderTexture")
        .Function<&C::SetTextureShow>("SetTextureShow")
        .Function<&C::SetCameraPosition>("SetCameraPosition")
        .Function<&C::PlayShakeEffect>("PlayShakeEffect")
        .Function<&C::StopShakeEffect>("StopShakeEffect")
        .Var<&C::m_colorFilterMat>("m_colorFilterMat");
}

}  // namespace TesselFrameWork
