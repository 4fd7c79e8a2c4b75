// TesselFrameWork.PictureTexture: a loaded picture as the picture callbacks
// hand it over (its name and size).
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "webcache/TextureLoader.h"

namespace TesselFrameWork {

void TesselFrameWork_PictureTextureWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<PictureTexture>(L, "PictureTexture")
        .ReadOnly<&PictureTexture::name>("name")
        .ReadOnly<&PictureTexture::width>("width")
        .ReadOnly<&PictureTexture::height>("height");
}

}  // namespace TesselFrameWork
