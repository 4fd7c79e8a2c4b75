// Routines: functions that run a step now and resume on later frames. A routine
// is a coroutine returning Routine that a component starts (Component::
// StartRoutine). It waits with:
//
//   co_await WaitForNextFrame{};          // the next frame, after Update
//   co_await WaitForSeconds{2};           // 2 s of scaled time (halts at time scale 0)
//   co_await WaitForSecondsRealtime{2};   // 2 s of real time
//   co_await WaitForEndOfFrame{};         // the end-of-frame point of this frame
//   co_await WaitForFixedUpdate{};        // after the next fixed-step beat
//   co_await WaitUntil{[&] { return done; }};
//   co_await WaitWhile{[&] { return busy; }};
//   co_await OtherRoutine();              // runs it to its end, then goes on
//
// Waits other than the end of frame and the fixed step resume no earlier than
// the next frame. A routine that is stopped is destroyed where it waits (its
// locals are destroyed, nothing after the wait runs). An exception that leaves
// a routine ends it and is logged as an Exception; one that leaves a nested
// routine is raised in its caller at the co_await.
//
// A routine's frame lives until it ends or is stopped, so what it refers to
// must live as long: take parameters by value (or hold Ref<T> handles), and
// keep a capturing lambda alive for the routine's whole life (a member
// function of the owning component is the usual form).
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace Engine {

enum class RoutineWait {
    None,
    NextFrame,
    FixedUpdate,
    EndOfFrame,
    ScaledSeconds,
    RealSeconds,
    Until,
    While,
    Child
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        std::uint64_t waitMark = 0;  // frame, fixed beat or end-of-frame serial at the start of the wait
        double due = 0;              // for the two second waits
        std::function<bool()> condition;
        std::coroutine_handle<promise_type> child;   // owned; destroyed with this frame
        std::coroutine_handle<promise_type> parent;  // the routine awaiting this one
        std::exception_ptr error;                    // left this routine
        std::exception_ptr childError;               // left the awaited child

        ~promise_type();
        Routine get_return_object() noexcept;
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    // Gives up ownership of the coroutine.
    Handle Release() noexcept {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting a routine runs it as a child of the awaiting routine.
    struct ChildAwaiter {
        Handle child;
        Handle parent;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle awaiting);
        void await_resume();
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release(), {}}; }

  private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

// Identifies a started routine; empty when the routine did not outlive its first step.
struct RoutineHandle {
    std::uint64_t id = 0;
    bool Valid() const { return id != 0; }
    explicit operator bool() const { return Valid(); }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

namespace detail {
// Records the wait in the routine's promise; the clock facts come from Engine::Time.
void BeginWait(Routine::promise_type& promise, RoutineWait wait, double seconds = 0);
}  // namespace detail

struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), RoutineWait::NextFrame); }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), RoutineWait::FixedUpdate); }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), RoutineWait::EndOfFrame); }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(h.promise(), RoutineWait::ScaledSeconds, seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(h.promise(), RoutineWait::RealSeconds, seconds);
    }
    void await_resume() const noexcept {}
};

// Resumes in the first frame (from the next one on) in which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().condition = condition;
        detail::BeginWait(h.promise(), RoutineWait::Until);
    }
    void await_resume() const noexcept {}
};

// Resumes in the first frame (from the next one on) in which the condition fails.
struct WaitWhile {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().condition = condition;
        detail::BeginWait(h.promise(), RoutineWait::While);
    }
    void await_resume() const noexcept {}
};

}  // namespace Engine
