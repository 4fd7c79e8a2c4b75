// TesselFrameWork.LoopScrollRect: the framework's copy of the engine's scroll
// view on the UI behaviour base, with every member of the engine's.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListWraps.h"
#include "scripting/bindings/ScrollViewMembers.h"
#include "widgets/lists/LoopScrollRect.h"

namespace TesselFrameWork {

void TesselFrameWork_LoopScrollRectWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using G = ListBindings::ScrollViewGlue<LoopScrollRect>;
    ClassBinder<LoopScrollRect, Engine::EventSystems::UIBehaviour> b(L, "LoopScrollRect");
    G::AddLayoutMembers(b);
    G::AddHandlers(b);
    G::AddSettings(b);
}

}  // namespace TesselFrameWork
