// TesselFrameWork.LoomSingleton: moves work between the background worker and the main thread.
#include <string>

#include "core/threads/LoomSingleton.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/MainThreadHandOver.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using Self = LoomSingleton;

// The queue functions are static, so the object a script calls them on is accepted and not used.
// The same holds for the other wrappers in this group.
void Queue(Self*, LoomAction action) {
    Self::_QueueOnMainThread(std::move(action));
}
void QueueAfter(Self*, float time, LoomAction action) {
    Self::_QueueOnMainThread(time, std::move(action));
}
void QueueNamed(Self*, float time, const std::string& name, LoomAction action) {
    Self::_QueueOnMainThread(time, name, std::move(action));
}
// The three Schedule functions return the message they queued, so a script can keep it; the Queue
// functions above return nothing.
MessagePtr Schedule(Self*, LoomAction action) {
    return Self::QueueOnMainThread(std::move(action));
}
MessagePtr ScheduleAfter(Self*, float time, LoomAction action) {
    return Self::QueueOnMainThread(time, std::move(action));
}
MessagePtr ScheduleNamed(Self*, float time, const std::string& name, LoomAction action) {
    return Self::QueueOnMainThread(time, name, std::move(action));
}
// A Lua state must not be entered by two threads at once, so the script's action is wrapped by
// RunOnMainThread before it goes to the worker. Passing it on bare could run script code beside
// the main thread.
void RunAsync(Self*, LoomAction a) {
    Self::RunAsync(RunOnMainThread(std::move(a)));
}
void RunAsyncAfter(Self*, float delay, LoomAction a) {
    Self::RunAsync(delay, RunOnMainThread(std::move(a)));
}
// Reads and writes a static setting, so a change made by a script applies to the whole client and
// not to one object.
int Interval() {
    return Self::mThreadInterval();
}
void SetInterval(int milliseconds) {
    Self::set_mThreadInterval(milliseconds);
}

}  // namespace

void TesselFrameWork_LoomSingletonWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The three queue forms differ in their leading arguments: a function alone, a time and a
    // function, or a time, a name and a function. A call with 0.5, "save" and a function therefore
    // reaches QueueNamed or ScheduleNamed.
    ClassBinder<LoomSingleton, SingletonMono<LoomSingleton>>(L, "LoomSingleton")
        .Function<&Self::CreateSingleton>("CreateSingleton")
        .Overloads("_QueueOnMainThread", Form<&Queue>(), Form<&QueueAfter>(), Form<&QueueNamed>())
        .Overloads("QueueOnMainThread", Form<&Schedule>(), Form<&ScheduleAfter>(), Form<&ScheduleNamed>())
        .Overloads("RunAsync", Form<&RunAsync>(), Form<&RunAsyncAfter>())
        .Function<&Self::Dispos>("Dispos")
        .Function<&Self::update>("update")
        .Var<&Interval, &SetInterval>("mThreadInterval");
}

}  // namespace TesselFrameWork
