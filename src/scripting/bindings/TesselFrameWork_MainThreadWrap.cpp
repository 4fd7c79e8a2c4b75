// TesselFrameWork.MainThread: makes the shared main-thread scheduler.
#include <memory>

#include "core/scheduler/MainThread.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// The pool is shared: the script may keep its own handle while the scheduler holds another. Moving
// it only avoids an extra reference count.
std::shared_ptr<MainThread> New(std::shared_ptr<MessagePool> pool) {
    return std::make_shared<MainThread>(std::move(pool));
}

}  // namespace

void TesselFrameWork_MainThreadWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The constructor is bound to New because it needs the pool; there is no form without one.
    ClassBinder<MainThread, Singleton<MessageHandle>>(L, "MainThread")
        .Function<&MainThread::Dispos>("Dispos")
        .Constructors(Form<&New>());
}

}  // namespace TesselFrameWork
