// Builds the script namespace of a fresh state: walks the module tree, asks
// every binding of a module to register itself while that module is open, and
// registers the script-side constructor of every callback type into the module
// that declares it, after that module's bindings.
//
// Modules nest; opening one reuses a table already there (the "System" and
// engine modules of the runtime's base library, or a class table of the same
// name). A module that cannot be opened is routed to the view manager as a code
// exception by the runtime's error reporter and raised ("create table {0}
// fail"); Bind stops there and the registrations made so far stay. A binding
// that raises stops Bind the same way. The stack is left as it was.
#pragma once

#include <vector>

#include <lua.hpp>

namespace TesselFrameWork {

// One module of the tree: its name inside its parent (null for the global
// table), the Register functions of its bindings in order, then its submodules.
struct BindingModule {
    const char* name = nullptr;
    std::vector<void (*)(lua_State*)> bindings;
    std::vector<BindingModule> modules;
};

class LuaBinder {
  public:
    // Registers `root` into the runtime of L.
    static void Bind(lua_State* L, const BindingModule& root);
    // Registers the installed tree (SetTree).
    static void Bind(lua_State* L);
    // The tree the scripting layer installs: the table of every binding built.
    static void SetTree(const BindingModule* root);
};

}  // namespace TesselFrameWork
