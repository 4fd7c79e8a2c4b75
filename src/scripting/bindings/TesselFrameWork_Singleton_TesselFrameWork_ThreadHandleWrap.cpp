// TesselFrameWork.Singleton_TesselFrameWork_ThreadHandle: the background runner's scheduler singleton base.
#include "core/scheduler/ThreadHandle.h"
#include "scripting/bindings/SingletonWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers ThreadHandle through the SingletonWrap template, the same way as MessageHandle but as
// a separate script class with its own names.
void TesselFrameWork_Singleton_TesselFrameWork_ThreadHandleWrap::Register(lua_State* L) {
    // Type argument and names must agree.
    SingletonWrap<ThreadHandle>::Register(L, "Singleton_TesselFrameWork_ThreadHandle",
                                          "TesselFrameWork.Singleton<TesselFrameWork.ThreadHandle>");
}

}  // namespace TesselFrameWork
