// TesselFrameWork.RegenerantBaseMono_TesselFrameWork_RegenerantMono: the pooled-component base.
#include "core/pool/RegenerantMono.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

namespace {

using B = RegenerantBaseMono<RegenerantMono>;

// Show needs one function for each call shape, because a function pointer carries no default
// arguments and has one fixed parameter list.
bool ShowHere(B* b) {
    return b->Show();
}
bool ShowUnder(B* b, Engine::Transform* parent) {
    return b->Show(parent);
}
// The registration sets setParent to true when it is left out, so Hide() in a script runs
// Hide(true); a script must pass false to turn it off.
bool Hide(B* b, bool setParent) {
    return b->Hide(setParent);
}
// The result is typed as RegenerantMono, the derived class, and not as the base B that the method
// is bound on.
RegenerantMono* Clone(B* b) {
    return b->CloneInstance();
}

}  // namespace

void TesselFrameWork_RegenerantBaseMono_TesselFrameWork_RegenerantMonoWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The class is given two names: the first is a plain identifier, the second spells out the
    // template form with its argument. asset, size, model, disposable, skinId and instanceId are
    // each a pair of overloads under one name, so the casts pick the const getter and the
    // one-argument setter. Each cast must match the method's signature exactly, or the
    // registration does not compile; a changed return or parameter type has to be changed here as
    // well.
    ClassBinder<B, Engine::Component>(L, "RegenerantBaseMono_TesselFrameWork_RegenerantMono",
                                      "TesselFrameWork.RegenerantBaseMono<TesselFrameWork.RegenerantMono>")
        .Function<&B::InitMono>("InitMono")
        .Overloads("Show", Form<&ShowHere>(), Form<&ShowUnder>())
        .Function<&B::IsUsed>("IsUsed")
        .Function<&B::Revert>("Revert")
        .Function<&B::PutOut>("PutOut")
        .Function<&B::getGo>("getGo")
        .Function<&B::getTrans>("getTrans")
        .Function<&B::GetRegId>("GetRegId")
        .Function<&B::Dispos>("Dispos")
        .Function<&B::IsDispos>("IsDispos")
        .Overloads("Hide", Form<&Hide>(true))
        .Function<&B::Destroy>("Destroy")
        .Function<&B::Unload>("Unload")
        .Function<&B::isCitedBy>("isCitedBy")
        .Function<&Clone>("Clone")
        .Var<&B::mIsUsed>("mIsUsed")
        .Var<&B::MonoId>("MonoId")
        .Var<static_cast<Engine::GameObject* (B::*)() const>(&B::asset),
             static_cast<void (B::*)(Engine::GameObject*)>(&B::asset)>("asset")
        .Var<static_cast<float (B::*)() const>(&B::size), static_cast<void (B::*)(float)>(&B::size)>("size")
        .Var<static_cast<const std::string& (B::*)() const>(&B::model),
             static_cast<void (B::*)(const std::string&)>(&B::model)>("model")
        .Var<static_cast<bool (B::*)() const>(&B::disposable),
             static_cast<void (B::*)(bool)>(&B::disposable)>("disposable")
        .Var<static_cast<const std::string& (B::*)() const>(&B::skinId),
             static_cast<void (B::*)(const std::string&)>(&B::skinId)>("skinId")
        .Var<static_cast<int (B::*)() const>(&B::instanceId), static_cast<void (B::*)(int)>(&B::instanceId)>(
            "instanceId");
}

}  // namespace TesselFrameWork
