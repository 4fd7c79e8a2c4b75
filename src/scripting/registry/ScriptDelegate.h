// The script-backed target of a typed callback: a script function, optionally a
// self table passed first, and the two entry methods Call and CallWithSelf with
// exactly the callback's parameters and result. One template serves every
// callback type; only the argument pushes and the result reading differ, and
// those are chosen from the parameter and result types by the runtime.
//
// Firing runs the function in a protected frame on the state that owns it: the
// stack is back at its height afterwards, whatever happens. A script error, a
// failed push or a result of the wrong kind reaches the firing code as
// Engine::Binding::ScriptException; nothing is logged or reported here (the
// script may catch it, and the code that fired decides). Once that state is closed (the scripts were
// restarted) firing does nothing and returns the zero value of the result, and
// so does a firing off the main thread (logged), which must not enter the state.
// Arguments take the runtime's pushes (a float widens exactly; a destroyed
// engine object arrives as nil); results the
// runtime's callback-result reading (bool strictly, integers saturated).
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <lua.hpp>

#include "platform/binding/Call.h"
#include "platform/binding/Errors.h"
#include "platform/binding/Reference.h"
#include "platform/binding/Runtime.h"

namespace TesselFrameWork {

using Engine::Binding::ScriptFunction;
using Engine::Binding::ScriptTable;

// Holds the function and the self table; equal when both are the same.
class ScriptDelegateBase {
  public:
    ScriptDelegateBase(ScriptFunction func, ScriptTable self, bool withSelf)
        : func_(std::move(func)), self_(std::move(self)), withSelf_(withSelf) {}
    virtual ~ScriptDelegateBase() = default;

    const ScriptFunction& Function() const { return func_; }
    const ScriptTable& Self() const { return self_; }
    bool WithSelf() const { return withSelf_; }
    // The function can still run: its state is open and the reference is held.
    bool IsLive() const { return func_.IsAlive(); }
    // Gives back this object's counts through the delayed release.
    void ReleaseLater() {
        func_.ReleaseLater();
        self_.ReleaseLater();
    }

    friend bool operator==(const ScriptDelegateBase& a, const ScriptDelegateBase& b) {
        return &a == &b || (a.func_ == b.func_ && a.self_ == b.self_);
    }

  protected:
  private:
    ScriptFunction func_;
    ScriptTable self_;
    bool withSelf_;
};

template <class Sig>
class ScriptDelegate;

// The value a callback returns when it cannot run.
template <class R>
R ZeroOf() {
    if constexpr (!std::is_void_v<R>)
        return R{};
}

// Whether the calling thread may enter the script state (the main thread's);
// logs the refusal otherwise.
struct ScriptThread {
    static std::thread::id id;  // set when the callback types are registered
    static bool Refuse();
    // The calling thread's id, asked of the system once per thread.
    static std::thread::id Current() {
        thread_local const std::thread::id self = std::this_thread::get_id();
        return self;
    }
};
inline bool OnScriptThread() {
    return ScriptThread::Current() == ScriptThread::id || ScriptThread::Refuse();
}

template <class R, class... Args>
class ScriptDelegate<R(Args...)> : public ScriptDelegateBase {
  public:
    using ScriptDelegateBase::ScriptDelegateBase;

    R Call(Args... args) const { return Run(false, args...); }
    R CallWithSelf(Args... args) const { return Run(true, args...); }
    // The entry the delegate was made for.
    R Fire(Args... args) const { return Run(WithSelf(), args...); }

  private:
    // Begin, push, run, read the first result, end: the frame restores the
    // stack height whatever happens, before any exception leaves.
    R Run(bool withSelf, const std::remove_cvref_t<Args>&... args) const {
        if (!OnScriptThread())
            return ZeroOf<R>();
        Engine::Binding::CallFrame frame(Function());
        if (!frame.Active())
            return ZeroOf<R>();
        if (withSelf)
            frame.Ref(Self());
        (frame.CallbackArg(args), ...);
        return Engine::Binding::RunForResult<R>(frame);
    }
};

// The callable a typed callback holds: the shared script delegate, fired with
// the entry it was made for (with or without its self table). Callbacks with
// the same target are equal. One shared pointer, so a std::function holds it
// in place: copying a callback shares the delegate and allocates nothing.
template <class Sig>
struct ScriptCallback;

template <class R, class... Args>
struct ScriptCallback<R(Args...)> {
    std::shared_ptr<ScriptDelegate<R(Args...)>> target;

    bool WithSelf() const { return target->WithSelf(); }
    R operator()(Args... args) const { return target->Fire(std::forward<Args>(args)...); }
};

}  // namespace TesselFrameWork

#if defined(__GLIBCXX__)
// The standard library's function wrapper keeps in place only callables it
// may move bytewise; a shared pointer may be, and the library lets programs
// say so for their own types.
namespace std {
template <class Sig>
struct __is_location_invariant<TesselFrameWork::ScriptCallback<Sig>> : true_type {};
}  // namespace std
#endif
