// TesselFrameWork.AnimTool (the animator and legacy animation helper, static
// functions), TesselFrameWork.AnimatorController and TesselFrameWork.CurveAnim.
// CurveAnim's Duration and IsPlaying are read-only.
#include <memory>

#include "core/script/AnimTool.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "views/AnimatorController.h"
#include "views/CurveAnim.h"

namespace TesselFrameWork {

namespace {

// Registers three classes with Lua, each through its own Register call on a given state. Many
// entries point straight at member functions or fields. The small functions ahead of them adapt
// what does not fit that form: making a shared tool object, unwrapping and rewrapping the animator
// reference, and reading playback state through methods. SelfGet and SelfSet turn the adapters
// that take an object pointer into script properties.
std::shared_ptr<AnimTool> NewTool() {
    return std::make_shared<AnimTool>();
}
Engine::Animator* Anim(AnimatorController* c) {
    // Scripts get the plain pointer held by the reference, not the Ref wrapper itself.
    return c->anim.Get();
}
// Wraps the plain pointer in a new Ref that replaces the old one, so the controller's field keeps
// its own type.
void SetAnim(AnimatorController* c, Engine::Animator* animator) {
    c->anim = Engine::Ref<Engine::Animator>(animator);
}
// SelfGet takes a function with the object as its parameter, so this passes the call on to the
// member of the same name.
float Duration(CurveAnim* c) {
    return c->Duration();
}
bool IsPlaying(CurveAnim* c) {
    return c->IsPlaying();
}
// Takes a curve and no CurveAnim object, so the result depends on the curve passed in and not on
// an instance's fields.
float CurveTime(const Engine::AnimationCurve* curve) {
    return CurveAnim::GetCurveTime(curve);
}

}  // namespace

// AnimTool objects come from NewTool, so a script's instance is held by a shared_ptr. The names in
// quotes are what scripts call; renaming a C++ method leaves them as they are.
void TesselFrameWork_AnimToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<AnimTool>(L, "AnimTool")
        .Constructors(Form<&NewTool>())
        .Function<&AnimTool::GetAnimatorLength>("GetAnimatorLength")
        .Function<&AnimTool::SetAnimatorCallback>("SetAnimatorCallback")
        .Function<&AnimTool::SetAnimatorGoCallback>("SetAnimatorGoCallback")
        .Function<&AnimTool::PlayAnimation>("PlayAnimation")
        .Overloads("PlayAnimatorToFunction", Form<&AnimTool::PlayAnimatorToFunction>(std::string()))
        .Overloads("PlayAnimator", Form<&AnimTool::PlayAnimator>(std::string()));
}

// No constructor is registered here, unlike for AnimTool. "anim" has both a getter and a setter,
// so a script can swap the animator on an existing controller.
void TesselFrameWork_AnimatorControllerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<AnimatorController, Engine::Component>(L, "AnimatorController")
        .Function<&AnimatorController::Show>("Show")
        .Function<&AnimatorController::Hide>("Hide")
        .Function<&AnimatorController::StartCallback>("StartCallback")
        .Function<&AnimatorController::EndCallback>("EndCallback")
        .Overloads("AddEvent", Form<&AnimatorController::AddEvent>(0))
        .Function<&AnimatorController::SetBool>("SetBool")
        .Function<&AnimatorController::CleanAllEvent>("CleanAllEvent")
        .VarGlue("anim", &SelfGet<AnimatorController, &Anim>,
                 &SelfSet<AnimatorController, Engine::Animator*, &SetAnim>);
}

// The Var entries bind the fields directly, so a script that writes "Speed" or a curve runs no
// code from this binding beyond the assignment. "Duration" and "IsPlaying" are computed by
// methods, and the nullptr stands where their setter would go.
void TesselFrameWork_CurveAnimWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<CurveAnim, Engine::Component>(L, "CurveAnim")
        .Function<&CurveAnim::ResetAnim>("ResetAnim")
        .Function<&CurveTime>("GetCurveTime")
        .Function<&CurveAnim::Play>("Play")
        .Function<&CurveAnim::Stop>("Stop")
        .Var<&CurveAnim::PositionAni>("PositionAni")
        .Var<&CurveAnim::PositionScale>("PositionScale")
        .Var<&CurveAnim::PositionX>("PositionX")
        .Var<&CurveAnim::PositionY>("PositionY")
        .Var<&CurveAnim::PositionZ>("PositionZ")
        .Var<&CurveAnim::ScaleAni>("ScaleAni")
        .Var<&CurveAnim::ScaleX>("ScaleX")
        .Var<&CurveAnim::ScaleY>("ScaleY")
        .Var<&CurveAnim::ScaleZ>("ScaleZ")
        .Var<&CurveAnim::RotateCurve>("RotateCurve")
        .Var<&CurveAnim::RotateX>("RotateX")
        .Var<&CurveAnim::RotateY>("RotateY")
        .Var<&CurveAnim::RotateZ>("RotateZ")
        .Var<&CurveAnim::IsLoop>("IsLoop")
        .Var<&CurveAnim::Speed>("Speed")
        .Var<&CurveAnim::AutoPlay>("AutoPlay")
        .VarGlue("Duration", &SelfGet<CurveAnim, &Duration>, nullptr)
        .VarGlue("IsPlaying", &SelfGet<CurveAnim, &IsPlaying>, nullptr);
}

}  // namespace TesselFrameWork
