// Com.Carrowin.Vexa.Core.BaseItemViewsHolder: the row holder of the lists,
// with its place in the adapter's view order.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/vexa/ViewsHolders.h"

namespace TesselFrameWork {

void Com_Carrowin_Vexa_Core_BaseItemViewsHolderWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = Com::Carrowin::Vexa::Core::BaseItemViewsHolder;
    ClassBinder<C, Com::Carrowin::Vexa::Core::AbstractViewsHolder>(L, "BaseItemViewsHolder")
        .Constructor<>()
        .Function<&C::ToString>("ToString")
        .Function<&C::ShiftIndexInView>("ShiftIndexInView")
        .Var<&C::itemIndexInView>("itemIndexInView");
}

}  // namespace TesselFrameWork
