// TesselFrameWork.MultiThread: the background task runner and its scheduler.
#include <memory>

#include "core/threads/MultiThread.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/MainThreadHandOver.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

// The registration supplies 50 when the script leaves the interval out, so MultiThread() there
// builds MultiThread(50).
std::shared_ptr<MultiThread> New(int32_t interval) {
    return std::make_shared<MultiThread>(interval);
}
void AddTaskNow(MultiThread* m, std::function<void()> task) {
    // The task is wrapped before it is queued, because a script function runs in a Lua state,
    // which two threads must not enter at once.
    m->AddTask(RunOnMainThread(std::move(task)));
}
void AddTaskAfter(MultiThread* m, float delay, std::function<void()> task) {
    // The delay stays outside the wrapper: it goes to the runner as it is.
    m->AddTask(delay, RunOnMainThread(std::move(task)));
}

}  // namespace

void TesselFrameWork_MultiThreadWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<MultiThread, Singleton<ThreadHandle>>(L, "MultiThread")
        .Overloads("AddTask", Form<&AddTaskNow>(), Form<&AddTaskAfter>())
        .Function<&MultiThread::Dispos>("Dispos")
        .Constructors(Form<&New>(int32_t{50}))
        .Var<&MultiThread::mThreadInterval>("mThreadInterval");
}

}  // namespace TesselFrameWork
