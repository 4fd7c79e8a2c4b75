// TesselFrameWork.Vexa.MultiplePrefabsModel: a multi-template row's model:
// its template index and pending flags.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/MultiplePrefabsList.h"

namespace TesselFrameWork {

void TesselFrameWork_Vexa_MultiplePrefabsModelWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = Vexa::MultiplePrefabsModel;
    ClassBinder<C>(L, "MultiplePrefabsModel")
        .Constructor<>()
        .Var<&C::prefabIndex>("prefabIndex")
        .Var<&C::HasPendingSizeChange>("HasPendingSizeChange")
        .Var<&C::HasPendingHeightChange>("HasPendingHeightChange");
}

}  // namespace TesselFrameWork
