// The content-sized and multi-template lists: rows measured from their
// children, height changes moving the rows below, the begin count, templates
// chosen per item with recycling inside one template, the placeholder of a
// missing template, range inserts, the top pull and tap-to-stop.
#include <gtest/gtest.h>

#include <set>

#include "ListFixture.h"
#include "platform/log/Logger.h"
#include "platform/ui/Image.h"
#include "widgets/lists/ContentSizeList.h"
#include "widgets/lists/MultiplePrefabsList.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork::Vexa;

// The width is the same for every child, since the tests here look only at heights.
Engine::RectTransform* Child(Engine::Transform* parent, const char* name, float height) {
    Engine::RectTransform* r = Engine::RectTransform::CreateObject(name, parent);
    r->SetSizeDelta({100, height});
    return r;
}

// Adapter, entry and command sit on the view's object and are linked by hand. The tests drive the
// command and read the results from the adapter.
class ContentSizeListTest : public ListFixture {
  protected:
    void Build() {
        // Has to come first: the view, the content and the row template used below are made by it.
        MakeListObject();
        Child(prefab, "A", 40);
        Child(prefab, "B", 60);
        Child(prefab, "C", 20);
        adapter = view->gameObject()->AddComponent<ContentSizeModified>();
        entry = view->gameObject()->AddComponent<ContentSizeEntry>();
        command = view->gameObject()->AddComponent<ContentSizeCommand>();
        adapter->_Params.Content = content;
        adapter->_Params.itemPrefab = prefab;
        // Added once to the height of the children: 40 + 60 + 20 + 10 = 130 for each row.
        adapter->_Params.peddingHeight = 10;
        command->modified = adapter;
        command->entry = entry;
    }
    ContentSizeModified* adapter = nullptr;
    ContentSizeEntry* entry = nullptr;
    ContentSizeCommand* command = nullptr;
};

TEST_F(ContentSizeListTest, RowsTakeTheHeightOfTheirActiveChildren) {
    Build();
    std::vector<int> requested;
    // Subscribed before InitVexa, because both requests are raised inside that call.
    command->ItemCountChangeRequested.Add([&](int n) { requested.push_back(n); });
    command->InitVexa(3, [](int, Engine::Transform*) {});
    EXPECT_EQ(requested, (std::vector<int>{3, 3})) << "beginCount follows InitVexa's count";
    EXPECT_EQ(adapter->GetItemsCount(), 3) << "3 rows, never 8";
    ASSERT_EQ(adapter->VisibleItemsCount(), 3);
    auto* first = adapter->GetItemViewsHolderIfVisible(0);
    auto* second = adapter->GetItemViewsHolderIfVisible(1);
    EXPECT_FLOAT_EQ(first->root->rect().height, 130);
    // No spacing is set yet, so the second row starts where the first ends, at 130.
    EXPECT_FLOAT_EQ(adapter->GetItemVirtualInsetFromParentStart(1), 130);
    EXPECT_FALSE(first->contentSizeFitter) << "a row without a fitter is still measured";

    // Hiding the 60-high child and asking for the new height moves the rows below up by 60.
    first->root->Find("B")->gameObject()->SetActive(false);
    // The row is named by its root, not by its index. Hiding the child alone is not relied on to
    // resize the row; this call measures it again: 40 + 20 + 10 = 70.
    command->SetItemHight(first->root.Get());
    EXPECT_FLOAT_EQ(first->root->rect().height, 70);
    EXPECT_FLOAT_EQ(adapter->GetItemVirtualInsetFromParentStart(1), 70);
    // The row below has only moved: the same holder is kept, so pointers to it stay good through a
    // height change.
    EXPECT_EQ(adapter->GetItemViewsHolderIfVisible(1), second);

    // Two visible rows of 100 with spacing 8.
    adapter->_Params.ContentSpacing = 8;
    command->RequestChangeItemCountToSpecified(2);
    const auto rows = *adapter->GetVisibleItems();  // resizing rebuilds the live list
    for (const auto& vh : rows)
        adapter->RequestChangeItemSizeAndUpdateLayout(vh.get(), 100);
    // The spacing is counted after every row, the last one included: 2 × (100 + 8) = 216.
    EXPECT_DOUBLE_EQ(command->GetAllActiveItemHeight(), 216);
    // The template has the shape of a row but is not a visible one, so the request is turned down
    // with false and nothing is thrown.
    EXPECT_FALSE(adapter->HandleSizeChangeRequest(prefab, 50)) << "not a visible row";
}

TEST_F(ContentSizeListTest, AFitterIsUsedOnlyWhileARowIsMeasured) {
    Build();
    // Added to the template before the list is initialised, so that the rows copied from it have a
    // fitter as well.
    auto* fitter = prefab->gameObject()->AddComponent<Engine::UI::ContentSizeFitter>();
    fitter->SetVerticalFit(Engine::FitMode::Unconstrained);
    std::vector<std::pair<int, bool>> fills;
    command->InitViewVexa(2, [&](auto vh, auto model) {
        // The two flags are noted during the fill, because measuring clears the pending size
        // change afterwards and a later look would miss it.
        fills.emplace_back(vh->ItemIndex(), model->HasPendingSizeChange && model->HasPendingHeightChange);
    });
    ASSERT_EQ(adapter->VisibleItemsCount(), 2);
    auto* row = adapter->GetItemViewsHolderIfVisible(0);
    ASSERT_TRUE(row->contentSizeFitter);
    EXPECT_FALSE(row->contentSizeFitter->Enabled()) << "switched off again after measuring";
    EXPECT_FALSE(adapter->LazyData->GetOrCreate(0)->HasPendingSizeChange);
    EXPECT_TRUE(fills.front().second) << "the model hook sets both flags before the fill";
    // Marks the row's model for measuring again. Its height flag is set once more, although the
    // row has been measured already.
    command->RefreshItemModel(row->root.Get());
    EXPECT_TRUE(adapter->LazyData->GetOrCreate(0)->HasPendingHeightChange);
    command->RefreshItem(prefab);  // not a visible row: nothing
}

// Both templates are 100 high, but their bodies are 100 and 150. A row of 150 can therefore only
// come from measuring the child.
class MultiplePrefabsListTest : public ListFixture {
  protected:
    void Build(int templates = 2) {
        MakeListObject();
        adapter = view->gameObject()->AddComponent<MultiplePrefabsModified>();
        entry = view->gameObject()->AddComponent<MultiplePrefabsEntry>();
        command = view->gameObject()->AddComponent<MultiplePrefabsCommand>();
        adapter->_Params.Content = content;
        for (int t = 0; t < templates; ++t) {
            Engine::RectTransform* row =
                Engine::RectTransform::CreateObject(("T" + std::to_string(t)).c_str(), content);
            row->SetSizeDelta({300, 100});
            Child(row, "Body", t == 0 ? 100.0f : 150.0f);
            adapter->_Params.prefabItems.emplace_back(row);
        }
        command->InitCommand(adapter, entry);
    }
    std::vector<std::pair<int, int>> Rows() const {
        std::vector<std::pair<int, int>> out;
        // The cast is unchecked and relies on this adapter making no other kind of holder. Rows
        // come out in the order of the visible list.
        for (const auto& vh : *adapter->GetVisibleItems())
            out.emplace_back(vh->ItemIndex(), static_cast<MultiplePrefabsHodler&>(*vh).prefabIndex);
        return out;
    }
    MultiplePrefabsModified* adapter = nullptr;
    MultiplePrefabsEntry* entry = nullptr;
    MultiplePrefabsCommand* command = nullptr;
};

TEST_F(MultiplePrefabsListTest, TemplatesAlternateAndRowsAreReusedOnlyWithinOneTemplate) {
    Build();
    entry->getPrefabIndexFunc = [](int i) { return i % 2; };
    std::vector<std::tuple<int, int, std::string>> fills;
    // The clone's name tells which template a row was really copied from, while t is the one asked
    // for. Comparing them shows up a row reused across templates.
    command->InitMultipleVexa(40, [&](int item, int t, Engine::Transform* row) {
        fills.emplace_back(item, t, row->gameObject()->Name());
    });
    // Three rows in a line are enough for both templates to be on screen.
    ASSERT_GE(Rows().size(), 3u);
    for (const auto& [item, t] : Rows())
        EXPECT_EQ(t, item % 2);
    EXPECT_FLOAT_EQ(adapter->GetItemViewsHolderIfVisible(1)->root->rect().height, 150)
        << "measured from its child";
    // The jumps away, back and on to an odd item force rows to be given up and taken again at
    // other places. The loop below then checks every fill since the start.
    adapter->ScrollTo(20);
    adapter->ScrollTo(0);
    adapter->ScrollTo(31);
    for (const auto& [item, t, name] : fills)
        EXPECT_EQ(name, t == 0 ? "T0(Clone)" : "T1(Clone)") << "item " << item;

    // Range inserts ask the template function for each new index, in order.
    std::vector<int> asked;
    entry->getPrefabIndexFunc = [&](int i) {
        asked.push_back(i);
        return 0;
    };
    // Three items from index 2 make 2, 3 and 4. The exact match also shows that items already in
    // the list, though they move down, are not asked for again.
    command->OnInsertItemsRequest(2, 3);
    EXPECT_EQ(asked, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(adapter->GetItemsCount(), 43);
}

TEST_F(MultiplePrefabsListTest, AMissingTemplateGetsAnEmptyPlaceholderOfTheDefaultSize) {
    Build();
    // Item 1 asks for template 5 while only 0 and 1 exist. Its neighbours are valid, so the effect
    // of one bad index can be seen alone.
    entry->getPrefabIndexFunc = [](int i) { return i == 1 ? 5 : 0; };
    std::vector<std::string> errors;
    const int id = Engine::Logger::Instance().Subscribe(
        [&](const std::string& m, const std::string&, Engine::LogType t) {
            if (t == Engine::LogType::Error)
                errors.push_back(m);
        });
    std::vector<int> created, filled;
    adapter->onCreateViewsHolder = [&](auto vh) { created.push_back(vh->ItemIndex()); };
    command->InitMultipleVexa(4, [&](int item, int, Engine::Transform*) { filled.push_back(item); });
    // The subscriber refers to a local vector, so it is removed as soon as the messages of the
    // initialisation are in.
    Engine::Logger::Instance().Unsubscribe(id);
    EXPECT_EQ(std::count(created.begin(), created.end(), 1), 0);
    EXPECT_EQ(std::count(filled.begin(), filled.end(), 1), 0);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "沒有這麽多的prefab提供使用");
    auto* placeholder = adapter->GetItemViewsHolderIfVisible(1);
    ASSERT_TRUE(placeholder);
    // The placeholder keeps its index and its place in the list but has no root, so code that goes
    // through visible rows must check root before using it.
    EXPECT_FALSE(placeholder->root);
    // The distance between the starts of items 1 and 2 is the size of item 1. Without a child to
    // measure, it stays at the default.
    EXPECT_FLOAT_EQ(
        adapter->GetItemVirtualInsetFromParentStart(2) - adapter->GetItemVirtualInsetFromParentStart(1),
        adapter->_Params.DefaultItemSize);

    // Without the entry link the range requests fail with the command's message.
    command->multipleEntry = nullptr;
    // The message is compared as well as the type, so another exception from deeper down would not
    // pass.
    try {
        command->OnInsertItemsRequest(0, 1);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "MultiplePrefabsCommand init fail multipleModified is null ");
    }
}

TEST_F(MultiplePrefabsListTest, RowHeightCountsActiveShownChildrenWithTheirPaddings) {
    Build(1);
    command->InitMultipleVexa(1, nullptr);
    auto* vh = static_cast<MultiplePrefabsHodler*>(adapter->GetItemViewsHolderIfVisible(0));
    ASSERT_TRUE(vh && vh->root);
    // Destroyed at once, so that the old body is not counted with the three children added next.
    Engine::Object::DestroyImmediate(vh->root->Find("Body")->gameObject());
    Child(vh->root.Get(), "A", 40);
    Child(vh->root.Get(), "B", 50);
    Child(vh->root.Get(), "C", 60);
    // The children add up to 150 and the paddings to 30. Without B both its 50 and a padding of 10
    // go, which leaves 120.
    EXPECT_FLOAT_EQ(vh->GetHeight(10, 5, 5), 180);
    // The child stays active and only its x scale is 0. That is enough for it to count as hidden,
    // although its height is unchanged.
    vh->root->Find("B")->SetLocalScale({0, 1, 1});
    EXPECT_FLOAT_EQ(vh->GetHeight(10, 5, 5), 120);
    EXPECT_TRUE(vh->CanPresentModelType(0));
    EXPECT_FALSE(vh->CanPresentModelType(1));
}

TEST_F(MultiplePrefabsListTest, ATopPullReportsEachStepAndReleasesWithoutInertia) {
    Build(1);
    command->InitMultipleVexa(30, nullptr);
    int steps = 0, released = 0;
    // Both callbacks are given before the drag starts, since the start itself is already reported
    // as a step.
    adapter->InitPullAction([&](double, double) { ++steps; }, [&] { ++released; });
    Pointer e = Press();
    adapter->OnInitializePotentialDrag(e);
    adapter->OnBeginDrag(e);
    for (int i = 0; i < 3; ++i) {
        Move(e, 0, -30);
        adapter->OnDrag(e);
    }
    EXPECT_EQ(steps, 4) << "drag start and each step";
    // A strong velocity is set just before the release, so that coasting would show if the pull
    // did not prevent it.
    adapter->SetVelocity({0, -900});
    adapter->OnEndDrag(e);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(adapter->_Params.effects.inertia) << "restored on release";
    EXPECT_EQ(adapter->decelerationA, 0) << "no coasting was set up";

    // A tap on a moving list stops it.
    command->isClickStopScroll = true;
    // Called after the flag is set, as the stop component found below is there only once Start has
    // seen it.
    command->Start();
    auto* stop = view->gameObject()->GetComponent<CtrlVexaStopScroll>();
    ASSERT_TRUE(stop);
    adapter->ScrollTo(15);
    adapter->SetVelocity({0, 2000});
    Pointer tap = Press();
    // Pressing down is enough to stop the list; no release or click has to follow.
    stop->OnPointerDown(tap);
    EXPECT_EQ(adapter->Velocity().y, 0);
}

}  // namespace
}  // namespace TesselTest
