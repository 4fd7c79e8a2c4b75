// The list bindings from scripts: a normal list initialised and counted from
// Lua, the checked requests and their events, the overload errors, the model
// and holder constructors, and a multi-template list's template function.
#include <string>

#include "BindingFixture.h"
#include "platform/binding/Convert.h"
#include "platform/device/DeviceFacts.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/ContentSizeList.h"
#include "widgets/lists/MultiplePrefabsList.h"
#include "widgets/lists/NormalList.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork::Vexa;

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
        auto* adapter = view->gameObject()->AddComponent<NormalModified>();
        auto* entry = view->gameObject()->AddComponent<NormalEntry>();
        auto* command = view->gameObject()->AddComponent<NormalCommand>();
        adapter->_Params.Content = content;
        adapter->_Params.itemPrefab = row;
        Global("adapter", adapter);
        Global("entry", entry);
        Global("cmd", command);
        return view->gameObject();
    }
    template <class T>
    void Global(const char* name, T* value) {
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
    EXPECT_EQ(Eval("table.concat(counts, ',')"), "8,20");
    EXPECT_EQ(Eval("table.concat(filled, ',', #filled - 4)"), "0,1,2,3,4");
    EXPECT_EQ(Eval("cmd.AdaptersCount"), "1");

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
    EXPECT_NE(ErrorOf("cmd:AddItemWithChecks('x')")
                  .find("invalid arguments to method: TesselFrameWork.Vexa.BaseCommand.AddItemWithChecks"),
              std::string::npos);
    EXPECT_NE(
        ErrorOf("cmd.ItemCountChangeRequested = function() end")
            .find("The event 'TesselFrameWork.Vexa.BaseCommand.ItemCountChangeRequested' can only appear"),
        std::string::npos);
    // The request events still fire for their remaining handlers after a failed assignment.
    Run("cmd:RequestChangeItemCountToSpecified(7)");
    EXPECT_EQ(Eval("counts[#counts]"), "7");
    EXPECT_EQ(Eval("cmd.beginCount"), "8");
}

TEST_F(ListBindingsTest, AnEntryWithoutAnAdapterRaisesAScriptErrorNamingItsObject) {
    Engine::RectTransform* view = Engine::RectTransform::CreateObject("Lonely", canvas);
    auto* entry = view->gameObject()->AddComponent<NormalEntry>();
    auto* command = view->gameObject()->AddComponent<NormalCommand>();
    command->entry = entry;
    Global("cmd", command);
    EXPECT_NE(ErrorOf("cmd:InitVexa(3, nil)").find("\"Lonely\""), std::string::npos);
    EXPECT_EQ(Eval("cmd.AdaptersCount"), "0");
    EXPECT_NE(ErrorOf("cmd:AddItemRequest()"), "");
    EXPECT_NE(ErrorOf("cmd:StopMovement()"), "") << "later members needing an adapter raise, not crash";
}

TEST_F(ListBindingsTest, ModelsAndHoldersAreMadeFromScriptsAndCheckTheirArguments) {
    EXPECT_EQ(Eval("TesselFrameWork.Vexa.ContentSizeItemModel.New().HasPendingSizeChange"), "true");
    EXPECT_EQ(Eval("TesselFrameWork.Vexa.MultiplePrefabsModel.New().prefabIndex"), "0");
    EXPECT_NE(ErrorOf("TesselFrameWork.Vexa.MultiplePrefabsModel.New(1)")
                  .find("invalid arguments to ctor method: TesselFrameWork.Vexa.MultiplePrefabsModel.New"),
              std::string::npos);
    EXPECT_NE(ErrorOf("Com.Carrowin.Vexa.Core.BaseItemViewsHolder.New(1)")
                  .find("invalid arguments to ctor method: Com.Carrowin.Vexa.Core.BaseItemViewsHolder.New"),
              std::string::npos);
    Run("h = Com.Carrowin.Vexa.Core.BaseItemViewsHolder.New(); h.ItemIndex = 4; h.itemIndexInView = 2");
    EXPECT_EQ(Eval("h.ItemIndex .. ',' .. h.itemIndexInView"), "4,2");
    Run("h:ShiftIndex(3, 5)");
    EXPECT_EQ(Eval("h.ItemIndex"), "2");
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
    for (const char* name : {"A", "B"}) {
        Engine::RectTransform* row = Engine::RectTransform::CreateObject(name, content);
        row->SetSizeDelta({300, 100});
        adapter->_Params.prefabItems.emplace_back(row);
    }
    Global("adapter", adapter);
    Global("entry", entry);
    Global("cmd", command);
    EXPECT_NE(ErrorOf("cmd:OnInsertItemsRequest(0, 1)")
                  .find("MultiplePrefabsCommand init fail multipleModified is null "),
              std::string::npos);
    Run(R"(
        asked = {}
        entry.getPrefabIndexFunc = function(i) asked[#asked + 1] = i; return i % 2 end
        cmd:InitCommand(adapter, entry)
        rows = {}
        cmd:InitMultipleVexa(6, function(i, t, row) rows[#rows + 1] = i .. ':' .. t end)
    )");
    EXPECT_EQ(Eval("rows[1] .. ' ' .. rows[2]"), "0:0 1:1");
    Run("asked = {}; cmd:OnInsertItemsRequest(2, 3)");
    EXPECT_EQ(Eval("table.concat(asked, ',')"), "2,3,4");
    EXPECT_EQ(
        Eval("type(TesselFrameWork.Vexa.MultiplePrefabsEntry.GetPrefabIndexFunc(function(i) return 1 end))"),
        "userdata");
}

TEST_F(ListBindingsTest, TheAdapterBasesOverloadsChooseByCountAndType) {
    Engine::RectTransform* view = Engine::RectTransform::CreateObject("Sized", canvas);
    view->SetSizeDelta({300, 500});
    Engine::RectTransform* content = Engine::RectTransform::CreateObject("Content", view);
    Engine::RectTransform* row = Engine::RectTransform::CreateObject("Row", content);
    row->SetSizeDelta({300, 100});
    Engine::RectTransform::CreateObject("Body", row)->SetSizeDelta({300, 100});  // rows measure 100
    auto* adapter = view->gameObject()->AddComponent<ContentSizeModified>();
    auto* entry = view->gameObject()->AddComponent<ContentSizeEntry>();
    auto* command = view->gameObject()->AddComponent<ContentSizeCommand>();
    adapter->_Params.Content = content;
    adapter->_Params.itemPrefab = row;
    command->entry = entry;
    Global("adapter", adapter);
    Global("cmd", command);
    Run("cmd:InitVexa(10)");
    Global("row0", adapter->GetItemViewsHolderIfVisible(0)->root.Get());
    const std::string type =
        "Com.Carrowin.Vexa.Core.Vexa<TesselFrameWork.Vexa.ContentSizeParams,TesselFrameWork.Vexa."
        "ContentSizeItemViewHolder>.";
    struct Case {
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
        {"adapter:GetItemsCount()", "10"},
        {"adapter.IsInitialized", "true"},
        {"adapter.IsVertical", "true"},
    };
    for (const Case& c : cases) {
        if (c.expected.front() == '!') {
            EXPECT_NE(ErrorOf(std::string("return ") + c.code).find(c.expected.substr(1)), std::string::npos)
                << c.code;
        } else {
            EXPECT_EQ(Eval(c.code), c.expected) << c.code;
        }
    }
}

}  // namespace
}  // namespace TesselTest
