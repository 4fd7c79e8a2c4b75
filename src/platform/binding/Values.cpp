// The 64-bit integer value and the vector values of scripts.
#include "platform/binding/Values.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/binding/Convert.h"
#include "platform/binding/Errors.h"
#include "platform/binding/Runtime.h"

namespace Engine::Binding {

namespace {
// Gives the box behind the value at idx, or null when the value is something else. Only full
// userdata qualify, and the size is checked before the memory is touched, so a smaller userdata of
// another kind is never read past its end. The pointer belongs to Lua and holds only while the
// value stays reachable.
Int64Box* ToBox(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) < sizeof(Int64Box))
        return nullptr;
    auto* b = static_cast<Int64Box*>(lua_touserdata(L, idx));
    // Size alone does not identify a box, since other userdata can be as large; the magic tells
    // them apart.
    return b->magic == Int64Box::kMagic ? b : nullptr;
}

// An operand of int64 arithmetic: an int64, a number (truncated) or a decimal string.
bool Operand(lua_State* L, int idx, int64_t& out) {
    if (Int64Box* b = ToBox(L, idx)) {
        out = b->value;
        return true;
    }
    if (lua_type(L, idx) == LUA_TNUMBER) {
        // NaN and out-of-range values are handled before the cast because converting them to
        // int64_t is undefined. The upper literal rounds to 2^63 as a double, the first value that
        // no longer fits, hence >= there. In range the fraction is dropped: -3.9 gives -3.
        const double v = lua_tonumber(L, idx);
        if (std::isnan(v))
            out = 0;
        else if (v >= 9223372036854775807.0)
            out = INT64_MAX;
        else if (v <= -9223372036854775808.0)
            out = INT64_MIN;
        else
            out = static_cast<int64_t>(v);
        return true;
    }
    if (lua_type(L, idx) == LUA_TSTRING) {
        const char* s = lua_tostring(L, idx);
        char* end = nullptr;
        // strtoll leaves errno alone on success, so an old ERANGE would otherwise make a good
        // string fail.
        errno = 0;
        const long long v = std::strtoll(s, &end, 10);
        // The whole string must be a number: "12abc" stops at 'a' and is refused. A value beyond
        // 64 bits is refused too, not clamped as an oversized number is.
        if (end == s || *end != '\0' || errno == ERANGE)
            return false;
        out = v;
        return true;
    }
    return false;
}

// Raises nothing itself: failure comes back through ok with a value of 0, and Arith raises once
// both operands have been read.
int64_t OperandOrRaise(lua_State* L, int idx, bool& ok) {
    int64_t v = 0;
    ok = Operand(L, idx, v);
    return v;
}

// Arithmetic wraps (two's complement) instead of overflowing; division by zero
// and INT64_MIN / -1 are script errors.
template <class Op>
int Arith(lua_State* L, Op op) {
    bool okA = false, okB = false;
    const int64_t a = OperandOrRaise(L, 1, okA);
    const int64_t b = OperandOrRaise(L, 2, okB);
    if (!okA || !okB)
        return RaiseWithTrace(L, "int64 arithmetic on a non-number value");
    int64_t r = 0;
    // The operation returns false only for a zero divisor; Add, Sub and Mul return true for every
    // input.
    if (!op(a, b, r))
        return RaiseWithTrace(L, "int64 division by zero");
    PushInt64(L, r);
    return 1;
}

// Unsigned arithmetic wraps modulo 2^64, while signed overflow is undefined. Going through U and
// casting back makes INT64_MAX + 1 come out as INT64_MIN.
uint64_t U(int64_t v) {
    return static_cast<uint64_t>(v);
}

int Add(lua_State* L) {
    return Arith(
        L, [](int64_t a, int64_t b, int64_t& r) { return r = static_cast<int64_t>(U(a) + U(b)), true; });
}
int Sub(lua_State* L) {
    return Arith(
        L, [](int64_t a, int64_t b, int64_t& r) { return r = static_cast<int64_t>(U(a) - U(b)), true; });
}
int Mul(lua_State* L) {
    return Arith(
        L, [](int64_t a, int64_t b, int64_t& r) { return r = static_cast<int64_t>(U(a) * U(b)), true; });
}
int Div(lua_State* L) {
    return Arith(L, [](int64_t a, int64_t b, int64_t& r) {
        if (b == 0)
            return false;
        // The quotient of INT64_MIN and -1 is 2^63, which does not fit and can trap on some
        // processors, so the result is set to the wrapped value. Other quotients round toward
        // zero: -7 / 2 gives -3.
        r = (a == INT64_MIN && b == -1) ? INT64_MIN : a / b;
        return true;
    });
}
int Mod(lua_State* L) {
    return Arith(L, [](int64_t a, int64_t b, int64_t& r) {
        if (b == 0)
            return false;
        // Any remainder by -1 is 0, and answering directly avoids the overflowing INT64_MIN % -1.
        // Otherwise the sign follows the dividend: -7 % 2 gives -1, where Lua's own % on numbers
        // gives 1.
        r = (b == -1) ? 0 : a % b;
        return true;
    });
}
int Unm(lua_State* L) {
    // Subtracting from zero as unsigned keeps INT64_MIN defined; it negates to itself.
    PushInt64(L, static_cast<int64_t>(0 - U(ToInt64(L, 1))));
    return 1;
}
// Compares the stored values, so two separate boxes holding 5 are equal although they are
// different userdata.
int Eq(lua_State* L) {
    lua_pushboolean(L, ToInt64(L, 1) == ToInt64(L, 2));
    return 1;
}
int Compare(lua_State* L, bool orEqual) {
    int64_t a = 0, b = 0;
    if (!Operand(L, 1, a) || !Operand(L, 2, b))
        return RaiseWithTrace(L, "attempt to compare int64 with a non-number value");
    lua_pushboolean(L, orEqual ? a <= b : a < b);
    return 1;
}
int Lt(lua_State* L) {
    return Compare(L, false);
}
int Le(lua_State* L) {
    return Compare(L, true);
}
int ToString(lua_State* L) {
    // The longest text, "-9223372036854775808", takes 20 characters and the terminator, so 32
    // bytes suffice.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%" PRId64, ToInt64(L, 1));
    lua_pushstring(L, buf);
    return 1;
}
// Pushes a text form of each operand above the originals, in order, then joins those two. Since
// both are strings or numbers by then, lua_concat does not come back into this metamethod.
int Concat(lua_State* L) {
    for (int i = 1; i <= 2; ++i) {
        if (IsInt64(L, i)) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%" PRId64, ToInt64(L, i));
            lua_pushstring(L, buf);
        } else if (lua_type(L, i) == LUA_TSTRING || lua_type(L, i) == LUA_TNUMBER) {
            lua_pushvalue(L, i);
        } else {
            return RaiseWithTrace(L, "attempt to concatenate an int64 with a non-string value");
        }
    }
    lua_concat(L, 2);
    return 1;
}
int ToNumber(lua_State* L) {
    // A double holds integers exactly only up to 2^53; 9007199254740993 becomes 9007199254740992.
    lua_pushnumber(L, static_cast<lua_Number>(ToInt64(L, 1)));
    return 1;
}
// int64.new(x): from a number (truncated), a decimal string or an int64.
int New(lua_State* L) {
    int64_t v = 0;
    // A missing or nil argument skips the conversion and leaves v at 0.
    if (lua_gettop(L) >= 1 && !lua_isnil(L, 1) && !Operand(L, 1, v))
        return RaiseWithTrace(L, "int64.new expects a number, a decimal string or an int64");
    PushInt64(L, v);
    return 1;
}

// Rows follow the order of VectorKind and must agree with the field lists in the script below. The
// null entries are not reached, because loops stop at VectorSize.
const char* const kVectorFields[kVectorKinds][4] = {
    {"x", "y", nullptr, nullptr}, {"x", "y", "z", nullptr}, {"x", "y", "z", "w"},
    {"x", "y", "z", "w"},         {"r", "g", "b", "a"},     {"x", "y", "width", "height"},
};

// The script side of the vector values: constructors, arithmetic and text.
const char kVectorScript[] = R"lua(
local M = ...
local function kind(name, fields, defaults, plain)
  local mt = {}
  mt.__index = mt
  mt.__name = name
  function mt.New(...)
    local args = {...}
    local v = {}
    for i, f in ipairs(fields) do v[f] = args[i] or defaults[i] end
    return setmetatable(v, mt)
  end
  mt.__call = function(_, ...) return mt.New(...) end
  if not plain then
  mt.__add = function(a, b)
    local v = {}
    for _, f in ipairs(fields) do v[f] = a[f] + b[f] end
    return setmetatable(v, mt)
  end
  mt.__sub = function(a, b)
    local v = {}
    for _, f in ipairs(fields) do v[f] = a[f] - b[f] end
    return setmetatable(v, mt)
  end
  mt.__mul = function(a, b)
    if type(a) == "number" then a, b = b, a end
    local v = {}
    for _, f in ipairs(fields) do v[f] = a[f] * b end
    return setmetatable(v, mt)
  end
  mt.__div = function(a, b)
    local v = {}
    for _, f in ipairs(fields) do v[f] = a[f] / b end
    return setmetatable(v, mt)
  end
  mt.__unm = function(a)
    local v = {}
    for _, f in ipairs(fields) do v[f] = -a[f] end
    return setmetatable(v, mt)
  end
  end
  mt.__eq = function(a, b)
    for _, f in ipairs(fields) do if a[f] ~= b[f] then return false end end
    return true
  end
  mt.__tostring = function(a)
    local parts = {}
    for i, f in ipairs(fields) do parts[i] = string.format("%.5f", a[f]) end
    return "(" .. table.concat(parts, ", ") .. ")"
  end
  function mt.Get(a) local r = {} for i, f in ipairs(fields) do r[i] = a[f] end return unpack(r) end
  function mt.Set(a, ...) local args = {...} for i, f in ipairs(fields) do a[f] = args[i] or a[f] end end
  function mt.Clone(a) local v = {} for _, f in ipairs(fields) do v[f] = a[f] end return setmetatable(v, mt) end
  setmetatable(mt, { __call = mt.__call })
  M[name] = mt
  return mt
end
return kind("Vector2", {"x","y"}, {0,0}),
       kind("Vector3", {"x","y","z"}, {0,0,0}),
       kind("Vector4", {"x","y","z","w"}, {0,0,0,0}),
       kind("Quaternion", {"x","y","z","w"}, {0,0,0,1}),
       kind("Color", {"r","g","b","a"}, {0,0,0,1}),
       kind("Rect", {"x","y","width","height"}, {0,0,0,0}, true)
)lua";
}  // namespace

void PushInt64(lua_State* L, int64_t value) {
    auto* b = static_cast<Int64Box*>(lua_newuserdata(L, sizeof(Int64Box)));
    // lua_newuserdata returns raw memory and runs no constructor, so the defaults of Int64Box do
    // not apply and both fields must be set here.
    b->magic = Int64Box::kMagic;
    b->value = value;
    lua_pushlightuserdata(L, const_cast<char*>(&RegistryKeys::kInt64Meta));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, -2);
}

bool IsInt64(lua_State* L, int idx) {
    return ToBox(L, idx) != nullptr;
}

// A result of 0 can mean a stored zero or another kind of value; IsInt64 tells them apart.
int64_t ToInt64(lua_State* L, int idx) {
    const Int64Box* b = ToBox(L, idx);
    return b ? b->value : 0;
}

int VectorSize(VectorKind kind) {
    switch (kind) {
        case VectorKind::Vector2:
            return 2;
        case VectorKind::Vector3:
            return 3;
        default:
            return 4;
    }
}

const char* VectorName(VectorKind kind) {
    static const char* const names[kVectorKinds] = {"Vector2",    "Vector3", "Vector4",
                                                    "Quaternion", "Color",   "Rect"};
    return names[static_cast<int>(kind)];
}

// The array c must hold at least VectorSize(kind) floats. One new table is left on the stack.
void PushVector(lua_State* L, VectorKind kind, const float* c) {
    const int n = VectorSize(kind);
    const auto k = static_cast<int>(kind);
    lua_createtable(L, 0, n);
    for (int i = 0; i < n; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(c[i]));
        lua_setfield(L, -2, kVectorFields[k][i]);
    }
    // The metatable is the one the script constructors use, so vectors made here and in scripts
    // share operators and methods.
    lua_pushlightuserdata(L, const_cast<char*>(&RegistryKeys::kVectorMeta[k]));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, -2);
}

bool ReadVector(lua_State* L, int idx, VectorKind kind, float* c) {
    if (!lua_istable(L, idx))
        return false;
    // The pushes below would shift a relative index, so it is made absolute first: with five
    // values on the stack, -1 becomes 5.
    const int abs = idx > 0 ? idx : lua_gettop(L) + idx + 1;
    const int n = VectorSize(kind);
    const auto k = static_cast<int>(kind);
    for (int i = 0; i < n; ++i) {
        lua_pushstring(L, kVectorFields[k][i]);
        // A raw read keeps metamethods from running and the kind's metatable from supplying
        // values. A field that is nil or not convertible then reads as 0 through lua_tonumber.
        lua_rawget(L, abs);
        const double v = lua_tonumber(L, -1);
        c[i] = Numeric::NarrowToFloat(v);
        lua_pop(L, 1);
    }
    return true;
}

// engineModule must be a positive index: it is used after the chunk has been pushed, when -1 would
// name the chunk instead of the module.
void OpenValues(lua_State* L, int engineModule) {
    const int top = lua_gettop(L);
    // int64
    lua_pushlightuserdata(L, const_cast<char*>(&RegistryKeys::kInt64Meta));
    lua_createtable(L, 0, 12);
    const luaL_Reg meta[] = {
        {"__add", &Add}, {"__sub", &Sub},           {"__mul", &Mul},       {"__div", &Div},
        {"__mod", &Mod}, {"__unm", &Unm},           {"__eq", &Eq},         {"__lt", &Lt},
        {"__le", &Le},   {"__tostring", &ToString}, {"__concat", &Concat}, {nullptr, nullptr}};
    for (const luaL_Reg* r = meta; r->name; ++r) {
        lua_pushcfunction(L, r->func);
        lua_setfield(L, -2, r->name);
    }
    // With a table as __index, v:tonumber() and v:tostring() resolve to these functions.
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, &ToNumber);
    lua_setfield(L, -2, "tonumber");
    lua_pushcfunction(L, &ToString);
    lua_setfield(L, -2, "tostring");
    lua_setfield(L, -2, "__index");
    // Consumes the metatable and the address key pushed before it, which is where PushInt64 looks
    // it up.
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_createtable(L, 0, 3);
    lua_pushcfunction(L, &New);
    lua_setfield(L, -2, "new");
    lua_pushcfunction(L, &ToNumber);
    lua_setfield(L, -2, "tonumber");
    lua_pushcfunction(L, &ToString);
    lua_setfield(L, -2, "tostring");
    lua_setglobal(L, "int64");

    // Vector values.
    if (luaL_loadbuffer(L, kVectorScript, sizeof kVectorScript - 1, "=vectors") != 0 ||
        (lua_pushvalue(L, engineModule), lua_pcall(L, 1, kVectorKinds, 0)) != 0) {
        // The text is copied before the stack is reset, since Lua may free the string once it is
        // popped. An error value without a text form gets the fallback message.
        const std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "vector values";
        lua_settop(L, top);
        throw ScriptException(message);
    }
    for (int k = 0; k < kVectorKinds; ++k) {
        lua_pushlightuserdata(L, const_cast<char*>(&RegistryKeys::kVectorMeta[k]));
        // The script returns its metatables in VectorKind order, so result k sits at top + 1 + k:
        // Vector2 at top + 1, Rect at top + 6. A new kind must take the same place in the enum,
        // the field and name tables and the script's return list.
        lua_pushvalue(L, top + 1 + k);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_settop(L, top);
}

}  // namespace Engine::Binding
