// The list bindings from scripts: a normal list initialised and counted from
// Lua, the checked requests and their events, the overload errors, the model
// and holder constructors, a multi-template list's template function, the
// live list of visible rows, and a drawn reading list filled by a script.
#include <string>

#include "BindingFixture.h"
#include "platform/binding/Convert.h"
#include "platform/binding/Glue.h"
#include "platform/device/DeviceFacts.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "support/Golden.h"
#include "widgets/lists/ContentSizeList.h"
#include "widgets/lists/MultiplePrefabsList.h"
#include "widgets/lists/NormalList.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork::Vexa;

// Tests either take a ready list from NormalList or ContentSizedList or build their own on the
// canvas. Scripts reach the components through globals set by Global, while the C++ side keeps
// pointers to compare the answers with.
class ListBindingsTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        canvas = Engine::RectTransform::CreateObject("Canvas");
        canvas->gameObject()->AddComponent<Engine::Canvas>();
    }
    // A list object 300 × 500 with rows of 100, its three components named as globals.
    Engine::GameObject* NormalList() {
        Engine::RectTransform* view = Engine::RectTransform::CreateObject("List", canvas);
        view->SetSizeDelta({300, 500});
        Engine::RectTransform* content = Engine::RectTransform::CreateObject("Content", view);
        Engine::RectTransform* row = Engine::RectTransform::CreateObject("Row", content);
        row->SetSizeDelta({300, 100});
        row->gameObject()->AddComponent<Engine::UI::Image>();
        // All three components share the view object. No pointer links command and entry here,
        // unlike in ContentSizedList, so a script's InitVexa also covers the case where `entry`
        // was not set by hand.
        auto* adapter = view->gameObject()->AddComponent<NormalModified>();
        auto* entry = view->gameObject()->AddComponent<NormalEntry>();
        auto* command = view->gameObject()->AddComponent<NormalCommand>();
        // The parameters must be in place before a script calls InitVexa, since the rows are made
        // from itemPrefab under Content.
        adapter->_Params.Content = content;
        adapter->_Params.itemPrefab = row;
        Global("adapter", adapter);
        Global("entry", entry);
        Global("cmd", command);
        return view->gameObject();
    }
    // A content-sized list 300 × 500 whose rows measure 100, its adapter and command named as globals.
    ContentSizeModified* ContentSizedList() {
        Engine::RectTransform* view = Engine::RectTransform::CreateObject("Sized", canvas);
        view->SetSizeDelta({300, 500});
        Engine::RectTransform* content = Engine::RectTransform::CreateObject("Content", view);
        Engine::RectTransform* row = Engine::RectTransform::CreateObject("Row", content);
        row->SetSizeDelta({300, 100});
        // The Body child has the same 300 × 100 as its row, so a row measured by its content keeps
        // the length of 100 that the tests count with.
        Engine::RectTransform::CreateObject("Body", row)->SetSizeDelta({300, 100});
        auto* adapter = view->gameObject()->AddComponent<ContentSizeModified>();
        auto* entry = view->gameObject()->AddComponent<ContentSizeEntry>();
        auto* command = view->gameObject()->AddComponent<ContentSizeCommand>();
        adapter->_Params.Content = content;
        adapter->_Params.itemPrefab = row;
        command->entry = entry;
        Global("adapter", adapter);
        Global("cmd", command);
        return adapter;
    }
    template <class T>
    void Global(const char* name, T* value) {
        // PushObject leaves the value on the Lua stack and lua_setglobal pops it again, so the
        // stack stays level however often this is called.
        Engine::Binding::PushObject(host.Lua()->L(), value);
        lua_setglobal(host.Lua()->L(), name);
    }
    Engine::RectTransform* canvas = nullptr;
};

TEST_F(ListBindingsTest, ANormalListIsInitialisedCountedAndCheckedFromScripts) {
    NormalList();
    Run(R"(
        counts = {}
        cmd.ItemCountChangeRequested = cmd.ItemCountChangeRequested + function(n) counts[#counts + 1] = n end
        filled = {}
        cmd:InitVexa(20, function(i, row) filled[#filled + 1] = i end)
    )");
    // InitVexa asks for two counts in turn: first the command's beginCount, 8, then the 20 it was
    // given. The handler was added before the call, so it hears both.
    EXPECT_EQ(Eval("table.concat(counts, ',')"), "8,20");
    // The list is filled once for each of the two counts, so just the last five entries are
    // compared, from #filled - 4 to #filled. Five rows of 100 fill the viewport of 500.
    EXPECT_EQ(Eval("table.concat(filled, ',', #filled - 4)"), "0,1,2,3,4");
    EXPECT_EQ(Eval("cmd.AdaptersCount"), "1");

    // With the count held at 5, an add may name positions 0 to 5 and a removal 0 to 4. `true`
    // stands for the end and `false` for the start, so the adds report 5 and 0 and the removal
    // reports 4. The probes with 6, -1 and a removal at 5 are out of range and must fire no event.
    // Resetting the count after each probe keeps one result from shifting the next.
    Run(R"(
        cmd:RequestChangeItemCountToSpecified(5)
        added, removed = {}, {}
        cmd.AddItemRequested = cmd.AddItemRequested + function(i) added[#added + 1] = i end
        cmd.RemoveItemRequested = cmd.RemoveItemRequested + function(i) removed[#removed + 1] = i end
        -- Probes that leave the count at 5: each request is undone at once.
        local function probe(f) f(); cmd:RequestChangeItemCountToSpecified(5) end
        probe(function() cmd:AddItemWithChecks(true) end)
        probe(function() cmd:AddItemWithChecks(false) end)
        probe(function() cmd:AddItemWithChecks(6) end)
        probe(function() cmd:AddItemWithChecks(-1) end)
        probe(function() cmd:RemoveItemWithChecks(true) end)
        probe(function() cmd:RemoveItemWithChecks(5) end)
    )");
    EXPECT_EQ(Eval("table.concat(added, ',')"), "5,0");
    EXPECT_EQ(Eval("table.concat(removed, ',')"), "4");
    // The argument is neither a boolean nor a number, so no overload takes it. The message names
    // BaseCommand although the object is a NormalCommand, because it gives the type that the
    // method is bound on.
    EXPECT_NE(ErrorOf("cmd:AddItemWithChecks('x')")
                  .find("invalid arguments to method: TesselFrameWork.Vexa.BaseCommand.AddItemWithChecks"),
              std::string::npos);
    EXPECT_NE(
        ErrorOf("cmd.ItemCountChangeRequested = function() end")
            .find("The event 'TesselFrameWork.Vexa.BaseCommand.ItemCountChangeRequested' can only appear"),
        std::string::npos);
    // The request events still fire for their remaining handlers after a failed assignment.
    Run("cmd:RequestChangeItemCountToSpecified(7)");
    // A 7 at the end of `counts` proves that the handler added at the start of the test survived
    // the rejected assignment.
    EXPECT_EQ(Eval("counts[#counts]"), "7");
    // beginCount is the starting count and does not follow later requests: it is still 8 with 7
    // items in the list.
    EXPECT_EQ(Eval("cmd.beginCount"), "8");
}

TEST_F(ListBindingsTest, AnEntryWithoutAnAdapterRaisesAScriptErrorNamingItsObject) {
    Engine::RectTransform* view = Engine::RectTransform::CreateObject("Lonely", canvas);
    auto* entry = view->gameObject()->AddComponent<NormalEntry>();
    auto* command = view->gameObject()->AddComponent<NormalCommand>();
    // With the entry linked by hand the one thing lacking is the adapter, so the errors below come
    // from that and not from a missing entry.
    command->entry = entry;
    Global("cmd", command);
    // The object's name stands in quotes in the message, which lets a reader find the wrongly
    // built object.
    EXPECT_NE(ErrorOf("cmd:InitVexa(3, nil)").find("\"Lonely\""), std::string::npos);
    // Reading the count stays harmless after the failed initialisation, while the calls that need
    // an adapter raise.
    EXPECT_EQ(Eval("cmd.AdaptersCount"), "0");
    EXPECT_NE(ErrorOf("cmd:AddItemRequest()"), "");
    EXPECT_NE(ErrorOf("cmd:StopMovement()"), "") << "later members needing an adapter raise, not crash";
}

TEST_F(ListBindingsTest, ModelsAndHoldersAreMadeFromScriptsAndCheckTheirArguments) {
    // A new model starts with its size still to be settled.
    EXPECT_EQ(Eval("TesselFrameWork.Vexa.ContentSizeItemModel.New().HasPendingSizeChange"), "true");
    EXPECT_EQ(Eval("TesselFrameWork.Vexa.MultiplePrefabsModel.New().prefabIndex"), "0");
    EXPECT_NE(ErrorOf("TesselFrameWork.Vexa.MultiplePrefabsModel.New(1)")
                  .find("invalid arguments to ctor method: TesselFrameWork.Vexa.MultiplePrefabsModel.New"),
              std::string::npos);
    EXPECT_NE(ErrorOf("Com.Carrowin.Vexa.Core.BaseItemViewsHolder.New(1)")
                  .find("invalid arguments to ctor method: Com.Carrowin.Vexa.Core.BaseItemViewsHolder.New"),
              std::string::npos);
    // A holder can be made without a row, and its two indices are plain values that a script may
    // set.
    Run("h = Com.Carrowin.Vexa.Core.BaseItemViewsHolder.New(); h.ItemIndex = 4; h.itemIndexInView = 2");
    EXPECT_EQ(Eval("h.ItemIndex .. ',' .. h.itemIndexInView"), "4,2");
    // The shift wraps round the item count: index 4 moved by 3 among 5 items gives (4 + 3) % 5 =
    // 2.
    Run("h:ShiftIndex(3, 5)");
    EXPECT_EQ(Eval("h.ItemIndex"), "2");
    // Init is reported under AbstractViewsHolder, the base it is bound on, while the failed
    // constructor above is reported under BaseItemViewsHolder.
    EXPECT_NE(ErrorOf("h:Init('x', 1)")
                  .find("invalid arguments to method: Com.Carrowin.Vexa.Core.AbstractViewsHolder.Init"),
              std::string::npos);
}

TEST_F(ListBindingsTest, AMultiTemplateListAsksTheScriptForEachItemsTemplate) {
    Engine::RectTransform* view = Engine::RectTransform::CreateObject("Multi", canvas);
    view->SetSizeDelta({300, 500});
    Engine::RectTransform* content = Engine::RectTransform::CreateObject("Content", view);
    auto* adapter = view->gameObject()->AddComponent<MultiplePrefabsModified>();
    auto* entry = view->gameObject()->AddComponent<MultiplePrefabsEntry>();
    auto* command = view->gameObject()->AddComponent<MultiplePrefabsCommand>();
    adapter->_Params.Content = content;
    // The order of this loop gives the templates their numbers: A becomes 0 and B becomes 1, the
    // values that the script's template function returns.
    for (const char* name : {"A", "B"}) {
        Engine::RectTransform* row = Engine::RectTransform::CreateObject(name, content);
        row->SetSizeDelta({300, 100});
        adapter->_Params.prefabItems.emplace_back(row);
    }
    Global("adapter", adapter);
    Global("entry", entry);
    Global("cmd", command);
    // Before InitCommand the command knows no adapter, although all components share one object,
    // so an insert must raise this message rather than reach for a null adapter.
    EXPECT_NE(ErrorOf("cmd:OnInsertItemsRequest(0, 1)")
                  .find("MultiplePrefabsCommand init fail multipleModified is null "),
              std::string::npos);
    // The template function is set before the list is initialised because the first items already
    // need their template. With i % 2 the items alternate between A and B.
    Run(R"(
        asked = {}
        entry.getPrefabIndexFunc = function(i) asked[#asked + 1] = i; return i % 2 end
        cmd:InitCommand(adapter, entry)
        rows = {}
        cmd:InitMultipleVexa(6, function(i, t, row) rows[#rows + 1] = i .. ':' .. t end)
    )");
    // Each entry reads item:template, so item 0 came with template 0 and item 1 with template 1.
    EXPECT_EQ(Eval("rows[1] .. ' ' .. rows[2]"), "0:0 1:1");
    // `asked` is emptied first so that it records the insert alone. Three items from position 2
    // ask for 2, 3 and 4; the items already there are not asked about again.
    Run("asked = {}; cmd:OnInsertItemsRequest(2, 3)");
    EXPECT_EQ(Eval("table.concat(asked, ',')"), "2,3,4");
    // Called with a Lua function, the delegate type returns a wrapped object instead of the
    // function itself.
    EXPECT_EQ(
        Eval("type(TesselFrameWork.Vexa.MultiplePrefabsEntry.GetPrefabIndexFunc(function(i) return 1 end))"),
        "userdata");
}

// A script call carries no static types, so the binding has to pick an overload from the number
// and the kinds of its arguments. The cases go through the matches and near misses in one table.
TEST_F(ListBindingsTest, TheAdapterBasesOverloadsChooseByCountAndType) {
    ContentSizeModified* adapter = ContentSizedList();
    Run("cmd:InitVexa(10)");
    // Holders exist only once the list has rows, so this follows InitVexa. row0 lets a script call
    // the overload that looks a holder up by its row object instead of by index.
    Global("row0", adapter->GetItemViewsHolderIfVisible(0)->root.Get());
    // The enum value is pushed from C++ and kept as the global `reset`, which lets the cases pass
    // the mode without spelling out its type.
    Engine::Binding::Push(host.Lua()->L(), Com::Carrowin::Vexa::Core::ItemCountChangeMode::RESET);
    lua_setglobal(host.Lua()->L(), "reset");
    // Both generic arguments are part of the type's name in the messages, with a comma and no
    // space between them.
    const std::string type =
        "Com.Carrowin.Vexa.Core.Vexa<TesselFrameWork.Vexa.ContentSizeParams,TesselFrameWork.Vexa."
        "ContentSizeItemViewHolder>.";
    // The cases share one adapter and run in order: the count goes from 10 to 12 and back to 10,
    // and the later GetItemsCount case relies on that. ChangeItemsCount returns nothing, which
    // counts as nil in an expression, so `or` moves on to GetItemsCount and the case yields the
    // new count.
    struct Case {
        // Rows 0 to 4 fill the 500 of the viewport, so index 4 finds a holder and index 9 finds
        // nil. SetVirtualAbstractNormalizedScrollPosition needs its third argument even when that
        // is nil; with it the call gives back two values, which select('#') counts, and without it
        // the call raises.
        const char* code;
        std::string expected;  // the value, or the start of the error with "!"
    } cases[] = {
        {"adapter:GetItemViewsHolderIfVisible(4) ~= nil", "true"},
        {"adapter:GetItemViewsHolderIfVisible(9) == nil", "true"},
        {"adapter:GetItemViewsHolderIfVisible(row0) ~= nil", "true"},
        {"adapter:GetItemViewsHolderIfVisible('x')",
         "!invalid arguments to method: " + type + "GetItemViewsHolderIfVisible"},
        {"select('#', adapter:SetVirtualAbstractNormalizedScrollPosition(0.5, true, nil))", "2"},
        {"adapter:SetVirtualAbstractNormalizedScrollPosition(0.5, true)",
         "!invalid arguments to method: " + type + "SetVirtualAbstractNormalizedScrollPosition"},
        {"adapter:ChangeItemsCount()", "!invalid arguments to method: " + type + "ChangeItemsCount"},
        {"adapter:ChangeItemsCount(reset)", "!invalid arguments to method: " + type + "ChangeItemsCount"},
        {"adapter:ChangeItemsCount(reset, 12) or adapter:GetItemsCount()", "12"},
        {"adapter:ChangeItemsCount(reset, 10, -1, false, false) or adapter:GetItemsCount()", "10"},
        {"adapter:GetItemsCount()", "10"},
        {"adapter.IsInitialized", "true"},
        {"adapter.IsVertical", "true"},
    };
    for (const Case& c : cases) {
        if (c.expected.front() == '!') {
            // ErrorOf takes statements and a bare expression is none in Lua, hence the `return` in
            // front. The marker "!" is cut off before the search, and a match anywhere in the
            // message is enough because Lua may put the position in front.
            EXPECT_NE(ErrorOf(std::string("return ") + c.code).find(c.expected.substr(1)), std::string::npos)
                << c.code;
        } else {
            EXPECT_EQ(Eval(c.code), c.expected) << c.code;
        }
    }
}

TEST_F(ListBindingsTest, TheVisibleItemsAreTheAdaptersOwnListAndRowsShowTheirBaseMembers) {
    ContentSizeModified* adapter = ContentSizedList();
    Run(R"(
        cmd:InitVexa(50)
        list = adapter:GetVisibleItems()
        first = list[0].ItemIndex
        count = #list
    )");
    // rawequal passes over any comparison the type defines, so it proves that both calls return
    // the very same object.
    EXPECT_EQ(Eval("rawequal(list, adapter:GetVisibleItems())"), "true") << "the same list object";
    // The number of visible rows is taken from the adapter rather than written down, and both
    // `#list` and `list.Length` must agree with it.
    const std::string n = std::to_string(adapter->VisibleItemsCount());
    EXPECT_EQ(Eval("first .. ' ' .. count .. ' ' .. list.Length"), "0 " + n + " " + n);
    // The script keeps `list` from before this scroll and does not fetch it again; the checks
    // below read the new rows through the old reference.
    Run("adapter:ScrollTo(30)");
    EXPECT_EQ(Eval("list[0].ItemIndex"), std::to_string(adapter->GetVisibleItems()->front()->ItemIndex()));
    EXPECT_NE(Eval("list[0].ItemIndex"), "0") << "the list the script holds changed with the scroll";
    // Scripts may look at the adapter's list but not change it, since the adapter itself works
    // with these entries.
    EXPECT_NE(ErrorOf("list[0] = nil").find("the list of visible items is read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("return list[99]").find("out of range"), std::string::npos);

    // A row holder of the content-sized kind (no binding of its own) shows the
    // members of its bound bases and passes where they are asked for.
    Run("vh = adapter:GetItemViewsHolder(0)");
    // The argument is a place among the visible rows, not an item index: after the scroll, place 0
    // holds some later item, so the expected value comes from the adapter.
    EXPECT_EQ(Eval("vh.ItemIndex"), std::to_string(adapter->GetItemViewsHolder(0)->ItemIndex()));
    EXPECT_EQ(Eval("vh.root ~= nil"), "true");
    // A root read from one holder is passed back as an argument and must lead to the holder of the
    // same item.
    EXPECT_EQ(Eval("adapter:GetItemViewsHolderIfVisible(vh.root).ItemIndex == vh.ItemIndex"), "true");
    // This member has no result to compare; the check is that the call goes through on a holder
    // whose own type has no binding.
    Run("vh:MarkForRebuild()");
}

// ---- A drawn reading list ---------------------------------------------------------

constexpr int kW = 360, kH = 640;

// A rectangle whose lower-left corner sits at (x, y) of its parent's lower-left corner.
Engine::RectTransform* Box(const char* name, Engine::Transform* parent, float x, float y, float w, float h) {
    Engine::RectTransform* r = Engine::RectTransform::CreateObject(name, parent);
    // With both anchors in one corner the size delta is the real size, and with the pivot in that
    // corner too the position is that of the box's lower-left corner.
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({0, 0});
    r->SetPivot({0, 0});
    r->SetSizeDelta({w, h});
    r->SetAnchoredPosition({x, y});
    return r;
}
Engine::UI::Image* Fill(const char* name, Engine::Transform* parent, float x, float y, float w, float h,
                        Engine::Color color) {
    auto* image = Box(name, parent, x, y, w, h)->gameObject()->AddComponent<Engine::UI::Image>();
    image->SetColor(color);
    return image;
}
Engine::UI::CanvasText* Label(const char* name, Engine::Transform* parent, float x, float y, float w, float h,
                              float size, Engine::Color color, std::string text = {}) {
    auto* label = Box(name, parent, x, y, w, h)->gameObject()->AddComponent<Engine::UI::CanvasText>();
    label->SetFontSize(size);
    label->SetColor(color);
    // Without wrapping, a long title stays on its one line instead of running into the line below.
    label->SetEnableWordWrapping(false);
    label->SetAlignment(Engine::TextAnchor::MiddleLeft);
    label->SetText(std::move(text));
    return label;
}

// The script's stand-ins for a text and a colour binding: the text or the
// colour of a row's part, named by its path under the row.
Engine::Transform* PartOf(lua_State* L) {
    // A nil row and an unknown path end the same way, in a script error. luaL_error does not
    // return, so callers can use the result without testing it.
    auto* row = Engine::Binding::Convert<Engine::Transform*>::Check(L, 1);
    Engine::Transform* part = row ? row->Find(luaL_checkstring(L, 2)) : nullptr;
    if (!part)
        luaL_error(L, "no part %s", luaL_checkstring(L, 2));
    return part;
}
int SetPartText(lua_State* L) {
    // The named part must carry a CanvasText; the result of GetComponent is used as it comes.
    PartOf(L)->gameObject()->GetComponent<Engine::UI::CanvasText>()->SetText(luaL_checkstring(L, 3));
    return 0;
}
int SetPartColour(lua_State* L) {
    // Channels come as 0 to 255 from stack places 3 to 5 and are scaled to 0 to 1, so 64 becomes
    // about 0.25. Alpha is always 1.
    const auto channel = [L](int i) { return static_cast<float>(luaL_checknumber(L, i)) / 255.0f; };
    // Asking for the base type Graphic lets the same function colour an image or a text.
    PartOf(L)->gameObject()->GetComponent<Engine::UI::Graphic>()->SetColor(
        Engine::Color(channel(3), channel(4), channel(5), 1));
    return 0;
}

TEST_F(ListBindingsTest, AReadingListFilledByAScriptIsDrawnScrolledPartWay) {
    // The screen takes its size before anything is built, so that the layout and the captured
    // pixels agree on 360 × 640.
    Engine::Screen::SetResolution(kW, kH);
    const Engine::Color ink(0.13f, 0.14f, 0.2f, 1), grey(0.45f, 0.46f, 0.52f, 1);
    const Engine::Color page(0.95f, 0.94f, 0.91f, 1);
    // The list's viewport masks its rows; the header is drawn over it.
    Engine::RectTransform* view = Fill("List", canvas, 0, 0, kW, kH - 64, page)->rectTransform();
    view->gameObject()->AddComponent<Engine::UI::Mask>();
    Engine::Transform* header =
        Fill("Header", canvas, 0, kH - 64, kW, 64, Engine::Color(0.17f, 0.18f, 0.26f, 1))->transform();
    Label("Title", header, 16, 22, 240, 34, 24, Engine::Color::White(), "My stories");
    Label("Count", header, 16, 4, 240, 20, 12, Engine::Color(0.75f, 0.77f, 0.85f, 1));

    Engine::RectTransform* content = Engine::RectTransform::CreateObject("Content", view);
    Engine::RectTransform* row = Engine::RectTransform::CreateObject("Row", content);
    // The row is 92 high and the card 84 with 4 below it, which leaves 4 above and so a gap of 8
    // between the cards of neighbouring rows.
    row->SetSizeDelta({kW, 92});
    Fill("Card", row, 8, 4, kW - 16, 84, Engine::Color::White());
    Fill("Cover", row, 18, 12, 52, 68, Engine::Color::White());
    Label("Title", row, 82, 50, 200, 28, 17, ink);
    Label("Author", row, 82, 30, 200, 20, 12, grey);
    Engine::Transform* track =
        Fill("Track", row, 82, 16, 170, 5, Engine::Color(0.88f, 0.88f, 0.9f, 1))->transform();
    // Its pivot is the lower-left corner, so scaling its width by the progress shortens the bar
    // from the right: 0.35 of 170 leaves 59.5 at the left end of the track.
    Fill("Fill", track, 0, 0, 170, 5, Engine::Color(0.93f, 0.45f, 0.25f, 1));
    Label("Chapters", row, 262, 8, 80, 20, 11, grey);
    // The label is a child of the badge, so hiding "New" hides the word with its background.
    Engine::Transform* badge =
        Fill("New", row, 300, 62, 42, 18, Engine::Color(0.85f, 0.2f, 0.3f, 1))->transform();
    Label("Text", badge, 7, 0, 34, 18, 11, Engine::Color::White(), "NEW");

    auto* adapter = view->gameObject()->AddComponent<NormalModified>();
    auto* entry = view->gameObject()->AddComponent<NormalEntry>();
    auto* command = view->gameObject()->AddComponent<NormalCommand>();
    adapter->_Params.Content = content;
    adapter->_Params.itemPrefab = row;
    command->entry = entry;
    Global("adapter", adapter);
    Global("cmd", command);
    Global("header", header);
    lua_State* L = host.Lua()->L();
    // Both functions have to be registered before the script runs, because InitVexa calls the row
    // function while it starts the list.
    lua_register(L, "SetPartText", &SetPartText);
    lua_register(L, "SetPartColour", &SetPartColour);
    // Items count from 0 and Lua tables from 1, hence stories[i + 1]. The six titles repeat, so
    // story 7 has the title of story 1 but 12 + 7 = 19 chapters. Stories 2, 7, 12, 17 and 22 are
    // new. The row function sets every changing part and calls Show or Hide in both cases, because
    // a row object reused for another item would otherwise keep the former item's badge.
    Run(R"(
        local genres = {
            Mystery = {64, 92, 160}, Romance = {214, 96, 120}, Fantasy = {92, 150, 92}, Horror = {70, 62, 72},
        }
        local titles = {
            {"The Lantern Keeper", "Mira Solen", "Fantasy", 0.8, 12},
            {"Letters to Autumn", "J. Hale", "Romance", 0.35, 8},
            {"The Quiet House", "Ada Crane", "Horror", 1.0, 6},
            {"A Map of Salt", "Tomas Rey", "Mystery", 0.1, 15},
            {"Night Train North", "Ines Vale", "Mystery", 0.55, 10},
            {"The Glass Orchard", "Mira Solen", "Fantasy", 0.0, 20},
        }
        stories = {}
        for i = 1, 24 do
            local t = titles[(i - 1) % #titles + 1]
            stories[i] = {title = t[1], author = t[2], genre = t[3], progress = t[4], chapters = t[5] + i,
                          new = i % 5 == 2}
        end
        SetPartText(header, "Count", #stories .. " stories in your list")
        cmd:InitVexa(#stories, function(i, row)
            local s = stories[i + 1]
            SetPartText(row, "Title", s.title)
            SetPartText(row, "Author", s.author .. "  -  " .. s.genre)
            SetPartText(row, "Chapters", s.chapters .. " chapters")
            local c = genres[s.genre]
            SetPartColour(row, "Cover", c[1], c[2], c[3])
            row:Find("Track/Fill"):SetScale(s.progress, 1, 1)
            if s.new then row:Find("New"):Show() else row:Find("New"):Hide() end
        end)
        adapter:ScrollToPage(6)
    )");
    Step(10);  // the scroll ends after 0.7 s
    // A scroll still under way would make the picture depend on the moment of the capture.
    EXPECT_FALSE(adapter->IsScrollAnimating());
    std::vector<Engine::Color32> pixels;
    // The capture is booked for the next frame and the Step after it draws that frame. The lambda
    // copies the pixels out of the texture, which it is merely lent for the call.
    Engine::Graphics::CaptureScreenAtFrame(Engine::Time::FrameCount() + 1,
                                           [&](const Engine::RenderTexture& s) { pixels = s.Pixels(); });
    Step();
    EXPECT_TRUE(MatchesGolden(pixels, kW, kH, "tests/scripting/bindings/golden/reading_list.png", 2));
    // Puts back the size that SetUp chose, so the small screen does not outlast this test.
    Engine::Screen::SetResolution(1080, 1920);
}

}  // namespace
}  // namespace TesselTest
