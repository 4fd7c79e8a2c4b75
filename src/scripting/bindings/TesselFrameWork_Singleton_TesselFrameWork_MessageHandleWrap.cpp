// TesselFrameWork.Singleton_TesselFrameWork_MessageHandle: the main scheduler's singleton base.
#include "core/scheduler/MessageHandle.h"
#include "scripting/bindings/SingletonWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers MessageHandle through the SingletonWrap template, using the state it is handed and
// keeping nothing after the call.
void TesselFrameWork_Singleton_TesselFrameWork_MessageHandleWrap::Register(lua_State* L) {
    // Both strings name the type given as template argument, so they change together.
    SingletonWrap<MessageHandle>::Register(L, "Singleton_TesselFrameWork_MessageHandle",
                                           "TesselFrameWork.Singleton<TesselFrameWork.MessageHandle>");
}

}  // namespace TesselFrameWork
