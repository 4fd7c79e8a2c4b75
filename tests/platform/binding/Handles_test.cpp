// Object handles: interning, keeping objects alive, engine objects that are
// destroyed, the shared equality, modules and class tables.
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "Samples.h"

namespace {
using namespace Engine::Binding;
using BindingTest::FirstLine;
using Samples::FakeComponent;
using Samples::FakeSceneObject;

// Each test gets its own state with the sample classes registered, and puts C++ objects into it as
// globals.
class HandlesTest : public BindingTest::BindingFixture {
  protected:
    void SetUp() override { Samples::RegisterAll(L()); }
    // T is the static type of the pointer. The object is passed as a plain pointer, so whatever
    // ownership the handle gains has to come from the object itself.
    template <class T>
    void SetGlobal(const char* name, T* object) {
        PushObject(L(), object);
        lua_setglobal(L(), name);
    }
};

// The rule depends on the class: a dead component is replaced by nil at the push, while a dead
// object of the sealed class still gets a handle. Scripts therefore cannot rely on a nil test for
// the second kind.
TEST_F(HandlesTest, DestroyedEngineObjectsPushNilButSealedOnesPushAHandle) {
    auto component = std::make_shared<FakeComponent>();
    auto scene = std::make_shared<FakeSceneObject>();
    // Cleared before the push, because this test is about what a push does with a dead object. The
    // tests further down clear it after the push, when the handle already exists.
    component->alive = false;
    scene->alive = false;
    SetGlobal("c", component.get());
    SetGlobal("g", scene.get());
    EXPECT_EQ(Eval("return c"), "nil");
    EXPECT_EQ(Eval("return type(g)"), "userdata");
}

// Handles are made while all objects live and compared before and after some die. Two dead objects
// are equal even if their classes differ, and a dead one never equals a live one.
TEST_F(HandlesTest, EngineEqualityTreatsDestroyedObjectsAsNull) {
    auto a = std::make_shared<FakeComponent>();
    auto b = std::make_shared<FakeComponent>();
    auto s1 = std::make_shared<FakeSceneObject>();
    auto s2 = std::make_shared<FakeSceneObject>();
    SetGlobal("a", a.get());
    // A second push of the same object. The rawequal row shows that it gives back the existing
    // handle and not another one for the same object.
    SetGlobal("a2", a.get());
    SetGlobal("b", b.get());
    SetGlobal("s1", s1.get());
    SetGlobal("s2", s2.get());
    struct Row {
        const char* code;
        const char* expected;
    };
    // Lua does not consult a metamethod when a userdata is compared with nil, so `a == nil` is
    // false whatever the object's state. That is why the row stands with the live ones only.
    const Row live[] = {{"return a == a2", "true"},  {"return rawequal(a, a2)", "true"},
                        {"return a == b", "false"},  {"return s1 == s2", "false"},
                        {"return a == s1", "false"}, {"return a == nil", "false"}};
    for (const Row& r : live)
        EXPECT_EQ(Eval(r.code), r.expected) << r.code;
    // b stays alive as the counterpart: `a == b` and `b == s2` each pair it with a dead object and
    // stay false.
    a->alive = false;
    s1->alive = false;
    s2->alive = false;
    const Row destroyed[] = {{"return a == a2", "true"},
                             {"return s1 == s2", "true"},
                             {"return a == s1", "true"},
                             {"return a == b", "false"},
                             {"return b == s2", "false"}};
    for (const Row& r : destroyed)
        EXPECT_EQ(Eval(r.code), r.expected) << r.code;
}

// A handle made while the object lived stays a handle after its death, so the call still reaches
// the C++ member, and the error text is the member's own.
TEST_F(HandlesTest, MembersOfADestroyedObjectFailInsideTheMember) {
    auto c = std::make_shared<FakeComponent>();
    SetGlobal("c", c.get());
    EXPECT_EQ(Eval("return c:Touch()"), "7");
    c->alive = false;
    EXPECT_EQ(FirstLine(Eval("return c:Touch()")), "error: component destroyed");
    // A property that fails on a destroyed object reads as indexing nil.
    EXPECT_EQ(FirstLine(Eval("return c.name")), "error: attempt to index name on a nil value");
}

// A weak_ptr watches the object without owning it, so it tells exactly when the last owner has
// gone.
TEST_F(HandlesTest, AHandleKeepsItsObjectAliveUntilTheScriptDropsIt) {
    std::weak_ptr<FakeComponent> watch;
    {
        auto c = std::make_shared<FakeComponent>();
        watch = c;
        // When the block ends, the local shared_ptr is gone and the handle is the one remaining
        // owner.
        SetGlobal("c", c.get());
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(Eval("return c:Touch()"), "7");
    ASSERT_EQ(Run("c = nil"), "");
    // Setting the global to nil only makes the handle unreachable; the object is released when the
    // collector finalizes it. If the table that interns handles held them strongly, the object
    // would survive this.
    Rt().CollectGarbage();
    EXPECT_TRUE(watch.expired());
}

// The first collection runs while the global still refers to the object, the second after it was
// dropped, so the two show both sides of the rule.
TEST_F(HandlesTest, ScriptConstructedObjectsLiveAsLongAsTheirHandle) {
    ASSERT_EQ(Run("keep = TesselFrameWork.FSMManager.New('kept')"), "");
    Rt().CollectGarbage();
    EXPECT_EQ(Eval("return keep.name"), "kept");
    lua_getglobal(L(), "keep");
    // Takes a share in the object, not a copy of it. It has to happen before the script drops its
    // handle.
    auto fsm = Convert<std::shared_ptr<Samples::FSMManager>>::Check(L(), -1);
    lua_pop(L(), 1);
    ASSERT_EQ(Run("keep = nil"), "");
    Rt().CollectGarbage();
    EXPECT_EQ(fsm->name, "kept");  // the C++ side shares ownership
    // One owner is left, which shows that the collected handle gave up its share and not merely
    // its place in the script.
    EXPECT_EQ(fsm.use_count(), 1);
}

TEST_F(HandlesTest, TextFormOfHandles) {
    EXPECT_EQ(Eval("return tostring(TesselFrameWork.GameCenter.New())"), "TesselFrameWork.GameCenter");
    // Called directly with something that is not a handle, the text function gives nil and raises
    // no error.
    EXPECT_EQ(Eval("return TesselFrameWork.GameCenter.__tostring(5)"), "nil");
}

TEST_F(HandlesTest, PushingAndReadingFromCxx) {
    // Lives on the C++ stack, so the handle cannot own it. It is gone before the fixture closes
    // the Lua state, and the handle must not be used after that.
    Samples::GameCenter gc;
    PushObject(L(), &gc);
    bool ok = false;
    EXPECT_EQ(ReadObject<Samples::GameCenter>(L(), -1, ok), &gc);
    EXPECT_TRUE(ok);
    // Reading as an unrelated class gives a null pointer and clears ok, which was true from the
    // read before.
    EXPECT_EQ(ReadObject<Samples::ResManager>(L(), -1, ok), nullptr);
    EXPECT_FALSE(ok);
    lua_pop(L(), 1);
    // The class is named explicitly because nullptr has no type from which it could be deduced.
    PushObject<Samples::GameCenter>(L(), nullptr);
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_pop(L(), 1);
}

// Classes no binder registers, two and three steps below a registered class.
class Puppy : public Samples::Dog {};
// Its chain is SmallPuppy, Puppy, Dog, Animal, and the first two have no class table of their own.
class SmallPuppy : public Puppy {};

// Both objects must behave as a Dog, with Animal's members behind it. The second Eval calls them
// in the opposite order, so neither result depends on which member was looked up first.
TEST_F(HandlesTest, ObjectsOfUnregisteredClassesShowTheirNearestRegisteredBase) {
    SmallPuppy small;
    Puppy puppy;
    SetGlobal("p", &puppy);
    SetGlobal("s", &small);
    EXPECT_EQ(Eval("return p:Fetch() .. p:Speak()"), "ballwoof") << "Dog's members, then Animal's";
    EXPECT_EQ(Eval("return s:Speak() .. s:Fetch()"), "woofball") << "three steps down";
    lua_getglobal(L(), "s");
    bool ok = false;
    // The pointer must equal the object's own Animal part, and the cast has to pass through the
    // unregistered classes to get there.
    EXPECT_EQ(ReadObject<Samples::Animal>(L(), -1, ok), &small);
    EXPECT_TRUE(ok) << "passes as a registered base";
    EXPECT_EQ(ReadObject<Samples::GameCenter>(L(), -1, ok), nullptr);
    EXPECT_FALSE(ok);
    lua_pop(L(), 1);
}

// ---- Modules ------------------------------------------------------------------------
class ModulesTest : public BindingTest::BindingFixture {};

// Opening a module under a name that holds a number raises a C++ exception, and the fixture's
// error reporter receives the same text.
TEST_F(ModulesTest, ANonTableGlobalCannotBecomeAModule) {
    ASSERT_EQ(Run("Taken = 5"), "");
    // A null name opens the global table, in which "Taken" is then looked up.
    Rt().BeginModule(nullptr);
    try {
        Rt().BeginModule("Taken");
        FAIL() << "no error";
    } catch (const ScriptException& e) {
        EXPECT_STREQ(e.what(), "create table Taken fail");
    }
    // Closes the global module alone: the failed BeginModule left nothing open that would need its
    // own EndModule.
    Rt().EndModule();
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0], "create table Taken fail");
}

// Registers into a table that a script made first, and then into a class table. Neither is
// replaced: `existing` survives, and New is still there next to ChangeType.
TEST_F(ModulesTest, ModulesNestAndReuseTablesAndClassTables) {
    ASSERT_EQ(Run("TesselFrameWork = { existing = 1 }"), "");
    const int top = lua_gettop(L());
    {
        // The scopes close in reverse order at the end of the block, the innermost first. The
        // stack check after the block holds only if each one removes what it put there.
        ModuleScope global(L(), nullptr);
        ModuleScope ns(L(), "TesselFrameWork");
        // The name given here is the script's name for the class and need not match the C++ type.
        ClassBinder<Samples::ResManager>(L(), "ViewManager").Constructor<>();
        ModuleScope vm(L(), "ViewManager");  // the class table itself
        EnumBinder<Samples::ChangeType>(L(), "ChangeType").Value("Pop", Samples::ChangeType::Pop);
    }
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(Eval("return TesselFrameWork.existing"), "1");
    EXPECT_EQ(Eval("return type(TesselFrameWork.ViewManager.New())"), "userdata");
    EXPECT_EQ(Eval("return tostring(TesselFrameWork.ViewManager.ChangeType.Pop)"), "Pop");
    // System and Engine were not registered by this test, so these tables come with the runtime.
    EXPECT_EQ(Eval("return type(System) .. type(Engine) .. type(Engine.Vector3)"), "tabletabletable");
}

// Returns 1 to tell Lua that one value on the stack is the result.
int Answer(lua_State* L) {
    lua_pushnumber(L, 42);
    return 1;
}

TEST_F(ModulesTest, FunctionsAndThePreloadSection) {
    const int top = lua_gettop(L());
    Rt().BeginModule(nullptr);
    Rt().BeginModule("System");
    Rt().AddFunction("Answer", &Answer);
    Rt().EndModule();
    // What is added in this section is a loader for require, not a function that scripts see under
    // its own name.
    Rt().BeginPreload();
    // require('answer') runs this and hands its result to the script: a table whose get field is
    // Answer. The lambda captures nothing, which lets it convert to a plain C function.
    Rt().AddFunction("answer", [](lua_State* Ls) {
        lua_createtable(Ls, 0, 1);
        lua_pushcfunction(Ls, &Answer);
        lua_setfield(Ls, -2, "get");
        return 1;
    });
    // Two closes are due here, this one for the preload section and the next for the global
    // module. The stack check that follows catches one too few or too many.
    Rt().EndModule();
    Rt().EndModule();
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(Eval("return System.Answer()"), "42");
    EXPECT_EQ(Eval("return require('answer').get()"), "42");
}

// The reverse of registering an enumeration into an existing class: here the table exists as a
// module first, and the class must take it over with FadeType still in it.
TEST_F(ModulesTest, AClassRegisteredOverAModuleKeepsTheModulesEntries) {
    {
        ModuleScope global(L(), nullptr);
        ModuleScope ns(L(), "TesselFrameWork");
        {
            // The inner scope has to close before the class is bound, so that the class lands in
            // TesselFrameWork and not inside the module of the same name.
            ModuleScope inner(L(), "CameraRenderFade");
            EnumBinder<Samples::ChangeType>(L(), "FadeType");
        }
        ClassBinder<Samples::ResManager>(L(), "CameraRenderFade").Constructor<>();
    }
    EXPECT_EQ(Eval("return type(TesselFrameWork.CameraRenderFade.FadeType) .. "
                   "type(TesselFrameWork.CameraRenderFade.New)"),
              "tablefunction");
}

}  // namespace

namespace {
// The state is declared first and the runtime is destroyed by hand, so scripts keep running with
// handles whose runtime is gone.
TEST(RuntimeLifetimeTest, ScriptsThatOutliveTheRuntimeGetErrorsNotCrashes) {
    Engine::LuaState state;
    auto runtime = std::make_unique<Engine::Binding::Runtime>(state.L());
    Samples::RegisterAll(state.L());
    // The objects are kept in globals, so the chunks run after the reset can still reach them.
    ASSERT_TRUE(
        runtime->DoBuffer("gc = TesselFrameWork.GameCenter.New(); r = TesselFrameWork.ResManager.New()", "=t")
            .ok);
    runtime.reset();
    EXPECT_EQ(Engine::Binding::Runtime::Of(state.L()), nullptr);
    // Members that need nothing of the runtime still work; pushing objects fails cleanly.
    EXPECT_TRUE(state.DoString("assert(gc:isHasDownload('yes'))").ok);
    // The read at the end is needed for the failure: it has to push an object as a result, and
    // that takes a runtime.
    auto status = state.DoString("gc.mResManager = r; local x = gc.mResManager");
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find("the script state has no binding runtime"), std::string::npos);
}
}  // namespace

namespace {
// Foo is not virtual, so the text it returns tells which class's binding the lookup chose, not
// which override C++ would pick.
struct Root0 {
    std::string Foo() { return "root"; }
    std::string Name() { return "root"; }
};
struct Mid0 : Root0 {
    std::string Foo() { return "mid"; }
    std::string MidName() { return "mid"; }
};
// Adds nothing, so whatever a script finds through it comes from a base or was put there by a
// script.
struct Leaf0 : Mid0 {};

class InheritedLookupTest : public BindingTest::BindingFixture {};

// One handle is kept throughout while the tables behind it change. Each change follows a
// successful read, so an answer remembered from before would show up as a wrong text.
TEST_F(InheritedLookupTest, NamesFoundAlongTheChainFollowLaterRegistrationsAndScripts) {
    using namespace Engine::Binding;
    Leaf0 leaf;
    {
        ModuleScope global(L(), nullptr);
        // Registered from the most derived class down, each one naming a base that is not there
        // yet. The chain must still be complete once the last is registered.
        ClassBinder<Leaf0, Mid0>(L(), "Leaf0");
        ClassBinder<Mid0, Root0>(L(), "Mid0");
        ClassBinder<Root0>(L(), "Root0").Function<&Root0::Foo>("Foo");
    }
    PushObject(L(), &leaf);
    lua_setglobal(L(), "leaf");
    // Mid0 has its own Foo in C++, but it is not bound yet, so the lookup passes over it to
    // Root0's.
    EXPECT_EQ(Eval("return leaf:Foo()"), "root");
    {
        ModuleScope global(L(), nullptr);
        ClassBinder<Mid0, Root0>(L(), "Mid0").Function<&Mid0::Foo>("Foo");  // a nearer base gains the name
    }
    EXPECT_EQ(Eval("return leaf:Foo()"), "mid");
    ASSERT_EQ(Run("Mid0.Bar = function() return 'script' end"), "");
    EXPECT_EQ(Eval("return leaf:Bar()"), "script");
    ASSERT_EQ(Run("Mid0.Bar = function() return 'again' end"), "");
    EXPECT_EQ(Eval("return leaf:Bar()"), "again");
    ASSERT_EQ(Run("Mid0.Foo = nil"), "");  // the nearer entry goes: the farther one serves again
    EXPECT_EQ(Eval("return leaf:Foo()"), "root");
    // rawset bypasses metamethods, so the class table gets no notice of this store, and the lookup
    // must see it all the same.
    ASSERT_EQ(Run("rawset(Leaf0, 'Foo', function() return 'own' end)"), "");
    EXPECT_EQ(Eval("return leaf:Foo()"), "own");
    EXPECT_EQ(Eval("return tostring(leaf.Missing)"), "nil");
    // Variables found along the chain follow later registrations too.
    {
        ModuleScope global(L(), nullptr);
        // Binds a method as a read-only variable, so scripts read leaf.Name without calling it.
        ClassBinder<Root0>(L(), "Root0").ReadOnly<&Root0::Name>("Name");
    }
    EXPECT_EQ(Eval("return leaf.Name .. leaf.Name"), "rootroot");
    {
        ModuleScope global(L(), nullptr);
        // The method MidName is bound under the name "Name", nearer to the leaf than Root0's, and
        // takes its place.
        ClassBinder<Mid0, Root0>(L(), "Mid0").ReadOnly<&Mid0::MidName>("Name");
    }
    EXPECT_EQ(Eval("return leaf.Name"), "mid");
}
}  // namespace

namespace {
struct Root1 {
    std::string Name() { return "root"; }
    std::string Shadow() { return "root"; }
    std::string Later() { return "later"; }
    int Count() { return 1; }
};
struct Mid1 : Root1 {
    std::string Shadow() { return "mid"; }
};
struct Leaf1 : Mid1 {
    std::string Name() { return "leaf"; }
    int LeafCount() { return 3; }
};

// The chain is Leaf1, Mid1, Root1. Shadow is a function on Root1 but a getter on Mid1, so the
// tests also cover a name whose kind changes along the way.
class LookupRulesTest : public BindingTest::BindingFixture {
  protected:
    void SetUp() override {
        using namespace Engine::Binding;
        {
            ModuleScope global(L(), nullptr);
            ClassBinder<Root1>(L(), "Root1")
                .Function<&Root1::Name>("Name")
                .Function<&Root1::Shadow>("Shadow")
                .ReadOnly<&Root1::Count>("Count");
            ClassBinder<Mid1, Root1>(L(), "Mid1").ReadOnly<&Mid1::Shadow>("Shadow");
            ClassBinder<Leaf1, Mid1>(L(), "Leaf1").Function<&Leaf1::Name>("Name");
        }
        PushObject(L(), &leaf);
        lua_setglobal(L(), "leaf");
    }
    // A member of the fixture, so it outlives the test body. The handle is made from its plain
    // address and does not own it.
    Leaf1 leaf;
};

// Each case reads through the derived handle first (so the lookup is
// remembered), changes a class table, and reads again.
TEST_F(LookupRulesTest, ANameReadBeforeFollowsEveryLaterChangeOfTheClassTables) {
    // The rows share one state, so each uses a name of its own, F1 to F9. The last row overwrites
    // Leaf1.Name and has to stay behind the row that expects the registered one. In the first row
    // leaf.F1 gives nil, and after the store "late": a remembered miss must be dropped as well.
    const struct {
        const char* name;
        const char* code;
        const char* expected;
    } cases[] = {
        {"base member assigned later",
         "local a = tostring(leaf.F1)\n"
         "Root1.F1 = function() return 'late' end\n"
         "return a .. leaf:F1()",
         "nillate"},
        {"base member assigned over",
         "Root1.F2 = function() return 'one' end\n"
         "local a = leaf:F2()\n"
         "Root1.F2 = function() return 'two' end\n"
         "return a .. leaf:F2()",
         "onetwo"},
        {"base member raw-stored over",
         "rawset(Root1, 'F3', function() return 'one' end)\n"
         "local a = leaf:F3()\n"
         "rawset(Root1, 'F3', function() return 'two' end)\n"
         "return a .. leaf:F3()",
         "onetwo"},
        {"nearer base gains it",
         "Root1.F4 = function() return 'root' end\n"
         "local a = leaf:F4()\n"
         "Mid1.F4 = function() return 'mid' end\n"
         "return a .. leaf:F4()",
         "rootmid"},
        {"nearer base gains it by rawset",
         "Root1.F5 = function() return 'root' end\n"
         "local a = leaf:F5()\n"
         "rawset(Mid1, 'F5', function() return 'mid' end)\n"
         "return a .. leaf:F5()",
         "rootmid"},
        {"derived override hides the base's",
         "Root1.F6 = function() return 'root' end\n"
         "local a = leaf:F6()\n"
         "Leaf1.F6 = function() return 'leaf' end\n"
         "return a .. leaf:F6()",
         "rootleaf"},
        {"derived override by rawset",
         "Root1.F7 = function() return 'root' end\n"
         "local a = leaf:F7()\n"
         "rawset(Leaf1, 'F7', function() return 'leaf' end)\n"
         "return a .. leaf:F7()",
         "rootleaf"},
        {"override removed: the base's serves again",
         "Mid1.F8 = function() return 'mid' end\n"
         "Root1.F8 = function() return 'root' end\n"
         "local a = leaf:F8()\n"
         "Mid1.F8 = nil\n"
         "return a .. leaf:F8()",
         "midroot"},
        {"base member removed",
         "Root1.F9 = function() end\n"
         "local a = type(leaf.F9)\n"
         "Root1.F9 = nil\n"
         "return a .. type(leaf.F9)",
         "functionnil"},
        {"registered override hides the base's", "return leaf:Name() .. Root1.Name(leaf)", "leafroot"},
        {"a nearer getter hides a farther function", "return leaf.Shadow .. leaf.Shadow", "midmid"},
        {"own member stored over",
         "local a = leaf:Name()\n"
         "Leaf1.Name = function() return 'script' end\n"
         "return a .. leaf:Name()",
         "leafscript"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.code), c.expected) << c.name;
}

// The same rule for changes made by binders instead of scripts: one name was missing before, the
// other was found farther up the chain.
TEST_F(LookupRulesTest, AMemberALaterRegistrationAddsToABaseIsFoundThroughTheDerivedClass) {
    using namespace Engine::Binding;
    // Both lookups happen before the change. Later is not bound yet, and Count comes from Root1,
    // whose method returns 1.
    EXPECT_EQ(Eval("return tostring(leaf.Later) .. leaf.Count"), "nil1");
    {
        ModuleScope global(L(), nullptr);
        ClassBinder<Root1>(L(), "Root1").Function<&Root1::Later>("Later");
        ClassBinder<Leaf1, Mid1>(L(), "Leaf1").ReadOnly<&Leaf1::LeafCount>("Count");  // nearer than Mid1's
    }
    EXPECT_EQ(Eval("return leaf:Later() .. leaf.Count"), "later3");
}
}  // namespace

namespace {
// Bases at non-zero offsets, and a chain through a virtual base.
struct Pad {
    virtual ~Pad() = default;
    double pad[3] = {};
};
struct Tagged {
    int tag = 0;
    int Tag() { return tag; }
};
struct Wide {
    long long wide[2] = {};
};
// Tagged lies behind Pad, so its address differs from the object's own. A cast that forgot the
// adjustment would read part of Pad as the tag.
struct Left : Pad, Tagged {};
struct Bottom : Wide, Left {
    explicit Bottom(int t) { tag = t; }
};
struct Shared {
    int value = 0;
    int Value() { return value; }
};
// Where a virtual base lies depends on the complete object's class, so the way to it is found
// through each object at run time.
struct Joined : virtual Shared {};
struct Joint : Joined {
    explicit Joint(int v) { value = v; }
};

// Only the top class of each chain has a bound function, so calling it on a Bottom or a Joint
// needs a cast over two steps.
class UpcastTest : public BindingTest::BindingFixture {
  protected:
    void SetUp() override {
        ModuleScope global(L(), nullptr);
        ClassBinder<Bottom, Left>(L(), "Bottom");
        ClassBinder<Left, Tagged>(L(), "Left");
        ClassBinder<Tagged>(L(), "Tagged").Function<&Tagged::Tag>("Tag");
        ClassBinder<Joint, Joined>(L(), "Joint");
        ClassBinder<Joined, Shared>(L(), "Joined");
        ClassBinder<Shared>(L(), "Shared").Function<&Shared::Value>("Value");
    }
    template <class T>
    void SetGlobal(const char* name, T* object) {
        PushObject(L(), object);
        lua_setglobal(L(), name);
    }
    // Gives the tests a view of the runtime's record for a class, where upcastCount tells how many
    // casts are stored.
    const ClassInfo& Info(const std::type_info& type) { return Rt().ClassFor(type); }
};

// The first cast walks the chain; later ones use what the class stored (one
// adjustment for fixed steps, the walk again through a virtual base). Every one
// gives the base's own pointer, for each object of the class.
TEST_F(UpcastTest, CastsTwoBasesUpGiveTheBasesPointerWhetherWalkedOrStored) {
    // Two objects of each class with different values, so a stored absolute pointer, in place of
    // an adjustment, would return the first object's value for the second.
    Bottom a(11), b(12);
    Joint j(5), k(6);
    SetGlobal("a", &a);
    SetGlobal("b", &b);
    SetGlobal("j", &j);
    SetGlobal("k", &k);
    EXPECT_EQ(Eval("return a:Tag() .. b:Tag() .. a:Tag() .. b:Tag()"), "11121112");
    EXPECT_EQ(Eval("return j:Value() .. k:Value() .. j:Value()"), "565");
    // Four calls left one entry, and it covers both steps from Bottom to Tagged.
    EXPECT_EQ(Info(typeid(Bottom)).upcastCount, 1);
    EXPECT_EQ(Info(typeid(Joint)).upcastCount, 0);  // a virtual base: no fixed offset

    PushObject(L(), &b);
    bool ok = false;
    // Compared with the compiler's own cast, which knows the true layout.
    EXPECT_EQ(ReadObject<Tagged>(L(), -1, ok), static_cast<Tagged*>(&b));
    EXPECT_EQ(ReadObject<Left>(L(), -1, ok), static_cast<Left*>(&b));
    EXPECT_TRUE(ok);
    lua_pop(L(), 1);
    PushObject(L(), &k);
    EXPECT_EQ(ReadObject<Shared>(L(), -1, ok), static_cast<Shared*>(&k));
    lua_pop(L(), 1);

    // A base registered anywhere drops the stored casts; they are found again.
    {
        ModuleScope global(L(), nullptr);
        ClassBinder<Left, Tagged>(L(), "Left");
    }
    // Must be checked before the next script call, since that call stores the cast again.
    EXPECT_EQ(Info(typeid(Bottom)).upcastCount, 0);
    EXPECT_EQ(Eval("return b:Tag() .. a:Tag()"), "1211");
    EXPECT_EQ(Info(typeid(Bottom)).upcastCount, 1);
}
}  // namespace
