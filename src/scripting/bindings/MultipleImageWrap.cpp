// MultipleImage (global, base Engine.BaseMeshEffect): one image drawn once per
// entry of its copy list.
#include <utility>

#include "scripting/bindings/MeshEffectGlue.h"
#include "scripting/bindings/UIVertexValues.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/effects/MultipleImage.h"

// A copy's place has no class of its own for scripts: AddImage takes it as a
// table with the fields x, y, w and h (missing fields read 0).
namespace Engine::Binding {
template <>
struct Convert<::ImageInfo> {
    static bool Test(lua_State* L, int idx) { return lua_istable(L, idx); }
    static ::ImageInfo Check(lua_State* L, int idx) {
        if (!lua_istable(L, idx))
            ThrowArgError(L, idx, "table");
        const int abs = idx > 0 ? idx : lua_gettop(L) + idx + 1;
        const auto field = [L, abs](const char* name) {
            lua_getfield(L, abs, name);
            const float v = Numeric::NarrowToFloat(lua_tonumber(L, -1));
            lua_pop(L, 1);
            return v;
        };
        ::ImageInfo info;
        info.x = field("x");
        info.y = field("y");
        info.w = field("w");
        info.h = field("h");
        return info;
    }
    static void Push(lua_State* L, const ::ImageInfo& info) {
        lua_createtable(L, 0, 4);
        const std::pair<const char*, float> fields[] = {
            {"x", info.x}, {"y", info.y}, {"w", info.w}, {"h", info.h}};
        for (const auto& [name, v] : fields) {
            lua_pushnumber(L, static_cast<lua_Number>(v));
            lua_setfield(L, -2, name);
        }
    }
};
}  // namespace Engine::Binding

namespace TesselFrameWork {

namespace {

void AddImage(UIVertexList& output, const UIVertexList& source, const ImageInfo& info) {
    MultipleImage::AddImage(output, source, info);
}

}  // namespace

void MultipleImageWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = MultipleImage;
    auto [vertices, mesh] = MeshEffectGlue::ModifyMeshForms<C>();
    ClassBinder<C, Engine::UI::BaseMeshEffect>(L, "MultipleImage")
        .Overloads("ModifyMesh", vertices, mesh)
        .Function<&C::SetImageCount>("SetImageCount")
        .Function<&C::UpdateImage>("UpdateImage")
        .Function<&AddImage>("AddImage");
}

}  // namespace TesselFrameWork
