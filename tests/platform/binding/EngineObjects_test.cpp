// Handles of the engine's own scene objects and components.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "support/PlayerFixture.h"

namespace {
using namespace Engine::Binding;

// Hit changes the object and returns the new count, so a script call that gives "1" shows that it
// reached this object and was the first to do so.
class Probe : public Engine::Component {
  public:
    int hits = 0;
    int Hit() { return ++hits; }
};

// The scene world comes from PlayerFixture, while the Lua state and runtime are made anew for each
// test. Both are held by pointer so that TearDown can choose when they go.
class EngineObjectsTest : public TesselTest::PlayerFixture {
  protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        lua_ = std::make_unique<Engine::LuaState>();
        runtime_ = std::make_unique<Runtime>(lua_->L());
        lua_State* L = lua_->L();
        ModuleScope global(L, nullptr);
        ModuleScope engine(L, "Engine");
        ClassBinder<Engine::Object>(L, "Object").ReadOnly<&Engine::Object::Name>("name");
        ClassBinder<Engine::GameObject, Engine::Object>(L, "GameObject");
        ClassBinder<Engine::Component, Engine::Object>(L, "Component");
        ClassBinder<Probe, Engine::Component>(L, "Probe").Function<&Probe::Hit>("Hit");
    }
    // The reverse of SetUp. The runtime goes before the Lua state it was built on, and both go
    // before the base fixture takes down the world whose objects the handles refer to.
    void TearDown() override {
        runtime_.reset();
        lua_.reset();
        PlayerFixture::TearDown();
    }
    template <class T>
    void Set(const char* name, T* object) {
        PushObject(lua_->L(), object);
        lua_setglobal(lua_->L(), name);
    }
    std::string Eval(const std::string& code) {
        lua_State* L = lua_->L();
        luaL_loadstring(L, code.c_str());
        auto status = runtime_->PCall(0, 1);
        if (!status)
            return "error: " + BindingTest::FirstLine(status.message);
        // The type name is the answer for whatever is not turned into text below, so a nil result
        // reads as "nil" and a handle as "userdata".
        std::string out = luaL_typename(L, -1);
        if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TBOOLEAN || lua_isnumber(L, -1)) {
            lua_getglobal(L, "tostring");
            lua_insert(L, -2);
            lua_call(L, 1, 1);
            out = lua_tostring(L, -1);
        }
        lua_pop(L, 1);
        return out;
    }

    std::unique_ptr<Engine::LuaState> lua_;
    std::unique_ptr<Runtime> runtime_;
};

TEST_F(EngineObjectsTest, HandlesCarryTheActualClassAndTheTextForm) {
    auto* go = Engine::GameObject::Create("Hero");
    // Kept as a Component pointer on purpose of the check: Hit is bound on Probe alone, so the
    // call below works only if the push looks at the object's actual class.
    Engine::Component* probe = go->AddComponent<Probe>();
    Set("probe", probe);
    EXPECT_EQ(Eval("return probe:Hit()"), "1");
    EXPECT_EQ(Eval("return probe.name"), "Hero");
    Set("go", go);
    EXPECT_EQ(Eval("return tostring(go)"), "Hero (Engine.GameObject)");
}

TEST_F(EngineObjectsTest, DestroyedObjectsReadAsGoneAndTheirMemoryStaysValid) {
    auto* go = Engine::GameObject::Create("Gone");
    Probe* probe = go->AddComponent<Probe>();
    Set("probe", probe);
    Set("go", go);
    Set("other", Engine::GameObject::Create("Other"));
    EXPECT_EQ(Eval("return go == other"), "false");
    Engine::Object::DestroyImmediate(go);
    // The objects must be released by the world first; otherwise the reads below would prove
    // nothing about the handles keeping the memory.
    Step(2);  // the world lets go of the dead objects
    // The handles keep the memory; members read fields of the dead objects safely.
    EXPECT_EQ(Eval("return probe:Hit()"), "1");
    EXPECT_EQ(Eval("return go.name"), "Gone");
    // Until here one of the two was alive and they compared unequal. Equality looks at the objects
    // when it is evaluated, so the same two handles now give the other answer.
    Engine::Object::DestroyImmediate(Engine::GameObject::Find("Other"));
    EXPECT_EQ(Eval("return go == other"), "true");  // both gone
    // Pushing them again: the sealed scene object still gives a handle, the component nil.
    PushObject(lua_->L(), static_cast<Engine::GameObject*>(go));
    EXPECT_EQ(lua_type(lua_->L(), -1), LUA_TUSERDATA);
    lua_pop(lua_->L(), 1);
    // The same dead object that PushObject accepted two lines up becomes nil here, so a caller
    // that must not pass on dead scene objects needs this function.
    PushLiveObject(lua_->L(), static_cast<Engine::GameObject*>(go));
    EXPECT_TRUE(lua_isnil(lua_->L(), -1));
    lua_pop(lua_->L(), 1);
    PushObject(lua_->L(), static_cast<Engine::Component*>(probe));
    EXPECT_TRUE(lua_isnil(lua_->L(), -1));
    lua_pop(lua_->L(), 1);
}

}  // namespace
