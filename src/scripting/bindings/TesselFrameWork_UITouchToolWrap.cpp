// TesselFrameWork.UITouchTool: the gesture callbacks of a widget and its
// touch receiver (TesselFrameWork.TouchReceiver, its three ratios).
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "views/TouchReceiver.h"

namespace TesselFrameWork {

namespace {

// The receiver is held through an Engine::Ref, so the getter unwraps it to the plain pointer and
// SetTouch wraps the script's pointer in a new Ref.
TouchReceiver* Touch(UITouchTool* t) {
    return t->Touch.Get();
}
void SetTouch(UITouchTool* t, TouchReceiver* receiver) {
    t->Touch = Engine::Ref<TouchReceiver>(receiver);
}

}  // namespace

void TesselFrameWork_TouchReceiverWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<TouchReceiver, Engine::Component>(L, "TouchReceiver")
        .Var<&TouchReceiver::RotateRatio>("RotateRatio")
        .Var<&TouchReceiver::MoveRatio>("MoveRatio")
        .Var<&TouchReceiver::ScaleRatio>("ScaleRatio");
}

void TesselFrameWork_UITouchToolWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The four actions are bound directly as fields, while Touch needs the two helpers above. In
    // this list &Touch means the helper function, not the field of the same name, which would need
    // its class name in front.
    ClassBinder<UITouchTool, Engine::Component>(L, "UITouchTool")
        .Var<&UITouchTool::clickAction>("clickAction")
        .Var<&UITouchTool::moveAction>("moveAction")
        .Var<&UITouchTool::rotateAction>("rotateAction")
        .Var<&UITouchTool::scaleAction>("scaleAction")
        .VarGlue("Touch", &SelfGet<UITouchTool, &Touch>, &SelfSet<UITouchTool, TouchReceiver*, &SetTouch>);
}

}  // namespace TesselFrameWork
