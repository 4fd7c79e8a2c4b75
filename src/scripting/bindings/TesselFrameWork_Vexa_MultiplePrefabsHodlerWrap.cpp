// TesselFrameWork.Vexa.MultiplePrefabsHodler: a multi-template row holder:
// its template index, fitter and height rule.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/MultiplePrefabsList.h"

namespace TesselFrameWork {

void TesselFrameWork_Vexa_MultiplePrefabsHodlerWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = Vexa::MultiplePrefabsHodler;
    // The constructor takes no arguments, so a holder made by a script gets its template index
    // afterwards through prefabIndex, which can be assigned. The fitter can only be read. Members
    // shared by all row holders come from the binding of BaseItemViewsHolder.
    ClassBinder<C, Com::Carrowin::Vexa::Core::BaseItemViewsHolder>(L, "MultiplePrefabsHodler")
        .Constructor<>()
        .Function<&C::CollectViews>("CollectViews")
        .Function<&C::CanPresentModelType>("CanPresentModelType")
        .Function<&C::MarkForRebuild>("MarkForRebuild")
        .Function<&C::MarkForTotalHeightRebuild>("MarkForTotalHeightRebuild")
        .Function<&C::GetHeight>("GetHeight")
        .Var<&C::prefabIndex>("prefabIndex")
        .ReadOnly<&C::contentSizeFitter>("contentSizeFitter");
}

}  // namespace TesselFrameWork
