// TesselFrameWork.JsonUtilityTool: an empty shell; its JSON functions take a
// record type and are not script-visible (scripts use the host's cjson).
#include <memory>

#include "platform/binding/ClassBinder.h"
#include "resources/json/JsonUtilityTool.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

void TesselFrameWork_JsonUtilityToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<JsonUtilityTool>(L, "JsonUtilityTool").Constructors(Form<kMakeShared<JsonUtilityTool>>());
}

}  // namespace TesselFrameWork
