// Row callbacks are downloaded scripts: whatever one does (raise, change the
// count, remove a row, destroy the list) and whatever numbers a script hands
// the lists, no list crashes and every list afterwards shows exactly its
// rows: the right items, each filled for its item, and no row object shown
// besides them. One table of cases over the list kinds, and a drawn screen of
// four lists after their scripts misbehaved.
#include <functional>
#include <string>
#include <vector>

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
#include "scripting/registry/LoopListValues.h"
#include "support/Golden.h"
#include "support/LogCapture.h"
#include "widgets/lists/ContentSizeList.h"
#include "widgets/lists/MultiplePrefabsList.h"
#include "widgets/lists/NormalList.h"
#include "widgets/lists/loop/LoopListView2VexaProxy.h"
#include "widgets/lists/loop/LoopStaggeredGridView.h"
#include "widgets/lists/vexa/Snapper8.h"

namespace TesselTest {
namespace {

using Engine::RectTransform;
using namespace TesselFrameWork::Vexa;

// Mark(row, text): the script's stand-in for filling a row: the row's object
// is named after what it shows; a CanvasText on the row shows it too.
int MarkRow(lua_State* L) {
    // The object's name is what ShownRows later compares with label(i), so a row that was shown
    // but never filled for its item can be told from a right one.
    auto* row = Engine::Binding::Convert<Engine::Transform*>::Check(L, 1);
    const std::string text = luaL_checkstring(L, 2);
    if (!row)
        return luaL_error(L, "Mark: no row");
    row->gameObject()->SetName(text);
    // The label is optional: a row without one is still named, and just the drawn text is left
    // out.
    if (Engine::Transform* label = row->Find("Label"))
        if (auto* t = label->gameObject()->GetComponent<Engine::UI::CanvasText>())
            t->SetText(text);
    return 0;
}

// Normal, Sized and Multi are adapter lists, reached through `adapter`. Proxy and Loop build the
// same LoopListView2, and Proxy adds the component that hands scripts a holder for each row.
// Staggered has a view type of its own.
enum class Kind { Normal, Sized, Multi, Proxy, Loop, Staggered };

// The cases fill this by position, so the order of the fields matters: {100, 0} means rows of 100
// and a recycle bin of 0, {100, -1, true} adds a snapper, and {0} gives rows of no length. Build
// reads rowLength for every kind but the other two for Normal alone.
struct Options {
    float rowLength = 100;
    int recycleBinCapacity = -1;
    bool snapper = false;
};

// A test calls Build, runs the prelude, the row makers and its own script, steps some frames and
// then asks ShownRows what is on screen. The fixture holds one list at a time: a further Build
// points its members at the new list and leaves the old objects alone.
class ListScriptFaultsTest : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        Engine::Screen::SetResolution(1080, 1920);
        canvas = RectTransform::CreateObject("Canvas");
        canvas->gameObject()->AddComponent<Engine::Canvas>();
        lua_register(host.Lua()->L(), "Mark", &MarkRow);
    }

    // A global of the same name is replaced, so a script finds the list built last. Names that the
    // current kind does not set keep their former value, so a script should use just those of its
    // own kind.
    template <class T>
    void Global(const char* name, T* value) {
        Engine::Binding::PushObject(host.Lua()->L(), value);
        lua_setglobal(host.Lua()->L(), name);
    }

    // A row template `length` high (140 wide in a staggered grid) with a label, under `parent`.
    RectTransform* Template(const char* name, Engine::Transform* parent, float width, float length) {
        // Anchors and pivot in the top-left corner make the row hang from the top of its parent,
        // with its size delta as its real size.
        RectTransform* row = RectTransform::CreateObject(name, parent);
        row->SetAnchorMin({0, 1});
        row->SetAnchorMax({0, 1});
        row->SetPivot({0, 1});
        row->SetSizeDelta({width, length});
        row->gameObject()->AddComponent<Engine::UI::Image>()->SetColor(rowColour);
        // The rule is stretched over the row's width and 2 high at its bottom edge, which keeps
        // neighbouring rows apart in the drawn picture.
        RectTransform* rule = RectTransform::CreateObject("Rule", row);
        rule->SetAnchorMin({0, 0});
        rule->SetAnchorMax({1, 0});
        rule->SetPivot({0.5f, 0});
        rule->SetSizeDelta({0, 2});
        rule->SetAnchoredPosition({0, 0});
        rule->gameObject()->AddComponent<Engine::UI::Image>()->SetColor(Engine::Color(0.8f, 0.82f, 0.87f, 1));
        RectTransform* label = RectTransform::CreateObject("Label", row);
        label->SetAnchorMin({0, 0});
        label->SetAnchorMax({1, 1});
        // The label is stretched over the row, so a size delta of -32 makes it 32 narrower: 268 in
        // a row of 300.
        label->SetSizeDelta({-32, 0});
        label->SetAnchoredPosition({0, 0});
        auto* text = label->gameObject()->AddComponent<Engine::UI::CanvasText>();
        text->SetFontSize(26);
        text->SetColor(Engine::Color(0.13f, 0.14f, 0.2f, 1));
        text->SetAlignment(Engine::TextAnchor::MiddleLeft);
        return row;
    }

    // The list of `kind` in a 300 × 500 viewport (300 × 300 for the loop
    // lists) at `x` under a holder object that scripts know as `holder`; its
    // components are the globals adapter, entry, cmd, snapper, list, proxy or grid.
    void Build(Kind kind, const Options& o = {}, float x = 0, float y = 0) {
        kind_ = kind;
        // ShownRows takes the first of adapter, list and grid that is set, so the ones left from
        // an earlier Build have to be cleared or it would read the wrong list.
        adapter = nullptr;
        list = nullptr;
        grid = nullptr;
        holder = RectTransform::CreateObject("Holder", canvas);
        holder->SetAnchorMin({0, 1});
        holder->SetAnchorMax({0, 1});
        holder->SetPivot({0, 1});
        // `y` counts downwards from the top of the canvas, while positions grow upwards, hence the
        // minus.
        holder->SetAnchoredPosition({x, -y});
        // Scripts get the holder as a plain Transform and destroy the list by clearing its
        // children. The holder itself survives that, which lets the test clean up afterwards.
        Global("holder", static_cast<Engine::Transform*>(holder));
        const bool loop = kind == Kind::Proxy || kind == Kind::Loop || kind == Kind::Staggered;
        RectTransform* v = RectTransform::CreateObject("List", holder);
        view = v;
        v->SetAnchorMin({0, 1});
        v->SetAnchorMax({0, 1});
        v->SetPivot({0, 1});
        v->SetSizeDelta({300, loop && kind != Kind::Staggered ? 300.0f : 500.0f});
        v->SetAnchoredPosition({0, 0});
        v->gameObject()->AddComponent<Engine::UI::Image>()->SetColor(Engine::Color(0.9f, 0.91f, 0.94f, 1));
        v->gameObject()->AddComponent<Engine::UI::Mask>();
        content = RectTransform::CreateObject("Content", v);
        // The loop views scroll a content object through a QuillmereRect, so that is added and
        // given its content before the view component. The content starts with no height of its
        // own.
        if (loop) {
            auto* rect = v->gameObject()->AddComponent<Quillmere::QuillmereRect>();
            rect->horizontal = false;
            content->SetAnchorMin({0, 1});
            content->SetAnchorMax({0, 1});
            content->SetPivot({0, 1});
            content->SetSizeDelta({300, 0});
            content->SetAnchoredPosition({0, 0});
            rect->SetContent(content);
        }
        switch (kind) {
            case Kind::Normal: {
                auto* a = v->gameObject()->AddComponent<NormalModified>();
                auto* e = v->gameObject()->AddComponent<NormalEntry>();
                auto* c = v->gameObject()->AddComponent<NormalCommand>();
                a->_Params.Content = content;
                // The template lies under the content here. ShownRows counts what is shown under
                // the content, so the list must keep its template out of sight or the count would
                // be one too high.
                a->_Params.itemPrefab = Template("Row", content, 300, o.rowLength);
                // With spacing 4 the rows stand 104 apart: the fifth begins at 416 and still
                // reaches into the viewport of 500, the sixth would begin at 520. That is why the
                // adapter cases expect "0-4".
                a->_Params.ContentSpacing = 4;
                a->_Params.optimization.recycleBinCapacity = o.recycleBinCapacity;
                if (o.snapper) {
                    auto* s = v->gameObject()->AddComponent<Com::Carrowin::Vexa::Core::Snapper8>();
                    // The snapper is set both in the parameters, where the snap case looks it up,
                    // and on the adapter itself.
                    a->_Params.Snapper = s;
                    a->snapper = s;
                    Global("snapper", s);
                }
                c->entry = e;
                Global("adapter", a);
                Global("cmd", c);
                // The Ref is of the common base VexaCore, so ShownRows handles the three adapter
                // kinds with one branch.
                adapter = a;
                break;
            }
            case Kind::Sized: {
                auto* a = v->gameObject()->AddComponent<ContentSizeModified>();
                auto* e = v->gameObject()->AddComponent<ContentSizeEntry>();
                auto* c = v->gameObject()->AddComponent<ContentSizeCommand>();
                a->_Params.Content = content;
                a->_Params.itemPrefab = Template("Row", content, 300, o.rowLength);
                a->_Params.ContentSpacing = 4;
                c->entry = e;
                Global("adapter", a);
                Global("cmd", c);
                adapter = a;
                break;
            }
            case Kind::Multi: {
                auto* a = v->gameObject()->AddComponent<MultiplePrefabsModified>();
                auto* e = v->gameObject()->AddComponent<MultiplePrefabsEntry>();
                auto* c = v->gameObject()->AddComponent<MultiplePrefabsCommand>();
                a->_Params.Content = content;
                a->_Params.ContentSpacing = 4;
                // The default size equals the length of both templates, so an item's expected
                // length does not depend on the template chosen for it.
                a->_Params.DefaultItemSize = o.rowLength;
                a->_Params.prefabItems.emplace_back(Template("A", content, 300, o.rowLength));
                a->_Params.prefabItems.emplace_back(Template("B", content, 300, o.rowLength));
                Global("adapter", a);
                // Command and entry are not linked here: the Multi scripts do that with
                // cmd:InitCommand(adapter, entry), after setting the template function on `entry`
                // where they need one.
                Global("entry", e);
                Global("cmd", c);
                adapter = a;
                break;
            }
            case Kind::Proxy:
            case Kind::Loop: {
                auto* l = v->gameObject()->AddComponent<Quillmere::LoopListView2>();
                Quillmere::ItemPrefabConfData conf;
                // The template goes under the holder and not under the content, so it is not
                // counted among the row objects there.
                conf.mItemPrefab = Template("Row", holder, 300, o.rowLength)->gameObject();
                l->mItemPrefabDataList.push_back(conf);
                Global("list", l);
                list = l;
                if (kind == Kind::Proxy)
                    Global("proxy", v->gameObject()->AddComponent<Quillmere::LoopListView2VexaProxy>());
                break;
            }
            case Kind::Staggered: {
                auto* g = v->gameObject()->AddComponent<Quillmere::LoopStaggeredGridView>();
                // The template's name "Cell" is the one the scripts pass to NewListViewItem. Two
                // columns of 140 fit the viewport's 300.
                g->mItemPrefabDataList.push_back(
                    {Template("Cell", holder, 140, o.rowLength)->gameObject(), 0, 0});
                Global("grid", g);
                grid = g;
                break;
            }
        }
    }

    // The items the list shows, in order, as ranges ("0-4", "0-1,3"), or
    // "gone" once the list is destroyed. Each shown row must be active and
    // filled for its item (named label(index) by the script), and no other
    // row object under the content may be shown (active, not scaled to nothing).
    std::string ShownRows() {
        // The Ref gives null once its object is destroyed, so this has to come before anything
        // that follows the members.
        if (!view.Get())
            return "gone";
        std::vector<std::pair<int, Engine::GameObject*>> rows;
        if (adapter.Get()) {
            for (const auto& vh : *adapter->GetVisibleItems())
                rows.emplace_back(vh->ItemIndex(), vh->root ? vh->root->gameObject() : nullptr);
        } else if (list.Get()) {
            // A missing row is reported as item -1 without an object, so it fails the checks below
            // instead of crashing the test.
            for (const auto& row : list->ShownItems())
                rows.emplace_back(row ? row->ItemIndex() : -1, row ? row->gameObject() : nullptr);
        } else if (grid.Get()) {
            // The count is merely an upper bound for the indices; those without a shown cell are
            // skipped.
            for (int i = 0; i < grid->CurMaxCreatedItemIndexCount(); ++i)
                if (auto* item = grid->GetShownItemByItemIndex(i))
                    rows.emplace_back(i, item->gameObject());
        }
        std::string out;
        int runStart = 0, previous = 0;
        // Writes the finished run. Items 0, 1 and 3 go like this: 1 follows 0 and extends the run,
        // 3 does not follow 1, so "0-1" is written and a new run begins, and the last call adds
        // ",3".
        auto close = [&] {
            out += (out.empty() ? "" : ",") + std::to_string(runStart) +
                   (previous != runStart ? "-" + std::to_string(previous) : "");
        };
        for (size_t k = 0; k < rows.size(); ++k) {
            const auto& [index, object] = rows[k];
            EXPECT_TRUE(object && object->ActiveSelf()) << "row of item " << index;
            if (object) {
                // label is asked in Lua at this moment, so cases that redefine it, such as the one
                // with the `data` table, are compared with what their data says now. A row reused
                // without being filled again still has its old name and fails here.
                EXPECT_EQ(object->Name(), Eval("label(" + std::to_string(index) + ")"))
                    << "row of item " << index;
            }
            // Without k > 0 a list that begins at item 1 would seem to continue a run from the
            // initial 0 and be reported as "0-1".
            if (k > 0 && index == previous + 1) {
                previous = index;
                continue;
            }
            if (k > 0)
                close();
            runStart = previous = index;
        }
        // A list that shows nothing yields an empty string; closing a run here regardless would
        // report item 0.
        if (!rows.empty())
            close();
        int active = 0;
        for (int i = 0; i < content->ChildCount(); ++i) {
            Engine::Transform* child = content->GetChild(i);
            // A row counts as hidden when it is inactive or its x scale is 0. What remains must
            // match the rows the list knows of, so a row that was dropped but left visible is
            // caught.
            active += child->gameObject()->ActiveSelf() && child->LocalScale().x != 0;
        }
        EXPECT_EQ(active, static_cast<int>(rows.size())) << "row objects shown besides the list's rows";
        return out;
    }

    RectTransform* canvas = nullptr;
    RectTransform* holder = nullptr;
    // These are Refs because a script may destroy the list in the middle of a case; a raw pointer
    // would then dangle. The holder outlives such a script and can stay a raw pointer.
    Engine::Ref<RectTransform> view;
    RectTransform* content = nullptr;
    Engine::Ref<Com::Carrowin::Vexa::Core::VexaCore> adapter;
    Engine::Ref<Quillmere::LoopListView2> list;
    Engine::Ref<Quillmere::LoopStaggeredGridView> grid;
    Kind kind_ = Kind::Normal;
    // Template reads this while it builds a row, so it must be set before Build.
    Engine::Color rowColour = Engine::Color::White();
};

// What every case's script starts from: label(i) names what row i shows.
constexpr const char* kPrelude = R"(
    function label(i) return "item " .. i end
    function fill(i, row) Mark(row, label(i)) end
    once = {}
    armed = true
    -- true the first time it is asked for `key` while armed
    function first(key)
        if not armed or once[key] then return false end
        once[key] = true
        return true
    end
    -- The adapter lists fill their rows twice while they start: their misdeeds
    -- are armed for a fill of every row afterwards.
    function again(n) armed = true cmd:RequestChangeItemCountToSpecified(n) end
)";

// The loop lists' and the grid's row makers.
constexpr const char* kRowMakers = R"(
    function loopRow(l, i)
        local item = l:NewListViewItem(0)
        fill(i, item.CachedRectTransform)
        return item
    end
    function gridCell(g, i)
        local cell = g:NewListViewItem("Cell")
        fill(i, cell.CachedRectTransform)
        return cell
    end
    layout = Quillmere.GridViewLayoutParam.New()
    layout.mColumnOrRowCount = 2
    layout.mItemWidthOrHeight = 140
)";

// The cases share one Lua state and one canvas, so each builds its own list, starts from a fresh
// prelude and destroys its holder at the end.
TEST_F(ListScriptFaultsTest, ListsStayWholeWhateverTheirScriptsDo) {
    struct Case {
        const char* name;
        // A loop list asks for rows past the edge of its viewport: five rows of 100 are expected
        // in a viewport of 300. The staggered grid likewise expects cells 0 to 13, which is seven
        // rows of two and 700 of length in a viewport of 500.
        Kind kind;
        Options options;
        // The adapter scripts disarm, initialise, and then call again(20), so the misdeed happens
        // in a fill of a complete list. The loop scripts stay armed, as the prelude leaves them.
        // first(key) answers true once per key, so the nested fills that a misdeed sets off do not
        // repeat it.
        const char* script;
        // In the removal case table.remove(data, 4) comes before the adapter's removal, so rows
        // filled during it already find the new data: item 3 then reads "story 5". The script
        // hides the row it took, and still five rows must be shown. When the count is cut to 2 or
        // 3 inside a fill, just those rows may remain.
        const char* rows;                         // ShownRows() afterwards
        // Both kinds with rows of no length must log "below the minimum" and stop at 300 rows. In
        // a viewport of 300 with distanceForNew 0, that is what rows counted as 1 long would give,
        // instead of all 2000 or an endless run.
        const char* logged = nullptr;             // a part of a logged line, when one is expected
        // For the multi-template list the negative indices must give a cumulative size of 0, and
        // an index past the end, 40, the same sum as the last item, 4. In the case with 0 / 0, the
        // inner parentheses keep just the first result of pcall, so four times false means that
        // all four calls raised, and the count must still be 20.
        const char* check = nullptr;              // a Lua expression ...
        const char* checked = nullptr;            // ... and its value
        // Holds the steps that have to be done from C++ between two scripts; an empty function is
        // skipped.
        std::function<void()> between = nullptr;  // run after the script
        const char* after = nullptr;              // a script run after `between`
    };
    // Cases of one misdeed are repeated over the kinds because each kind fills its rows through
    // its own code. Lowering the count is tried twice on the normal list, once with a recycle bin
    // of 0, where a row taken away during its own fill is not kept for reuse.
    const Case cases[] = {
        {"a negative index into the sizes",
         Kind::Multi,
         {},
         R"(
            cmd:InitCommand(adapter, entry)
            cmd:InitMultipleVexa(5, function(i, t, row) fill(i, row) end)
         )",
         "0-4",
         nullptr,
         "cmd:GetItemSizeCumulative(-5) .. ',' .. cmd:GetItemSizeCumulative(-2) .. ',' .. "
         "cmd:GetItemSizeCumulative(-1) .. ',' .. tostring(cmd:GetItemSizeCumulative(40) == "
         "cmd:GetItemSizeCumulative(4)) .. ',' .. tostring(cmd:GetItemSizeCumulative(0) > 0)",
         "0,0,0,true,true"},
        {"a normal list destroyed by its row fill",
         Kind::Normal,
         {},
         R"(
            cmd:InitVexa(20, function(i, row)
                fill(i, row)
                if i == 4 then holder:ClearChild(true) end
            end)
         )",
         "gone"},
        {"a loop list destroyed by its row callback",
         Kind::Proxy,
         {},
         R"(
            proxy.onUpdateViewsHolder = function(h)
                fill(h.ItemIndex, h.root)
                if h.ItemIndex == 2 then holder:ClearChild(true) end
            end
            proxy:InitListView(20)
         )",
         "gone"},
        {"a staggered grid destroyed by its item callback",
         Kind::Staggered,
         {},
         R"(
            grid:InitListView(20, layout, function(g, i)
                local cell = gridCell(g, i)
                if i == 3 then holder:ClearChild(true) end
                return cell
            end)
         )",
         "gone"},
        {"a row removed and collected inside an earlier row's fill",
         Kind::Sized,
         {},
         R"(
            data = {}
            for k = 1, 20 do data[k] = "story " .. k end
            function label(i) return data[i + 1] end
            armed = false
            cmd:InitVexa(20, function(i, row)
                fill(i, row)
                if i == 0 and first("remove") then
                    -- The script takes the holder of row 3 (and so its row, which it hides) and drops it.
                    local vh = adapter:GetItemViewsHolderIfVisible(3)
                    local stolen = vh.root
                    table.remove(data, 4)
                    adapter:RemoveItemWithViewsHolder(vh, true, false)
                    stolen:Hide()
                    vh, stolen = nil, nil
                    collectgarbage()
                end
            end)
            again(20)
         )",
         "0-4"},
        {"a count lowered inside a fill, rows not kept",
         Kind::Normal,
         {100, 0},
         R"(
            armed = false
            cmd:InitVexa(20, function(i, row)
                fill(i, row)
                if i == 3 and first("count") then cmd:RequestChangeItemCountToSpecified(2) end
            end)
            again(20)
         )",
         "0-1"},
        {"a count lowered inside a fill",
         Kind::Normal,
         {},
         R"(
            armed = false
            cmd:InitVexa(20, function(i, row)
                fill(i, row)
                if i == 3 and first("count") then cmd:RequestChangeItemCountToSpecified(2) end
            end)
            again(20)
         )",
         "0-1"},
        {"a count lowered inside a loop row callback",
         Kind::Proxy,
         {},
         R"(
            proxy.onUpdateViewsHolder = function(h)
                fill(h.ItemIndex, h.root)
                if h.ItemIndex == 4 and first("count") then proxy:ChangeItemCountToSpecified(3, false) end
            end
            proxy:InitListView(20)
         )",
         "0-2"},
        {"a normal row fill that raises once",
         Kind::Normal,
         {},
         R"(
            armed = false
            cmd:InitVexa(20, function(i, row)
                if i == 2 and first("raise") then error("row 2 is not ready") end
                fill(i, row)
            end)
            again(20)
         )",
         "0-4",
         "row 2 is not ready"},
        {"a content-sized row fill that raises once",
         Kind::Sized,
         {},
         R"(
            armed = false
            cmd:InitVexa(20, function(i, row)
                if i == 2 and first("raise") then error("row 2 is not ready") end
                fill(i, row)
            end)
            again(20)
         )",
         "0-4",
         "row 2 is not ready"},
        {"a multi-template row fill that raises once",
         Kind::Multi,
         {},
         R"(
            entry.getPrefabIndexFunc = function(i) return i % 2 end
            cmd:InitCommand(adapter, entry)
            armed = false
            cmd:InitMultipleVexa(20, function(i, t, row)
                if i == 2 and first("raise") then error("row 2 is not ready") end
                fill(i, row)
            end)
            again(20)
         )",
         "0-4",
         "row 2 is not ready"},
        {"a loop row callback that raises once",
         Kind::Proxy,
         {},
         R"(
            proxy.onUpdateViewsHolder = function(h)
                if h.ItemIndex == 2 and first("raise") then error("row 2 is not ready") end
                fill(h.ItemIndex, h.root)
            end
            proxy:InitListView(20)
         )",
         "0-4",
         "row 2 is not ready"},
        {"a loop list's own row maker that raises once",
         Kind::Loop,
         {},
         R"(
            list:InitListView(20, function(l, i)
                local item = l:NewListViewItem(0)
                if i == 2 and first("raise") then error("row 2 is not ready") end
                fill(i, item.CachedRectTransform)
                return item
            end)
         )",
         "0-4",
         "row 2 is not ready"},
        {"a staggered grid's item maker that raises once",
         Kind::Staggered,
         {},
         R"(
            grid:InitListView(20, layout, function(g, i)
                local cell = g:NewListViewItem("Cell")
                if i == 2 and first("raise") then error("cell 2 is not ready") end
                fill(i, cell.CachedRectTransform)
                return cell
            end)
         )",
         "0-13",
         "cell 2 is not ready"},
        {"numbers that are not numbers",
         Kind::Sized,
         {},
         R"(
            cmd:InitVexa(20, fill)
            results = {
                (pcall(adapter.ScrollToGroup, adapter, 10, 0 / 0, 0)),
                (pcall(adapter.ScrollTo, adapter, 10, 0, 0 / 0)),
                (pcall(adapter.RequestChangeItemSizeAndUpdateLayout, adapter, 1, 0 / 0)),
                (pcall(cmd.ScrollToGroup, cmd, 10, 0.2, 0 / 0)),
            }
            for k, v in ipairs(results) do results[k] = tostring(v) end
         )",
         "0-4",
         nullptr,
         "table.concat(results, ',') .. ' ' .. adapter:GetItemsCount()",
         "false,false,false,false 20"},
        {"a loop row of no length",
         Kind::Proxy,
         {0},
         R"(
            proxy.distanceForNew = 0
            proxy.distanceForRecycle = 50
            proxy.onUpdateViewsHolder = function(h) fill(h.ItemIndex, h.root) end
            proxy:InitListView(2000)
         )",
         "0-299",
         "below the minimum"},
        {"an endless loop list of rows of no length",
         Kind::Proxy,
         {0},
         R"(
            proxy.InfiniteLoop = true
            proxy.distanceForNew = 0
            proxy.distanceForRecycle = 50
            proxy.onUpdateViewsHolder = function(h) fill(h.ItemIndex, h.root) end
            proxy:InitListView(-1)
         )",
         "0-299",
         "below the minimum"},
        {"a count dropped while a snap runs",
         Kind::Normal,
         {100, -1, true},
         R"(
            reported = {}
            snapper.ItemsRefreshedAction = function(i) reported[#reported + 1] = i end
            cmd:InitVexa(30, fill)
         )",
         "0-1",
         nullptr,
         "#reported == 0 or reported[#reported] < 2",
         "true",
         [this] {
             // Item 26 stands a little off the snap point; the list wakes and starts to snap.
             adapter->ScrollTo(26, 0.5f, 0.3f);
             // The frame's work has to be asked for here, as the scroll above does not count on
             // starting the snapper by itself.
             adapter->needRun = true;
             Step();
             // The case has a point only if a snap towards item 26 is running when the count drops
             // to 2. After that any item the snapper reports last must be below 2. A failed ASSERT
             // leaves just this lambda, so the rest of the case still runs.
             ASSERT_TRUE(adapter->BaseParameters().Snapper->SnappingInProgress());
         },
         "cmd:RequestChangeItemCountToSpecified(2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps lines logged by an earlier case from counting for this
        // one.
        LogCapture log;
        Build(c.kind, c.options);
        // Running the prelude again restores label, which the removal case redefines, and gives
        // `once` and `armed` their starting values; otherwise a key used up in one case would stop
        // the misdeed in the next.
        Run(kPrelude);
        Run(kRowMakers);
        Run(c.script);
        if (c.between)
            c.between();
        if (c.after)
            Run(c.after);
        // Gives the list a few frames to carry out what the script left for later before its rows
        // are judged.
        Step(3);
        EXPECT_EQ(ShownRows(), c.rows);
        if (c.logged) {
            EXPECT_GE(log.Count(c.logged), 1) << "the failure is logged";
        } else {
            // Cases that expect no log line must not have had a row callback fail unnoticed. The
            // case of a list destroyed by its own fill falls under this too.
            EXPECT_EQ(log.Count("callback of item"), 0);
        }
        // The expression calls into the list's components, so it is left out when the list is
        // gone.
        if (c.check && view.Get()) {
            EXPECT_EQ(Eval(c.check), c.checked);
        }
        // The holder still exists even when a script cleared its children. Destroying it removes
        // whatever is left of this case, and the frame after it runs before the next list is
        // built.
        Engine::Object::DestroyImmediate(holder->gameObject());
        Step();
    }
}

// Here the lists stay on screen together, so the picture shows what ShownRows cannot see:
// positions, texts and leftovers drawn over other rows.
TEST_F(ListScriptFaultsTest, FourListsAfterTheirScriptsMisbehavedShowTheirRows) {
    constexpr int kW = 1240, kH = 580;
    Engine::Screen::SetResolution(kW, kH);
    RectTransform* page = RectTransform::CreateObject("Page", canvas);
    page->SetAnchorMin({0, 0});
    page->SetAnchorMax({1, 1});
    page->SetSizeDelta({0, 0});
    page->gameObject()->AddComponent<Engine::UI::Image>()->SetColor(Engine::Color(0.17f, 0.18f, 0.26f, 1));
    // The first sibling is drawn first, which puts the page behind the captions and lists.
    page->SetAsFirstSibling();
    struct Column {
        Kind kind;
        const char* caption;
        Engine::Color row;
        const char* script;
        const char* rows;
    };
    // In the first column row 2 raises once and row 3 then cuts the count to 4, so items 0 to 3
    // remain. The second removes item 1, so "story 3" moves up to its place, and then tries a
    // scroll with 0 / 0. The fourth cuts the count to 3 and tries the same kind of number on the
    // loop list. Those two calls stand in pcall because they may raise, and they must leave the
    // rows as they were.
    const Column columns[] = {
        {Kind::Normal, "Raised once, filled again", Engine::Color(1, 1, 1, 1), R"(
            armed = false
            cmd:InitVexa(20, function(i, row)
                if i == 2 and first("raise") then error("row 2 is not ready") end
                fill(i, row)
                if i == 3 and first("count") then cmd:RequestChangeItemCountToSpecified(4) end
            end)
            again(20)
         )",
         "0-3"},
        {Kind::Sized, "Row removed in a fill", Engine::Color(0.99f, 0.95f, 0.88f, 1), R"(
            data = {}
            for k = 1, 20 do data[k] = "story " .. k end
            function label(i) return data[i + 1] end
            armed = false
            cmd:InitVexa(20, function(i, row)
                fill(i, row)
                if i == 0 and first("remove") then
                    local vh = adapter:GetItemViewsHolderIfVisible(1)
                    local stolen = vh.root
                    table.remove(data, 2)
                    adapter:RemoveItemWithViewsHolder(vh, true, false)
                    stolen:Hide()
                    vh, stolen = nil, nil
                    collectgarbage()
                end
            end)
            again(20)
            pcall(adapter.ScrollTo, adapter, 3, 0 / 0, 0)
         )",
         "0-4"},
        {Kind::Multi, "Two templates, a raise", Engine::Color(0.86f, 0.92f, 1, 1), R"(
            entry.getPrefabIndexFunc = function(i) return i % 2 end
            cmd:InitCommand(adapter, entry)
            armed = false
            cmd:InitMultipleVexa(20, function(i, t, row)
                if i == 1 and first("raise") then error("row 1 is not ready") end
                fill(i, row)
            end)
            again(20)
         )",
         "0-4"},
        {Kind::Proxy, "Count cut in a callback", Engine::Color(0.88f, 0.97f, 0.9f, 1), R"(
            proxy.onUpdateViewsHolder = function(h)
                fill(h.ItemIndex, h.root)
                if h.ItemIndex == 4 and first("count") then proxy:ChangeItemCountToSpecified(3, false) end
            end
            proxy:InitListView(20)
            pcall(list.MovePanelToItemIndex, list, 1, 0 / 0)
         )",
         "0-2"},
    };
    std::vector<Engine::Ref<RectTransform>> views;
    float x = 16;
    for (const Column& c : columns) {
        SCOPED_TRACE(c.caption);
        RectTransform* caption = RectTransform::CreateObject("Caption", canvas);
        caption->SetAnchorMin({0, 1});
        caption->SetAnchorMax({0, 1});
        caption->SetPivot({0, 1});
        caption->SetSizeDelta({300, 40});
        // The caption takes 16 to 56 from the top, and the list below it begins at 64.
        caption->SetAnchoredPosition({x, -16});
        auto* text = caption->gameObject()->AddComponent<Engine::UI::CanvasText>();
        text->SetFontSize(20);
        text->SetColor(Engine::Color::White());
        text->SetAlignment(Engine::TextAnchor::MiddleLeft);
        text->SetText(c.caption);
        // Set before Build, which colours the row templates from it.
        rowColour = c.row;
        // Build makes a new holder and moves the fixture's members on to it; the lists of the
        // earlier columns stay on the canvas for the picture.
        Build(c.kind, {}, x, 64);
        Run(kPrelude);
        Run(kRowMakers);
        Run(c.script);
        Step(3);
        // Asked within the loop because label and the fixture's members belong to this column now
        // and are replaced in the next round.
        EXPECT_EQ(ShownRows(), c.rows);
        views.push_back(view);
        // Each list is 300 wide with a gap of 4. The last one begins at 16 + 3 * 304 = 928 and
        // ends at 1228, inside the 1240 of the screen.
        x += 304;
    }
    std::vector<Engine::Color32> pixels;
    // Booked before the Step that draws the frame, and after all four columns are done, so one
    // picture holds them all.
    Engine::Graphics::CaptureScreenAtFrame(
        Engine::Time::FrameCount() + 1, [&](const Engine::RenderTexture& shot) { pixels = shot.Pixels(); });
    Step();
    EXPECT_TRUE(
        MatchesGolden(pixels, kW, kH, "tests/scripting/bindings/golden/lists_after_script_faults.png", 2));
    // Returns the screen to the size from SetUp once the picture has been compared.
    Engine::Screen::SetResolution(1080, 1920);
}

}  // namespace
}  // namespace TesselTest
