// TesselFrameWork.RegenerantMono: the pooled component; its members are its base's.
#include "core/pool/RegenerantMono.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

void TesselFrameWork_RegenerantMonoWrap::Register(lua_State* L) {
    Engine::Binding::ClassBinder<RegenerantMono, RegenerantBaseMono<RegenerantMono>>(L, "RegenerantMono");
}

}  // namespace TesselFrameWork
