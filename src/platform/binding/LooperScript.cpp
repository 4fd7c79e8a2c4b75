// The script face of the looper, part of the runtime's base library: the static
// library `Looper` with the event variables Update, LateUpdate and FixedUpdate.
#include "platform/binding/ClassBinder.h"
#include "platform/binding/Events.h"
#include "platform/binding/Looper.h"

namespace Engine::Binding {

// A beat handler is a script function.
template <>
struct Convert<BeatHandler> {
    static bool Test(lua_State* L, int idx) { return lua_isfunction(L, idx); }
    static BeatHandler Check(lua_State* L, int idx) {
        if (!lua_isfunction(L, idx))
            ThrowArgError(L, idx, "function");
        return BeatHandler{ScriptFunction::FromStack(L, idx)};
    }
    static void Push(lua_State* L, const BeatHandler& handler) { handler.function.Push(L); }
};

namespace {

struct LooperLibrary {};

int BeatGetter(lua_State* L) {
    return Protect(L, [L] {
        Detail::PushToken<BeatHandler>(L);
        return 1;
    });
}

// (class table, token, name)
template <Beat B>
int BeatSetter(lua_State* L) {
    return Protect(L, [L] {
        using Token = EventToken<BeatHandler>;
        if (!ValueConvert<Token>::Test(L, 2))
            throw ScriptError(Detail::EventMessage("Looper", Detail::NameAt(L, 3)));
        const Token& token = ValueConvert<Token>::Ref(L, 2);
        if (token.op == EventOp::None)
            return 0;
        Looper* looper = Looper::Of(L);
        if (!looper)
            throw ScriptError("no looper runs for this script state");
        if (token.op == EventOp::Add)
            looper->Add(B, token.callback);
        else
            looper->Remove(B, token.callback.function);
        return 0;
    });
}

}  // namespace

void OpenLooperLibrary(lua_State* L) {
    StaticLibraryBinder(L, typeid(LooperLibrary), "Looper")
        .VarGlue("Update", &BeatGetter, &BeatSetter<Beat::Update>)
        .VarGlue("LateUpdate", &BeatGetter, &BeatSetter<Beat::LateUpdate>)
        .VarGlue("FixedUpdate", &BeatGetter, &BeatSetter<Beat::FixedUpdate>);
}

}  // namespace Engine::Binding
