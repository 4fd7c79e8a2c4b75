/*
 * Exposes the sample classes to a Lua state through chained binders. A chain registers into the
 * innermost ModuleScope alive at that point, and scopes end with their C++ blocks, so the nesting
 * of blocks decides whether a name lands in Engine, TesselFrameWork or
 * TesselFrameWork.ViewManager. The small functions ahead of RegisterAll supply what a pointer to a
 * sample member can't, such as a constructor that checks its argument.
 */
#include "Samples.h"

namespace Samples {
using namespace Engine::Binding;

namespace {
// The constructor of the callback stand-in: a function (and nothing else) gives a typed one.
int MakeCallback(lua_State* L) {
    return Protect(L, [L] {
        // Marks the callback as typed; the converter in Samples.h gives false for a bare function,
        // and GameCenter::Callback tells the two apart as "typed" and "made".
        FakeCallback cb{Convert<ScriptFunction>::Check(L, 1), true};
        PushValue(L, cb);
        return 1;
    });
}
std::shared_ptr<FSMManager> MakeDefaultFsm(std::string name) {
    return MakeFsm(std::move(name));
}
// Returns a Dog through an Animal pointer, so a binding has to look at the actual class to offer
// Fetch. The object is static and must not be deleted by whoever receives it.
Animal* TheDog() {
    static Dog dog;
    return &dog;
}
}  // namespace

void RegisterAll(lua_State* L) {
    ModuleScope global(L, nullptr);
    {
        ModuleScope engine(L, "Engine");
        ClassBinder<FakeObject>(L, "Object").Var<&FakeObject::GetName>("name");
        ClassBinder<FakeComponent, FakeObject>(L, "Component").Function<&FakeComponent::Touch>("Touch");
        ClassBinder<FakeSceneObject, FakeObject>(L, "GameObject");
    }
    ModuleScope ns(L, "TesselFrameWork");
    ClassBinder<ResManager>(L, "ResManager").Var<&ResManager::loads>("loads").Constructor<>();
    ClassBinder<GameCenter>(L, "GameCenter")
        .Function<&GameCenter::isHasDownload>("isHasDownload")
        .Function<&GameCenter::Describe>("Describe")
        .Function<&GameCenter::Twice>("Twice")
        .Function<&GameCenter::Next>("Next")
        .Function<&GameCenter::EnumInt>("EnumInt")
        .Function<&GameCenter::TakeCondition>("TakeCondition")
        .Function<&GameCenter::Callback>("Callback")
        .Function<&GameCenter::Sum>("Sum")
        .Function<&GameCenter::Range>("Range")
        .Function<&GameCenter::Count>("Count")
        .Function<&GameCenter::Fail>("Fail")
        .Function<&GameCenter::FailWith>("FailWith")
        .Constructor<>()
        .Var<&GameCenter::mResManager>("mResManager")
        .Var<&GameCenter::kind>("kind")
        .ReadOnly<&GameCenter::GetResManager>("ResManagerProperty")
        .WriteOnly<&GameCenter::SetFlag>("Flag")
        .Var<&GameCenter::flag>("flag");
    ClassBinder<AppConfig>(L, "AppConfig")
        .Function<&AppConfig::IsGM>("IsGM")
        .Overloads("CompareApkVersion", Form<&AppConfig::CompareOne>(), Form<&AppConfig::CompareTwo>())
        .Var<&AppConfig::useLZip>("useLZip")
        .WriteOnly<&AppConfig::SetServerTicks>("serverConnectTicks")
        .Const("apkVersionCode", 2022073004);
    ClassBinder<FSMManager>(L, "FSMManager")
        .Constructors(Form<&MakeDefaultFsm>(std::string("Game_FSM")))
        .Var<&FSMManager::name>("name");
    ClassBinder<State>(L, "State").Constructor<>().Var<&State::name>("name");
    // Both forms of AddState take one argument, so its type must choose: "x" gives "text:x", a
    // default State gives "object:state".
    ClassBinder<NodeState, State>(L, "NodeState")
        .Constructor<>()
        .Overloads("AddState", Form<&NodeState::AddState>(std::string("New State ")),
                   Form<&NodeState::AddStateObject>());
    // ComputeMD5 writes its second parameter, so that one is an out value. A path of 3 characters
    // gives 3000000000000, which needs more than 32 bits.
    ClassBinder<MD5Tool>(L, "MD5Tool")
        .Function<&MD5Tool::ComputeMD5, OutArg(1)>("_ComputeMD5")
        .Function<&MD5Tool::Bump>("Bump");
    // With the default flag, Check(callback) reaches A and gives "A:false"; Check("x", callback)
    // reaches B and gives "B:x".
    ClassBinder<HotUpdate>(L, "HotUpdate")
        .Constructor<>()
        .Overloads("Check", Form<&HotUpdate::A>(false), Form<&HotUpdate::B>());
    ClassBinder<TransCondition>(L, "TransCondition")
        .ValueConstructor()
        .Var<&TransCondition::from>("from")
        .Var<&TransCondition::weight>("weight")
        .Var<&TransCondition::label>("label");
    ClassBinder<FakeCallback>(L, "FakeCallback");
    // Puts Action beside the classes by hand, in the module current at this point, so it has to
    // run while ns is the innermost scope. lua_setfield pops the function, leaving only the module
    // table to pop.
    lua_rawgeti(L, LUA_REGISTRYINDEX, Runtime::Get(L).CurrentModule());
    lua_pushcfunction(L, &MakeCallback);
    lua_setfield(L, -2, "Action");
    lua_pop(L, 1);
    ClassBinder<Emitter>(L, "Emitter")
        .Constructor<>()
        .Function<&Emitter::HandlerCount>("HandlerCount")
        .Event<&Emitter::AddHandler, &Emitter::RemoveHandler>("OnFire");
    StaticLibraryBinder(L, typeid(TimeTool), "TimeTool")
        .Function<&TimeTool::Add>("Add")
        .ReadOnly<&TimeTool::epoch>("epoch")
        .Function<&Echo>("Echo")
        .Glue("Raw", [](lua_State* Ls) {  // hand-written glue
            // Returns the number of arguments: Raw(1, 2, 3) gives 3.
            lua_pushinteger(Ls, lua_gettop(Ls));
            return 1;
        });
    // Derived before its base.
    ClassBinder<Derived, Base>(L, "Derived")
        .Constructor<>()
        .Function<&Derived::DerivedMethod>("DerivedMethod");
    ClassBinder<Base>(L, "Base")
        .Function<&Base::BaseMethod>("BaseMethod")
        .Function<&Base::StaticOnBase>("StaticOnBase")
        .Var<&Base::baseField>("baseField");
    ClassBinder<Animal>(L, "Animal").Function<&Animal::Speak>("Speak").Function<&TheDog>("TheDog");
    ClassBinder<Dog, Animal>(L, "Dog").Function<&Dog::Fetch>("Fetch");
    {
        ModuleScope vm(L, "ViewManager");
        EnumBinder<ChangeType>(L, "ChangeType")
            .Value("None", ChangeType::None)
            .Value("Push", ChangeType::Push)
            .Value("Pop", ChangeType::Pop);
    }
}

}  // namespace Samples
