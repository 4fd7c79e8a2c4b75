// Quillmere.NestedQuillmereRect: a scroll rectangle that hands a drag it
// cannot take to the nearest enclosing one that can.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/loop/QuillmereRect.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::NestedQuillmereRect;
using Pointer = Engine::EventSystems::PointerEventData;
using ListBindings::Need;

void OnInitializePotentialDrag(C* c, Pointer* e) {
    c->OnInitializePotentialDrag(Need(e));
}
void OnBeginDrag(C* c, Pointer* e) {
    c->OnBeginDrag(Need(e));
}
void OnDrag(C* c, Pointer* e) {
    c->OnDrag(Need(e));
}
void OnEndDrag(C* c, Pointer* e) {
    c->OnEndDrag(Need(e));
}

}  // namespace

void Quillmere_NestedQuillmereRectWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<C, Quillmere::QuillmereRect>(L, "NestedQuillmereRect")
        .Function<&OnInitializePotentialDrag>("OnInitializePotentialDrag")
        .Function<&OnBeginDrag>("OnBeginDrag")
        .Function<&OnDrag>("OnDrag")
        .Function<&OnEndDrag>("OnEndDrag");
}

}  // namespace TesselFrameWork
