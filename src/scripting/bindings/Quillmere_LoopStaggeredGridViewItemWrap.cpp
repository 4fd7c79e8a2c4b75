// Quillmere.LoopStaggeredGridViewItem: the component on every item of a
// staggered loop grid.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/loop/LoopStaggeredGridView.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::LoopStaggeredGridViewItem;

// Makes a staggered grid item available to Lua as a set of properties, with no methods bound.
// Values that the component computes or guards behind accessors go through the adapters up to
// Register, while its public data members are bound directly by member pointer. Both kinds meet in
// one ClassBinder chain, where an adapter without a setter partner is paired with nullptr.
Engine::RectTransform* CachedRectTransform(C* c) {
    return c->CachedRectTransform();
}
float TopY(C* c) {
    return c->TopY();
}
float BottomY(C* c) {
    return c->BottomY();
}
float LeftX(C* c) {
    return c->LeftX();
}
float RightX(C* c) {
    return c->RightX();
}
float ItemSize(C* c) {
    return c->ItemSize();
}
float ItemSizeWithPadding(C* c) {
    return c->ItemSizeWithPadding();
}

}  // namespace

void Quillmere_LoopStaggeredGridViewItemWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // ItemIndex, ItemPrefabName and ParentListView are data members on this class and are bound
    // directly, whereas LoopListViewItem2 reaches its own through accessors. The four edges, the
    // two sizes and the cached transform have a getter and no setter, so a script reads them but
    // moves or resizes the item by other means. UserObjectData and ExtraPadding have no
    // counterpart in the list row's binding.
    ClassBinder<C, Engine::Component>(L, "LoopStaggeredGridViewItem")
        .Var<&C::UserObjectData>("UserObjectData")
        .Var<&C::UserIntData1>("UserIntData1")
        .Var<&C::UserIntData2>("UserIntData2")
        .Var<&C::UserStringData1>("UserStringData1")
        .Var<&C::UserStringData2>("UserStringData2")
        .Var<&C::mDistanceWithViewPortSnapCenter>("DistanceWithViewPortSnapCenter")
        .Var<&C::mStartPosOffset>("StartPosOffset")
        .Var<&C::mItemCreatedCheckFrameCount>("ItemCreatedCheckFrameCount")
        .Var<&C::mPadding>("Padding")
        .Var<&C::mExtraPadding>("ExtraPadding")
        .VarGlue("CachedRectTransform", &SelfGet<C, &CachedRectTransform>, nullptr)
        .Var<&C::mItemPrefabName>("ItemPrefabName")
        .Var<&C::mItemIndexInGroup>("ItemIndexInGroup")
        .Var<&C::mItemIndex>("ItemIndex")
        .Var<&C::mItemId>("ItemId")
        .Var<&C::mIsInitHandlerCalled>("IsInitHandlerCalled")
        .Var<&C::mParentListView>("ParentListView")
        .VarGlue("TopY", &SelfGet<C, &TopY>, nullptr)
        .VarGlue("BottomY", &SelfGet<C, &BottomY>, nullptr)
        .VarGlue("LeftX", &SelfGet<C, &LeftX>, nullptr)
        .VarGlue("RightX", &SelfGet<C, &RightX>, nullptr)
        .VarGlue("ItemSize", &SelfGet<C, &ItemSize>, nullptr)
        .VarGlue("ItemSizeWithPadding", &SelfGet<C, &ItemSizeWithPadding>, nullptr);
}

}  // namespace TesselFrameWork
