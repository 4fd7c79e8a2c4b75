// The loop list from scripts: the start callback, rows by template index and
// the overload error, rows made again from a first item and after a template
// change, the row handle, the proxy's rows and its pull-over
// callbacks with the scripts' done functions, and the scroll rectangle's
// relative position.
#include <string>

#include "BindingFixture.h"
#include "platform/binding/Convert.h"
#include "platform/device/DeviceFacts.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/loop/LoopListView2VexaProxy.h"

namespace TesselTest {
namespace {

using Engine::RectTransform;

// Builds a vertical loop list in a 300 by 500 view with 100-high row templates and hands the list,
// its proxy and the scroll rectangle to the scripts as globals. The list is not started here: a
// test first sets the callbacks it needs and then calls InitListView on the list or on the proxy.
class LoopListBindingsTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        canvas = RectTransform::CreateObject("Canvas");
        canvas->gameObject()->AddComponent<Engine::Canvas>();
        RectTransform* view = RectTransform::CreateObject("List", canvas);
        // With the pivots and the content's anchors at the top left, a content y of 0 lines up the
        // two top edges. A positive y moves the content up, so 150 puts its first 150 units above
        // the view.
        view->SetPivot({0, 1});
        view->SetSizeDelta({300, 500});
        rect = view->gameObject()->AddComponent<Quillmere::QuillmereRect>();
        rect->horizontal = false;
        container = RectTransform::CreateObject("Content", view);
        container->SetAnchorMin({0, 1});
        container->SetAnchorMax({0, 1});
        container->SetPivot({0, 1});
        rect->SetContent(container);
        list = view->gameObject()->AddComponent<Quillmere::LoopListView2>();
        // The indexes leave a gap at 1, so asking for template 2 has to find the second entry by
        // its mIndex and not by its place in the vector.
        for (int index : {0, 2}) {
            RectTransform* t = RectTransform::CreateObject("Row" + std::to_string(index), canvas);
            t->SetSizeDelta({300, 100});
            Quillmere::ItemPrefabConfData conf;
            conf.mItemPrefab = t->gameObject();
            conf.mIndex = index;
            list->mItemPrefabDataList.push_back(conf);
        }
        proxy = view->gameObject()->AddComponent<Quillmere::LoopListView2VexaProxy>();
        Global("list", list);
        Global("proxy", proxy);
        Global("rect", rect);
    }
    template <class T>
    void Global(const char* name, T* value) {
        // lua_setglobal pops the value just pushed, so the stack is left as it was found.
        Engine::Binding::PushObject(host.Lua()->L(), value);
        lua_setglobal(host.Lua()->L(), name);
    }
    // Borrowed pointers into the scene that SetUp builds; the fixture does not delete them.
    RectTransform* canvas = nullptr;
    RectTransform* container = nullptr;
    Quillmere::QuillmereRect* rect = nullptr;
    Quillmere::LoopListView2* list = nullptr;
    Quillmere::LoopListView2VexaProxy* proxy = nullptr;
};

TEST_F(LoopListBindingsTest, ScriptsStartTheListMakeRowsByTemplateIndexAndHoldRowHandles) {
    Run(R"(
        started = 0
        list.OnListViewStart = function(l) started = started + 1 end
        created, updates = 0, {}
        proxy.onCreateViewsHolder = function(h) created = created + 1 end
        proxy.onUpdateViewsHolder = function(a, b) updates[#updates + 1] = a.ItemIndex end
        proxy:InitListView(10)
    )");
    Step(2);
    EXPECT_EQ(Eval("started"), "1");
    // Seven rows of 100 cover 700 units: five fill the 500-high view and two lie beyond it. Each
    // was created once and updated once, in item order.
    EXPECT_EQ(Eval("created"), "7");
    EXPECT_EQ(Eval("table.concat(updates, ',')"), "0,1,2,3,4,5,6");
    EXPECT_EQ(Eval("list.ShownItemCount"), "7");
    EXPECT_EQ(Eval("list:NewListViewItem(2).ItemPrefabIndex"), "2");
    // An unknown template index gives the script nil, not an error; a second argument matches no
    // overload and does raise one.
    EXPECT_EQ(Eval("tostring(list:NewListViewItem(5))"), "nil");
    EXPECT_NE(ErrorOf("list:NewListViewItem(1, 2)")
                  .find("invalid arguments to method: Quillmere.LoopListView2.NewListViewItem"),
              std::string::npos);
    EXPECT_EQ(Eval("tostring(Quillmere.VexaItemViewHolderProxy.New().Item)"), "nil");
    EXPECT_EQ(Eval("Quillmere.VexaItemViewHolderProxy.New(list:GetShownItemByIndex(3)).ItemIndex"), "3");
    EXPECT_NE(ErrorOf("Quillmere.VexaItemViewHolderProxy.New(1, 2)")
                  .find("invalid arguments to ctor method: Quillmere.VexaItemViewHolderProxy.New"),
              std::string::npos);
    EXPECT_NE(ErrorOf("proxy:InitListView(1, 2, 3)")
                  .find("invalid arguments to method: Quillmere.LoopListView2VexaProxy.InitListView"),
              std::string::npos);
}

// Rows made again from a given first item keep the view where it was (after
// two items were added before the shown ones), or put that item at a given
// place; a changed template replaces every row made from the old one.
TEST_F(LoopListBindingsTest, ScriptsShowTheRowsAgainFromAFirstItemAndAfterATemplateChange) {
    Run(R"(
        list:InitListView(20, function(l, i) return l:NewListViewItem(0) end)
    )");
    container->SetAnchoredPosition({0, 150});  // item 0's top 150 above the viewport's
    Step();
    // Gives the height of an item's top edge above the viewport's top, negative when it is below.
    // An item that is not shown gives -1e9, which fails the comparison instead of following a null
    // pointer.
    auto topOf = [this](int itemIndex) {
        Quillmere::LoopListViewItem2* item = list->GetShownItemByItemIndex(itemIndex);
        return item ? list->GetItemCornerPosInViewPort(item, Quillmere::ItemCornerEnum::LeftTop).y : -1e9f;
    };
    EXPECT_NEAR(topOf(0), 150, 0.01);
    // Item 0 stood at 150, so item 2 takes that place and item 3 follows one row lower, at 150 -
    // 100 = 50.
    Run("list:SetListItemCount(22, false); list:RefreshAllShownItemWithFirstIndex(2)");
    EXPECT_NEAR(topOf(2), 150, 0.01);  // the old first item, now item 2, where it was
    EXPECT_NEAR(topOf(3), 50, 0.01);

    // Back at 0, container and viewport heights agree, so a row placed at y -100 shows at -100 and
    // the next one at -200.
    container->SetAnchoredPosition({0, 0});
    Run("list:RefreshAllShownItemWithFirstIndexAndPos(5, Engine.Vector3.New(0, -100, 0))");
    EXPECT_NEAR(topOf(5), -100, 0.01);  // a row at that place in the container shows it
    EXPECT_NEAR(topOf(6), -200, 0.01);
    EXPECT_NE(ErrorOf("list:RefreshAllShownItemWithFirstIndex()"), "");
    EXPECT_NE(ErrorOf("list:RefreshAllShownItemWithFirstIndexAndPos(1)"), "");

    Engine::Ref<Quillmere::LoopListViewItem2> old = list->GetShownItemByIndex(0);
    // The new template keeps the name Row0, since OnItemPrefabChanged picks the template by name.
    // The list's entry is swapped first, yet the old rows stay until a call gives that name.
    RectTransform* shorter = RectTransform::CreateObject("Row0", canvas);
    shorter->SetSizeDelta({300, 50});
    list->mItemPrefabDataList[0].mItemPrefab = shorter->gameObject();
    Run("list:OnItemPrefabChanged('Other')");  // no such template: nothing changes
    EXPECT_EQ(list->GetShownItemByIndex(0), old.Get());
    Run("list:OnItemPrefabChanged('Row0')");
    Step();
    EXPECT_EQ(old.Get(), nullptr);  // the old template's rows are gone
    // Without this check the loop below would pass on an empty list.
    ASSERT_GT(list->ShownItemCount(), 0);
    for (const auto& row : list->ShownItems())
        EXPECT_FLOAT_EQ(row->CachedRectTransform()->rect().height, 50);
    EXPECT_NE(ErrorOf("list:OnItemPrefabChanged()"), "");
}

TEST_F(LoopListBindingsTest, APullOverReachesTheScriptsAndTheirDoneFunctionsLeadOn) {
    // The done functions are kept as globals for the test to call later. last holds just the
    // newest continue call, while log keeps the order of the other callbacks.
    Run(R"(
        rect.elasticRange = 300
        proxy.enablePullToRefresh = true
        log = {}
        proxy.onPullOverBegin = function(d) log[#log + 1] = "begin " .. d end
        proxy.onPullOverContinue = function(d, distance, reached) last = {d, distance, reached} end
        proxy.onPullOverRelease = function(d, done) log[#log + 1] = "release " .. d; releaseDone = done end
        proxy.onPullOverEnd = function(d, done) log[#log + 1] = "end " .. d; endDone = done end
        proxy.onPullOverRecycle = function(d) log[#log + 1] = "recycle " .. d end
        proxy:InitListView(100)
    )");
    Step();
    Engine::EventSystems::PointerEventData e;
    e.position = {150, 1700};
    // Both components on the view get the drag events by hand. The loop then moves the content
    // itself, in 30 steps of 5 with a frame after each, so that the list sees the pull grow.
    rect->OnBeginDrag(e);
    list->OnBeginDrag(e);
    for (float at = 5; at <= 150; at += 5) {
        container->SetAnchoredPosition({0, -at});
        Step();
    }
    EXPECT_EQ(Eval("log[1]"), "begin -1");
    EXPECT_EQ(Eval("last[2]"), "140");
    EXPECT_EQ(Eval("tostring(last[3])"), "true");
    // 100 rows of 100 make the content 10000 high, 9500 more than the view. Pulled 150 past the
    // top, the position is 1 + 150 / 9500, about 1.0158, so it is not clamped to 1.
    EXPECT_NEAR(std::stod(Eval("rect.verticalRelativeNormalizedPosition")), 1 + 150.0 / 9500, 1e-4);
    rect->OnEndDrag(e);
    list->OnEndDrag(e);
    // No frame is stepped between these calls. Ending the drag has already called the release
    // callback, its done function calls the end callback, and that one's done function leads to
    // the recycle. In another order the script would call a global that is still nil.
    Run("releaseDone()");
    Run("endDone()");
    EXPECT_EQ(Eval("table.concat(log, ',')"), "begin -1,release -1,end -1,recycle -1");
    EXPECT_EQ(proxy->pullOverStatus(), Quillmere::PullOverStatus::None);
}

}  // namespace
}  // namespace TesselTest
