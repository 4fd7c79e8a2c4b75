// Turns script functions into the framework's typed callbacks.
//
// Each callback type of CallbackTypes.h has a creator, a check hook and a push
// hook, all made from one template. `Init` (once per opened state) fills the
// table from type to creator; before it every conversion fails with
// "Delegate {0} not register".
//
// A script function (optionally with a self table) becomes a std::function whose
// target is a shared ScriptDelegate. Converting the same function (and table)
// again for the same type while that delegate lives gives a callback bound to
// the same delegate, so the two compare equal (SameCallback). An absent
// function gives the type's empty callback, which does nothing and returns the
// zero value. The per-state record of delegates holds them weakly.
//
// In script: a callback is a callback handle (a userdata of the callback
// metatable: call it, compare it); the check hook accepts nil or a handle of
// exactly that type, never a bare function. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include <lua.hpp>

#include "platform/binding/Convert.h"
#include "platform/binding/Errors.h"
#include "platform/binding/Reference.h"
#include "scripting/registry/CallbackTypes.h"
#include "scripting/registry/ScriptDelegate.h"

namespace TesselFrameWork {

// The identity of one callback type: its module, its script name and the C++
// signature it is made of.
struct CallbackType {
    const char* module;
    const char* name;
    const std::type_info* signature;
    // "System.Action" etc.: the readable name in messages.
    std::string FullName() const { return std::string(module) + "." + name; }
};

namespace CallbackTypeIds {
#define TESSEL_DECLARE_CALLBACK_TYPE(Id, Module, Name, Sig) extern const CallbackType Id;
TESSEL_CALLBACK_TYPES(TESSEL_DECLARE_CALLBACK_TYPE)
#undef TESSEL_DECLARE_CALLBACK_TYPE
}  // namespace CallbackTypeIds

template <class>
inline constexpr bool kNoCallbackType = false;

// The default callback type of a signature: the first listed with it.
template <class Sig>
const CallbackType& CallbackTypeOf() {
#define TESSEL_MATCH_CALLBACK_TYPE(Id, Module, Name, S) \
    if constexpr (std::is_same_v<Sig, S>)               \
        return CallbackTypeIds::Id;                     \
    else
    TESSEL_CALLBACK_TYPES(TESSEL_MATCH_CALLBACK_TYPE) {
        static_assert(kNoCallbackType<Sig>,
                      "no callback type of this signature is listed in CallbackTypes.h");
    }
#undef TESSEL_MATCH_CALLBACK_TYPE
}

// The script-side userdata of a callback.
struct CallbackBox {
    static constexpr uint64_t kMagic = 0xca11bac4b0c5e1dull;
    uint64_t magic = kMagic;
    const CallbackType* type = nullptr;
    void* callback = nullptr;  // std::function<Sig>* with Sig = *type->signature
    void (*destroy)(void*) = nullptr;
    // The delegate behind the callback (null for a native callback) and its entry.
    const ScriptDelegateBase* target = nullptr;
    bool withSelf = false;
};
CallbackBox* ToCallbackBox(lua_State* L, int idx);

class DelegateFactory {
  public:
    static void Init() { Register(); }
    // Clears and fills the table of creators. Running it again gives the same table.
    static void Register();
    static bool IsRegistered(const CallbackType& type);
    static size_t RegisteredCount();

    template <class Sig>
    static std::function<Sig> CreateDelegate(const CallbackType& type, const ScriptFunction& func) {
        return Create<Sig>(type, func, ScriptTable(), false);
    }
    template <class Sig>
    static std::function<Sig> CreateDelegate(const CallbackType& type, const ScriptFunction& func,
                                             const ScriptTable& self) {
        return Create<Sig>(type, func, self, true);
    }

    // The shared empty callback of a type.
    template <class Sig>
    static const std::function<Sig>& EmptyCallback(const CallbackType& type);

    // The script delegate behind a callback made here, or null.
    template <class Sig>
    static const ScriptCallback<Sig>* ScriptTarget(const std::function<Sig>& callback) {
        return callback.template target<ScriptCallback<Sig>>();
    }
    // Two callbacks are the same when both were made from one delegate and one entry.
    template <class Sig>
    static bool SameCallback(const std::function<Sig>& a, const std::function<Sig>& b) {
        const auto* x = ScriptTarget(a);
        const auto* y = ScriptTarget(b);
        return x && y && x->target == y->target && x->withSelf == y->withSelf;
    }

    // --- the hooks of the runtime's conversions ---
    // Nil, or a callback handle of exactly `type`.
    static bool Check(lua_State* L, int idx, const CallbackType& type);
    // Argument conversion: nil gives null, a function a callback made by the
    // creator, a callback handle of `type` its callback; anything else is the
    // argument error naming the type.
    template <class Sig>
    static std::function<Sig> ToCallback(lua_State* L, int idx, const CallbackType& type);
    // Pushes a callback handle (nil for null).
    template <class Sig>
    static void Push(lua_State* L, const std::function<Sig>& callback, const CallbackType& type);

    // The script-side constructor of a type: (function [, table]) -> callback handle.
    template <class Sig>
    static int Constructor(lua_State* L);

    // Delegates recorded for live states (for tests and diagnostics).
    static size_t RecordedCount();
    // Entries in the record, dead ones included.
    static size_t RecordSize() { return Records().size(); }

  private:
    struct RecordKey {
        lua_State* L;
        int func;
        int self;
        bool withSelf;
        std::type_index signature;
        auto Tie() const { return std::tie(L, func, self, withSelf, signature); }
        bool operator<(const RecordKey& o) const { return Tie() < o.Tie(); }
    };
    static std::map<RecordKey, std::weak_ptr<ScriptDelegateBase>>& Records();
    static void ThrowNotRegistered(const CallbackType& type);
    // Drops the entries of dead delegates once the record has doubled since the
    // last sweep, so a script that keeps making new functions does not grow it.
    static void SweepRecords();
    static void PushBox(lua_State* L, CallbackBox&& box);

    template <class Sig>
    static std::function<Sig> Create(const CallbackType& type, const ScriptFunction& func,
                                     const ScriptTable& self, bool withSelf);
};

// ---------------------------------------------------------------- templates

template <class Sig>
struct EmptyCallbackOf;
template <class R, class... Args>
struct EmptyCallbackOf<R(Args...)> {
    R operator()(Args...) const { return ZeroOf<R>(); }
};

template <class Sig>
const std::function<Sig>& DelegateFactory::EmptyCallback(const CallbackType& type) {
    // One per type, made on first use and kept for the process.
    static std::unordered_map<const CallbackType*, std::unique_ptr<std::function<Sig>>> slots;
    auto& slot = slots[&type];
    if (!slot)
        slot = std::make_unique<std::function<Sig>>(EmptyCallbackOf<Sig>{});
    return *slot;
}

template <class Sig>
std::function<Sig> DelegateFactory::Create(const CallbackType& type, const ScriptFunction& func,
                                           const ScriptTable& self, bool withSelf) {
    if (!IsRegistered(type))
        ThrowNotRegistered(type);
    if (!func.IsAlive())
        return EmptyCallback<Sig>(type);
    const RecordKey key{func.State(), func.Id(), self.IsAlive() ? self.Id() : LUA_NOREF, withSelf,
                        std::type_index(typeid(Sig))};
    auto& records = Records();
    if (auto it = records.find(key); it != records.end()) {
        auto found = std::static_pointer_cast<ScriptDelegate<Sig>>(it->second.lock());
        if (found && found->IsLive())
            return ScriptCallback<Sig>{std::move(found), withSelf};
        records.erase(it);
    }
    auto target = std::make_shared<ScriptDelegate<Sig>>(func, withSelf ? self : ScriptTable(), withSelf);
    records[key] = target;
    SweepRecords();
    return ScriptCallback<Sig>{std::move(target), withSelf};
}

template <class Sig>
std::function<Sig> DelegateFactory::ToCallback(lua_State* L, int idx, const CallbackType& type) {
    if (lua_isnil(L, idx) || lua_isnone(L, idx))
        return {};
    if (lua_isfunction(L, idx))
        return CreateDelegate<Sig>(type, ScriptFunction::FromStack(L, idx));
    if (CallbackBox* box = ToCallbackBox(L, idx); box && box->type == &type)
        return *static_cast<std::function<Sig>*>(box->callback);
    Engine::Binding::ThrowArgError(L, idx, type.FullName());
}

template <class Sig>
void DelegateFactory::Push(lua_State* L, const std::function<Sig>& callback, const CallbackType& type) {
    if (!callback) {
        lua_pushnil(L);
        return;
    }
    CallbackBox box;
    box.type = &type;
    box.callback = new std::function<Sig>(callback);
    box.destroy = [](void* p) { delete static_cast<std::function<Sig>*>(p); };
    if (const auto* script = ScriptTarget(callback)) {
        box.target = script->target.get();
        box.withSelf = script->withSelf;
    }
    PushBox(L, std::move(box));
}

template <class Sig>
int DelegateFactory::Constructor(lua_State* L) {
    const CallbackType* type = static_cast<const CallbackType*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Engine::Binding::Protect(L, [&]() -> int {
        const int n = lua_gettop(L);
        if (!lua_isnil(L, 1) && !lua_isfunction(L, 1))
            Engine::Binding::ThrowArgError(L, 1, "function");
        ScriptFunction func = lua_isfunction(L, 1) ? ScriptFunction::FromStack(L, 1) : ScriptFunction();
        std::function<Sig> callback;
        if (n <= 1) {
            callback = CreateDelegate<Sig>(*type, func);
        } else {
            if (!lua_isnil(L, 2) && !lua_istable(L, 2))
                Engine::Binding::ThrowArgError(L, 2, "table");
            ScriptTable self = lua_istable(L, 2) ? ScriptTable::FromStack(L, 2) : ScriptTable();
            callback = CreateDelegate<Sig>(*type, func, self);
        }
        Push<Sig>(L, callback, *type);
        return 1;
    });
}

}  // namespace TesselFrameWork

// The runtime's conversion of callback parameters and results: the default
// callback type of the signature.
namespace Engine::Binding {
template <class Sig>
struct Convert<std::function<Sig>> {
    static bool Test(lua_State* L, int idx) {
        return TesselFrameWork::DelegateFactory::Check(L, idx, TesselFrameWork::CallbackTypeOf<Sig>());
    }
    static std::function<Sig> Check(lua_State* L, int idx) {
        return TesselFrameWork::DelegateFactory::ToCallback<Sig>(L, idx,
                                                                 TesselFrameWork::CallbackTypeOf<Sig>());
    }
    static void Push(lua_State* L, const std::function<Sig>& callback) {
        TesselFrameWork::DelegateFactory::Push<Sig>(L, callback, TesselFrameWork::CallbackTypeOf<Sig>());
    }
};
}  // namespace Engine::Binding
