// A script value of any kind, held from C++ (the root object type of the
// bindings): nil, boolean, number, string, table or function (as references),
// or an object handle (the object and a reference to its handle).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <lua.hpp>

#include "platform/binding/Convert.h"
#include "platform/binding/Reference.h"

namespace Engine::Binding {

class AnyValue {
  public:
    enum class Kind { Nil, Boolean, Number, String, Table, Function, Object };

    AnyValue() = default;
    AnyValue(bool v) : kind_(Kind::Boolean), number_(v ? 1 : 0) {}
    AnyValue(int v) : kind_(Kind::Number), number_(v) {}
    AnyValue(double v) : kind_(Kind::Number), number_(v) {}
    AnyValue(std::string v) : kind_(Kind::String), text_(std::move(v)) {}
    AnyValue(const char* v) : kind_(v ? Kind::String : Kind::Nil), text_(v ? v : "") {}
    AnyValue(ScriptTable v) : kind_(Kind::Table), ref_(std::move(v)) {}
    AnyValue(ScriptFunction v) : kind_(Kind::Function), ref_(std::move(v)) {}
    // An object, pushed as a handle of its actual class.
    template <class T>
    static AnyValue Object(T* object, std::shared_ptr<void> owner = {}) {
        AnyValue v;
        if (!object)
            return v;
        v.kind_ = Kind::Object;
        v.pushObject_ = std::make_shared<std::function<void(lua_State*)>>(
            [object, owner](lua_State* L) { PushObject(L, object, owner); });
        return v;
    }

    // The value at idx (userdata other than handles, and threads, read as nil).
    static AnyValue FromStack(lua_State* L, int idx);
    void Push(lua_State* L) const;

    Kind GetKind() const { return kind_; }
    bool IsNil() const { return kind_ == Kind::Nil; }
    bool AsBool() const { return kind_ == Kind::Boolean && number_ != 0; }
    double AsNumber() const { return kind_ == Kind::Number ? number_ : 0; }
    const std::string& AsString() const { return text_; }
    const ScriptRef& AsRef() const { return ref_; }
    // The object as a T (null when not an object of T or a derived class).
    template <class T>
    T* AsObject() const {
        if (kind_ != Kind::Object || !handle_)
            return nullptr;
        return HandleAs<T>(handle_.get());
    }

  private:
    Kind kind_ = Kind::Nil;
    double number_ = 0;
    std::string text_;
    ScriptRef ref_;                   // tables, functions, and the handle of an object read from a script
    std::shared_ptr<Handle> handle_;  // a copy of the handle's fields, for AsObject
    std::shared_ptr<std::function<void(lua_State*)>> pushObject_;
};

template <>
struct Convert<AnyValue> {
    static bool Test(lua_State*, int) { return true; }
    static AnyValue Check(lua_State* L, int idx) { return AnyValue::FromStack(L, idx); }
    static void Push(lua_State* L, const AnyValue& v) { v.Push(L); }
};

}  // namespace Engine::Binding
