// TesselFrameWork.State_Element_TesselFrameWork_State: the element base of states.
#include "core/fsm/State.h"
#include "scripting/bindings/ElementWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers the element base for State through the same ElementWrap template, so a change there
// affects both element bases.
void TesselFrameWork_State_Element_TesselFrameWork_StateWrap::Register(lua_State* L) {
    ElementWrap<State>::Register(L, "State_Element_TesselFrameWork_State",
                                 "TesselFrameWork.State_Element<TesselFrameWork.State>");
}

}  // namespace TesselFrameWork
