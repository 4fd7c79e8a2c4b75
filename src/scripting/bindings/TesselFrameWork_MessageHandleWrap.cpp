// TesselFrameWork.MessageHandle: the main-thread scheduler with its fixed-step and late passes.
#include <memory>

#include "core/scheduler/MessageHandle.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// Goes through make_shared so the script and native holders of the handle share one reference
// count.
std::shared_ptr<MessageHandle> New() {
    return std::make_shared<MessageHandle>();
}
// A script that passes the flag alone gets nullptr as the pool; NewWithPool is the form that takes
// one from the caller.
std::shared_ptr<MessageHandle> NewLinked(bool isExsitNexus) {
    return std::make_shared<MessageHandle>(isExsitNexus, nullptr);
}
std::shared_ptr<MessageHandle> NewWithPool(bool isExsitNexus, std::shared_ptr<MessagePool> pool) {
    // The pool came in by value, so moving it passes this call's reference on without another
    // count change.
    return std::make_shared<MessageHandle>(isExsitNexus, std::move(pool));
}

}  // namespace

void TesselFrameWork_MessageHandleWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<MessageHandle, ThreadHandle>(L, "MessageHandle")
        .Function<&MessageHandle::FixedUpdate>("FixedUpdate")
        .Function<&MessageHandle::LateUpdate>("LateUpdate")
        .Constructors(Form<&New>(), Form<&NewLinked>(), Form<&NewWithPool>());
}

}  // namespace TesselFrameWork
