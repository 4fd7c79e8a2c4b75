// Quillmere.LoopListView2: the loop list view: initialisation, rows by
// template index, counts, shown rows, snapping and its start callback.
#include <functional>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "widgets/lists/loop/LoopListView2.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::LoopListView2;
using Item = Quillmere::LoopListViewItem2;
using Provider = std::function<Item*(C*, int32_t)>;
using Recycle = std::function<void(Item*)>;

void InitListView(C* c, int32_t count, Provider provider, Recycle recycle) {
    C::ItemProvider p;
    if (provider)
        p = [provider = std::move(provider)](C* list, int index) { return provider(list, index); };
    c->InitListView(count, std::move(p), nullptr, std::move(recycle));
}
Item* NewByIndex(C* c, int32_t index) {
    return c->NewListViewItem(static_cast<int>(index));
}
Item* NewByName(C* c, std::string name) {
    return c->NewListViewItem(name);
}
void SetListItemCount(C* c, int32_t count, bool resetPos) {
    c->SetListItemCount(count, resetPos);
}
void SetSnapTarget(C* c, int32_t index, float limit) {
    c->SetSnapTargetItemIndex(index, limit);
}
int32_t ShownItemCount(C* c) {
    return c->ShownItemCount();
}
int32_t ItemTotalCount(C* c) {
    return c->ItemTotalCount();
}
bool IsVertList(C* c) {
    return c->IsVertList();
}
float ViewPortSize(C* c) {
    return c->ViewPortSize();
}
bool ListViewInited(C* c) {
    return c->ListViewInited();
}
int32_t CurSnapNearestItemIndex(C* c) {
    return c->CurSnapNearestItemIndex();
}
Engine::RectTransform* ContainerTrans(C* c) {
    return c->ContainerTrans();
}
Quillmere::QuillmereRect* ScrollRect(C* c) {
    return c->ScrollRect();
}
std::function<void(C*)> GetStart(C* c) {
    return c->OnListViewStart;
}
void SetStart(C* c, std::function<void(C*)> f) {
    c->OnListViewStart = std::move(f);
}

}  // namespace

void Quillmere_LoopListView2Wrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    ClassBinder<C, Engine::Component>(L, "LoopListView2")
        .Overloads("InitListView", Form<&InitListView>(Recycle()))
        .Overloads("NewListViewItem", Form<&NewByIndex>(), Form<&NewByName>())
        .Overloads("SetListItemCount", Form<&SetListItemCount>(true))
        .Function<&C::RefreshAllShownItem>("RefreshAllShownItem")
        .Function<&C::RefreshItemByItemIndex>("RefreshItemByItemIndex")
        .Function<&C::MovePanelToItemIndex>("MovePanelToItemIndex")
        .Function<&C::GetShownItemByIndex>("GetShownItemByIndex")
        .Function<&C::GetShownItemByItemIndex>("GetShownItemByItemIndex")
        .Function<&C::GetIndexInShownItemList>("GetIndexInShownItemList")
        .Function<&C::UpdateContentSize>("UpdateContentSize")
        .Function<&C::UpdateAllShownItemsPos>("UpdateAllShownItemsPos")
        .Overloads("SetSnapTargetItemIndex", Form<&SetSnapTarget>(-1.0f))
        .Function<&C::ClearSnapData>("ClearSnapData")
        .VarGlue("ShownItemCount", &SelfGet<C, &ShownItemCount>, nullptr)
        .VarGlue("ItemTotalCount", &SelfGet<C, &ItemTotalCount>, nullptr)
        .VarGlue("IsVertList", &SelfGet<C, &IsVertList>, nullptr)
        .VarGlue("ViewPortSize", &SelfGet<C, &ViewPortSize>, nullptr)
        .VarGlue("ListViewInited", &SelfGet<C, &ListViewInited>, nullptr)
        .VarGlue("CurSnapNearestItemIndex", &SelfGet<C, &CurSnapNearestItemIndex>, nullptr)
        .VarGlue("ContainerTrans", &SelfGet<C, &ContainerTrans>, nullptr)
        .VarGlue("ScrollRect", &SelfGet<C, &ScrollRect>, nullptr)
        .Var<&C::mSupportScrollBar>("SupportScrollBar")
        .Var<&C::mItemSnapEnable>("ItemSnapEnable")
        .Var<&C::mArrangeType>("ArrangeType")
        .Var<&C::mAdaptiveScroll>("AdaptiveScroll")
        .VarGlue("OnListViewStart", &SelfGet<C, &GetStart>, &SelfSetOf<C, &SetStart>);
}

}  // namespace TesselFrameWork
