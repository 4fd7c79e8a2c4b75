/*
 * Sets up a Lua state with a reduced set of modules and runs source text in it. DoString and
 * DoFile hand their text to DoBuffer, which loads it with LoadSource and runs it with PCall. Load
 * and run errors come back as a LuaStatus, with the stack cut back to its height before the call.
 * The destructor closes the state, so a pointer taken from L() must not outlive this object.
 */
#include "platform/lua/LuaState.h"

#include <fstream>
#include <sstream>

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace Engine {

LuaState::LuaState() {
    L_ = luaL_newstate();
    if (!L_)
        throw LuaError("cannot create a Lua state: out of memory");
    luaL_openlibs(L_);
    // The interpreter's own extensions are not for scripts: the foreign function
    // interface ("ffi") reaches any native function, and "jit" with its
    // submodules inspects and steers the compiler. The standard libraries stay.
    lua_pushnil(L_);
    lua_setglobal(L_, "jit");
    // This registry table is package.loaded. require returns what it finds there, so clearing the
    // global alone would leave the modules within reach.
    lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
    for (const char* name : {"jit", "ffi", "jit.util", "jit.profile"}) {
        lua_pushnil(L_);
        lua_setfield(L_, -2, name);
    }
    lua_pop(L_, 1);
    lua_getglobal(L_, "package");
    // require also looks for loaders in package.preload; one left here would bring the module
    // back.
    lua_getfield(L_, -1, "preload");
    for (const char* name : {"ffi", "jit.util", "jit.profile"}) {
        lua_pushnil(L_);
        lua_setfield(L_, -2, name);
    }
    // Registered as loaders, not opened: each runs when a script first requires its name.
    lua_pushcfunction(L_, luaopen_cjson);
    lua_setfield(L_, -2, "cjson");
    lua_pushcfunction(L_, luaopen_cjson_safe);
    lua_setfield(L_, -2, "cjson.safe");
    lua_pop(L_, 2);
}

LuaState::~LuaState() {
    if (L_)
        lua_close(L_);
}

int LuaState::Traceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (!message) {
        // Text from __tostring is returned as it is, without a stack trace.
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            return 1;
        message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // Level 1 leaves this handler itself out of the trace.
    luaL_traceback(L, L, message, 1);
    return 1;
}

LuaStatus LuaState::PCall(int nargs, int nresults) {
    // With nargs 2 and a top of 5 the function is at 3. The handler is inserted there, which moves
    // the function to 4 and its arguments to 5 and 6.
    const int base = lua_gettop(L_) - nargs;  // index of the function
    lua_pushcfunction(L_, &LuaState::Traceback);
    lua_insert(L_, base);
    const int rc = lua_pcall(L_, nargs, nresults, base);
    // The handler lies below the results or the error message, so it has to go in both cases.
    lua_remove(L_, base);
    if (rc == 0)
        return {};
    // The text is copied into the status before settop drops the Lua string that owns it.
    LuaStatus status{false, lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "unknown Lua error"};
    lua_settop(L_, base - 1);
    return status;
}

int LuaState::LoadSource(lua_State* L, std::string_view code, const char* chunkName) {
    // A binary chunk starts with this byte. Testing it here gives a message that names the chunk;
    // the "t" mode below makes the loader itself accept text only.
    if (!code.empty() && code.front() == LUA_SIGNATURE[0]) {
        // A leading '@' or '=' is Lua's mark for the kind of name, so "@a.lua" is shown as a.lua.
        const char* shown = chunkName[0] == '@' || chunkName[0] == '=' ? chunkName + 1 : chunkName;
        lua_pushfstring(L, "cannot load %s: precompiled chunks are refused, a chunk is Lua source text",
                        shown);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbufferx(L, code.data(), code.size(), chunkName, "t");
}

LuaStatus LuaState::DoBuffer(const char* data, size_t size, std::string_view chunkName, int nresults) {
    // LoadSource needs a terminated string, which a string_view does not promise.
    const std::string name(chunkName);
    const int top = lua_gettop(L_);
    if (LoadSource(L_, std::string_view(data, size), name.c_str()) != 0) {
        LuaStatus status{false, lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "cannot load chunk"};
        lua_settop(L_, top);
        return status;
    }
    return PCall(0, nresults);
}

LuaStatus LuaState::DoString(std::string_view code, std::string_view chunkName) {
    return DoBuffer(code.data(), code.size(), chunkName);
}

LuaStatus LuaState::DoFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {false, "cannot open " + path.string()};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string code = buffer.str();
    return DoBuffer(code.data(), code.size(), "@" + path.string());
}

void LuaState::PushPath(std::string_view dottedName) {
    // Each round replaces the table on top with one of its fields, so one value is left at the
    // end. For "A.B" the top is the globals table, then A, then B.
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (true) {
        const size_t dot = dottedName.find('.', start);
        const std::string_view part =
            dottedName.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!lua_istable(L_, -1)) {
            lua_pop(L_, 1);
            lua_pushnil(L_);
            return;
        }
        lua_pushlstring(L_, part.data(), part.size());
        lua_rawget(L_, -2);  // raw: a path lookup never runs script metamethods
        lua_remove(L_, -2);
        if (dot == std::string_view::npos)
            return;
        start = dot + 1;
    }
}

}  // namespace Engine
