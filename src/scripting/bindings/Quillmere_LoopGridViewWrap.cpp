// Quillmere.LoopGridView: the loop-list package's grid view: initialisation
// with its settings, counts, cells by index or row and column, positions,
// the grid's settings, snapping and the drag actions.
#include <functional>
#include <vector>

#include "platform/binding/ClassBinder.h"
#include "scripting/bindings/LoopViewGlue.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/loop/LoopGridView.h"

namespace TesselFrameWork {

namespace {

using C = Quillmere::LoopGridView;
using Item = Quillmere::LoopGridViewItem;
using Fill = std::function<Item*(C*, int32_t, int32_t, int32_t)>;

// Adapts the script's fill callback to the view's provider type. Register supplies null for
// setting and init, so a script may call it with just a count and a callback.
void InitGridView(C* c, int32_t count, Fill fill, Quillmere::LoopGridViewSettingParam* setting,
                  Quillmere::LoopGridViewInitParam* init) {
    // Stays empty when no callback was given. Wrapping an empty one would hand the view a provider
    // that looks usable but throws when called.
    C::ItemProvider p;
    if (fill)
        p = [fill = std::move(fill)](C* view, int index, int row, int column) {
            // The view passes itself, then the item index, the row and the column, and what the
            // callback returns becomes the cell for that place.
            return fill(view, index, row, column);
        };
    // Both pointers are passed on as they came, null included.
    c->InitGridView(count, std::move(p), setting, init);
}
const Quillmere::GridViewItemPrefabConfData* GetItemPrefabConfData(C* c, std::string name) {
    // Hands on the view's own answer as a pointer, whereas PrefabList below copies the entries.
    return c->GetItemPrefabConfData(name);
}
Item* NewListViewItem(C* c, std::string name) {
    return c->NewListViewItem(name);
}
void SetListItemCount(C* c, int32_t count, bool resetPos) {
    // The wrapper exists so that Register can give resetPos a default: a script passing only a
    // count gets true.
    c->SetListItemCount(count, resetPos);
}
void MoveToIndex(C* c, int32_t index, float x, float y) {
    // The offsets default to 0 and 0, so a script may give the index alone.
    c->MovePanelToItemByIndex(index, x, y);
}
void MoveToRowColumn(C* c, int32_t row, int32_t column, float x, float y) {
    // Row comes before column, the same order the fill callback uses, and the offsets default to 0
    // here too.
    c->MovePanelToItemByRowColumn(row, column, x, y);
}
void SetPadding(C* c, Engine::RectOffset padding) {
    // Serves twice: as the SetPadding function and as the setter of the Padding variable, so both
    // routes take the same path through the view.
    c->SetPadding(padding);
}
Engine::RectOffset Padding(C* c) {
    // Returned by value, so a script that changes a field of what it read has changed a copy. The
    // whole padding has to be assigned back, which then goes through SetPadding.
    return c->mPadding;
}
void SetItemSize(C* c, Engine::Vector2 size) {
    // Used by the ItemSize variable only; the SetItemSize function is bound straight to the
    // method. Assigning and calling therefore have the same effect.
    c->SetItemSize(size);
}
void SetItemPadding(C* c, Engine::Vector2 padding) {
    // Setting goes through the view's method, while the getter below reads the field mItemPadding
    // directly. A setter that wrote the field would skip whatever the method does besides storing.
    c->SetItemPadding(padding);
}
Engine::Vector2 ItemSize(C* c) {
    return c->ItemSize();
}
Engine::Vector2 ItemPadding(C* c) {
    return c->mItemPadding;
}
Engine::Vector2 ItemSizeWithPadding(C* c) {
    // Registered without a setter, as scripts change it through ItemSize and ItemPadding.
    return c->ItemSizeWithPadding();
}
Quillmere::RowColumnPair CurSnapNearest(C* c) {
    // Gives the row and column as one pair by value, so a script keeps the pair it read even if
    // the snapped cell changes later.
    return c->CurSnapNearestItemRowColumn();
}
std::vector<Quillmere::GridViewItemPrefabConfData> PrefabList(C* c) {
    // Copies the whole list on each read. Adding to or removing from the result does not alter the
    // view's templates, and a script that needs several entries does better to read it once.
    return c->mItemPrefabDataList;
}

}  // namespace

void Quillmere_LoopGridViewWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    using Setting = Quillmere::LoopGridViewSettingParam;
    using Init = Quillmere::LoopGridViewInitParam;
    using G = ListBindings::LoopViewGlue<C>;
    // The binder gets a name here because the two shared helpers add their entries to it before
    // the chain below continues on the same object.
    ClassBinder<C, Engine::Component> b(L, "LoopGridView");
    G::AddHandlers(b);
    G::AddFacts(b);
    // The strings are what scripts call, including spellings such as VaildAndSetContainerPos and
    // mOnDragingAction, so correcting one would break its callers. Function binds a method or
    // wrapper with all arguments required; Overloads with a Form is used where trailing arguments
    // have defaults. The drag and snap callbacks are bound as plain fields, so assigning one
    // replaces the callback stored there.
    b.Function<&GetItemPrefabConfData>("GetItemPrefabConfData")
        .Overloads("InitGridView",
                   Form<&InitGridView>(static_cast<Setting*>(nullptr), static_cast<Init*>(nullptr)))
        .Overloads("SetListItemCount", Form<&SetListItemCount>(true))
        .Function<&NewListViewItem>("NewListViewItem")
        .Function<&C::RefreshItemByItemIndex>("RefreshItemByItemIndex")
        .Function<&C::RefreshItemByRowColumn>("RefreshItemByRowColumn")
        .Function<&C::ClearSnapData>("ClearSnapData")
        .Function<&C::SetSnapTargetItemRowColumn>("SetSnapTargetItemRowColumn")
        .Function<&C::ForceSnapUpdateCheck>("ForceSnapUpdateCheck")
        .Function<&C::ForceToCheckContentPos>("ForceToCheckContentPos")
        .Overloads("MovePanelToItemByIndex", Form<&MoveToIndex>(0.0f, 0.0f))
        .Overloads("MovePanelToItemByRowColumn", Form<&MoveToRowColumn>(0.0f, 0.0f))
        .Function<&C::RefreshAllShownItem>("RefreshAllShownItem")
        .Function<&C::GetItemIndexByRowColumn>("GetItemIndexByRowColumn")
        .Function<&C::GetRowColumnByItemIndex>("GetRowColumnByItemIndex")
        .Function<&C::GetItemAbsPos>("GetItemAbsPos")
        .Function<&C::GetItemPos>("GetItemPos")
        .Function<&C::GetShownItemByItemIndex>("GetShownItemByItemIndex")
        .Function<&C::GetShownItemByRowColumn>("GetShownItemByRowColumn")
        .Function<&C::UpdateAllGridSetting>("UpdateAllGridSetting")
        .Function<&C::SetGridFixedGroupCount>("SetGridFixedGroupCount")
        .Function<&C::SetItemSize>("SetItemSize")
        .Function<&C::SetItemPadding>("SetItemPadding")
        .Function<&SetPadding>("SetPadding")
        .Function<&C::UpdateContentSize>("UpdateContentSize")
        .Function<&C::VaildAndSetContainerPos>("VaildAndSetContainerPos")
        .Function<&C::ClearAllTmpRecycledItem>("ClearAllTmpRecycledItem")
        .Function<&C::RecycleAllItem>("RecycleAllItem")
        .Function<&C::UpdateGridViewContent>("UpdateGridViewContent")
        .Function<&C::UpdateStartEndPadding>("UpdateStartEndPadding")
        .Function<&C::UpdateItemSize>("UpdateItemSize")
        .Function<&C::UpdateColumnRowCount>("UpdateColumnRowCount")
        .Function<&C::FinishSnapImmediately>("FinishSnapImmediately")
        .Var<&C::mOnBeginDragAction>("mOnBeginDragAction")
        .Var<&C::mOnDragingAction>("mOnDragingAction")
        .Var<&C::mOnEndDragAction>("mOnEndDragAction")
        .Var<&C::mOnSnapItemFinished>("mOnSnapItemFinished")
        .Var<&C::mOnSnapNearestChanged>("mOnSnapNearestChanged")
        .Var<&C::mArrangeType>("ArrangeType")
        .VarGlue("ItemPrefabDataList", &SelfGet<C, &PrefabList>, nullptr)
        .Var<&C::mItemSnapEnable>("ItemSnapEnable")
        .VarGlue("ItemSize", &SelfGet<C, &ItemSize>, &SelfSetOf<C, &SetItemSize>)
        .VarGlue("ItemPadding", &SelfGet<C, &ItemPadding>, &SelfSetOf<C, &SetItemPadding>)
        .VarGlue("ItemSizeWithPadding", &SelfGet<C, &ItemSizeWithPadding>, nullptr)
        .VarGlue("Padding", &SelfGet<C, &Padding>, &SelfSetOf<C, &SetPadding>)
        .VarGlue("CurSnapNearestItemRowColumn", &SelfGet<C, &CurSnapNearest>, nullptr);
}

}  // namespace TesselFrameWork
