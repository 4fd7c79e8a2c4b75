// TesselFrameWork.Vexa.ContentSizeItemModel: a content-sized row's model with
// its two pending flags (both set in a new model).
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/ContentSizeList.h"

namespace TesselFrameWork {

void TesselFrameWork_Vexa_ContentSizeItemModelWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using C = Vexa::ContentSizeItemModel;
    ClassBinder<C>(L, "ContentSizeItemModel")
        .Constructor<>()
        .Var<&C::HasPendingSizeChange>("HasPendingSizeChange")
        .Var<&C::HasPendingHeightChange>("HasPendingHeightChange");
}

}  // namespace TesselFrameWork
