// Quillmere.LoopListViewItem2: the component on every row of a loop list.
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/loop/LoopListView2.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::LoopListViewItem2;

// Makes a list row component readable and partly writable from Lua. The functions up to Register
// turn its accessor methods into free functions that take the object first, so that SelfGet and
// SelfSetOf can receive their addresses as template arguments. Register hands those adapters,
// together with direct member pointers, to one ClassBinder chain. Script access therefore runs
// either through an accessor of the component or straight to a data member.
int32_t ItemIndex(C* c) {
    return c->ItemIndex();
}
void SetItemIndex(C* c, int32_t i) {
    c->SetItemIndex(i);
}
Quillmere::LoopListView2* ParentListView(C* c) {
    return c->ParentListView();
}
Engine::RectTransform* CachedRectTransform(C* c) {
    return c->CachedRectTransform();
}
int32_t ItemPrefabIndex(C* c) {
    return c->ItemPrefabIndex();
}
std::string ItemPrefabName(C* c) {
    return c->ItemPrefabName();
}

}  // namespace

void Quillmere_LoopListViewItem2Wrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // ItemIndex is the one accessor-backed property with a setter; the others pass nullptr in the
    // setter's place. Script names drop the m prefix, so mItemId is reached as ItemId.
    ClassBinder<C, Engine::Component>(L, "LoopListViewItem2")
        .VarGlue("ItemIndex", &SelfGet<C, &ItemIndex>, &SelfSetOf<C, &SetItemIndex>)
        .Var<&C::mItemId>("ItemId")
        .VarGlue("ParentListView", &SelfGet<C, &ParentListView>, nullptr)
        .Var<&C::mIsInitHandlerCalled>("IsInitHandlerCalled")
        .VarGlue("ItemPrefabName", &SelfGet<C, &ItemPrefabName>, nullptr)
        .VarGlue("ItemPrefabIndex", &SelfGet<C, &ItemPrefabIndex>, nullptr)
        .VarGlue("CachedRectTransform", &SelfGet<C, &CachedRectTransform>, nullptr)
        .Var<&C::mPadding>("Padding")
        .Var<&C::mDistanceWithViewPortSnapCenter>("DistanceWithViewPortSnapCenter")
        .Var<&C::mItemCreatedCheckFrameCount>("ItemCreatedCheckFrameCount")
        .Var<&C::mStartPosOffset>("StartPosOffset")
        .Var<&C::UserIntData1>("UserIntData1")
        .Var<&C::UserIntData2>("UserIntData2")
        .Var<&C::UserStringData1>("UserStringData1")
        .Var<&C::UserStringData2>("UserStringData2");
}

}  // namespace TesselFrameWork
