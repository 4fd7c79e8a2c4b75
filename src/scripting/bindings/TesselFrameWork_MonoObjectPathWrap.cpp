// TesselFrameWork.MonoObjectPath: the developer component's list of transforms.
#include "core/debug/MonoObjectPath.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/MemberHandle.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

void TesselFrameWork_MonoObjectPathWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = MonoObjectPath;
    // The getter and the setter must name the same member, or a script would write one field and
    // read another. Both come from MemberHandle.h, where a plain Var would bind the field
    // directly.
    ClassBinder<C, Engine::Component>(L, "MonoObjectPath")
        .VarGlue("transformPath", &MemberHandleGetter<&C::transformPath>,
                 &MemberHandleSetter<&C::transformPath>);
}

}  // namespace TesselFrameWork
