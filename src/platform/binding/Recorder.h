// A record of what is registered into one script state, in order: every module
// opened, every class, enumeration and static library placed, and every named
// native function a registry adds as a constructor. Tests and tools install one
// around a registration pass and compare it against a checked-in sequence.
//
// While a recorder lives it is the state's only one (a second one replaces it
// until it goes); without one, registrations record nothing and cost one
// registry read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <lua.hpp>

#include "platform/binding/ClassInfo.h"

namespace Engine::Binding {

struct Registration {
    enum class Kind : uint8_t { Module, Class, Value, Enum, StaticLibrary, Constructor };
    Kind kind = Kind::Module;
    std::string path;                 // the module it went into ("" for the global table)
    std::string name;                 // its name there (a module: its own name)
    const ClassInfo* info = nullptr;  // bindings: the record, whose base is read at the end
};

class RegistrationRecorder {
  public:
    explicit RegistrationRecorder(lua_State* L);
    ~RegistrationRecorder();
    RegistrationRecorder(const RegistrationRecorder&) = delete;
    RegistrationRecorder& operator=(const RegistrationRecorder&) = delete;

    const std::vector<Registration>& Entries() const { return entries_; }
    // One line per entry: "module <path>", "class <path.name> : <base path>",
    // "enum <path.name>", "static <path.name>", "ctor <path.name>"; a base
    // that was named but never registered reads "<unregistered>".
    std::vector<std::string> Lines() const;

    // Appends to the recorder installed in L's state, if any.
    static void Record(lua_State* L, Registration entry);

  private:
    lua_State* L_;
    RegistrationRecorder* previous_;
    std::vector<Registration> entries_;
};

}  // namespace Engine::Binding
