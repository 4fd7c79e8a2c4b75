// TesselFrameWork.SequenceAnim: the tween sequence component.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "views/tween/SequenceAnim.h"

namespace TesselFrameWork {

// Binds SequenceAnim's own members straight to script names, with no adapter functions in between,
// so a change to a member's signature changes what scripts must pass. Methods added through
// Overloads carry default values for trailing arguments; those added through Function take their
// arguments as declared. The quoted names are what scripts look up, so "mySequece" has to keep its
// spelling.
void TesselFrameWork_SequenceAnimWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using S = SequenceAnim;
    // Defaults match the tail of the parameter list in order: Restart() gets true and -1.0f, while
    // Restart(false) still gets -1.0f.
    ClassBinder<SequenceAnim, Engine::Component>(L, "SequenceAnim")
        .Function<&S::Init>("Init")
        .Function<&S::Play>("Play")
        .Overloads("Restart", Form<&S::Restart>(true, -1.0f))
        .Overloads("Rewind", Form<&S::Rewind>(true))
        .Function<&S::SmoothRewind>("SmoothRewind")
        .Overloads("Goto", Form<&S::Goto>(false))
        .Function<&S::PlayBackwards>("PlayBackwards")
        .Function<&S::PlayForward>("PlayForward")
        .Function<&S::Parse>("Parse")
        .Overloads("Kill", Form<&S::Kill>(false))
        .Function<&S::SetAutoKill>("SetAutoKill")
        .Function<&S::SetRelative>("SetRelative")
        .Function<&S::SetRecyclable>("SetRecyclable")
        .Function<&S::SetCallback>("SetCallback")
        .Function<&S::SetSpeed>("SetSpeed")
        .Function<&S::Complete>("Complete")
        .Function<&S::AppendAnimation>("AppendAnimation")
        .Function<&S::InsertAnimation>("InsertAnimation")
        .Function<&S::JoinAnimation>("JoinAnimation")
        .Function<&S::PrependAnimation>("PrependAnimation")
        .Function<&S::AppendInterval>("AppendInterval")
        .Function<&S::PrependInterval>("PrependInterval")
        .Function<&S::PrependCallback>("PrependCallback")
        .Function<&S::AppendCallback>("AppendCallback")
        .Var<&S::mySequece>("mySequece");
}

}  // namespace TesselFrameWork
