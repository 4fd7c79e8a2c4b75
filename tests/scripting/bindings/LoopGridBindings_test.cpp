// The loop grids and the loop list's further members from scripts: cells and
// items filled by script functions, the overload errors, the default
// arguments, the drag actions of each view, the records and the action
// over the shown rows.
#include <string>

#include "BindingFixture.h"
#include "platform/binding/Convert.h"
#include "platform/device/DeviceFacts.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/loop/LoopGridView.h"
#include "widgets/lists/loop/LoopListView2.h"
#include "widgets/lists/loop/LoopStaggeredGridView.h"

namespace TesselTest {
namespace {

using Engine::RectTransform;

// Builds each list in C++ and drives it from Lua. A test makes a view under the shared canvas,
// adds its item templates, publishes the view as a script global and lets a script initialise it;
// the results are then read both through Eval and on the C++ object. Templates have to be in the
// view's prefab list before the script's init call, because its callback asks for items by
// template name.
class LoopGridBindingsTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        canvas = RectTransform::CreateObject("Canvas");
        canvas->gameObject()->AddComponent<Engine::Canvas>();
    }
    // A 300 × 500 view with its scroll rectangle and content; `T` on it.
    template <class T>
    T* View(const char* name) {
        RectTransform* view = RectTransform::CreateObject(name, canvas);
        // With the pivot and the content anchors at the top left, rows run downwards from the
        // view's upper edge, which the expected positions below rely on.
        view->SetPivot({0, 1});
        view->SetSizeDelta({300, 500});
        auto* rect = view->gameObject()->AddComponent<Quillmere::QuillmereRect>();
        rect->horizontal = false;
        RectTransform* content = RectTransform::CreateObject("Content", view);
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 1});
        rect->SetContent(content);
        // The list component goes on last, when the object already carries its scroll rectangle
        // and content.
        return view->gameObject()->AddComponent<T>();
    }
    // The object's name matters: it is the string that the script callbacks pass to
    // NewListViewItem.
    Engine::GameObject* Template(const char* name, float w, float h) {
        RectTransform* t = RectTransform::CreateObject(name, canvas);
        t->SetSizeDelta({w, h});
        return t->gameObject();
    }
    template <class T>
    void Global(const char* name, T* value) {
        // PushObject leaves the value on top of the Lua stack and lua_setglobal pops it, so the
        // stack ends balanced.
        Engine::Binding::PushObject(host.Lua()->L(), value);
        lua_setglobal(host.Lua()->L(), name);
    }
    // Searches anywhere in the message, so a position put before the text does no harm. Code that
    // runs without an error gives an empty message and thus false.
    bool Raises(const std::string& code, const std::string& text) {
        return ErrorOf(code).find(text) != std::string::npos;
    }
    RectTransform* canvas = nullptr;
};

TEST_F(LoopGridBindingsTest, AGridFromScriptsFillsCellsByRowAndColumn) {
    auto* grid = View<Quillmere::LoopGridView>("Grid");
    grid->mItemPrefabDataList.push_back({Template("Cell", 100, 100), 0});
    Global("grid", grid);
    // Each call of the callback is logged as "index:row:column", and the cell is marked with ten
    // times its index so that later lookups can prove they found the right one.
    Run(R"(
        setting = Quillmere.LoopGridViewSettingParam.New()
        setting.mFixedRowOrColumnCount = 3
        asked = {}
        grid:InitGridView(20, function(g, index, row, column)
            asked[#asked + 1] = index .. ":" .. row .. ":" .. column
            local cell = g:NewListViewItem("Cell")
            cell.UserIntData1 = index * 10
            return cell
        end, setting)
    )");
    Step();
    // Five rows of 100 fill the 500 high view, and with three columns that makes 15 of the 20
    // cells.
    EXPECT_EQ(Eval("#asked"), "15");
    // Lua counts from 1, so the sixth entry is index 5: row 5 / 3 = 1, column 5 % 3 = 2.
    EXPECT_EQ(Eval("asked[6]"), "5:1:2");
    EXPECT_EQ(Eval("grid:GetShownItemByRowColumn(1, 2).UserIntData1"), "50");
    EXPECT_EQ(Eval("grid:GetShownItemByItemIndex(5).ParentGridView == grid"), "true");
    // Index 7 is row 2, column 1, as 2 * 3 + 1 = 7.
    EXPECT_EQ(Eval("grid:GetRowColumnByItemIndex(7).mColumn"), "1");
    // Row 6, column 2 would be index 6 * 3 + 2 = 20, one past the last cell, 19, and so gives -1.
    EXPECT_EQ(Eval("grid:GetItemIndexByRowColumn(6, 2)"), "-1");
    EXPECT_EQ(Eval("grid.ItemSize.x"), "100");
    Run("grid:MovePanelToItemByRowColumn(2, 0)");  // offsets 0 and 0
    // Row 2 starts below two rows of 100.
    EXPECT_EQ(grid->ScrollOffset(), (Engine::Vector2{0, 200}));
    Run(R"(
        local p = Engine.RectOffset.New()
        p.top = 30
        grid.Padding = p
    )");
    EXPECT_EQ(Eval("grid.Padding.top"), "30");
    // Row 1 now lies below the top padding and one row: 30 + 100.
    EXPECT_EQ(Eval("grid:GetItemAbsPos(1, 0).y"), "130");
    EXPECT_TRUE(
        Raises("grid:InitGridView(1)", "invalid arguments to method: Quillmere.LoopGridView.InitGridView"));
    // Five arguments are too many, as the single one above was too few; both fail with the same
    // message.
    EXPECT_TRUE(Raises("grid:InitGridView(1, nil, nil, nil, 5)",
                       "invalid arguments to method: Quillmere.LoopGridView.InitGridView"));
    // The callback has to be in place before the snap is finished. Row 1, column 1 is index 1 * 3
    // + 1 = 4.
    Run(R"(
        finished = nil
        grid.mOnSnapItemFinished = function(g, cell) finished = cell.ItemIndex end
        grid:SetSnapTargetItemRowColumn(1, 1)
        grid:FinishSnapImmediately()
    )");
    EXPECT_EQ(Eval("finished"), "4");
}

TEST_F(LoopGridBindingsTest, AStaggeredGridFromScriptsAndItsDragActionsTakeNoArguments) {
    auto* staggered = View<Quillmere::LoopStaggeredGridView>("Staggered");
    staggered->mItemPrefabDataList.push_back({Template("Item", 140, 120), 0, 0});
    auto* list = View<Quillmere::LoopListView2>("List");
    Global("view", staggered);
    Global("list", list);
    Run(R"(
        layout = Quillmere.GridViewLayoutParam.New()
        layout.mColumnOrRowCount = 2
        layout.mItemWidthOrHeight = 140
        view:InitListView(30, layout, function(v, index) return v:NewListViewItem("Item") end)
    )");
    Step();
    // Items of equal height alternate between the two columns: 0, 2, 4 go to group 0 and 1, 3, 5
    // to group 1. Item 3 is therefore the second entry, index 1, of group 1.
    EXPECT_EQ(Eval("view:GetItemIndexData(3).mGroupIndex"), "1");
    EXPECT_EQ(Eval("view:GetItemIndexData(3).mIndexInGroup"), "1");
    // 29 is a valid index among the 30 items, but it lies far below the 500 high view and has no
    // record yet after one frame.
    EXPECT_EQ(Eval("tostring(view:GetItemIndexData(29))"), "nil");
    EXPECT_EQ(Eval("view:GetItemGroupByIndex(0):GetItemIndex(1)"), "2");
    // Item 2 sits under item 0, which is 120 high; y grows upwards, so its top is negative.
    EXPECT_EQ(Eval("view:GetShownItemByItemIndex(2).TopY"), "-120");
    EXPECT_EQ(Eval("view.LayoutParam.mColumnOrRowCount"), "2");
    // The layout is missing and a function stands in its place, which no overload accepts.
    EXPECT_TRUE(Raises("view:InitListView(3, function() end)",
                       "invalid arguments to method: Quillmere.LoopStaggeredGridView.InitListView"));

    // select("#", ...) counts the arguments really passed, nils included, so the two callbacks
    // reveal how each view calls its action.
    Run(R"(
        calls = {}
        view.mOnBeginDragAction = function(...) calls[#calls + 1] = "staggered " .. select("#", ...) end
        list.mOnBeginDragAction = function(...) calls[#calls + 1] = "list " .. select("#", ...) end
    )");
    Engine::EventSystems::PointerEventData e;
    staggered->OnBeginDrag(e);
    list->OnBeginDrag(e);
    // The same event reaches both views, yet the staggered grid calls its action with nothing and
    // the list with one argument.
    EXPECT_EQ(Eval("table.concat(calls, ',')"), "staggered 0,list 1");
    EXPECT_EQ(Eval("view.mOnBeginDragAction ~= nil"), "true");
}

TEST_F(LoopGridBindingsTest, TheLoopListsFurtherMembersFromScripts) {
    auto* list = View<Quillmere::LoopListView2>("List");
    Quillmere::ItemPrefabConfData conf;
    conf.mItemPrefab = Template("Row", 300, 100);
    list->mItemPrefabDataList.push_back(conf);
    Global("list", list);
    Run(R"(
        param = Quillmere.LoopListViewInitParam.New()
        param.mDistanceForNew1 = 0
        list:InitListView(10, function(l, index) return l:NewListViewItem("Row") end, param)
    )");
    Step();
    EXPECT_EQ(Eval("list.ShownItemCount"), "5");  // no rows beyond the viewport
    EXPECT_EQ(Eval("list:GetItemPrefabConfData('Row').mIndex"), "0");
    // The list holds a single template, so index 4 is out of range and yields nil instead of an
    // error.
    EXPECT_EQ(Eval("tostring(list:GetItemPrefabConfDataByIndex(4))"), "nil");
    EXPECT_EQ(Eval("list.IsInited"), "true");
    // An enumeration read from a variable can be assigned back.
    Run("list.ArrangeType = list.ArrangeType");
    EXPECT_EQ(list->mArrangeType, Quillmere::ListItemArrangeType::TopToBottom);
    // A bare number is refused where the enumeration is expected, although the value read from the
    // property is accepted.
    EXPECT_NE(ErrorOf("list.ArrangeType = 2"), "");
    EXPECT_EQ(Eval("list.ItemList.Length"), "5");
    // The extra argument "row" is handed on to the function after each item.
    Run(R"(
        seen = {}
        list:DoActionForEachShownItem(function(item, tag) seen[#seen + 1] = tag .. item.ItemIndex end, "row")
    )");
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "row0,row1,row2,row3,row4");
    EXPECT_TRUE(Raises("list:DoActionForEachShownItem(nil, 1)", "action is nil"));
    // Index 9 is not on screen; of the shown rows 0 to 4 the last one is closest.
    EXPECT_EQ(Eval("list:GetShownItemNearestItemIndex(9).ItemIndex"), "4");
    // Row 1 spans 100 to 200 below the viewport's top, so the corner used when none is named is a
    // lower one.
    EXPECT_EQ(Eval("list:GetItemCornerPosInViewPort(list:GetShownItemByIndex(1)).y"), "-200");
    Run("list:SetSnapTargetItemIndex(1)");  // the move limit -1
    EXPECT_FLOAT_EQ(list->CurSnapData().mMoveMaxAbsVec, -1);
    // Finishing at once calls the callback without waiting for frames and leaves row 1 at the top
    // of the view, an offset of 100.
    Run(R"(
        snapped = nil
        list.mOnSnapItemFinished = function(l, item) snapped = item.ItemIndex end
        list:FinishSnapImmediately()
    )");
    EXPECT_EQ(Eval("snapped"), "1");
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 100);
    EXPECT_TRUE(Raises("list:InitListView(1, nil, nil, nil, 5)",
                       "invalid arguments to method: Quillmere.LoopListView2.InitListView"));
}

}  // namespace
}  // namespace TesselTest
