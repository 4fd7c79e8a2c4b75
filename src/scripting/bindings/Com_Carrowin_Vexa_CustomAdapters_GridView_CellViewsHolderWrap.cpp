// Com.Carrowin.Vexa.CustomAdapters.GridView.CellViewsHolder: a grid cell's
// holder; its scene-object Init is tested before the base's rectangle form.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/vexa/GridAdapter.h"

namespace TesselFrameWork {

namespace {

using C = Com::Carrowin::Vexa::CustomAdapters::GridView::CellViewsHolder;

// Init is called through the cell type rather than the abstract base, so the call starts from the
// forms that CellViewsHolder itself makes visible.
void InitObject(C* c, Engine::GameObject* root, int32_t index, bool activate, bool collect) {
    c->Init(root, index, activate, collect);
}
void InitRect(C* c, Engine::RectTransform* root, int32_t index, bool activate, bool collect) {
    c->Init(root, index, activate, collect);
}

}  // namespace

void Com_Carrowin_Vexa_CustomAdapters_GridView_CellViewsHolderWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Both Init forms are listed again although the base binding has them too, so the cell's own
    // Init entry accepts either kind of root. Leaving out the last two arguments gives true for
    // both. The members root, ItemIndex and ShiftIndex are not repeated, as they belong to the
    // base named here.
    ClassBinder<C, Com::Carrowin::Vexa::Core::AbstractViewsHolder>(L, "CellViewsHolder")
        .Overloads("Init", Form<&InitObject>(true, true), Form<&InitRect>(true, true))
        .Function<&C::InitWithExistingRootPrefab>("InitWithExistingRootPrefab")
        .Function<&C::CollectViews>("CollectViews")
        .Function<&C::MarkForRebuild>("MarkForRebuild")
        .Var<&C::views>("views")
        .Var<&C::rootLayoutElement>("rootLayoutElement");
}

}  // namespace TesselFrameWork
