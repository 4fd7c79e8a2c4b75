// The runtime's own script values: 64-bit integers and vector values.
//
// A 64-bit integer is a small userdata with arithmetic and comparison
// metamethods (`int64.new(x)`, `int64.tostring(v)`, `v:tonumber()` in scripts).
// Vector values are plain tables with number fields (x, y[, z[, w]] or r, g, b, a)
// and the metatable of their kind, built by the runtime at start in the engine
// module (Vector2, Vector3, Vector4, Quaternion, Color, and Rect: x, y, width,
// height, without arithmetic).
#pragma once

#include <cstdint>

#include <lua.hpp>

namespace Engine::Binding {

struct Int64Box {
    static constexpr uint64_t kMagic = 0x1e64b0c5a11ed64ull;
    uint64_t magic = kMagic;
    int64_t value = 0;
};

void PushInt64(lua_State* L, int64_t value);
bool IsInt64(lua_State* L, int idx);
// The value of an int64 at idx (0 when it is not one).
int64_t ToInt64(lua_State* L, int idx);

enum class VectorKind : uint8_t { Vector2, Vector3, Vector4, Quaternion, Color, Rect };
inline constexpr int kVectorKinds = 6;
int VectorSize(VectorKind kind);
const char* VectorName(VectorKind kind);

// Pushes a new vector value with VectorSize(kind) components.
void PushVector(lua_State* L, VectorKind kind, const float* components);
// Reads the fields of the table at idx (missing fields read as 0); false when
// the value is not a table.
bool ReadVector(lua_State* L, int idx, VectorKind kind, float* components);

// Maps a C++ vector type to its script kind. Specialise for each type.
template <class T>
struct VectorTraits;

// Creates the int64 library and the vector metatables and constructors in
// `engineModule` (a table at the stack top). Called by the runtime at start.
void OpenValues(lua_State* L, int engineModule);

}  // namespace Engine::Binding
