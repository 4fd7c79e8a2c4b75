/*
 * Carries a value off a Lua stack and back onto one. FromStack copies booleans, numbers and
 * strings, and holds tables, functions, full userdata and threads by reference; Push switches on
 * the stored kind to give the value back. An object has two ways back: one made in C++ goes
 * through pushObject_, one read from a script through ref_.
 */
#include "platform/binding/AnyValue.h"

namespace Engine::Binding {

AnyValue AnyValue::FromStack(lua_State* L, int idx) {
    AnyValue v;
    switch (lua_type(L, idx)) {
        case LUA_TBOOLEAN:
            return AnyValue(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER:
            return AnyValue(static_cast<double>(lua_tonumber(L, idx)));
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, idx, &n);
            // Built with the length, so a string with embedded zeros is kept whole.
            return AnyValue(std::string(s, n));
        }
        case LUA_TTABLE:
            return AnyValue(ScriptTable::FromStack(L, idx));
        case LUA_TFUNCTION:
            return AnyValue(ScriptFunction::FromStack(L, idx));
        case LUA_TUSERDATA:
            if (const Handle* h = ToHandle(L, idx)) {
                v.kind_ = Kind::Object;
                v.ref_ = ScriptRef::FromStack(L, idx);
                // AsObject reads this copy without needing a Lua state, while ref_ lets Push
                // return the same userdata the script passed in.
                auto copy = std::make_shared<Handle>();
                copy->cls = h->cls;
                copy->ptr = h->ptr;
                copy->identity = h->identity;
                copy->kind = h->kind;
                copy->enumValue = h->enumValue;
                copy->owner = h->owner;
                v.handle_ = std::move(copy);
                return v;
            }
            [[fallthrough]];
        case LUA_TTHREAD:
            // Any other value (callback handles, 64-bit integers, coroutines)
            // is kept by reference and pushed back as itself.
            v.kind_ = Kind::Object;
            // handle_ stays empty here, so AsObject gives null for these values.
            v.ref_ = ScriptRef::FromStack(L, idx);
            return v;
        // Nil, an index with no value and light userdata all become Nil.
        default:
            return v;
    }
}

void AnyValue::Push(lua_State* L) const {
    switch (kind_) {
        case Kind::Nil:
            lua_pushnil(L);
            return;
        case Kind::Boolean:
            lua_pushboolean(L, number_ != 0);
            return;
        case Kind::Number:
            lua_pushnumber(L, number_);
            return;
        case Kind::String:
            lua_pushlstring(L, text_.data(), text_.size());
            return;
        case Kind::Table:
        case Kind::Function:
            ref_.Push(L);
            return;
        case Kind::Object:
            if (pushObject_)
                (*pushObject_)(L);
            else
                ref_.Push(L);
            return;
    }
}

}  // namespace Engine::Binding
