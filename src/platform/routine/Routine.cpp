/*
 * Manages coroutine frame ownership and the link between an awaited routine and its awaiter. A
 * Routine owns its frame until Release; co_await moves it into the awaiting promise's child, so
 * destroying the top frame also destroys those nested below. BeginWait stamps a promise with the
 * wait and a mark that RoutineRunner compares with its counters.
 */
#include "platform/routine/Routine.h"

#include "platform/routine/RoutineRunner.h"
#include "platform/time/Time.h"

namespace Engine {

Routine::promise_type::~promise_type() {
    if (child)
        child.destroy();
}

Routine Routine::promise_type::get_return_object() noexcept {
    return Routine(Handle::from_promise(*this));
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle awaiting) {
    parent = awaiting;
    auto& promise = awaiting.promise();
    promise.child = child;
    child.promise().parent = awaiting;
    promise.wait = RoutineWait::Child;
    child = {};  // the awaiting routine's promise owns it now
    promise.child.resume();
    if (!promise.child.done())
        return true;
    // Ended in its first step: go straight on.
    promise.childError = promise.child.promise().error;
    // The error is copied out first because it lives in the child's frame, which this call frees.
    promise.child.destroy();
    promise.child = {};
    promise.wait = RoutineWait::None;
    return false;
}

void Routine::ChildAwaiter::await_resume() {
    // Awaiting an empty Routine skips await_suspend, so parent stays null and there is no error to
    // raise.
    if (!parent)
        return;
    auto& promise = parent.promise();
    if (promise.childError) {
        auto error = promise.childError;
        // Cleared so that a later co_await in the same routine does not raise this error again.
        promise.childError = nullptr;
        std::rethrow_exception(error);
    }
}

namespace detail {

void BeginWait(Routine::promise_type& promise, RoutineWait wait, double seconds) {
    promise.wait = wait;
    switch (wait) {
        case RoutineWait::FixedUpdate:
            promise.waitMark = RoutineRunner::Get().FixedBeat();
            break;
        case RoutineWait::EndOfFrame:
            promise.waitMark = RoutineRunner::Get().EndOfFrameSerial();
            break;
        default:
            promise.waitMark = static_cast<std::uint64_t>(Time::FrameCount());
            break;
    }
    if (wait == RoutineWait::ScaledSeconds)
        promise.due = Time::TimeSinceStart() + seconds;
    if (wait == RoutineWait::RealSeconds)
        promise.due = Time::RealtimeSinceStartup() + seconds;
}

}  // namespace detail

}  // namespace Engine
