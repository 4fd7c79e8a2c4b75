// Dispatch among the forms of one script name.
#include <array>

#include "platform/binding/Glue.h"
#include "platform/binding/Reference.h"

namespace Engine::Binding {

int OverloadSet::Dispatch(lua_State* L) const {
    const int given = lua_gettop(L);
    std::array<const FormBase*, 32> fits{};
    size_t n = 0;
    for (const auto& form : forms)
        if (form->Fits(given) && n < fits.size())
            fits[n++] = form.get();
    if (n == 0)
        throw ScriptError(errorText);
    if (n == 1)
        return fits[0]->Call(L, given);
    // The leading positions that every fitting form shares are read strictly by
    // the call; the tests start where the forms differ.
    int from = 1;
    for (; from <= given; ++from) {
        const void* type = fits[0]->TypeAt(from);
        bool same = type != nullptr;
        for (size_t i = 1; same && i < n; ++i)
            same = fits[i]->TypeAt(from) == type;
        if (!same)
            break;
    }
    for (size_t i = 0; i < n; ++i)
        if (fits[i]->TestFrom(L, from, given))
            return fits[i]->Call(L, given);
    throw ScriptError(errorText);
}

namespace {
const char kOverloadMeta[] = "Engine.Binding.OverloadSet";

int OverloadGlue(lua_State* L) {
    auto** box = static_cast<OverloadSet**>(lua_touserdata(L, lua_upvalueindex(1)));
    OverloadSet* set = box ? *box : nullptr;
    return Protect(L, [L, set] {
        // Only a script that finalised the set by hand through the debug library gets here.
        if (!set)
            throw ScriptError("the function's overload set has been released");
        return set->Dispatch(L);
    });
}

int OverloadGc(lua_State* L) {
    auto** box = static_cast<OverloadSet**>(lua_touserdata(L, 1));
    FinalizerScope finalizing;
    delete *box;
    *box = nullptr;
    return 0;
}
}  // namespace

void PushOverloadGlue(lua_State* L, std::unique_ptr<OverloadSet> set) {
    auto** box = static_cast<OverloadSet**>(lua_newuserdata(L, sizeof(OverloadSet*)));
    *box = set.release();
    if (luaL_newmetatable(L, kOverloadMeta)) {
        lua_pushcfunction(L, &OverloadGc);
        lua_setfield(L, -2, "__gc");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &OverloadGlue, 1);
}

}  // namespace Engine::Binding
