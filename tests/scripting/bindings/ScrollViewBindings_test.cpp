// The framework's LoopScrollRect and the Kelvoro list adapter from scripts:
// the scroll view's defaults, layout members and rubber band, its UI
// behaviour base, its value-changed event, the handles that pass as the
// engine's scroll view, and the list adapter with its base's members, its
// count change and its model store.
#include <cmath>
#include <string>

#include "BindingFixture.h"
#include "platform/binding/ClassInfo.h"
#include "platform/binding/Convert.h"
#include "platform/binding/Runtime.h"
#include "platform/device/DeviceFacts.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/LoopScrollRect.h"
#include "widgets/lists/kelvoro/ListAdapter.h"
#include "widgets/lists/loop/QuillmereRect.h"

namespace TesselTest {
namespace {

using Engine::RectTransform;

class ScrollViewBindingsTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        canvas = RectTransform::CreateObject("Canvas");
        canvas->gameObject()->AddComponent<Engine::Canvas>();
    }
    template <class T>
    void Global(const char* name, T* value) {
        Engine::Binding::PushObject(host.Lua()->L(), value);
        lua_setglobal(host.Lua()->L(), name);
    }
    bool Raises(const std::string& code, const std::string& text) {
        return ErrorOf(code).find(text) != std::string::npos;
    }
    // A framework scroll view 300 × 500 under the canvas, its viewport's top
    // left at the pivot, with a content `length` high hung from the top.
    TesselFrameWork::LoopScrollRect* ScrollView(float length, RectTransform*& content) {
        RectTransform* view = RectTransform::CreateObject("Scroll", canvas);
        view->SetPivot({0, 1});
        view->SetSizeDelta({300, 500});
        auto* scroll = view->gameObject()->AddComponent<TesselFrameWork::LoopScrollRect>();
        content = RectTransform::CreateObject("Content", view);
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({300, length});
        return scroll;
    }
    RectTransform* canvas = nullptr;
};

TEST_F(ScrollViewBindingsTest, TheFrameworksLoopScrollRectFromScripts) {
    RectTransform* content = nullptr;
    auto* scroll = ScrollView(500, content);  // as long as the viewport: any drag goes past an edge
    Global("scroll", scroll);
    Global("content", content);
    Run("scroll.content = content");
    EXPECT_EQ(scroll->content(), content);
    EXPECT_NEAR(std::stod(Eval("scroll.elasticity")), 0.1, 1e-6);
    EXPECT_EQ(Eval("scroll.scrollSensitivity"), "1");
    EXPECT_NEAR(std::stod(Eval("scroll.decelerationRate")), 0.135, 1e-6);
    EXPECT_EQ(Eval("scroll.movementType == scroll.movementType"), "true");
    Run("scroll.movementType = scroll.movementType");
    EXPECT_NE(ErrorOf("scroll.movementType = 1"), "");
    for (const char* name : {"minWidth", "preferredWidth", "flexibleWidth", "minHeight", "preferredHeight",
                             "flexibleHeight", "layoutPriority"}) {
        EXPECT_EQ(Eval(std::string("scroll.") + name), "-1") << name;
        EXPECT_TRUE(Raises(std::string("scroll.") + name + " = 3", "read-only")) << name;
    }
    Run("scroll:LayoutComplete(); scroll:GraphicUpdateComplete(); scroll:CalculateLayoutInputVertical()");
    EXPECT_EQ(Eval("scroll:IsActive()"), "true");
    Step(120);  // settled
    const float rest = content->anchoredPosition().y;

    // Pulled 100 past its top in a 500 high viewport: the rubber band shows about 49.5.
    Engine::EventSystems::PointerEventData e;
    e.position = {600, 900};
    Global("e", &e);
    Run("scroll:OnBeginDrag(e)");
    e.position = {600, 800};
    Run("scroll:OnDrag(e)");
    EXPECT_NEAR(std::fabs(content->anchoredPosition().y - rest), 49.55f, 0.05f) << rest;
    // The secondary button does not end the drag.
    e.button = Engine::EventSystems::PointerEventData::InputButton::Right;
    Run("scroll:OnEndDrag(e)");
    EXPECT_TRUE(scroll->dragging());
    e.button = Engine::EventSystems::PointerEventData::InputButton::Left;
    Run("scroll:OnEndDrag(e)");
    EXPECT_FALSE(scroll->dragging());
    Step(120);
    EXPECT_NEAR(content->anchoredPosition().y, rest, 0.5f);  // sprung back to the edge
    scroll->SetVelocity({0, 800});
    Run("scroll:StopMovement()");
    EXPECT_EQ(Eval("scroll.velocity.y"), "0");
    // Members of one form take their exact count.
    for (const char* call :
         {"scroll:StopMovement(1)", "scroll:IsActive(true)", "scroll:OnDrag(e, e)", "scroll.StopMovement()"})
        EXPECT_NE(ErrorOf(call), "") << call;
}

// The scroll views (the engine's and both of the framework's) stand on the
// event system's UI behaviour record, itself on the behaviour's, so scripts
// reach `enabled` through it.
TEST_F(ScrollViewBindingsTest, TheFrameworksScrollViewsStandOnTheUIBehaviourBase) {
    lua_State* L = host.Lua()->L();
    auto baseOf = [L](const std::type_info& type) -> std::string {
        const auto* cls = Engine::Binding::Runtime::LookupClass(L, Engine::Binding::KeyOf(type));
        return cls && cls->base ? cls->base->fullName : "";
    };
    EXPECT_EQ(baseOf(typeid(Quillmere::QuillmereRect)), "Engine.EventSystems.UIBehaviour");
    EXPECT_EQ(baseOf(typeid(TesselFrameWork::LoopScrollRect)), "Engine.EventSystems.UIBehaviour");
    EXPECT_EQ(baseOf(typeid(Engine::UI::ScrollRect)), "Engine.EventSystems.UIBehaviour");
    EXPECT_EQ(baseOf(typeid(Engine::EventSystems::UIBehaviour)), "Engine.Behaviour");
    auto* rect =
        RectTransform::CreateObject("Loop", canvas)->gameObject()->AddComponent<Quillmere::QuillmereRect>();
    Global("rect", rect);
    Run("rect.enabled = false");
    EXPECT_FALSE(rect->Enabled());
    EXPECT_EQ(Eval("rect.isActiveAndEnabled"), "false");
    // The layout members of the engine's scroll view are the package rect's too.
    EXPECT_EQ(Eval("rect.layoutPriority"), "-1");
    Run("rect:LayoutComplete(); rect:SetLayoutVertical()");
}

// The value-changed event from scripts: listeners join, leave one by one or
// all at once (a persistent one stays), invoking and moving the content reach
// them, an assignment takes another event's listeners, and a script that
// keeps the event after its view is destroyed still holds live memory.
TEST_F(ScrollViewBindingsTest, ScriptsListenToTheValueChangedEvent) {
    RectTransform* content = nullptr;
    auto* scroll = ScrollView(1500, content);
    scroll->SetContent(content);
    int persistent = 0;
    scroll->onValueChanged().AddPersistentListener([&](Engine::Vector2) { ++persistent; });
    auto* other = RectTransform::CreateObject("Other", canvas)
                      ->gameObject()
                      ->AddComponent<TesselFrameWork::LoopScrollRect>();
    Global("scroll", scroll);
    Global("other", other);
    Step(2);
    persistent = 0;  // the first frames moved the bounds
    Run(R"(
        seen = {}
        f = function(v) seen[#seen + 1] = v.y end
        g = function(v) seen[#seen + 1] = "g" end
        ev = scroll.onValueChanged
        ev:AddListener(f)
        ev:AddListener(g)
        ev:Invoke(Engine.Vector2.New(0, 0.5))
        scroll.onValueChanged:RemoveListener(f)
        ev:Invoke(Engine.Vector2.New(0, 0.25))
    )");
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "0.5,g,g");
    EXPECT_EQ(persistent, 2);
    EXPECT_NE(Eval("tostring(ev)").find("Engine.UI.ScrollRect.ScrollRectEvent"), std::string::npos);
    EXPECT_NE(ErrorOf("ev:AddListener(nil)"), "");
    EXPECT_NE(ErrorOf("ev:Invoke()"), "");

    Run("ev:RemoveAllListeners(); seen = {}; ev:AddListener(f)");
    content->SetAnchoredPosition({0, 500});  // half way down: the frame raises the event
    Step();
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "0.5");
    EXPECT_EQ(scroll->onValueChanged().GetPersistentEventCount(), 1);

    Run("other.onValueChanged = scroll.onValueChanged; seen = {}");
    other->onValueChanged().Invoke({0, 1});
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "1");
    EXPECT_NE(ErrorOf("other.onValueChanged = nil"), "");

    Engine::Object::Destroy(scroll->gameObject());
    Step();
    Run("seen = {}; ev:Invoke(Engine.Vector2.New(0, 0)); ev:RemoveAllListeners()");
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "0");
}

// The runtime's last-resort cast: a handle of the framework's scroll views
// passes where the engine's scroll view is asked for.
TEST_F(ScrollViewBindingsTest, TheFrameworksScrollViewsPassAsTheEnginesScrollView) {
    auto* loop =
        RectTransform::CreateObject("Loop", canvas)->gameObject()->AddComponent<Quillmere::QuillmereRect>();
    auto* own = RectTransform::CreateObject("Own", canvas)
                    ->gameObject()
                    ->AddComponent<TesselFrameWork::LoopScrollRect>();
    lua_State* L = host.Lua()->L();
    for (Engine::UI::ScrollRect* expected :
         {static_cast<Engine::UI::ScrollRect*>(loop), static_cast<Engine::UI::ScrollRect*>(own)}) {
        if (expected == loop)
            Engine::Binding::PushObject(L, loop);
        else
            Engine::Binding::PushObject(L, own);
        bool ok = false;
        EXPECT_EQ(Engine::Binding::ReadObject<Engine::UI::ScrollRect>(L, -1, ok), expected);
        EXPECT_TRUE(ok);
        lua_pop(L, 1);
    }
}

TEST_F(ScrollViewBindingsTest, TheKelvoroListAdapterFromScripts) {
    RectTransform* view = RectTransform::CreateObject("List", canvas);
    view->SetSizeDelta({300, 500});
    RectTransform* content = RectTransform::CreateObject("Content", view);
    auto* list = view->gameObject()->AddComponent<Kelvoro::ListAdapter>();
    list->_Params.Content = content;
    list->_Params.DefaultItemSize = 100;
    for (int i = 0; i < 3; ++i) {
        RectTransform* t = RectTransform::CreateObject("T" + std::to_string(i), content);
        t->SetSizeDelta({300, 100});
        list->_Params.MultiplePrefabs.emplace_back(t);
    }
    Global("list", list);
    EXPECT_EQ(Eval("tostring(list.Data)"), "nil");  // before it starts
    Step(36);                                       // started, and 12 entries half a second later
    EXPECT_EQ(Eval("list:GetItemsCount()"), "12");  // a member of its adapter base
    Run(R"(
        list:RemoveItemsFrom(0, 2)
        list:AddItemsAt(0, {Kelvoro.MyListItemModel.New(), Kelvoro.MyListItemModel.New(), Kelvoro.MyListItemModel.New()})
    )");
    EXPECT_EQ(list->Data->Count(), 13);
    EXPECT_EQ(list->GetItemsCount(), 13);
    Run("list:SetItems({Kelvoro.MyListItemModel.New()})");
    EXPECT_EQ(list->GetItemsCount(), 1);

    // The model store: each change reaches the adapter's count.
    Run(R"(
        d = list.Data
        m = Kelvoro.MyListItemModel.New()
        d:InsertOne(0, m)
        got = d:get_Item(0)
    )");
    EXPECT_EQ(list->GetItemsCount(), 2);
    EXPECT_EQ(Eval("d.Count"), "2");
    lua_State* L = host.Lua()->L();
    lua_getglobal(L, "got");
    bool ok = false;
    EXPECT_EQ(Engine::Binding::ReadObject<Kelvoro::MyListItemModel>(L, -1, ok), list->Data->List[0].get());
    lua_pop(L, 1);
    Run("d:InsertItemsAtEnd({m, m}, true); d:RemoveItems(0, 3)");
    EXPECT_EQ(list->GetItemsCount(), 1);
    Run("d:ResetItems({m, m, m})");
    EXPECT_EQ(list->GetItemsCount(), 3);
    EXPECT_EQ(Eval("d.List.Length"), "3");
    EXPECT_TRUE(Raises("d:get_Item(3)", "must be less than Count=3"));
    EXPECT_TRUE(Raises("d:RemoveOne()",
                       "invalid arguments to method: "
                       "Com.Carrowin.Vexa.Util.SimpleDataHelper<Kelvoro.MyListItemModel>"
                       ".RemoveOne"));
    EXPECT_NE(Eval("tostring(d)").find("SimpleDataHelper<Kelvoro.MyListItemModel>"), std::string::npos);
    EXPECT_TRUE(Raises("list:ChangeItemsCount(1)",
                       "invalid arguments to method: Kelvoro.ListAdapter.ChangeItemsCount"));
    EXPECT_TRUE(
        Raises("list:Refresh(1, 2, 3)",
               "invalid arguments to method: "
               "Com.Carrowin.Vexa.Core.Vexa<Kelvoro.MyListParams,Kelvoro.MyListItemViewsHolder>.Refresh"));
}

}  // namespace
}  // namespace TesselTest
