// Quillmere.LoopStaggeredGridView: the loop-list package's staggered grid:
// initialisation with its layout, counts, items and their groups, passes,
// positions and the drag actions (called without arguments).
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/LoopViewGlue.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/loop/LoopStaggeredGridView.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::LoopStaggeredGridView;
using Item = Quillmere::LoopStaggeredGridViewItem;
using Layout = Quillmere::GridViewLayoutParam;
using Init = Quillmere::StaggeredGridViewInitParam;
using Fill = std::function<Item*(C*, int32_t)>;

// Binds the staggered grid view to Lua, adapting the calls whose C++ form does not suit a script.
// Pointers that must not be nil are checked and turned into references, script callbacks are
// wrapped as item providers, and internal records are handed out as copies. Register first lets
// the shared LoopViewGlue add its members and then chains the grid's own onto the same binder. A
// script normally calls InitListView with a layout before using the items, and
// ResetGridViewLayoutParam to change that layout later.
const Layout& NeedLayout(Layout* layout) {
    if (!layout)
        throw std::invalid_argument("GridViewLayoutParam is nil");
    return *layout;
}
// The layout is required and the init record is optional: a null init goes to the view as it is. A
// nil layout throws while the arguments are being built, so the view's InitListView is not entered
// and the grid keeps its state.
void InitListView(C* c, int32_t count, Layout* layout, Fill fill, Init* init) {
    C::ItemProvider p;
    // An empty callback must leave p empty. Wrapping it regardless would produce a provider that
    // tests as set but throws std::bad_function_call on its first use. The lambda owns the moved
    // callback, so it lives as long as the provider does.
    if (fill)
        p = [fill = std::move(fill)](C* view, int index) { return fill(view, index); };
    c->InitListView(count, NeedLayout(layout), std::move(p), init);
}
// Uses the same nil check as InitListView, so a missing layout throws before the view is touched.
void ResetLayout(C* c, int32_t count, Layout* layout) {
    c->ResetGridViewLayoutParam(count, NeedLayout(layout));
}
std::shared_ptr<Quillmere::StaggeredGridItemGroup> GetItemGroupByIndex(C* c, int32_t index) {
    const Quillmere::StaggeredGridItemGroup* group = c->GetItemGroupByIndex(index);
    // The copy gives the script a group with its own lifetime, independent of the view's storage.
    // An index for which the view returns null gives a null pointer instead of an empty group.
    return group ? std::make_shared<Quillmere::StaggeredGridItemGroup>(*group) : nullptr;
}
// Unlike the group lookup, this returns the view's own pointer without a copy, so the record
// belongs to the view and not to the caller.
const Quillmere::StaggeredGridItemPrefabConfData* GetItemPrefabConfData(C* c, std::string name) {
    return c->GetItemPrefabConfData(name);
}
Item* NewListViewItem(C* c, std::string name) {
    return c->NewListViewItem(name);
}
void SetListItemCount(C* c, int32_t count, bool resetPos) {
    c->SetListItemCount(count, resetPos);
}
void ResetListView(C* c, bool resetPos) {
    c->ResetListView(resetPos);
}
// The optional lets an index without data reach the script as no value, so callers need to test
// the result before reading its fields.
std::optional<Quillmere::ItemIndexData> GetItemIndexData(C* c, int32_t index) {
    return c->GetItemIndexData(index);
}
// Returning by value copies the vector: adding or removing entries in the result does not alter
// the view's mItemPrefabDataList.
std::vector<Quillmere::StaggeredGridItemPrefabConfData> PrefabList(C* c) {
    return c->mItemPrefabDataList;
}
int32_t CheckFrameCount(C* c) {
    return c->ListUpdateCheckFrameCount();
}
bool IsVertList(C* c) {
    return c->IsVertList();
}
// Allocates a new copy on each read. Two reads give two separate objects, and writing a field on
// one does not change the layout of the view.
std::shared_ptr<Layout> LayoutParam(C* c) {
    return std::make_shared<Layout>(c->LayoutParam());
}
bool IsInited(C* c) {
    return c->IsInited();
}
float ViewPortSize(C* c) {
    return c->ViewPortSize();
}
int32_t CreatedCount(C* c) {
    return c->CurMaxCreatedItemIndexCount();
}

}  // namespace

void Quillmere_LoopStaggeredGridViewWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using G = ListBindings::LoopViewGlue<C>;
    // The binder is a named variable here because the two glue calls take it by reference; the
    // chain below then continues on the same object.
    ClassBinder<C, Engine::Component> b(L, "LoopStaggeredGridView");
    G::AddHandlers(b);
    G::AddFacts(b);
    // Values given to Form stand in for trailing arguments that a script leaves out: init becomes
    // null, and resetPos becomes true for SetListItemCount and ResetListView. The cast gives the
    // null default the type Init*, which a bare nullptr would not have. Members bound as &C:: need
    // no adapter, as their own signatures already suit a script.
    b.Function<&GetItemGroupByIndex>("GetItemGroupByIndex")
        .Function<&GetItemPrefabConfData>("GetItemPrefabConfData")
        .Overloads("InitListView", Form<&InitListView>(static_cast<Init*>(nullptr)))
        .Function<&ResetLayout>("ResetGridViewLayoutParam")
        .Function<&NewListViewItem>("NewListViewItem")
        .Overloads("SetListItemCount", Form<&SetListItemCount>(true))
        .Function<&C::MovePanelToItemIndex>("MovePanelToItemIndex")
        .Function<&C::GetShownItemByItemIndex>("GetShownItemByItemIndex")
        .Function<&C::RefreshAllShownItem>("RefreshAllShownItem")
        .Function<&C::OnItemSizeChanged>("OnItemSizeChanged")
        .Function<&C::RefreshItemByItemIndex>("RefreshItemByItemIndex")
        .Overloads("ResetListView", Form<&ResetListView>(true))
        .Function<&C::RecycleAllItem>("RecycleAllItem")
        .Function<&C::RecycleItemTmp>("RecycleItemTmp")
        .Function<&C::ClearAllTmpRecycledItem>("ClearAllTmpRecycledItem")
        .Function<&GetItemIndexData>("GetItemIndexData")
        .Function<&C::UpdateAllGroupShownItemsPos>("UpdateAllGroupShownItemsPos")
        .Function<&C::GetItemAbsPosByItemIndex>("GetItemAbsPosByItemIndex")
        .Function<&C::GetNewItemByGroupAndIndex>("GetNewItemByGroupAndIndex")
        .Function<&C::UpdateListViewWithDefault>("UpdateListViewWithDefault")
        .Function<&C::UpdateListView>("UpdateListView")
        .Function<&C::GetContentSize>("GetContentSize")
        .Function<&C::UpdateContentSize>("UpdateContentSize")
        .Var<&C::mOnBeginDragAction>("mOnBeginDragAction")
        .Var<&C::mOnDragingAction>("mOnDragingAction")
        .Var<&C::mOnEndDragAction>("mOnEndDragAction")
        .Var<&C::mArrangeType>("ArrangeType")
        .VarGlue("ItemPrefabDataList", &SelfGet<C, &PrefabList>, nullptr)
        .VarGlue("ListUpdateCheckFrameCount", &SelfGet<C, &CheckFrameCount>, nullptr)
        .VarGlue("IsVertList", &SelfGet<C, &IsVertList>, nullptr)
        .VarGlue("LayoutParam", &SelfGet<C, &LayoutParam>, nullptr)
        .VarGlue("IsInited", &SelfGet<C, &IsInited>, nullptr)
        .VarGlue("ViewPortSize", &SelfGet<C, &ViewPortSize>, nullptr)
        .VarGlue("CurMaxCreatedItemIndexCount", &SelfGet<C, &CreatedCount>, nullptr);
}

}  // namespace TesselFrameWork
