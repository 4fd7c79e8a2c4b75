// Quillmere.LoopGridViewItem: the component on every cell of a loop grid.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/loop/LoopGridView.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::LoopGridViewItem;

// SelfGet takes a function that receives the object, so the method call is wrapped in one; each
// read from a script asks the item again.
Engine::RectTransform* CachedRectTransform(C* c) {
    return c->CachedRectTransform();
}

}  // namespace

void Quillmere_LoopGridViewItemWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // Most entries bind a field directly, and the script name drops the m prefix: mItemIndex is
    // read as ItemIndex. The string is what scripts depend on, so a field may be renamed in C++ as
    // long as its string stays. CachedRectTransform goes through the function above and has
    // nullptr in the setter's place, as it is computed by a method and has no field to assign.
    ClassBinder<C, Engine::Component>(L, "LoopGridViewItem")
        .Var<&C::UserObjectData>("UserObjectData")
        .Var<&C::UserIntData1>("UserIntData1")
        .Var<&C::UserIntData2>("UserIntData2")
        .Var<&C::UserStringData1>("UserStringData1")
        .Var<&C::UserStringData2>("UserStringData2")
        .Var<&C::mItemCreatedCheckFrameCount>("ItemCreatedCheckFrameCount")
        .VarGlue("CachedRectTransform", &SelfGet<C, &CachedRectTransform>, nullptr)
        .Var<&C::mItemPrefabName>("ItemPrefabName")
        .Var<&C::mRow>("Row")
        .Var<&C::mColumn>("Column")
        .Var<&C::mItemIndex>("ItemIndex")
        .Var<&C::mItemId>("ItemId")
        .Var<&C::mIsInitHandlerCalled>("IsInitHandlerCalled")
        .Var<&C::mParentGridView>("ParentGridView")
        .Var<&C::mPrevItem>("PrevItem")
        .Var<&C::mNextItem>("NextItem");
}

}  // namespace TesselFrameWork
