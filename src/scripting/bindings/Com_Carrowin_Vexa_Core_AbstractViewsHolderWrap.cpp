// Com.Carrowin.Vexa.Core.AbstractViewsHolder: what every row holder offers:
// its root, item index, initialisation from a template and rebuild marking.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/vexa/ViewsHolders.h"

namespace TesselFrameWork {

namespace {

using C = Com::Carrowin::Vexa::Core::AbstractViewsHolder;

// Init has two forms that differ only in the root's type, so its bare address would not say which
// one is meant. This function and InitObject each fix the root type, which leaves the compiler one
// form to choose.
void InitRect(C* c, Engine::RectTransform* root, int32_t index, bool activate, bool collect) {
    c->Init(root, index, activate, collect);
}
void InitObject(C* c, Engine::GameObject* root, int32_t index, bool activate, bool collect) {
    c->Init(root, index, activate, collect);
}

}  // namespace

void Com_Carrowin_Vexa_Core_AbstractViewsHolderWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The two values given to each Form stand in for the last two arguments when a script leaves
    // them out, so Init(root, 3) runs as Init(root, 3, true, true). The root and the index have no
    // default.
    ClassBinder<C>(L, "AbstractViewsHolder")
        .Overloads("Init", Form<&InitRect>(true, true), Form<&InitObject>(true, true))
        .Function<&C::CollectViews>("CollectViews")
        .Function<&C::MarkForRebuild>("MarkForRebuild")
        .Function<&C::ShiftIndex>("ShiftIndex")
        .Var<&C::root>("root")
        .Var<&C::ItemIndex, &C::SetItemIndex>("ItemIndex");
}

}  // namespace TesselFrameWork
