// The project grid from scripts: InitVexa before the adapters start, the cell
// fill with each bound cell's index and root, the count requests, models from
// the image addresses, the lock, the empty answers before initialisation and
// the overload error of ScrollToItem.
#include <string>

#include "BindingFixture.h"
#include "platform/binding/Convert.h"
#include "platform/device/DeviceFacts.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/kelvoro/ProjectCommand.h"

namespace TesselTest {
namespace {

// SetUp makes just the canvas; each test calls Grid itself with the number of adapters it needs.
// `grids` keeps the adapters in the order they were added, so grids[1] is the second one after
// Grid(2).
class KelvoroBindingsTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        canvas = Engine::RectTransform::CreateObject("Canvas");
        canvas->gameObject()->AddComponent<Engine::Canvas>();
    }
    // A grid object 300 × 500 with `adapters` adapters of 100 × 100 cells, three a row;
    // its command is the global `cmd`.
    void Grid(int adapters) {
        Engine::RectTransform* view = Engine::RectTransform::CreateObject("Grid", canvas);
        view->SetSizeDelta({300, 500});
        // The adapters all sit on the one view object, each with a content and a cell of its own,
        // so one command has several adapters to serve. Three cells of 100 fill the width of 300,
        // hence 3 cells a group.
        for (int i = 0; i < adapters; ++i) {
            Engine::RectTransform* content = Engine::RectTransform::CreateObject("Content", view);
            Engine::RectTransform* cell = Engine::RectTransform::CreateObject("Cell", content);
            cell->SetSizeDelta({100, 100});
            auto* grid = view->gameObject()->AddComponent<Kelvoro::GridExample>();
            grid->_Params.Content = content;
            grid->_Params.cellPrefab = cell;
            grid->_Params.numCellsPerGroup = 3;
            grids.push_back(grid);
        }
        view->gameObject()->AddComponent<Kelvoro::GridViewEntry>();
        command = view->gameObject()->AddComponent<::Vexa::Scripts::Demos::Kelvoro::ProjectCommand>();
        Engine::Binding::PushObject(host.Lua()->L(), command);
        lua_setglobal(host.Lua()->L(), "cmd");
    }
    Engine::RectTransform* canvas = nullptr;
    std::vector<Kelvoro::GridExample*> grids;
    ::Vexa::Scripts::Demos::Kelvoro::ProjectCommand* command = nullptr;
};

TEST_F(KelvoroBindingsTest, AGridIsInitialisedFromScriptsOnceItsAdaptersAreReady) {
    Grid(2);
    // Before InitVexa the getters answer with plain values, -1, 0 and nil, and raise nothing.
    EXPECT_EQ(Eval("cmd.ScrollPos"), "-1");
    EXPECT_EQ(Eval("cmd.AdaptersCount"), "0");
    EXPECT_EQ(Eval("tostring(cmd:GetGridItemWithGetOrCreate(0))"), "nil");
    int events = 0;
    std::vector<int> countsAtEvent;
    // The handler reads the second adapter, so the 30 expected below means that the last of the
    // two already had its items when the event fired, not merely some time later.
    command->AddAdaptersInitializedEvent([&] {
        ++events;
        countsAtEvent.push_back(grids[1]->CellsCount());
    });
    Run(R"(
        filled = {}
        cmd:InitVexa(30, function(i, root) filled[#filled + 1] = {i, root} end)
    )");
    // InitVexa fills nothing by itself: the adapters start in the Step below, and the script's
    // function is called from there.
    EXPECT_EQ(Eval("#filled"), "0");
    Step();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(countsAtEvent, (std::vector<int>{30}));
    EXPECT_EQ(grids[0]->CellsCount(), 30);
    EXPECT_EQ(grids[1]->CellsCount(), 30);
    // Every cell of the first visible row came with its own index and root.
    Run(R"(
        seen = {}
        for _, f in ipairs(filled) do seen[f[1]] = f[2] end
    )");
    for (Kelvoro::GridExample* g : grids) {
        for (const auto& group : g->GetMyCellViewsHolders()) {
            for (const auto& cell : group->ContainingCellViewsHolders) {
                // `seen` is keyed by item index, so fills of the same index by the two adapters
                // land on one entry.
                EXPECT_EQ(Eval("seen[" + std::to_string(cell->ItemIndex()) + "] ~= nil"), "true");
            }
        }
    }

    // The first adapter's visible cell rows reach scripts as a list object.
    Run("groups = cmd:GetMyCellViewsHolders()");
    EXPECT_EQ(Eval("groups.Length"), std::to_string(grids[0]->GetMyCellViewsHolders().size()));
    EXPECT_EQ(Eval("groups[0] ~= nil"), "true");
    // A row of cells: its row holder members and its three cells.
    Run("row = groups[0]; cells = row.ContainingCellViewsHolders");
    // Row 0 holds items 0 to 2, so its cells[2] is item 0 * 3 + 2 = 2. Indices into these list
    // objects start at 0, unlike Lua tables.
    EXPECT_EQ(Eval("row.ItemIndex"), "0");
    EXPECT_EQ(Eval("row.itemIndexInView"), "0");
    EXPECT_EQ(Eval("cells.Length"), "3");
    EXPECT_EQ(Eval("cells[2].ItemIndex"), "2");
    EXPECT_EQ(Eval("cells[2].root ~= nil"), "true");

    Run("cmd:ItemAddNum(true, 0)");
    EXPECT_EQ(grids[0]->CellsCount(), 31);
    EXPECT_EQ(grids[1]->CellsCount(), 31);
}

TEST_F(KelvoroBindingsTest, RequestsModelsLocksAndArgumentChecksFromScripts) {
    Grid(1);
    Run("cmd:InitVexa(10, nil)");
    Step();
    // Handlers are added by assigning the event plus a function back to it; assigning a bare
    // function raises, as the DrawerInitEvent check further down shows.
    Run(R"(
        adds, removes = {}, {}
        cmd.AddItemRequested = cmd.AddItemRequested + function(i) adds[#adds + 1] = i end
        cmd.RemoveItemRequested = cmd.RemoveItemRequested + function(i) removes[#removes + 1] = i end
        cmd:ItemAddNum(true, 0)
        cmd:ItemRemoveNum(true, 0)
    )");
    // With 10 items the appended one gets index 10, the old count.
    EXPECT_EQ(Eval("adds[1]"), "10");
    EXPECT_EQ(Eval("removes[1]"), "10");  // 11 items after the add
    Run("cmd.ItemChangeNum = 10");
    EXPECT_EQ(Eval("cmd.ItemChangeNum"), "10");
    // The removal still takes a single item although ItemChangeNum is now 10: of 10 items the
    // last, index 9, goes and 9 stay.
    Run("cmd:ItemRemoveNum(true, 0)");
    EXPECT_EQ(Eval("removes[2]"), "9");

    Run(R"(
        cmd:ClearImgUrl()
        cmd:AddImgUrl({"a", "b"})
        m = cmd:GetGridItemWithGetOrCreate(5)
    )");
    // Two addresses serve all items in turn: 5 % 2 = 1 picks the second, "b".
    EXPECT_EQ(Eval("m.imageURL"), "b");
    EXPECT_EQ(Eval("m.title"), "5");
    EXPECT_EQ(Eval("tostring(m.LuaTable)"), "nil");
    Run(R"(
        shared = {tag = "t"}
        cmd:AddLuaTableModel(shared)
        m7 = cmd:GetGridItemWithGetOrCreate(7)
        own = Kelvoro.BasicModel.New()
        own.title = "mine"
    )");
    // Lua compares tables by identity, so this proves that the model holds the script's own table
    // and not a copy. Item 7 is first asked for after the table was added.
    EXPECT_EQ(Eval("m7.LuaTable == shared"), "true");
    EXPECT_EQ(Eval("own.title"), "mine");

    using Com::Carrowin::Vexa::Core::EVexaState;
    Run("cmd:LockOrUnlock(false)");
    // What `false` does depends on the state before it: from the starting state it leads to
    // ForbidLock, after a `true` it leads back to Normal.
    EXPECT_EQ(grids[0]->_Params.lockVexaState, EVexaState::ForbidLock);
    Run("cmd:LockOrUnlock(true) cmd:LockOrUnlock(false)");
    EXPECT_EQ(grids[0]->_Params.lockVexaState, EVexaState::Normal);

    Run("cmd:ScrollToItem()");  // the object alone: item 0
    EXPECT_TRUE(grids[0]->IsScrollAnimating());
    // Four arguments after the object match no overload, and the error must name the full type and
    // method so that a script's author can find the call.
    EXPECT_NE(
        ErrorOf("cmd:ScrollToItem(1, 0, 0, 0)")
            .find("invalid arguments to method: Vexa.Scripts.Demos.Kelvoro.ProjectCommand.ScrollToItem"),
        std::string::npos);
    EXPECT_NE(
        ErrorOf("cmd.DrawerInitEvent = function() end")
            .find("The event 'Vexa.Scripts.Demos.Kelvoro.ProjectCommand.DrawerInitEvent' can only appear"),
        std::string::npos);
    Run(R"(
        cells = 0
        cmd:HandRefreshItems(function(cell) cells = cells + 1; cell.LuaTableView = {n = cells} end)
        visits = 0
        cmd:DoForAllAdapters(function(a) visits = visits + 1 end)
    )");
    // Nine cells make three rows of 100 in a viewport of 500, so all items are on screen and the
    // cells visited equal the item count. Assigning LuaTableView inside the function also checks
    // that each cell accepts a table.
    EXPECT_EQ(Eval("cells"), "9");  // 9 items after the last removal
    EXPECT_EQ(Eval("visits"), "1");
    EXPECT_NE(ErrorOf("Kelvoro.MyCellViewsHolder.New(1)")
                  .find("invalid arguments to ctor method: Kelvoro.MyCellViewsHolder.New"),
              std::string::npos);
}

}  // namespace
}  // namespace TesselTest
