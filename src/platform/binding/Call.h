// Calls from C++ into script functions.
//
// CallFrame is one protected call: it records the stack height, pushes the
// function, takes the arguments, runs, lets the results be read, and restores
// the height when it ends (whatever happened). A script error surfaces as
// ScriptException (message with its stack trace), never as a crash; nested
// frames are fine up to Runtime::kMaxNesting, past which Run fails with
// "stack overflow". A Lua error raised while the frame pushes (a finalizer run
// by a collection step) is that call's error: the function does not run and
// Run throws it. Once the state is closed a frame does nothing: the function
// does not run and results read as their zero value.
//
// CallbackResult<R> reads a callback's first result: bool strictly ("boolean"
// in the error), integers through the number check, truncated toward zero and
// saturated at their limits (NaN 0), char16_t the low 16 bits of that, float
// narrowed, objects of the declared class or a derived one, or nil.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include <lua.hpp>

#include "platform/binding/Convert.h"
#include "platform/binding/Reference.h"
#include "platform/binding/Runtime.h"

namespace Engine::Binding {

class CallFrame {
  public:
    // Pushes the function (nothing happens, and Active() is false, when the
    // reference is empty or its state closed).
    explicit CallFrame(const ScriptRef& function, bool report = false) : report_(report) {
        if (lua_State* L = function.State())
            Begin(L, function.OwnerRuntime(), 0, &function);
    }
    // Calls the value at stack index idx in L.
    CallFrame(lua_State* L, int idx, bool report = false) : report_(report) {
        if (L)
            Begin(L, Runtime::Of(L), idx, nullptr);
    }
    ~CallFrame() {
        if (L_) {
            for (int i = 0; i < lentCount_; ++i)
                ReleaseObjectHandle(L_, lent_[i]);
            lua_settop(L_, base_);
        }
    }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

    bool Active() const { return L_ != nullptr; }
    lua_State* State() const { return L_; }

    template <class T>
    CallFrame& Arg(const T& value) {
        if constexpr (kPlainPush<T>) {
            // A number or a boolean cannot raise: it goes straight into the room reserved.
            if (L_ && !failure_ && nargs_ < kArgSlots) {
                Push(L_, value);
                ++nargs_;
                return *this;
            }
        }
        return Pushing([&] { Push(L_, value); });
    }
    CallFrame& Arg(const char* value) {
        return Pushing([&] { Convert<const char*>::Push(L_, value); });
    }
    // As Arg, but an engine object is pushed live: a destroyed one arrives as
    // nil (how callbacks pass objects).
    // An object lent for one call (LentForOneCall) gets a handle that is
    // released when the frame ends.
    template <class T>
    CallFrame& CallbackArg(const T& value) {
        if constexpr (std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>) {
            using U = std::remove_cv_t<std::remove_pointer_t<T>>;
            if constexpr (LentForOneCall<U>::value)
                return Pushing([&] {
                    if (lentCount_ == kLentSlots)
                        throw ScriptError(kNoLentRoom);
                    if (const void* made = PushLentObject(L_, value))
                        lent_[lentCount_++] = made;
                });
            else
                return Pushing([&] { PushLiveObject(L_, value); });
        } else {
            return Arg(value);
        }
    }
    // Pushes nil (the self slot of a call without a self table, for instance).
    CallFrame& Nil();
    // Pushes the value of a reference (nil when empty).
    CallFrame& Ref(const ScriptRef& ref) {
        // Pushing a reference cannot raise either.
        if (L_ && !failure_ && nargs_ < kArgSlots) {
            ref.Push(L_);
            ++nargs_;
            return *this;
        }
        return Pushing([&] { ref.Push(L_); });
    }
    // Lets the caller push arguments itself; counts them.
    CallFrame& Pushed(int n) {
        nargs_ += n;
        return *this;
    }

    // Runs the call with every argument pushed; throws ScriptException on a
    // script error (the stack is restored first). Returns the results' count.
    int Run(int nresults = LUA_MULTRET) {
        if (!L_ || ran_)
            return 0;
        ran_ = true;
        if (!failure_ && *nesting_ < Runtime::kMaxNesting) [[likely]] {
            // lua_pcall catches every error, so the count needs no guard.
            ++*nesting_;
            const int rc = lua_pcall(L_, nargs_, nresults, base_ + 1);
            --*nesting_;
            if (rc == 0) [[likely]] {
                nresults_ = nresults == 0 ? 0 : lua_gettop(L_) - base_ - 1;
                return nresults_;
            }
            Fail(lua_type(L_, -1) == LUA_TSTRING ? lua_tostring(L_, -1) : "unknown script error");
        }
        Fail(failure_ ? failure_->c_str() : Messages::kStackOverflow);
    }
    // Stack index of result i (1-based); 0 when there is no such result.
    int Result(int i) const {
        if (!L_ || i < 1 || i > nresults_)
            return 0;
        return base_ + 1 + i;
    }

  private:
    // Arguments that find their room reserved when the frame begins.
    static constexpr int kArgSlots = 8;
    static constexpr const char* kNoRoom = "stack overflow: too many arguments for a script call";
    // Objects lent for one call that a frame can release.
    static constexpr int kLentSlots = 4;
    static constexpr const char* kNoLentRoom = "too many lent objects for a script call";
    // Values whose push neither allocates nor raises.
    template <class T>
    static constexpr bool kPlainPush = std::is_arithmetic_v<T> && !kIsInt64Value<T>;

    // Records the frame and pushes the message handler and the function (the
    // value at idx when there is no reference).
    void Begin(lua_State* L, Runtime* rt, int idx, const ScriptRef* function) {
        if (!rt)
            return;
        L_ = L;
        nesting_ = rt->NestingCounter();
        base_ = lua_gettop(L_);
        const int abs = idx > 0 ? idx : base_ + idx + 1;
        // The handler, the function and the first arguments, each with the room
        // a push may need for its own work. Growing the stack may raise (a Lua
        // error outside any protected call).
        try {
            if (!lua_checkstack(L_, 2 + kArgSlots + 4)) [[unlikely]] {
                failure_.emplace(kNoRoom);
                return;
            }
        } catch (...) {
            failure_ = CatchPushFailure(L_, base_, [] { throw; });
            return;
        }
        rt->PushMessageHandler();
        if (function && !function->Empty())
            lua_rawgeti(L_, LUA_REGISTRYINDEX, function->Id());  // L is the reference's own state
        else if (function)
            lua_pushnil(L_);
        else
            lua_pushvalue(L_, abs);
    }
    // Restores the stack, reports when asked and throws the message.
    [[noreturn]] void Fail(const char* message);
    // Room for one more value (throws ScriptException when the stack cannot grow).
    void Reserve();
    // Pushes one argument; a failure is kept for Run and later pushes are skipped.
    template <class Body>
    CallFrame& Pushing(Body&& push) {
        if (L_ && !failure_) {
            failure_ = CatchPushFailure(L_, base_, [&] {
                if (nargs_ >= kArgSlots)
                    Reserve();
                push();
            });
            if (!failure_)
                ++nargs_;
        }
        return *this;
    }

    lua_State* L_ = nullptr;
    int* nesting_ = nullptr;  // the state's count of calls in progress
    int base_ = 0;            // stack height before the frame
    int nargs_ = 0;
    int nresults_ = 0;
    bool report_ = false;
    bool ran_ = false;
    std::optional<std::string> failure_;  // a push that failed
    int lentCount_ = 0;
    const void* lent_[kLentSlots];  // handles this frame made for lent objects
};

// ---- Callback results ------------------------------------------------------------
template <class R, class Enable = void>
struct CallbackResult {
    static R Read(lua_State* L, int idx) { return ConvertOf<R>::Check(L, idx); }
};
template <>
struct CallbackResult<bool> {
    static bool Read(lua_State* L, int idx);  // boolean only
};
double CheckNumberResult(lua_State* L, int idx);  // the number check ("number expected")
template <class R>
struct CallbackResult<
    R, std::enable_if_t<std::is_integral_v<R> && !std::is_same_v<R, bool> && !std::is_same_v<R, char16_t>>> {
    static R Read(lua_State* L, int idx) { return Numeric::TruncateSaturate<R>(CheckNumberResult(L, idx)); }
};
template <>
struct CallbackResult<char16_t> {
    static char16_t Read(lua_State* L, int idx) {
        return static_cast<char16_t>(
            static_cast<uint32_t>(Numeric::TruncateSaturate<int32_t>(CheckNumberResult(L, idx))) & 0xFFFFu);
    }
};
template <class R>
struct CallbackResult<R, std::enable_if_t<std::is_floating_point_v<R>>> {
    static R Read(lua_State* L, int idx) {
        const double v = CheckNumberResult(L, idx);
        if constexpr (std::is_same_v<R, float>)
            return Numeric::NarrowToFloat(v);
        else
            return static_cast<R>(v);
    }
};

template <class T>
struct CallbackResult<T*, std::enable_if_t<std::is_class_v<T>>> {
    static T* Read(lua_State* L, int idx) {
        bool ok = false;
        T* p = ReadObject<std::remove_cv_t<T>>(L, idx, ok);
        if (!ok)
            throw ScriptError(ExpectedName(L, typeid(std::remove_cv_t<T>)) + " expected, got " +
                              TypeNameAt(L, idx));
        return p;
    }
};

// Runs a frame whose arguments are pushed and returns its first result read
// as R; a result of the wrong kind throws ScriptException like a script error.
template <class R>
R RunForResult(CallFrame& frame) {
    if constexpr (std::is_void_v<R>) {
        frame.Run(0);
    } else {
        frame.Run(1);
        try {
            return CallbackResult<R>::Read(frame.State(), frame.Result(1));
        } catch (const ScriptError& e) {
            throw ScriptException(e.what());
        }
    }
}

// Calls `function` with args and returns its first result read as R (the zero
// value of R when the state is closed). Throws ScriptException.
template <class R = void, class... A>
R CallFunction(const ScriptRef& function, const A&... args) {
    CallFrame frame(function);
    if (!frame.Active()) {
        if constexpr (!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    (frame.Arg(args), ...);
    return RunForResult<R>(frame);
}

}  // namespace Engine::Binding
