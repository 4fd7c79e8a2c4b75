// Declarative registration: a binding reads like the member table of its class.
//
//   ClassBinder<Foo, FooBase>(L, "Foo")
//       .Function<&Foo::Bar>("Bar")                       // one form: exact count
//       .Overloads("Baz", Form<&BazA>(), Form<&BazB>(0))  // count, then tests in order
//       .Constructor<std::string>()                       // "New"
//       .Var<&Foo::GetSize, &Foo::SetSize>("Size")        // property
//       .Var<&Foo::count>("count")                        // field (read-only if const)
//       .ReadOnly<&Foo::GetName>("Name")
//       .WriteOnly<&Foo::SetFlag>("Flag")
//       .Const("MAX", 5);
//
// Each call registers into the class table at once, in the module that is
// open (Runtime::BeginModule). A class may name a base that registers later:
// the base's record is made empty now and filled by its own registration.
// Hand-written glue joins through Glue/Getter/Setter where no rule decides.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include <lua.hpp>

#include "platform/binding/ClassInfo.h"
#include "platform/binding/Convert.h"
#include "platform/binding/Events.h"
#include "platform/binding/Glue.h"
#include "platform/binding/Runtime.h"

namespace Engine::Binding {

// The untyped half of every binder (Registry.cpp).
class BinderBase {
  public:
    lua_State* State() const { return L_; }
    ClassInfo& Info() const { return *info_; }

  protected:
    // Opens the record of `type` as a registered class of `kind` named `name`
    // in the current module; `fullName` defaults to module path + "." + name.
    // Unlisted: the record alone, under `fullName`, in no module.
    BinderBase(lua_State* L, const std::type_info& type, ClassKind kind, std::string_view name,
               std::string_view fullName, bool listed = true);
    // `fixed`: the cast moves every pointer by the same amount (no virtual base).
    void SetBase(const std::type_info& base, void* (*toBase)(void*), bool fixed);
    void AddFunction(const char* name, lua_CFunction f);
    void AddOverloads(const char* name, std::unique_ptr<OverloadSet> set);
    void AddVariable(const char* name, lua_CFunction getter, lua_CFunction setter);
    void AddConstant(const char* name, double value);
    void AddEngineEquality();

    lua_State* L_;
    Runtime* runtime_;
    ClassInfo* info_;
};

// The members shared by the binders of classes and static classes: functions
// and variables. Self is the binder itself, so chained calls keep its type.
template <class Self>
class MemberBinder : public BinderBase {
  public:
    // A member with one form (instance member pointer, or a free function; a
    // free function whose first parameter is the object serves as a method).
    template <auto F, unsigned OutMask = 0>
    Self& Function(const char* name) {
        AddFunction(name, &FunctionGlue<F, OutMask, typename Self::Bound>);
        return Me();
    }
    // A member with optional arguments or several forms, tested in the order given.
    template <class... Forms>
    Self& Overloads(const char* name, Forms... forms) {
        AddForms<typename Self::Bound>(name, Messages::InvalidArguments(info_->fullName, name),
                                       std::move(forms)...);
        return Me();
    }

    // A variable: a field (writable unless const), a static variable, or a
    // getter with an optional setter.
    template <auto Get, auto Set = nullptr>
    Self& Var(const char* name) {
        if constexpr (std::is_null_pointer_v<decltype(Set)> && kWritable<Get>)
            AddVariable(name, GetterOf<Get>(), SetterOf<Get>());
        else if constexpr (std::is_null_pointer_v<decltype(Set)>)
            AddVariable(name, GetterOf<Get>(), nullptr);
        else
            AddVariable(name, GetterOf<Get>(), SetterOf<Set>());
        return Me();
    }
    template <auto Get>
    Self& ReadOnly(const char* name) {
        AddVariable(name, GetterOf<Get>(), nullptr);
        return Me();
    }
    template <auto Set>
    Self& WriteOnly(const char* name) {
        AddVariable(name, nullptr, SetterOf<Set>());
        return Me();
    }
    Self& Const(const char* name, double value) {
        AddConstant(name, value);
        return Me();
    }

    // Hand-written glue: a function, or variable glue with the getter/setter
    // stack protocol of Glue.h.
    Self& Glue(const char* name, lua_CFunction f) {
        AddFunction(name, f);
        return Me();
    }
    Self& VarGlue(const char* name, lua_CFunction getter, lua_CFunction setter) {
        AddVariable(name, getter, setter);
        return Me();
    }

  protected:
    using BinderBase::BinderBase;

    // Registers the overload set of `forms` under `name`; Owner is the class
    // whose methods they are (void: constructors, static functions).
    template <class Owner, class... Forms>
    void AddForms(const char* name, std::string errorText, Forms... forms) {
        auto set = std::make_unique<OverloadSet>();
        (set->forms.push_back(std::move(forms).template Make<Owner>()), ...);
        set->errorText = std::move(errorText);
        AddOverloads(name, std::move(set));
    }
    Self& Me() { return static_cast<Self&>(*this); }
};

// A class that scripts receive as values but find in no module (an event
// object, a list's model store): its record gets members and a full name, and
// no module table names it.
struct Unlisted {};

template <class T, class Base = void>
class ClassBinder : public MemberBinder<ClassBinder<T, Base>> {
    using Members = MemberBinder<ClassBinder<T, Base>>;
    using Members::info_;

  public:
    using Bound = T;
    ClassBinder(lua_State* L, std::string_view name, std::string_view fullName = {})
        : ClassBinder(L, name, fullName, true) {}
    ClassBinder(lua_State* L, Unlisted, std::string_view fullName)
        : ClassBinder(L, fullName.substr(fullName.substr(0, fullName.find('<')).rfind('.') + 1), fullName,
                      false) {}

  private:
    ClassBinder(lua_State* L, std::string_view name, std::string_view fullName, bool listed)
        : Members(L, typeid(T), IsValueType<T>::value ? ClassKind::Value : ClassKind::Class, name, fullName,
                  listed) {
        info_->engineObject = ObjectLifetime<T>::kEngineObject;
        info_->throwAs = [](void* p) { throw static_cast<T*>(p); };
        info_->catchAs = &CatchAs<T>;
        if constexpr (requires(T & t) { std::string(t.ToString()); })
            info_->toText = [](void* p, const ClassInfo&) {
                return std::string(static_cast<T*>(p)->ToString());
            };
        else if constexpr (ObjectLifetime<T>::kEngineObject && requires(T & t) { std::string(t.Name()); })
            info_->toText = [](void* p, const ClassInfo& cls) {  // engine objects: "name (Class)"
                return std::string(static_cast<T*>(p)->Name()) + " (" + cls.fullName + ")";
            };
        // A base that the pointer can be cast back from is not virtual.
        if constexpr (!std::is_void_v<Base>)
            this->SetBase(
                typeid(Base), [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); },
                requires(Base * b) { static_cast<T*>(b); });
        if constexpr (ObjectLifetime<T>::kEngineObject)
            this->AddEngineEquality();
    }

  public:
    // "New" with one constructor form.
    template <class... A>
    ClassBinder& Constructor() {
        return Constructors(Form<kMakeShared<T, A...>>());
    }
    // "New" with forms made by Form<&Factory>(defaults...); a factory returns a
    // shared_ptr<T> (kMakeShared<T, A...>) or a T* that the framework owns.
    template <class... Forms>
    ClassBinder& Constructors(Forms... forms) {
        this->template AddForms<void>("New", Messages::InvalidCtorArguments(info_->fullName),
                                      std::move(forms)...);
        return *this;
    }
    // "New" of a value type: a fresh zeroed value; arguments are ignored.
    ClassBinder& ValueConstructor() {
        this->AddFunction("New", [](lua_State* L) {
            return Protect(L, [L] {
                PushValue(L, T{});
                return 1;
            });
        });
        return *this;
    }

    // An event: Add and Remove take the callback (members, or free functions
    // taking the object first).
    template <auto Add, auto Remove>
    ClassBinder& Event(const char* name) {
        this->AddVariable(name, &Detail::EventGetter<Add, Remove>, &Detail::EventSetter<Add, Remove>);
        return *this;
    }
};

// A static class: functions and static variables only.
class StaticLibraryBinder : public MemberBinder<StaticLibraryBinder> {
  public:
    struct Tag {};
    using Bound = void;
    StaticLibraryBinder(lua_State* L, const std::type_info& type, std::string_view name,
                        std::string_view fullName = {})
        : MemberBinder(L, type, ClassKind::StaticLibrary, name, fullName) {}
};

// An enumeration: one read-only variable per named value, and "IntToEnum".
// Afterwards Convert<E> tests and pushes its values.
class EnumBinderBase : public BinderBase {
  protected:
    EnumBinderBase(lua_State* L, const std::type_info& type, std::string_view name,
                   std::string_view fullName);
    void AddValue(const char* name, int64_t value);
};

template <class E>
class EnumBinder : public EnumBinderBase {
  public:
    EnumBinder(lua_State* L, std::string_view name, std::string_view fullName = {})
        : EnumBinderBase(L, typeid(E), name, fullName) {}
    EnumBinder& Value(const char* name, E value) {
        AddValue(name, static_cast<int64_t>(value));
        return *this;
    }
};

// RAII form of Runtime::BeginModule / EndModule.
class ModuleScope {
  public:
    ModuleScope(lua_State* L, const char* name) : runtime_(Runtime::Get(L)) { runtime_.BeginModule(name); }
    ~ModuleScope() { runtime_.EndModule(); }
    ModuleScope(const ModuleScope&) = delete;
    ModuleScope& operator=(const ModuleScope&) = delete;

  private:
    Runtime& runtime_;
};

}  // namespace Engine::Binding
