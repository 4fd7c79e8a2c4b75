// TesselFrameWork.State_Element_TesselFrameWork_NodeState: the element base of nodes.
#include "core/fsm/NodeState.h"
#include "scripting/bindings/ElementWrap.h"
#include "scripting/bindings/Wraps.h"

namespace TesselFrameWork {

// Registers the element base for NodeState by handing ElementWrap an identifier that scripts can
// write and the full generic type name.
void TesselFrameWork_State_Element_TesselFrameWork_NodeStateWrap::Register(lua_State* L) {
    ElementWrap<NodeState>::Register(L, "State_Element_TesselFrameWork_NodeState",
                                     "TesselFrameWork.State_Element<TesselFrameWork.NodeState>");
}

}  // namespace TesselFrameWork
