// Kelvoro.BasicModel: the project grid's item model.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/kelvoro/GridExample.h"

namespace TesselFrameWork {

// Lets scripts make a BasicModel without arguments and then read and write its four fields
// directly, with no getter or setter function in between.
void Kelvoro_BasicModelWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = Kelvoro::BasicModel;
    ClassBinder<C>(L, "BasicModel")
        .Constructor<>()
        .Var<&C::title>("title")
        .Var<&C::flexibleHeight>("flexibleHeight")
        .Var<&C::imageURL>("imageURL")
        .Var<&C::LuaTable>("LuaTable");
}

}  // namespace TesselFrameWork
