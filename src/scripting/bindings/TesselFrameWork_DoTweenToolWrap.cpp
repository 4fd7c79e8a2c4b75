// TesselFrameWork.DoTweenTool: the factory of tween objects and the global
// control of the tweening library.
#include <memory>
#include <string>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "views/tween/MavrelTool.h"
#include "views/tween/SequenceAnim.h"

namespace TesselFrameWork {

namespace {

using Engine::Tweening::Ease;
using Engine::Tweening::EaseFunction;
using T = MavrelTool;

std::shared_ptr<MavrelTool> New() {
    return std::make_shared<MavrelTool>();
}

// The three Anim functions give each way of calling GetTweenAnim a fixed signature. Here and in
// AnimId the arguments left out take the defaults declared on the C++ method.
std::shared_ptr<TweenAnim> AnimNone() {
    return T::GetTweenAnim();
}
std::shared_ptr<TweenAnim> AnimId(const std::string& id) {
    return T::GetTweenAnim(id);
}
// Register supplies true for autoPlay only, so GetTweenAnim("a", false) arrives as autoKill false
// and autoPlay true.
std::shared_ptr<TweenAnim> AnimFlags(const std::string& id, bool autoKill, bool autoPlay) {
    return T::GetTweenAnim(id, autoKill, autoPlay);
}
// Both flags fall back to true in Register, so InitDT() means InitDT(true, true), with the
// capacities left to the C++ side.
void InitFlags(bool recycle, bool safeMode) {
    T::InitDT(recycle, safeMode);
}
// All four arguments are required. Three arguments fit neither form, as the one above takes at
// most two, so the two capacities have to be given together.
void InitCaps(bool recycle, bool safeMode, int32_t tweens, int32_t sequences) {
    T::InitDT(recycle, safeMode, tweens, sequences);
}
// Ease, time and duration are required. Overshoot and period fall back to the library's default
// constants, and custom to an empty function.
float Evaluate(Ease ease, float time, float duration, float overshoot, float period, EaseFunction custom) {
    return T::Evaluate(ease, time, duration, overshoot, period, custom);
}
// Serves as the write half of the "speed" property, whose read half is T::GetSpeed.
void SetSpeed(float speed) {
    T::SetSpeed(speed);
}
// Returns the constant as a string through a function so that it can be bound as a read-only
// property.
std::string ButtonId() {
    return MavrelTool::BUTTON_ID;
}

}  // namespace

// Binds the C++ class MavrelTool under the script name DoTweenTool. Much of it acts on the
// tweening library as a whole, so a call such as ClearAllTweens or a new speed is not limited to
// the calling script's own tweens.
void TesselFrameWork_DoTweenToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<MavrelTool>(L, "DoTweenTool")
        .Constructors(Form<&New>())
        .Function<&T::SetCurrentTween>("SetCurrentTween")
        .Function<&T::ChangeSpeed>("ChangeSpeed")
        .Overloads("GetTweenAnim", Form<&AnimNone>(), Form<&AnimId>(), Form<&AnimFlags>(true))
        .Overloads("GetGlobalTweenAnim", Form<&T::GetGlobalTweenAnim>(false, true))
        .Overloads("DisposAllTween", Form<&T::DisposAllTween>(false))
        .Function<&T::ClearCachedTweens>("ClearCachedTweens")
        .Overloads("ClearAllTweens", Form<&T::ClearAllTweens>(false))
        .Overloads("CompleteAllTweens", Form<&T::CompleteAllTweens>(false))
        .Overloads("CreateSequence", Form<&T::CreateSequence>(false))
        .Function<&T::DestroySequence>("DestroySequence")
        .Overloads("InitDT", Form<&InitFlags>(true, true), Form<&InitCaps>())
        .Overloads("Evaluate", Form<&Evaluate>(Engine::Tweening::kDefaultOvershoot,
                                               Engine::Tweening::kDefaultPeriod, EaseFunction()))
        .Var<&T::GetSpeed, &SetSpeed>("speed")
        .ReadOnly<&ButtonId>("BUTTON_ID")
        .Var<&T::allActiveTweens>("allActiveTweens");
}

}  // namespace TesselFrameWork
