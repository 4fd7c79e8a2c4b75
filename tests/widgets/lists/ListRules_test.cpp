// Rules of the list layer that hold across the kinds: the notch padding added
// per command initialisation, a second layout pass asked for outside the
// row callbacks (logged and dropped), drags handed to a parent list, and the
// content-height variant of the content-sized list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListFixture.h"
#include "platform/device/DeviceFacts.h"
#include "platform/log/Logger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "widgets/lists/ContentSizeList.h"
#include "widgets/lists/NormalList.h"

namespace TesselTest {
namespace {

using namespace TesselFrameWork::Vexa;
using Com::Carrowin::Vexa::Core::BaseParams;

// The error lines logged while it lives.
class ErrorLog {
  public:
    ErrorLog() {
        id_ = Engine::Logger::Instance().Subscribe(
            [this](const std::string& m, const std::string&, Engine::LogType t) {
                if (t == Engine::LogType::Error)
                    lines.push_back(m);
            });
    }
    ~ErrorLog() { Engine::Logger::Instance().Unsubscribe(id_); }
    std::vector<std::string> lines;

  private:
    int id_ = 0;
};

class ListRulesTest : public ListFixture {
  protected:
    void TearDown() override {
        Engine::Screen::SetResolution(1080, 1920);  // the whole screen safe again
        ListFixture::TearDown();
    }
    // A normal list of `count` rows under `parent` (the canvas when null).
    struct List {
        Engine::RectTransform* view;
        NormalModified* adapter;
        NormalEntry* entry;
        NormalCommand* command;
    };
    List MakeNormal(const char* name, Engine::Transform* parent = nullptr, bool horizontal = false) {
        List l{};
        l.view = Engine::RectTransform::CreateObject(name, parent ? parent : canvas->transform());
        l.view->SetSizeDelta({300, 500});
        Engine::RectTransform* content = Engine::RectTransform::CreateObject("Content", l.view);
        Engine::RectTransform* row = Engine::RectTransform::CreateObject("Row", content);
        row->SetSizeDelta({100, 100});
        row->gameObject()->AddComponent<Engine::UI::Image>();
        l.adapter = l.view->gameObject()->AddComponent<NormalModified>();
        l.entry = l.view->gameObject()->AddComponent<NormalEntry>();
        l.command = l.view->gameObject()->AddComponent<NormalCommand>();
        l.adapter->_Params.Content = content;
        l.adapter->_Params.itemPrefab = row;
        if (horizontal)
            l.adapter->_Params.Orientation = Com::Carrowin::Vexa::Core::OrientationEnum::HORIZONTAL;
        l.command->modified = l.adapter;
        l.command->entry = l.entry;
        return l;
    }
    // One drag of the pointer by (dx, dy) screen pixels from the screen's middle, delivered to `list`.
    void DragBy(NormalModified* list, float dx, float dy) {
        Pointer e = Press();
        list->OnInitializePotentialDrag(e);
        Move(e, dx / 2, dy / 2);  // the drag starts once the pointer has moved
        list->OnBeginDrag(e);
        Move(e, dx / 2, dy / 2);
        list->OnDrag(e);
        list->OnEndDrag(e);
    }
};

TEST_F(ListRulesTest, TheNotchHeightJoinsTheTopPaddingOfVerticalListsAtEachInit) {
    Engine::Screen::SetResolution(1080, 1920);
    Engine::Screen::SetSafeArea(Engine::Rect(0, 0, 1080, 1831.5f));  // 88.5 pixels: 88 counts
    List vertical = MakeNormal("Vertical");
    List horizontal = MakeNormal("Horizontal", nullptr, true);
    List off = MakeNormal("Off");
    off.command->notchScreenAdaptive = false;
    for (List* l : {&vertical, &horizontal, &off})
        l->command->InitVexa(10, nullptr);
    EXPECT_EQ(vertical.adapter->_Params.ContentPadding.top, 88) << "through the entry: once per list";
    EXPECT_EQ(horizontal.adapter->_Params.ContentPadding.top, 0);
    EXPECT_EQ(off.adapter->_Params.ContentPadding.top, 0);
    vertical.command->Init(vertical.adapter);
    EXPECT_EQ(vertical.adapter->_Params.ContentPadding.top, 176) << "every Init adds it again";
}

TEST_F(ListRulesTest, ASecondPassAskedOutsideTheRowCallbacksIsLoggedOnceAndDropped) {
    List list = MakeNormal("List");
    ErrorLog log;
    list.command->InitVexa(30, nullptr);
    Step();
    ASSERT_TRUE(log.lines.empty()) << "passes asked from the row callbacks are allowed";
    const double inset = list.adapter->ContentVirtualInsetFromViewportStart();
    list.adapter->ScheduleComputeVisibilityTwinPass(true);
    EXPECT_TRUE(log.lines.empty()) << "reported on the next frame, not at once";
    Step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"vexa出现异常"}));
    Step(3);
    EXPECT_EQ(log.lines.size(), 1u) << "dropped: nothing is left to report";
    EXPECT_EQ(list.adapter->ContentVirtualInsetFromViewportStart(), inset);
}

TEST_F(ListRulesTest, DragsGoToTheParentListAsItsRulesSay) {
    List outer = MakeNormal("Outer");
    List inner = MakeNormal("Inner", outer.view);
    BaseParams& p = inner.adapter->_Params;
    p.ForwardDragToParents = true;
    outer.command->InitVexa(100, nullptr);
    inner.command->InitVexa(100, nullptr);
    auto insets = [&] {
        return std::pair(outer.adapter->ContentVirtualInsetFromViewportStart(),
                         inner.adapter->ContentVirtualInsetFromViewportStart());
    };
    auto moved = [&](std::pair<double, double> before) {
        const auto now = insets();
        return std::pair(now.first != before.first, now.second != before.second);
    };

    // Along the inner list's axis: the inner list scrolls.
    auto before = insets();
    DragBy(inner.adapter, 0, 60);
    EXPECT_EQ(moved(before), std::pair(false, true));

    // Across its axis: the parent takes the drag.
    before = insets();
    DragBy(inner.adapter, 60, 10);
    EXPECT_EQ(moved(before).second, false) << "a horizontal drag does not move a vertical list";

    // With the parent first: toward the end the parent scrolls until it reaches its end.
    p.ForwrdDragPriorityParent = true;
    before = insets();
    DragBy(inner.adapter, 0, 60);
    EXPECT_EQ(moved(before), std::pair(true, false));
    EXPECT_LT(insets().first, before.first) << "the parent moved toward its end";
    outer.adapter->SetNormalizedPosition(0);  // a vertical list's end
    ASSERT_GE(outer.adapter->ContentVirtualInsetFromViewportEnd(), -3);
    before = insets();
    DragBy(inner.adapter, 0, 60);
    EXPECT_EQ(moved(before), std::pair(false, true)) << "at the parent's end the inner list scrolls";
    // Toward the start the inner list keeps the drag.
    before = insets();
    DragBy(inner.adapter, 0, -30);
    EXPECT_EQ(moved(before), std::pair(false, true));

    // Without its own drag every drag goes to the parent.
    p.ForwrdDragPriorityParent = false;
    p.DragEnabled = false;
    before = insets();
    DragBy(inner.adapter, 0, -60);
    EXPECT_EQ(moved(before), std::pair(true, false));
}

// The content-height variant: its entry initialises it (no command does),
// a pending height change is served first, and it refreshes in place.
TEST_F(ListRulesTest, TheContentHeightVariantMeasuresRowsFromTheirChildrenFirst) {
    MakeListObject();
    for (auto [name, height] : {std::pair("A", 40.0f), std::pair("B", 60.0f), std::pair("C", 20.0f)})
        Engine::RectTransform::CreateObject(name, prefab)->SetSizeDelta({100, height});
    // A fitter that leaves sizes alone: the plain content-sized list keeps the template's 100.
    prefab->gameObject()->AddComponent<Engine::UI::ContentSizeFitter>()->SetVerticalFit(
        Engine::FitMode::Unconstrained);
    auto* adapter = view->gameObject()->AddComponent<SpecailContentSizeModified>();
    auto* entry = view->gameObject()->AddComponent<SpecailContentSizeEntry>();
    auto* command = view->gameObject()->AddComponent<ContentSizeCommand>();
    adapter->_Params.Content = content;
    adapter->_Params.itemPrefab = prefab;
    adapter->_Params.peddingHeight = 10;
    command->freezeEndEdge = true;
    command->beginCount = 4;
    EXPECT_THROW(command->InitVexa(3), std::runtime_error) << "no command initialises it";

    std::vector<int> counts;
    command->ItemCountChangeRequested.Add([&](int n) { counts.push_back(n); });
    std::vector<int> filled;
    adapter->onUpdateViewsHolder = [&](auto vh, auto) { filled.push_back(vh->ItemIndex()); };
    entry->Init(command);
    EXPECT_EQ(counts, (std::vector<int>{4})) << "subscribed first, then beginCount";
    EXPECT_EQ(adapter->GetItemsCount(), 4) << "the entry's own handler saw the request";
    EXPECT_TRUE(adapter->_Params.freezeContentEndEdgeOnCountChange);
    ASSERT_TRUE(adapter->allWindIds);
    EXPECT_TRUE(adapter->allWindIds->empty());
    ASSERT_EQ(adapter->VisibleItemsCount(), 4) << "rows of 130 in a viewport of 500";
    auto* row = adapter->GetItemViewsHolderIfVisible(0);
    EXPECT_FLOAT_EQ(row->root->rect().height, 130) << "height first: 40 + 60 + 20 + 10";
    auto second = [&] {  // where the second row starts, from the first
        return adapter->GetItemVirtualInsetFromParentStart(1) -
               adapter->GetItemVirtualInsetFromParentStart(0);
    };
    EXPECT_FLOAT_EQ(second(), 130);
    EXPECT_FALSE(row->contentSizeFitter->Enabled());
    EXPECT_FALSE(adapter->LazyData->GetOrCreate(0)->HasPendingHeightChange);

    row->root->Find("B")->gameObject()->SetActive(false);
    EXPECT_TRUE(adapter->HandleHeightChangeRequest(row->root.Get()));
    EXPECT_FLOAT_EQ(second(), 70);
    filled.clear();
    adapter->RefrushVexa();
    EXPECT_FALSE(filled.empty()) << "the refresh fills the visible rows again";
}

}  // namespace
}  // namespace TesselTest
