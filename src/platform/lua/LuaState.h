// One Lua state with the standard libraries and the JSON modules "cjson" and
// "cjson.safe" (the interpreter's "ffi" and "jit" modules are not reachable). Every call from C++ into Lua
// goes through PCall, a protected call frame: a script error never unwinds through C++ frames.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <lua.hpp>

namespace Engine {

// Outcome of a protected call. On failure the message carries the stack trace.
struct LuaStatus {
    bool ok = true;
    std::string message;
    explicit operator bool() const { return ok; }
};

class LuaError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class LuaState {
  public:
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* L() const { return L_; }

    // Calls the function below nargs arguments on the stack. On success the
    // function and arguments are replaced by nresults results; on failure the
    // stack is restored to what it was below the function.
    LuaStatus PCall(int nargs, int nresults);

    // Loads a chunk of Lua source text and pushes its function (status 0), or
    // pushes the message (an error status). Every chunk the framework runs is
    // loaded here: precompiled chunks are refused (malformed bytecode from a
    // download is not checked by the loader and can crash the interpreter).
    static int LoadSource(lua_State* L, std::string_view code, const char* chunkName);

    // Compiles (LoadSource) and runs a chunk; results are dropped. The stack top is unchanged.
    LuaStatus DoString(std::string_view code, std::string_view chunkName = "=chunk");
    LuaStatus DoBuffer(const char* data, size_t size, std::string_view chunkName, int nresults = 0);
    LuaStatus DoFile(const std::filesystem::path& path);

    // Pushes the value at a dotted path of globals ("AppMain.Entrance"), or nil
    // when any step is missing or not indexable.
    void PushPath(std::string_view dottedName);

    // The message handler used by PCall: appends the stack trace.
    static int Traceback(lua_State* L);

  private:
    lua_State* L_ = nullptr;
};

}  // namespace Engine
