// Filling class records and tables: the untyped half of the binders.
#include "platform/binding/ClassBinder.h"

#include "platform/binding/Internal.h"

namespace Engine::Binding {

namespace {
// Sets `name` to the function f in the registry table `ref`.
void SetEntry(lua_State* L, int ref, const char* name, lua_CFunction f) {
    // The raw store bypasses the class table's __newindex, so the function lands in the table
    // itself.
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushstring(L, name);
    lua_pushcfunction(L, f);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
}  // namespace

// Gets or creates the record of the type, names it and, when listed, places its class table in the
// current module. A type that already has a record keeps it, so pointers and references to that
// record stay valid.
BinderBase::BinderBase(lua_State* L, const std::type_info& type, ClassKind kind, std::string_view name,
                       std::string_view fullName, bool listed)
    : L_(L), runtime_(&Runtime::Get(L)), info_(&runtime_->ClassFor(type)) {
    runtime_->MembersChanged();
    runtime_->ClassRegistered();
    info_->kind = kind;
    info_->registered = true;
    info_->name = std::string(name);
    if (!fullName.empty()) {
        info_->fullName = std::string(fullName);
    } else {
        const std::string& path = runtime_->CurrentModulePath();
        // In module A.B a class C gets the full name A.B.C; in the global table it is just C.
        info_->fullName = path.empty() ? info_->name : path + "." + info_->name;
    }

    const int top = lua_gettop(L_);
    // An unlisted class goes into no module; its class table only gets a __tostring.
    if (!listed) {
        lua_rawgeti(L_, LUA_REGISTRYINDEX, info_->classTable);
        lua_pushcfunction(L_, &Internal::HandleToString);
        lua_setfield(L_, -2, "__tostring");
        lua_settop(L_, top);
        return;
    }
    // Place the class table in the current module; a plain table already there
    // (a module opened under this name first) gives its entries to the class.
    lua_rawgeti(L_, LUA_REGISTRYINDEX, runtime_->CurrentModule());
    const int module = lua_gettop(L_);
    lua_rawgeti(L_, LUA_REGISTRYINDEX, info_->classTable);
    const int cls = lua_gettop(L_);
    lua_pushlstring(L_, name.data(), name.size());
    lua_rawget(L_, module);
    // Finding the class table itself means that the class was placed here before, and there is
    // nothing to move.
    if (lua_istable(L_, -1) && !lua_rawequal(L_, -1, cls)) {
        const int old = lua_gettop(L_);
        lua_pushnil(L_);
        while (lua_next(L_, old)) {
            // The key is doubled because lua_rawset pops one with the value and lua_next needs the
            // other to go on. Where both tables hold a name, the old table's entry wins.
            lua_pushvalue(L_, -2);
            lua_insert(L_, -2);
            lua_rawset(L_, cls);
        }
    }
    lua_settop(L_, cls);
    lua_pushlstring(L_, name.data(), name.size());
    lua_pushvalue(L_, cls);
    lua_rawset(L_, module);
    if (kind != ClassKind::StaticLibrary) {
        lua_pushcfunction(L_, &Internal::HandleToString);
        lua_setfield(L_, cls, "__tostring");
    }
    lua_settop(L_, top);
}

void BinderBase::SetBase(const std::type_info& base, void* (*toBase)(void*), bool fixed) {
    runtime_->MembersChanged();
    // A base without a record gets one here, so a derived class may be bound before its base; the
    // base's own binder fills in the rest later.
    info_->base = &runtime_->ClassFor(base);
    info_->toBase = toBase;
    info_->fixedToBase = fixed;
    // Upcasts remembered by any class may run through the old base, so they are reset once the new
    // one is in place.
    runtime_->BasesChanged();
}

void BinderBase::AddFunction(const char* name, lua_CFunction f) {
    runtime_->MembersChanged();
    SetEntry(L_, info_->classTable, name, f);
}

void BinderBase::AddOverloads(const char* name, std::unique_ptr<OverloadSet> set) {
    runtime_->MembersChanged();
    lua_rawgeti(L_, LUA_REGISTRYINDEX, info_->classTable);
    lua_pushstring(L_, name);
    // The glue takes over the set and leaves one value on the stack for the store below.
    PushOverloadGlue(L_, std::move(set));
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
}

void BinderBase::AddVariable(const char* name, lua_CFunction getter, lua_CFunction setter) {
    runtime_->MembersChanged();
    // A null getter or setter adds nothing, and also leaves an entry set earlier under the same
    // name in place.
    if (getter)
        SetEntry(L_, info_->getters, name, getter);
    if (setter)
        SetEntry(L_, info_->setters, name, setter);
}

void BinderBase::AddConstant(const char* name, double value) {
    runtime_->MembersChanged();
    // The value arrives as a double, so an integer beyond 2^53 may have been rounded before it
    // gets here.
    lua_rawgeti(L_, LUA_REGISTRYINDEX, info_->constants);
    lua_pushstring(L_, name);
    lua_pushnumber(L_, value);
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
}

void BinderBase::AddEngineEquality() {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, info_->metatable);
    // Lua 5.1 runs __eq only when both operands carry the same function. One shared function
    // therefore lets handles of two different classes be compared, where a new closure for each
    // class would not.
    runtime_->PushSharedEq();
    lua_setfield(L_, -2, "__eq");
    lua_pop(L_, 1);
    lua_rawgeti(L_, LUA_REGISTRYINDEX, info_->classTable);
    runtime_->PushSharedEq();
    lua_setfield(L_, -2, "__eq");
    lua_pop(L_, 1);
}

// ---- Enumerations --------------------------------------------------------------------
namespace {
// "IntToEnum": argument 1 read as a number without checks (non-numbers read as
// 0), truncated toward zero to 32 bits.
int IntToEnum(lua_State* L) {
    // The record is a light userdata, which Lua does not own; it stays valid because records live
    // until the state closes.
    auto* cls = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int32_t v = Numeric::TruncateWrap<int32_t>(lua_tonumber(L, 1));
    PushEnumValue(L, *cls->type, v);
    return 1;
}
}  // namespace

EnumBinderBase::EnumBinderBase(lua_State* L, const std::type_info& type, std::string_view name,
                               std::string_view fullName)
    : BinderBase(L, type, ClassKind::Enum, name, fullName) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, info_->classTable);
    lua_pushlightuserdata(L_, info_);
    lua_pushcclosure(L_, &IntToEnum, 1);
    lua_setfield(L_, -2, "IntToEnum");
    lua_pop(L_, 1);
}

void EnumBinderBase::AddValue(const char* name, int64_t value) {
    runtime_->MembersChanged();
    // Pairs are appended, so two names for one value both stay listed, while a repeated name
    // replaces its entry in the constants.
    info_->enumNames.emplace_back(value, name);
    // A read-only entry holding the interned value, so every read of the name
    // gives the same handle.
    lua_rawgeti(L_, LUA_REGISTRYINDEX, info_->constants);
    lua_pushstring(L_, name);
    PushEnumValue(L_, *info_->type, value);
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
}

}  // namespace Engine::Binding
