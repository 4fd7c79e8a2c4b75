// Quillmere.VexaItemViewHolderProxy: the row handle a loop-list proxy hands
// to scripts (a value: each pass is a copy).
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/loop/LoopListView2VexaProxy.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::VexaItemViewHolderProxy;

// Gives Lua a small handle around a list row, created empty or with a row already in it. Both
// factories return the handle by value, and the property adapters either swap the row it refers to
// or ask the handle for facts about that row. Register ties the factories and adapters to the
// script class.
C NewEmpty() {
    return C();
}
C NewWith(Quillmere::LoopListViewItem2* item) {
    return C(item);
}
Quillmere::LoopListViewItem2* GetItem(C* c) {
    // Item is a wrapper and not a raw pointer, so Get unwraps it for the binding; SetItem relies
    // on the wrapper's assignment from a pointer.
    return c->Item.Get();
}
void SetItem(C* c, Quillmere::LoopListViewItem2* item) {
    c->Item = item;
}
int32_t InView(C* c) {
    return c->itemIndexInView();
}
Engine::RectTransform* Root(C* c) {
    return c->root();
}
int32_t ItemIndex(C* c) {
    return c->ItemIndex();
}
int32_t PrefabIndex(C* c) {
    return c->prefabIndex();
}

}  // namespace

void Quillmere_VexaItemViewHolderProxyWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The two forms differ in argument count, none or one row, which tells them apart. Item alone
    // has a setter; the index, root and prefab values follow from the handle.
    ClassBinder<C>(L, "VexaItemViewHolderProxy")
        .Constructors(Form<&NewEmpty>(), Form<&NewWith>())
        .VarGlue("Item", &SelfGet<C, &GetItem>, &SelfSetOf<C, &SetItem>)
        .VarGlue("itemIndexInView", &SelfGet<C, &InView>, nullptr)
        .VarGlue("root", &SelfGet<C, &Root>, nullptr)
        .VarGlue("ItemIndex", &SelfGet<C, &ItemIndex>, nullptr)
        .VarGlue("prefabIndex", &SelfGet<C, &PrefabIndex>, nullptr);
}

}  // namespace TesselFrameWork
