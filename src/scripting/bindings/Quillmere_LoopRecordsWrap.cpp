// The loop-list package's records that scripts pass through: the template
// configurations, a grid's row and column, a staggered item's place and group
// (copies: a group read stays as it was), and the initialisation and layout
// settings (made with New, their fields at the views' defaults).
#include "platform/binding/ClassBinder.h"
#include "platform/ui/LayoutMath.h"
#include "scripting/bindings/SelfVar.h"
#include "scripting/bindings/Wraps.h"
#include "scripting/registry/LoopListValues.h"
#include "widgets/lists/loop/LoopGridView.h"
#include "widgets/lists/loop/LoopListView2.h"
#include "widgets/lists/loop/LoopStaggeredGridView.h"

namespace TesselFrameWork {

namespace {

using namespace Quillmere;

// Registers the plain data records that loop lists, grids and staggered grids exchange with Lua.
// Nearly all of the work is a table of member pointers, with one ClassBinder chain for a record
// type. The item group is the exception: its count and item lookup are methods, so two adapters
// taking the group first stand in for them. Register keeps no state of its own besides what it
// adds to the Lua state it is given.
int32_t GroupItemCount(StaggeredGridItemGroup* g) {
    return g->ItemCount();
}
int32_t GroupItemIndex(StaggeredGridItemGroup* g, int32_t indexInGroup) {
    // The argument is a position inside the group, and the result is what the group stores there.
    // It is passed on unchecked, so the range handling is that of GetItemIndex itself.
    return g->GetItemIndex(indexInGroup);
}

}  // namespace

// The field names here keep their m prefix, unlike the item component bindings, which publish
// mPadding as Padding. Scripts depend on these strings, so renaming a C++ member must leave the
// quoted name alone.
void Quillmere_LoopRecordsWrap::Register(lua_State* L) {
    using namespace Engine::Binding;
    // The template record for the plain list is the widest of the three: it alone binds mIndex and
    // mStartPosOffset.
    ClassBinder<ItemPrefabConfData>(L, "ItemPrefabConfData")
        .ValueConstructor()
        .Var<&ItemPrefabConfData::mItemPrefab>("mItemPrefab")
        .Var<&ItemPrefabConfData::mIndex>("mIndex")
        .Var<&ItemPrefabConfData::mPadding>("mPadding")
        .Var<&ItemPrefabConfData::mInitCreateCount>("mInitCreateCount")
        .Var<&ItemPrefabConfData::mStartPosOffset>("mStartPosOffset");
    // A grid template carries neither padding nor an offset here; for grids the padding is bound
    // on LoopGridViewSettingParam instead.
    ClassBinder<GridViewItemPrefabConfData>(L, "GridViewItemPrefabConfData")
        .ValueConstructor()
        .Var<&GridViewItemPrefabConfData::mItemPrefab>("mItemPrefab")
        .Var<&GridViewItemPrefabConfData::mInitCreateCount>("mInitCreateCount");
    // The staggered grid's ItemPrefabDataList property returns a vector of these, and its
    // GetItemPrefabConfData returns a pointer to one, so this record has to be known to Lua for
    // both results to be usable.
    ClassBinder<StaggeredGridItemPrefabConfData>(L, "StaggeredGridItemPrefabConfData")
        .ValueConstructor()
        .Var<&StaggeredGridItemPrefabConfData::mItemPrefab>("mItemPrefab")
        .Var<&StaggeredGridItemPrefabConfData::mPadding>("mPadding")
        .Var<&StaggeredGridItemPrefabConfData::mInitCreateCount>("mInitCreateCount");
    // The setting records use Constructor with an empty argument list, so a script creates one
    // first and then assigns the fields it wants to differ from the defaults. Distances come in
    // pairs, recycle and new, numbered 0 and 1.
    ClassBinder<LoopListViewInitParam>(L, "LoopListViewInitParam")
        .Constructor<>()
        .Var<&LoopListViewInitParam::mDistanceForRecycle0>("mDistanceForRecycle0")
        .Var<&LoopListViewInitParam::mDistanceForNew0>("mDistanceForNew0")
        .Var<&LoopListViewInitParam::mDistanceForRecycle1>("mDistanceForRecycle1")
        .Var<&LoopListViewInitParam::mDistanceForNew1>("mDistanceForNew1")
        .Var<&LoopListViewInitParam::mSmoothDumpRate>("mSmoothDumpRate")
        .Var<&LoopListViewInitParam::mSnapFinishThreshold>("mSnapFinishThreshold")
        .Var<&LoopListViewInitParam::mSnapVecThreshold>("mSnapVecThreshold")
        .Var<&LoopListViewInitParam::mItemDefaultWithPaddingSize>("mItemDefaultWithPaddingSize");
    // Two members have similar names and are both bound: mItemPadding and mPadding. They are
    // separate fields, so setting one leaves the other as it was.
    ClassBinder<LoopGridViewSettingParam>(L, "LoopGridViewSettingParam")
        .Constructor<>()
        .Var<&LoopGridViewSettingParam::mItemSize>("mItemSize")
        .Var<&LoopGridViewSettingParam::mItemPadding>("mItemPadding")
        .Var<&LoopGridViewSettingParam::mPadding>("mPadding")
        .Var<&LoopGridViewSettingParam::mGridFixedType>("mGridFixedType")
        .Var<&LoopGridViewSettingParam::mFixedRowOrColumnCount>("mFixedRowOrColumnCount");
    // Holds just the smoothing and snap values; size, padding and the fixed row or column count
    // are in LoopGridViewSettingParam.
    ClassBinder<LoopGridViewInitParam>(L, "LoopGridViewInitParam")
        .Constructor<>()
        .Var<&LoopGridViewInitParam::mSmoothDumpRate>("mSmoothDumpRate")
        .Var<&LoopGridViewInitParam::mSnapFinishThreshold>("mSnapFinishThreshold")
        .Var<&LoopGridViewInitParam::mSnapVecThreshold>("mSnapVecThreshold");
    // Has the same four distances and default item size as LoopListViewInitParam, but no smoothing
    // or snap fields. InitListView of the staggered grid takes it as its optional last argument.
    ClassBinder<StaggeredGridViewInitParam>(L, "StaggeredGridViewInitParam")
        .Constructor<>()
        .Var<&StaggeredGridViewInitParam::mDistanceForRecycle0>("mDistanceForRecycle0")
        .Var<&StaggeredGridViewInitParam::mDistanceForNew0>("mDistanceForNew0")
        .Var<&StaggeredGridViewInitParam::mDistanceForRecycle1>("mDistanceForRecycle1")
        .Var<&StaggeredGridViewInitParam::mDistanceForNew1>("mDistanceForNew1")
        .Var<&StaggeredGridViewInitParam::mItemDefaultWithPaddingSize>("mItemDefaultWithPaddingSize");
    // The staggered grid needs this record both to initialise and to reset its layout, and a nil
    // one raises an error there. The view's LayoutParam property returns a copy, so a changed
    // field takes effect once the record is passed to ResetGridViewLayoutParam.
    ClassBinder<GridViewLayoutParam>(L, "GridViewLayoutParam")
        .Constructor<>()
        .Var<&GridViewLayoutParam::mColumnOrRowCount>("mColumnOrRowCount")
        .Var<&GridViewLayoutParam::mItemWidthOrHeight>("mItemWidthOrHeight")
        .Var<&GridViewLayoutParam::mPadding1>("mPadding1")
        .Var<&GridViewLayoutParam::mPadding2>("mPadding2")
        .Var<&GridViewLayoutParam::mCustomColumnOrRowOffsetArray>("mCustomColumnOrRowOffsetArray");
    ClassBinder<RowColumnPair>(L, "RowColumnPair")
        .ValueConstructor()
        .Var<&RowColumnPair::mRow>("mRow")
        .Var<&RowColumnPair::mColumn>("mColumn");
    // This is the result type of GetItemIndexData on the staggered grid, which maps a flat item
    // index to a group and a position in it. The two fields can then be used with
    // GetItemGroupByIndex and the group's GetItemIndex.
    ClassBinder<ItemIndexData>(L, "ItemIndexData")
        .ValueConstructor()
        .Var<&ItemIndexData::mGroupIndex>("mGroupIndex")
        .Var<&ItemIndexData::mIndexInGroup>("mIndexInGroup");
    // No constructor is listed, since a script obtains a group from GetItemGroupByIndex. That call
    // makes a heap copy, so ItemCount and GetItemIndex answer from the moment of the call; fetch
    // the group again after the grid has changed.
    ClassBinder<StaggeredGridItemGroup>(L, "StaggeredGridItemGroup")
        .Var<&StaggeredGridItemGroup::mGroupIndex>("mGroupIndex")
        .VarGlue("ItemCount", &SelfGet<StaggeredGridItemGroup, &GroupItemCount>, nullptr)
        .Function<&GroupItemIndex>("GetItemIndex");
}

}  // namespace TesselFrameWork
