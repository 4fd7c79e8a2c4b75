// Small bound classes that stand for the framework's: each shows one rule of
// the bindings (forms, defaults, out values, variables, enumerations, engine
// objects, a late base, actual classes).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/binding/AnyValue.h"
#include "platform/binding/ClassBinder.h"

namespace Samples {

using Engine::Binding::ScriptFunction;

// ---- An engine-like object family: destroyed objects read as gone. ----------
class FakeObject : public std::enable_shared_from_this<FakeObject> {
  public:
    virtual ~FakeObject() = default;
    bool alive = true;
    std::string name = "obj";
    std::string GetName() const {
        if (!alive)
            throw std::runtime_error("the object has been destroyed");
        return name;
    }
};
class FakeComponent : public FakeObject {
  public:
    int Touch() {
        if (!alive)
            throw std::runtime_error("component destroyed");
        return 7;
    }
};
class FakeSceneObject final : public FakeObject {};

// ---- Plain framework classes ------------------------------------------------
class ResManager {
  public:
    int loads = 0;
};

enum class ChangeType { None = 0, Push = 1, Pop = 2 };

struct TransCondition {
    int from = 0;
    float weight = 0;
    std::string label;
};

// A typed callback stand-in: made from a function by its constructor, as the
// registry's callback types are.
struct FakeCallback {
    ScriptFunction function;
    bool typed = false;
};

class State {
  public:
    virtual ~State() = default;
    std::string name = "state";
};

class NodeState : public State {
  public:
    std::string AddState(const std::string& name) { return "text:" + name; }
    std::string AddStateObject(State* state) { return state ? "object:" + state->name : "object:null"; }
};

class AppConfig {
  public:
    static bool IsGM() { return true; }
    static std::string CompareOne(const std::string& v) { return "one:" + v; }
    static std::string CompareTwo(const std::string& a, const std::string& b) { return "two:" + a + "," + b; }
    static inline bool useLZip = false;
    static inline int64_t serverTicks = 0;
    static int64_t GetServerTicks() { return serverTicks; }
    static void SetServerTicks(int64_t v) {
        if (serverTicks == 0)
            serverTicks = v;
    }
};

class GameCenter {
  public:
    ResManager* mResManager = nullptr;
    bool isHasDownload(const std::string& key) { return key == "yes"; }
    ResManager* GetResManager() const { return mResManager; }
    void SetFlag(bool v) { flag = v; }
    bool flag = false;
    const std::string kind = "root";
    // Fixed-count member with every parameter kind.
    std::string Describe(bool b, int8_t i8, uint16_t u16, int32_t i32, float f, double d,
                         const std::string& s) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%d|%d|%u|%d|%.17g|%.17g|%s", b ? 1 : 0, i8, u16, i32,
                      static_cast<double>(f), d, s.c_str());
        return buf;
    }
    int64_t Twice(int64_t v) { return static_cast<int64_t>(static_cast<uint64_t>(v) * 2); }
    ChangeType Next(ChangeType t) { return static_cast<ChangeType>((static_cast<int>(t) + 1) % 3); }
    int EnumInt(ChangeType t) { return static_cast<int>(t); }
    std::string TakeCondition(TransCondition c) { return c.label + ":" + std::to_string(c.from); }
    std::string Callback(FakeCallback cb) {
        return cb.function.Empty() ? "null" : (cb.typed ? "typed" : "made");
    }
    std::vector<int> Range(int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i)
            v.push_back(i);
        return v;
    }
    int Sum(const std::vector<int>& v) {
        int s = 0;
        for (int x : v)
            s += x;
        return s;
    }
    std::string Count(std::string first, Engine::Binding::ParamArray rest) {
        std::string out = first + ":" + std::to_string(rest.count);
        for (const auto& v : rest.As<Engine::Binding::AnyValue>())
            out += "," + std::to_string(static_cast<int>(v.GetKind()));
        return out;
    }
    std::string Fail() { throw std::runtime_error("member failed"); }
    // Fails with its argument's copies alive: they must be destroyed before the
    // script error is raised (the leak checker sees it otherwise).
    void FailWith(std::string text, std::vector<int> numbers) {
        throw std::runtime_error("failed with " + text.substr(0, 4) + " " + std::to_string(numbers.size()));
    }
};

// A static class: functions and variables only.
struct TimeTool {
    static inline int64_t epoch = 621355968000000000LL;
    static int Add(int a, int b) { return a + b; }
};

inline Engine::Binding::AnyValue Echo(Engine::Binding::AnyValue v) {
    return v;
}

class FSMManager {
  public:
    explicit FSMManager(std::string n) : name(std::move(n)) {}
    std::string name;
};
inline std::shared_ptr<FSMManager> MakeFsm(std::string name) {
    return std::make_shared<FSMManager>(std::move(name));
}

class MD5Tool {
  public:
    static std::string ComputeMD5(const std::string& path, int64_t& length) {
        length = static_cast<int64_t>(path.size()) * 1000000000000LL;
        return "md5:" + path;
    }
    static void Bump(int& value) { value += 1; }
};

// Forms that one count cannot tell apart: (callback, flag = false) before (text, callback).
class HotUpdate {
  public:
    std::string A(FakeCallback, bool flag) { return flag ? "A:true" : "A:false"; }
    std::string B(const std::string& v, FakeCallback) { return "B:" + v; }
};

// An event of callbacks: + adds, - removes the first made for the same function.
class Emitter {
  public:
    std::vector<FakeCallback> handlers;
    void AddHandler(FakeCallback cb) { handlers.push_back(std::move(cb)); }
    void RemoveHandler(FakeCallback cb) {
        for (auto it = handlers.begin(); it != handlers.end(); ++it)
            if (it->function == cb.function) {
                handlers.erase(it);
                return;
            }
    }
    int HandlerCount() const { return static_cast<int>(handlers.size()); }
};

// ---- A base registered after its derived class; actual classes. ---------------
class Base {
  public:
    virtual ~Base() = default;
    int BaseMethod() { return 10; }
    static int StaticOnBase() { return 11; }
    int baseField = 12;
};
class Derived : public Base {
  public:
    int DerivedMethod() { return 20; }
};
class Animal {
  public:
    virtual ~Animal() = default;
    virtual std::string Speak() { return "..."; }
};
class Dog : public Animal {
  public:
    std::string Speak() override { return "woof"; }
    std::string Fetch() { return "ball"; }
};

// Registers everything above under TesselFrameWork (and the nested enumeration
// under TesselFrameWork.ViewManager). The engine-like objects are in "Engine".
void RegisterAll(lua_State* L);

}  // namespace Samples

namespace Engine::Binding {
template <class T>
struct ObjectLifetime<T, std::enable_if_t<std::is_base_of_v<Samples::FakeObject, T>>> {
    static constexpr bool kEngineObject = true;
    static bool Alive(const T* o) { return o->alive; }
};
template <>
struct IsValueType<Samples::TransCondition> : std::true_type {};

template <>
struct Convert<Samples::FakeCallback> {
    static bool Test(lua_State* L, int idx) {
        return lua_isnil(L, idx) || ValueConvert<Samples::FakeCallback>::Test(L, idx);
    }
    static Samples::FakeCallback Check(lua_State* L, int idx) {
        if (lua_isnil(L, idx))
            return {};
        if (lua_isfunction(L, idx))
            return {ScriptFunction::FromStack(L, idx), false};
        return ValueConvert<Samples::FakeCallback>::Check(L, idx);
    }
    static void Push(lua_State* L, const Samples::FakeCallback& v) { PushValue(L, v); }
};
}  // namespace Engine::Binding
