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
// zero value. The record of delegates holds them weakly, keyed by the state,
// the function, the self table and the signature; a function converted again
// from the stack finds its delegate there without taking a reference of its
// own (the delegate holds one, which keeps the function and its key alive).
//
// In script: a callback is a callback handle (a userdata of the callback
// metatable: call it, compare it); the check hook accepts nil or a handle of
// exactly that type, never a bare function. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // One of the rows of CallbackTypes.h (the ones Register installs).
    bool listed = false;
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

// What a callback handle does with its callback: one table per signature.
struct CallbackOps {
    // Destroys the callback in place.
    void (*destroy)(void* callback);
    // `+` (subtract false) and `-` of the callback's own type; boxIdx is the
    // operand that is this handle. Pushes the result.
    int (*arith)(lua_State* L, bool subtract, int boxIdx);
    // Calling the handle from a script: (handle, arguments...) -> result.
    int (*invoke)(lua_State* L);
    // The script delegate behind the callback, and whether it fires with its
    // self table; null for a native or multicast callback.
    const ScriptDelegateBase* (*target)(const void* callback, bool& withSelf);
};

// The script-side userdata of a callback. The callback itself lives in the
// handle (every std::function has the same size): a handle is one small
// allocation, which the collector weighs by its size.
struct CallbackBox {
    static constexpr uint64_t kMagic = 0xca11bac4b0c5e1dull;
    uint64_t magic = kMagic;
    const CallbackType* type = nullptr;
    const CallbackOps* ops = nullptr;
    // Script calls of the handle in progress: a finaliser called by hand in
    // the meantime only dooms the callback, which goes when the last call ends.
    int calls = 0;
    bool doomed = false;
    bool live = false;  // holds its callback (a std::function<Sig>, Sig = *type->signature)
    alignas(std::function<void()>) unsigned char storage[sizeof(std::function<void()>)];

    template <class Sig>
    std::function<Sig>& Callback() {
        return *std::launder(reinterpret_cast<std::function<Sig>*>(storage));
    }
    void Destroy() {
        ops->destroy(storage);
        live = false;
        magic = 0;
    }
};
CallbackBox* ToCallbackBox(lua_State* L, int idx);
// A callback handle whose finaliser has already run (called by hand): it
// passes every type's check and converts to no callback.
bool IsReleasedCallbackHandle(lua_State* L, int idx);

class DelegateFactory {
  public:
    static void Init() { Register(); }
    // Clears and fills the table of creators. Running it again gives the same table.
    static void Register();
    static bool IsRegistered(const CallbackType& type) { return type.listed && registered_; }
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
        return x && y && x->target == y->target;
    }

    // --- multicast callbacks ---
    // The entries of a callback: none for null, the list of a multicast
    // callback, else the callback itself.
    template <class Sig>
    static std::vector<std::function<Sig>> Entries(const std::function<Sig>& callback);
    // Null for no entries, the entry itself for one, else a multicast callback
    // that fires them in order and returns the last one's result.
    template <class Sig>
    static std::function<Sig> FromEntries(std::vector<std::function<Sig>> entries);
    // a's entries followed by b's.
    template <class Sig>
    static std::function<Sig> Combine(const std::function<Sig>& a, const std::function<Sig>& b);
    // `obj` without its first entry made from `func` (whatever its self table,
    // or only one without a self table when `withoutSelf`); null when nothing is
    // left; unchanged when no entry holds it. The removed entry's delegate gives
    // back its count through the delayed release once no callback holds it.
    template <class Sig>
    static std::function<Sig> RemoveDelegate(const std::function<Sig>& obj, const ScriptFunction& func,
                                             bool withoutSelf = false);
    // `obj` without its first entry whose delegate equals dg's (same function
    // and self table); when dg is not made from a live script function, without
    // the last run of entries equal to dg's entries (script entries equal by
    // delegate and entry, native ones by function pointer).
    template <class Sig>
    static std::function<Sig> RemoveDelegate(const std::function<Sig>& obj, const std::function<Sig>& dg);
    // Two single entries are the same (see RemoveDelegate).
    template <class Sig>
    static bool SameEntry(const std::function<Sig>& a, const std::function<Sig>& b);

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
    // Pushes the metatable of callback handles (made once per state).
    static void PushMetatable(lua_State* L);

    // The script-side constructor of a type: (function [, table]) -> callback
    // handle; its upvalues are the type and the handles' metatable.
    template <class Sig>
    static int Constructor(lua_State* L);

    // Delegates recorded for live states (for tests and diagnostics).
    static size_t RecordedCount();
    // Entries in the record, dead ones included.
    static size_t RecordSize() { return Records().size(); }

  private:
    static inline bool registered_ = false;  // Register has run
    template <class Sig>
    static const CallbackOps& OpsOf();
    template <class Sig>
    static int Arith(lua_State* L, bool subtract, int boxIdx);
    template <class Sig>
    struct Invoker;

    // One delegate's identity: the state (its registry, shared by its
    // threads), the function, the self table (null without one) and the
    // signature. The delegate holds the function and the table, so a key of a
    // live delegate names no other value; a dead one's entry is replaced.
    struct RecordKey {
        const void* state;
        const void* func;
        const void* self;
        bool withSelf;
        const void* signature;
        bool operator==(const RecordKey&) const = default;
    };
    struct RecordKeyHash {
        size_t operator()(const RecordKey& k) const noexcept {
            size_t h = std::hash<const void*>()(k.func);
            for (const void* p : {k.state, k.self, k.signature})
                h = (h ^ std::hash<const void*>()(p)) * 0x9e3779b97f4a7c15ull;
            return h ^ static_cast<size_t>(k.withSelf);
        }
    };
    using RecordMap = std::unordered_map<RecordKey, std::weak_ptr<ScriptDelegateBase>, RecordKeyHash>;
    static RecordMap& Records();
    // One address per signature.
    template <class Sig>
    static const void* SignatureKey() {
        static const char tag = 0;
        return &tag;
    }
    // The key of the function at funcIdx with the table at selfIdx (0: none).
    static RecordKey KeyAt(lua_State* L, int funcIdx, int selfIdx, bool withSelf, const void* signature);
    // The key of a held function and table.
    static RecordKey KeyOf(const ScriptFunction& func, const ScriptTable& self, bool withSelf,
                           const void* signature);
    // The live delegate recorded under key, or null.
    template <class Sig>
    static std::shared_ptr<ScriptDelegate<Sig>> Recorded(const RecordKey& key);
    // The callback of the delegate recorded under key, made and recorded when
    // there is none. func is alive.
    template <class Sig>
    static std::function<Sig> Made(const RecordKey& key, const ScriptFunction& func, const ScriptTable& self,
                                   bool withSelf);
    // The function at funcIdx (with the table at selfIdx, 0: none) as a
    // callback of `type`; idx holds a function.
    template <class Sig>
    static std::function<Sig> ConvertAt(lua_State* L, int funcIdx, int selfIdx, bool withSelf,
                                        const CallbackType& type);
    static void ThrowNotRegistered(const CallbackType& type);
    // Drops the entries of dead delegates once the record has doubled since the
    // last sweep, so a script that keeps making new functions does not grow it.
    static void SweepRecords();
    // Pushes the handles' metatable (the one at `metatable`, else looked up)
    // and a new box on it, for the caller to fill; AttachBox then gives the
    // box its metatable, leaving the box.
    static CallbackBox* NewBox(lua_State* L, int metatable);
    static void AttachBox(lua_State* L);
    template <class Sig, class F>
    static void PushHandle(lua_State* L, F&& callback, const CallbackType& type, int metatable = 0);

    template <class Sig>
    static std::function<Sig> Create(const CallbackType& type, const ScriptFunction& func,
                                     const ScriptTable& self, bool withSelf);
};

// ---------------------------------------------------------------- templates

// The target of a multicast callback: its entries, fired in order; the result
// is the last entry's (the zero value with none). An exception stops the run.
template <class Sig>
struct MulticastCallback;
template <class R, class... Args>
struct MulticastCallback<R(Args...)> {
    std::shared_ptr<const std::vector<std::function<R(Args...)>>> entries;

    R operator()(Args... args) const {
        const auto keep = entries;  // an entry may replace the callback that fires it
        if constexpr (std::is_void_v<R>) {
            for (const auto& entry : *keep)
                entry(args...);
        } else {
            R result = ZeroOf<R>();
            for (const auto& entry : *keep)
                result = entry(args...);
            return result;
        }
    }
};

template <class Sig>
std::vector<std::function<Sig>> DelegateFactory::Entries(const std::function<Sig>& callback) {
    if (!callback)
        return {};
    if (const auto* multi = callback.template target<MulticastCallback<Sig>>())
        return *multi->entries;
    return {callback};
}

template <class Sig>
std::function<Sig> DelegateFactory::FromEntries(std::vector<std::function<Sig>> entries) {
    if (entries.empty())
        return {};
    if (entries.size() == 1)
        return std::move(entries.front());
    return MulticastCallback<Sig>{
        std::make_shared<const std::vector<std::function<Sig>>>(std::move(entries))};
}

template <class Sig>
std::function<Sig> DelegateFactory::Combine(const std::function<Sig>& a, const std::function<Sig>& b) {
    auto entries = Entries(a);
    for (auto& entry : Entries(b))
        entries.push_back(std::move(entry));
    return FromEntries(std::move(entries));
}

template <class Sig>
bool DelegateFactory::SameEntry(const std::function<Sig>& a, const std::function<Sig>& b) {
    if (ScriptTarget(a) || ScriptTarget(b))
        return SameCallback(a, b);
    using Pointer = std::add_pointer_t<Sig>;
    const auto* x = a.template target<Pointer>();
    const auto* y = b.template target<Pointer>();
    return x && y && *x == *y;
}

template <class Sig>
std::function<Sig> DelegateFactory::RemoveDelegate(const std::function<Sig>& obj, const ScriptFunction& func,
                                                   bool withoutSelf) {
    auto entries = Entries(obj);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const auto* script = ScriptTarget(*it);
        if (!script || !script->target->IsLive() || !(script->target->Function() == func))
            continue;
        if (withoutSelf && !script->target->Self().Empty())
            continue;
        entries.erase(it);
        return FromEntries(std::move(entries));
    }
    return obj;
}

template <class Sig>
std::function<Sig> DelegateFactory::RemoveDelegate(const std::function<Sig>& obj,
                                                   const std::function<Sig>& dg) {
    auto entries = Entries(obj);
    const auto* script = ScriptTarget(dg);
    if (script && script->target->IsLive()) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const auto* entry = ScriptTarget(*it);
            if (entry && *entry->target == *script->target) {
                entries.erase(it);
                return FromEntries(std::move(entries));
            }
        }
        return obj;
    }
    // The ordinary rule: the last run of dg's entries goes.
    const auto removed = Entries(dg);
    if (removed.empty() || removed.size() > entries.size())
        return obj;
    for (size_t start = entries.size() - removed.size() + 1; start-- > 0;) {
        bool match = true;
        for (size_t k = 0; k < removed.size() && match; ++k)
            match = SameEntry(entries[start + k], removed[k]);
        if (match) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(start),
                          entries.begin() + static_cast<std::ptrdiff_t>(start + removed.size()));
            return FromEntries(std::move(entries));
        }
    }
    return obj;
}

// A script calls a handle with the callback's arguments, read by the runtime's
// strict checks; the result is pushed by its type.
template <class R, class... Args>
struct DelegateFactory::Invoker<R(Args...)> {
    // The box stays at stack slot 1 for the call, so it is not collected; the
    // callback is called in place (no copy).
    static int Invoke(lua_State* L) {
        CallbackBox* box = ToCallbackBox(L, 1);  // live: checked by the caller
        struct InCall {
            CallbackBox* box;
            explicit InCall(CallbackBox* b) : box(b) { ++box->calls; }
            ~InCall() {
                if (--box->calls == 0 && box->doomed)
                    box->Destroy();
            }
        } inCall(box);
        return Run(L, box->Callback<R(Args...)>(), std::index_sequence_for<Args...>{});
    }
    template <size_t... I>
    static int Run(lua_State* L, const std::function<R(Args...)>& callback, std::index_sequence<I...>) {
        std::tuple<std::remove_cvref_t<Args>...> args{
            Engine::Binding::ConvertOf<std::remove_cvref_t<Args>>::Check(L, static_cast<int>(I) + 2)...};
        if constexpr (std::is_void_v<R>) {
            std::apply(callback, args);
            return 0;
        } else {
            Engine::Binding::Push(L, std::apply(callback, args));
            return 1;
        }
    }
};

// `handle + value` (either order): the value converted to the handle's type
// (a function through CreateDelegate, a handle must hold a callback of that
// type) appended after the handle's entries; `handle + nil` is the handle.
// `handle - function` removes the first entry made from the function without a
// self table and gives back at once the count the conversion took;
// `handle - handle` removes through RemoveDelegate(obj, dg).
template <class Sig>
int DelegateFactory::Arith(lua_State* L, bool subtract, int boxIdx) {
    CallbackBox* box = ToCallbackBox(L, boxIdx);
    const CallbackType& type = *box->type;
    const std::function<Sig> self = box->Callback<Sig>();
    const int other = boxIdx == 1 ? 2 : 1;
    std::function<Sig> result;
    if (lua_isnil(L, other)) {
        result = subtract && boxIdx == 2 ? std::function<Sig>() : self;
    } else if (!subtract) {
        result = Combine(self, ToCallback<Sig>(L, other, type));
    } else if (boxIdx == 2) {
        result = RemoveDelegate(ToCallback<Sig>(L, other, type), self);
    } else if (lua_isfunction(L, other)) {
        ScriptFunction func = ScriptFunction::FromStack(L, other);
        result = RemoveDelegate(self, func, /*withoutSelf=*/true);
        func.Release();
    } else {
        result = RemoveDelegate(self, ToCallback<Sig>(L, other, type));
    }
    Push<Sig>(L, result, type);
    return 1;
}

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
std::shared_ptr<ScriptDelegate<Sig>> DelegateFactory::Recorded(const RecordKey& key) {
    auto& records = Records();
    if (auto it = records.find(key); it != records.end()) {
        auto found = std::static_pointer_cast<ScriptDelegate<Sig>>(it->second.lock());
        if (found && found->IsLive())
            return found;
    }
    return nullptr;
}

template <class Sig>
std::function<Sig> DelegateFactory::Made(const RecordKey& key, const ScriptFunction& func,
                                         const ScriptTable& self, bool withSelf) {
    if (auto found = Recorded<Sig>(key))
        return ScriptCallback<Sig>{std::move(found)};
    auto target = std::make_shared<ScriptDelegate<Sig>>(func, withSelf ? self : ScriptTable(), withSelf);
    Records()[key] = target;  // replaces a dead delegate's entry
    SweepRecords();
    return ScriptCallback<Sig>{std::move(target)};
}

template <class Sig>
std::function<Sig> DelegateFactory::Create(const CallbackType& type, const ScriptFunction& func,
                                           const ScriptTable& self, bool withSelf) {
    if (!IsRegistered(type))
        ThrowNotRegistered(type);
    if (!func.IsAlive())
        return EmptyCallback<Sig>(type);
    return Made<Sig>(KeyOf(func, self, withSelf, SignatureKey<Sig>()), func, self, withSelf);
}

template <class Sig>
std::function<Sig> DelegateFactory::ConvertAt(lua_State* L, int funcIdx, int selfIdx, bool withSelf,
                                              const CallbackType& type) {
    if (!IsRegistered(type))
        ThrowNotRegistered(type);
    const RecordKey key = KeyAt(L, funcIdx, selfIdx, withSelf, SignatureKey<Sig>());
    if (auto found = Recorded<Sig>(key))
        return ScriptCallback<Sig>{std::move(found)};
    const ScriptFunction func = ScriptFunction::FromStack(L, funcIdx);
    if (!func.IsAlive())
        return EmptyCallback<Sig>(type);  // the runtime is closed
    return Made<Sig>(key, func, selfIdx ? ScriptTable::FromStack(L, selfIdx) : ScriptTable(), withSelf);
}

template <class Sig>
std::function<Sig> DelegateFactory::ToCallback(lua_State* L, int idx, const CallbackType& type) {
    if (lua_isnil(L, idx) || lua_isnone(L, idx) || IsReleasedCallbackHandle(L, idx))
        return {};
    if (lua_isfunction(L, idx))
        return ConvertAt<Sig>(L, idx, 0, false, type);
    if (CallbackBox* box = ToCallbackBox(L, idx); box && box->type == &type)
        return box->Callback<Sig>();
    Engine::Binding::ThrowArgError(L, idx, type.FullName());
}

template <class Sig>
const CallbackOps& DelegateFactory::OpsOf() {
    using Callback = std::function<Sig>;
    static constexpr CallbackOps ops{
        [](void* p) { static_cast<Callback*>(p)->~Callback(); },
        &Arith<Sig>,
        &Invoker<Sig>::Invoke,
        [](const void* p, bool& withSelf) -> const ScriptDelegateBase* {
            const auto* script = ScriptTarget(*static_cast<const Callback*>(p));
            if (!script)
                return nullptr;
            withSelf = script->WithSelf();
            return script->target.get();
        },
    };
    return ops;
}

template <class Sig, class F>
void DelegateFactory::PushHandle(lua_State* L, F&& callback, const CallbackType& type, int metatable) {
    using Callback = std::function<Sig>;
    static_assert(sizeof(Callback) == sizeof(CallbackBox::storage) &&
                  alignof(Callback) <= alignof(std::function<void()>));
    CallbackBox* box = NewBox(L, metatable);
    new (box->storage) Callback(std::forward<F>(callback));
    box->type = &type;
    box->ops = &OpsOf<Sig>();
    box->live = true;
    AttachBox(L);
}

template <class Sig>
void DelegateFactory::Push(lua_State* L, const std::function<Sig>& callback, const CallbackType& type) {
    if (!callback) {
        lua_pushnil(L);
        return;
    }
    PushHandle<Sig>(L, callback, type);
}

template <class Sig>
int DelegateFactory::Constructor(lua_State* L) {
    const CallbackType* type = static_cast<const CallbackType*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int metatable = lua_upvalueindex(2);
    return Engine::Binding::Protect(L, [&]() -> int {
        const bool withSelf = lua_gettop(L) > 1;
        const int func = lua_type(L, 1);
        if (func != LUA_TNIL && func != LUA_TFUNCTION)
            Engine::Binding::ThrowArgError(L, 1, "function");
        const int self = withSelf ? lua_type(L, 2) : LUA_TNIL;
        if (self != LUA_TNIL && self != LUA_TTABLE)
            Engine::Binding::ThrowArgError(L, 2, "table");
        if (func != LUA_TFUNCTION) {
            if (!IsRegistered(*type))
                ThrowNotRegistered(*type);
            PushHandle<Sig>(L, EmptyCallback<Sig>(*type), *type, metatable);
            return 1;
        }
        PushHandle<Sig>(L, ConvertAt<Sig>(L, 1, self == LUA_TTABLE ? 2 : 0, withSelf, *type), *type,
                        metatable);
        return 1;
    });
}

}  // namespace TesselFrameWork

#if defined(__GLIBCXX__)
// As ScriptCallback (ScriptDelegate.h): one shared pointer, kept in place.
namespace std {
template <class Sig>
struct __is_location_invariant<TesselFrameWork::MulticastCallback<Sig>> : true_type {};
}  // namespace std
#endif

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
