// TesselFrameWork.TransCondition: the value a transition tests (a value handle).
#include <string>

#include "core/fsm/FSMTypes.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// o_value holds an integer, a number, a boolean or a text. A script number
// becomes a number (single precision, the machine's number kind); nil and
// other values are refused.
int GetValue(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        auto& self = ValueConvert<TransCondition>::Ref(L, 1);
        std::visit([L](const auto& v) { Push(L, v); }, self.o_value);
        return 1;
    });
}
int SetValue(lua_State* L) {
    using namespace Engine::Binding;
    return Protect(L, [L] {
        ArgNameScope name("o_value");
        auto& self = ValueConvert<TransCondition>::Ref(L, 1);
        switch (lua_type(L, 2)) {
            case LUA_TBOOLEAN:
                self.o_value = lua_toboolean(L, 2) != 0;
                break;
            case LUA_TNUMBER:
                self.o_value = Numeric::NarrowToFloat(lua_tonumber(L, 2));
                break;
            case LUA_TSTRING:
                self.o_value = Convert<std::string>::Check(L, 2);
                break;
            default:
                ThrowArgError(L, 2, "number, boolean or string");
        }
        return 0;
    });
}

}  // namespace

void TesselFrameWork_TransConditionWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<TransCondition>(L, "TransCondition")
        .ValueConstructor()
        .Var<&TransCondition::s_keyName>("s_keyName")
        .VarGlue("o_value", &GetValue, &SetValue)
        .Var<&TransCondition::e_operation>("e_operation");
}

}  // namespace TesselFrameWork
