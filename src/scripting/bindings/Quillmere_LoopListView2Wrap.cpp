// Quillmere.LoopListView2: the loop list view: initialisation, rows by
// template index, a changed template, counts, shown rows (made again from a
// given first item), snapping and its start callback.
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/binding/AnyValue.h"
#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/ListEvents.h"
#include "scripting/bindings/LoopViewGlue.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/loop/LoopListView2.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::LoopListView2;
using Item = Quillmere::LoopListViewItem2;
using Provider = std::function<Item*(C*, int32_t)>;
using Recycle = std::function<void(Item*)>;

// Turns the script's row callback into the view's provider and passes the rest through. Scripts
// may leave out the last two arguments; Register then supplies a null param and an empty recycle
// callback.
void InitListView(C* c, int32_t count, Provider provider, Quillmere::LoopListViewInitParam* param,
                  Recycle recycle) {
    // Remains empty if the script gave no callback, so the view can tell that there is none; a
    // wrapper around an empty function would throw on its first call.
    C::ItemProvider p;
    if (provider)
        p = [provider = std::move(provider)](C* list, int index) { return provider(list, index); };
    // The recycle callback needs no wrapper, as it is handed on in the form it arrived, and it may
    // be empty.
    c->InitListView(count, std::move(p), param, std::move(recycle));
}
std::optional<Quillmere::ItemPrefabConfData> ConfByName(C* c, std::string name) {
    // Looks the template up in the view's list by name; the pointer leads into the view's data,
    // which is why it does not leave this function.
    const Quillmere::ItemPrefabConfData* conf = Quillmere::FindPrefabConf(c->mItemPrefabDataList, name);
    // A template that is not found gives an empty optional. A found one is copied, so the script's
    // value stays usable if the list changes, and editing it does not change the template.
    return conf ? std::optional(*conf) : std::nullopt;
}
std::optional<Quillmere::ItemPrefabConfData> ConfByIndex(C* c, int32_t index) {
    const Quillmere::ItemPrefabConfData* conf = c->GetItemPrefabConfDataByIndex(index);
    // Same rule as the lookup by name: a copy when the view returns an entry, an empty optional
    // when it returns null.
    return conf ? std::optional(*conf) : std::nullopt;
}
void OnItemPrefabChanged(C* c, std::string name) {
    c->OnItemPrefabChanged(name);
}
void RefreshWithFirstIndex(C* c, int32_t first) {
    // Takes only the new first item; the variant below also takes a position for it.
    c->RefreshAllShownItemWithFirstIndex(first);
}
void RefreshWithFirstIndexAndPos(C* c, int32_t first, Engine::Vector3 pos) {
    c->RefreshAllShownItemWithFirstIndexAndPos(first, pos);
}
void ResetListView(C* c, bool resetPos) {
    // Register gives resetPos the default true, so a bare call also resets the position.
    c->ResetListView(resetPos);
}
void ForEachShown(C* c, std::function<void(Item*, const Engine::Binding::AnyValue&)> action,
                  Engine::Binding::AnyValue param) {
    // Checked before the loop starts. Otherwise an empty action would fail only at the first shown
    // item, and pass unnoticed while nothing is shown.
    if (!action)
        throw std::invalid_argument("the action is nil");
    // Every shown item is passed along with the same param. The lambda holds action and param by
    // reference, so it must not be kept beyond this call.
    c->DoActionForEachShownItem([&](Item* item) { action(item, param); });
}
void UpdateListView(C* c, float recycle0, float recycle1, float new0, float new1) {
    // All four distances are required, the two for recycling first and the two for new rows after
    // them; since all are floats, a swapped pair would go unnoticed.
    c->UpdateListView(recycle0, recycle1, new0, new1);
}
Engine::Vector3 CornerPos(C* c, Item* item, Quillmere::ItemCornerEnum corner) {
    // A script may leave out the corner and gets LeftBottom.
    return c->GetItemCornerPosInViewPort(item, corner);
}
std::vector<Quillmere::ItemPrefabConfData> PrefabList(C* c) {
    // A fresh copy on each read, so changes to the returned list do not reach the view.
    return c->mItemPrefabDataList;
}
std::vector<Item*> ItemList(C* c) {
    std::vector<Item*> items;
    // Rows whose item is gone are skipped, so the result can be shorter than the view's own list
    // and later items move up: with the second of three rows gone, the third item comes second. A
    // position in this list is therefore not a reliable index for GetShownItemByIndex.
    for (const auto& row : c->ShownItems())
        if (Item* item = row.Get())
            items.push_back(item);
    return items;
}
Item* NewByIndex(C* c, int32_t index) {
    // The view has one method name for both an index and a template name; these two functions give
    // each form its own address, and Register joins them again under NewListViewItem with the
    // index form listed first.
    return c->NewListViewItem(static_cast<int>(index));
}
Item* NewByName(C* c, std::string name) {
    return c->NewListViewItem(name);
}
void SetListItemCount(C* c, int32_t count, bool resetPos) {
    // Scripts that leave out resetPos get true.
    c->SetListItemCount(count, resetPos);
}
void SetSnapTarget(C* c, int32_t index, float limit) {
    // The limit defaults to -1 and is passed on unchanged, so the view decides what that value
    // means.
    c->SetSnapTargetItemIndex(index, limit);
}
int32_t ShownItemCount(C* c) {
    // This and the small getters after it exist because SelfGet needs a function taking the
    // object. They ask the view on each read and store nothing.
    return c->ShownItemCount();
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
std::function<void(C*)> GetStart(C* c) {
    // Returns a copy of the stored function; calling it does not go through the view.
    return c->OnListViewStart;
}
void SetStart(C* c, std::function<void(C*)> f) {
    // There is a single start callback, so assigning a second one replaces the first.
    c->OnListViewStart = std::move(f);
}

}  // namespace

void Quillmere_LoopListView2Wrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using G = ListBindings::LoopViewGlue<C>;
    // Named so that the shared handler and fact helpers can add to it before the view's own
    // entries follow.
    ClassBinder<C, Engine::Component> b(L, "LoopListView2");
    G::AddHandlers(b);
    G::AddFacts(b);
    // Several script names lead to the same code: GetShownItemByIndex and
    // GetShownItemByIndexWithoutCheck, UpdateContentSize and RefreshContentSize, and IsInited and
    // ListViewInited. The name ending in WithoutCheck thus behaves exactly like the plain one. A
    // change to one of these methods reaches both of its names. Variables with nullptr as setter
    // are computed on reading; the fields bound with Var are stored directly, without a call into
    // the view.
    b.Function<&ConfByName>("GetItemPrefabConfData")
        .Function<&ConfByIndex>("GetItemPrefabConfDataByIndex")
        .Function<&OnItemPrefabChanged>("OnItemPrefabChanged")
        .Overloads("InitListView",
                   Form<&InitListView>(static_cast<Quillmere::LoopListViewInitParam*>(nullptr), Recycle()))
        .Overloads("ResetListView", Form<&ResetListView>(true))
        .Function<&C::GetShownItemNearestItemIndex>("GetShownItemNearestItemIndex")
        .Function<&C::GetShownItemByIndex>("GetShownItemByIndexWithoutCheck")
        .Function<&ForEachShown>("DoActionForEachShownItem")
        .Function<&C::OnItemSizeChanged>("OnItemSizeChanged")
        .Function<&C::FinishSnapImmediately>("FinishSnapImmediately")
        .Function<&C::UpdateContentSize>("RefreshContentSize")
        .Overloads("GetItemCornerPosInViewPort", Form<&CornerPos>(Quillmere::ItemCornerEnum::LeftBottom))
        .Function<&C::UpdateAllShownItemSnapData>("UpdateAllShownItemSnapData")
        .Function<&C::ForceSnapUpdateCheck>("ForceSnapUpdateCheck")
        .Function<&UpdateListView>("UpdateListView")
        .Var<&C::mOnBeginDragAction>("mOnBeginDragAction")
        .Var<&C::mOnDragingAction>("mOnDragingAction")
        .Var<&C::mOnEndDragAction>("mOnEndDragAction")
        .Var<&C::mOnSnapItemFinished>("mOnSnapItemFinished")
        .Var<&C::mOnSnapNearestChanged>("mOnSnapNearestChanged")
        .VarGlue("IsInited", &SelfGet<C, &ListViewInited>, nullptr)
        .VarGlue("ItemPrefabDataList", &SelfGet<C, &PrefabList>, nullptr)
        .VarGlue("ItemList", &SelfGet<C, &ItemList>, nullptr)
        .Var<&C::mSnapMoveDefaultMaxAbsVec>("SnapMoveDefaultMaxAbsVec")
        .Overloads("NewListViewItem", Form<&NewByIndex>(), Form<&NewByName>())
        .Overloads("SetListItemCount", Form<&SetListItemCount>(true))
        .Function<&C::RefreshAllShownItem>("RefreshAllShownItem")
        .Function<&RefreshWithFirstIndex>("RefreshAllShownItemWithFirstIndex")
        .Function<&RefreshWithFirstIndexAndPos>("RefreshAllShownItemWithFirstIndexAndPos")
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
        .VarGlue("IsVertList", &SelfGet<C, &IsVertList>, nullptr)
        .VarGlue("ViewPortSize", &SelfGet<C, &ViewPortSize>, nullptr)
        .VarGlue("ListViewInited", &SelfGet<C, &ListViewInited>, nullptr)
        .VarGlue("CurSnapNearestItemIndex", &SelfGet<C, &CurSnapNearestItemIndex>, nullptr)
        .Var<&C::mSupportScrollBar>("SupportScrollBar")
        .Var<&C::mItemSnapEnable>("ItemSnapEnable")
        .Var<&C::mArrangeType>("ArrangeType")
        .Var<&C::mAdaptiveScroll>("AdaptiveScroll")
        .VarGlue("OnListViewStart", &SelfGet<C, &GetStart>, &SelfSetOf<C, &SetStart>);
}

}  // namespace TesselFrameWork
