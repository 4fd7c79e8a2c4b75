// The searchable drop-down list from its bundled template: the listed options
// (hidden ones left out, a search that ignores case, the "not found" mark),
// selection by a cell's button and by the highlight, the panel's rows and
// width, the blocker, the opening direction, and a drawn open list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/archive/Asset.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/FontAsset.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiFixture.h"
#include "support/Golden.h"
#include "views/DropDownList.h"
#include "widgets/effects/FontTool.h"
#include "widgets/lists/ListComponents.h"
#include "widgets/lists/NormalList.h"

namespace {

using TesselFrameWork::DropData;
using TesselFrameWork::DropDownList;
using TesselFrameWork::DropOptions;

// Reads the real template below the folder named by the environment, or below the current folder
// without it. A file that cannot be opened gives an empty text and no error here.
std::string TemplateText() {
    const char* source = std::getenv("TESSEL_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") /
                     "content/Art/Widgets/UI_DropDownList.prefab");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies each entry into an object of its own and returns a shared list, so a test can keep it and
// add options after the control has received it.
std::shared_ptr<DropOptions> Options(std::initializer_list<DropData> data) {
    auto options = std::make_shared<DropOptions>();
    for (const DropData& d : data)
        options->push_back(std::make_shared<DropData>(d));
    return options;
}

class DropDownListTest : public TesselTest::UiFixture {
  protected:
    // The component types are registered before the template is parsed and instantiated, since the
    // template refers to them by name. The canvas has to exist before Make, which puts the control
    // under it.
    void SetUp() override {
        UiFixture::SetUp();
        Engine::ComponentRegistry::RegisterEngineComponents();
        TesselFrameWork::Vexa::RegisterListComponents();
        TesselFrameWork::RegisterDropDownComponents();
        canvas = MakeCanvas();
        events = MakeEventSystem();
        auto parsed = Engine::GameObjectTemplate::Parse(TemplateText());
        // Parse gives either a node or an error text. The text after << is evaluated only on
        // failure, so std::get<std::string> does not throw when a node is present.
        ASSERT_TRUE(std::holds_alternative<Engine::TemplateNode>(parsed)) << std::get<std::string>(parsed);
        prefab = std::make_shared<Engine::GameObjectTemplate>(
            DropDownList::kResKey, std::get<Engine::TemplateNode>(std::move(parsed)));
    }

    // The control from the template at (x, y) of the canvas's centre.
    DropDownList* Make(float x = 0, float y = 600) {
        Engine::GameObject* made = prefab->Instantiate(canvas->transform());
        auto* rect = static_cast<Engine::RectTransform*>(made->transform());
        rect->SetAnchoredPosition({x, y});
        auto* list = made->GetComponent<DropDownList>();
        EXPECT_NE(list, nullptr);
        // Each reported id is kept in order, so a test can tell a silent change of the selection
        // from a reported one, and one report from two.
        list->OnDropSelectCall = [this](int id) { calls.push_back(id); };
        Step();  // laid out and drawn once before the reader touches it
        return list;
    }

    // The labels of the cells on show, in item order.
    static std::vector<std::string> Shown(DropDownList* list) {
        std::vector<std::string> out;
        for (const auto& vh : *list->m_DropVexaMod->GetVisibleItems())
            out.push_back(
                vh->root->Find("Label")->gameObject()->GetComponent<Engine::UI::CanvasText>()->text());
        return out;
    }
    // Joins the ids with commas, "1,3,4", so that a whole list is compared in one check; an empty
    // list gives an empty string.
    static std::string Shown(const DropOptions& options) {
        std::string out;
        for (const auto& o : options)
            out += (out.empty() ? "" : ",") + std::to_string(o->ID);
        return out;
    }
    // The map can hold cells that are switched off or whose object is gone, so both are left out
    // before the mark is read.
    static std::set<int> Checked(DropDownList* list) {
        std::set<int> out;
        for (const auto& [key, item] : list->m_DropItems)
            if (item->Obj() && item->Obj()->ActiveSelf() && item->IsChecked())
                out.insert(item->Data->ID);
        return out;
    }
    // The live cell showing the option `id`.
    static TesselFrameWork::DropItem* Item(DropDownList* list, int id) {
        for (const auto& [key, item] : list->m_DropItems)
            if (item->Obj() && item->Obj()->ActiveSelf() && item->Data && item->Data->ID == id)
                return item.get();
        return nullptr;
    }
    Engine::GameObject* Part(DropDownList* list, const char* path) {
        return list->transform()->Find(path)->gameObject();
    }
    // A tap at a screen point, handled by the next frame.
    void Tap(Engine::Vector2 at) {
        // Press and release are queued at the same point with no frame between them, so they
        // arrive together as one tap.
        events->PointerDown(0, at);
        events->PointerUp(0, at);
        Step();
    }
    // Takes the world position as pixels, which fits the fixture's own canvas. The test that draws
    // through a camera does not use it.
    static Engine::Vector2 ScreenCentre(Engine::Transform* t) {
        const Engine::Vector3 p = t->Position();
        return {p.x, p.y};
    }

    Engine::Canvas* canvas = nullptr;
    Engine::EventSystems::EventSystem* events = nullptr;
    std::shared_ptr<Engine::GameObjectTemplate> prefab;
    std::vector<int> calls;
};

TEST_F(DropDownListTest, HiddenOptionsAreNotListedAndASearchIgnoresCase) {
    DropDownList* list = Make();
    list->InitDropList(Options({{1, "One apple", false},
                                {2, "Two pears", true},
                                {3, "Three plums", false},
                                {4, "Über Äpfel", false}}));
    list->SetSelectID(3);
    EXPECT_EQ(Part(list, "ShowText")->GetComponent<Engine::UI::CanvasText>()->text(), "Three plums");
    EXPECT_FALSE(list->IsShowList()) << "closed when created";

    // Opening puts the shown text into the search field but does not filter by it: all the options
    // that are not hidden are listed, not just the selected one.
    list->OnShowDropClick("");
    Step();
    ASSERT_TRUE(list->IsShowList());
    EXPECT_EQ(Shown(list->m_ShowDropOptions), "1,3,4");
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"One apple", "Three plums", "Über Äpfel"}));
    EXPECT_EQ(Checked(list), std::set<int>{3}) << "the selected option is highlighted";
    EXPECT_EQ(Item(list, 1)->Obj()->Name(), "1_One apple");
    // Search: the shown text went into the focused field, all of it selected.
    auto* input = list->m_SearchInput.Get();
    EXPECT_TRUE(input->gameObject()->ActiveInHierarchy());
    EXPECT_FALSE(Part(list, "ShowText")->ActiveSelf());
    EXPECT_EQ(input->text(), "Three plums");
    EXPECT_EQ(input->SelectedText(), "Three plums");

    // Typing into the field rebuilds the list on each change; capitals find small letters.
    struct Case {
        const char* typed;
        const char* listed;
    } cases[] = {{"PLU", "3"}, {"PL", "1,3"}, {"ÄPF", "4"}, {"ÜBER", "4"}, {"TWO", ""}, {"", "1,3,4"}};
    // The search looks anywhere in the text: "PL" is found in "One apple" and in "Three plums".
    // "TWO" fits only the hidden option, so nothing is listed and the mark appears, and clearing
    // the field brings back the full list. The two umlaut cases show that ignoring case is not
    // limited to ASCII.
    for (const Case& c : cases) {
        input->SetText(c.typed);
        Step();
        EXPECT_EQ(Shown(list->m_ShowDropOptions), c.listed) << c.typed;
        EXPECT_EQ(Part(list, "DropList/NotFound")->ActiveSelf(), std::string(c.listed).empty()) << c.typed;
        // The drawn list is told its new length on each change; if the two numbers differed, it
        // would show cells for options that are no longer listed.
        EXPECT_EQ(list->m_DropVexaMod->GetItemsCount(), static_cast<int>(list->m_ShowDropOptions.size()));
    }

    // Opening with a search text puts it in with the caret at its end.
    list->HideDropList();
    // The listener lives only while the list is open. Left in place, it would be added again at
    // each opening, and one change would rebuild the list several times.
    EXPECT_EQ(input->onValueChanged.ListenerCount(), 0);
    EXPECT_TRUE(Part(list, "ShowText")->ActiveSelf());
    // A text passed in does filter at once, without waiting for a frame. It is left unselected so
    // that the next typed letter extends it and does not replace it.
    list->OnShowDropClick("thr");
    EXPECT_EQ(input->text(), "thr");
    EXPECT_EQ(input->caretPosition(), 3);
    EXPECT_EQ(input->SelectedText(), "");
    EXPECT_EQ(Shown(list->m_ShowDropOptions), "3");

    // A disabled control does not open.
    list->HideDropList();
    list->SetEnabled(false);
    list->OnShowDropClick("");
    EXPECT_FALSE(list->IsShowList());
}

TEST_F(DropDownListTest, ACellsButtonSelectsItsOptionAndOnlyANewIdIsReported) {
    DropDownList* list = Make();
    // Without the search the shown text stays visible and no field lies over the control, so the
    // tests below need not account for it.
    list->m_EnableSearch = false;
    list->InitDropList(Options({{10, "Red", false}, {20, "Green", false}, {30, "Blue", false}}));
    list->SetSelectID(10);
    int shows = 0;
    list->OnShow = [&] { ++shows; };

    // The control's own button opens; a tap on the second cell selects it through its "Back" button.
    Tap(ScreenCentre(list->transform()));
    ASSERT_TRUE(list->IsShowList());
    EXPECT_EQ(shows, 1);
    // One more frame, so that the cells are laid out before their positions are used for a tap.
    Step();
    ASSERT_NE(Item(list, 20), nullptr);
    Tap(ScreenCentre(Item(list, 20)->Obj()->transform()->Find("Back")));
    EXPECT_EQ(calls, std::vector<int>{20}) << "the panel takes the tap above the blocker";
    EXPECT_FALSE(list->IsShowList());
    EXPECT_EQ(list->SelectID(), 20);
    EXPECT_EQ(list->m_ShowText->text(), "Green");

    // Reselecting the selected option closes without a call; so does SelectedShowID without a move.
    list->OnShowDropClick("");
    // Entry 1 is "Green", id 20, which is already selected. The list closes as for any choice, but
    // since the id does not change nothing is reported.
    list->OnDropSelect(list->m_ShowDropOptions[1]);
    EXPECT_FALSE(list->IsShowList());
    list->OnShowDropClick("");
    list->SelectedShowID();
    EXPECT_FALSE(list->IsShowList());
    list->OnDropSelect(nullptr);  // none: ignored
    EXPECT_EQ(calls, std::vector<int>{20});

    // The property stores and shows without calling; an unknown id shows nothing.
    list->SetSelectID(30);
    EXPECT_EQ(list->m_ShowText->text(), "Blue");
    list->SetSelectID(99);
    EXPECT_EQ(list->m_ShowText->text(), "");
    // An unknown id is stored as it is and its text is empty, so neither call fails on it.
    EXPECT_EQ(list->GetValue(99), "");
    EXPECT_EQ(calls, std::vector<int>{20});
}

TEST_F(DropDownListTest, TheHighlightMovesWithoutWrappingAndIsConfirmedByItsKeys) {
    DropDownList* list = Make();
    list->m_EnableSearch = false;
    list->InitDropList(Options({{1, "a", false}, {2, "b", true}, {3, "c", false}, {4, "d", false}}));
    list->SetSelectID(1);
    list->OnShowDropClick("");
    Step();
    struct Move {
        bool next;
        int highlighted;
    } moves[] = {{true, 3}, {true, 4}, {true, 4}, {false, 3}, {false, 1}, {false, 1}, {true, 3}};
    // Option 2 is hidden and is stepped over, so the highlight goes 1, 3, 4. At either end a
    // further move leaves it where it is, and the last move shows that it does not get stuck
    // there.
    for (const Move& m : moves) {
        m.next ? list->ShowNextSelected() : list->ShowLastSelected();
        EXPECT_EQ(list->m_showSelectID, m.highlighted);
        EXPECT_EQ(Checked(list), std::set<int>{m.highlighted});
    }
    // A highlight that is not listed goes to the first listed option.
    list->m_showSelectID = 2;
    list->ShowNextSelected();
    EXPECT_EQ(list->m_showSelectID, 1);
    list->m_showSelectID = 2;
    list->ShowLastSelected();
    EXPECT_EQ(list->m_showSelectID, 1);

    // Keys while open: Down twice, then Return confirms and reports.
    for (Engine::KeyCode key :
         {Engine::KeyCode::DownArrow, Engine::KeyCode::DownArrow, Engine::KeyCode::Return}) {
        Engine::Input::SetKeyDown(key);
        Step();
    }
    EXPECT_EQ(calls, std::vector<int>{4});
    EXPECT_FALSE(list->IsShowList());
    EXPECT_EQ(list->m_ShowText->text(), "d");
}

TEST_F(DropDownListTest, ThePanelIsAtLeastTwoRowsAtMostMaxLineAndAsWideAsTheLongestText) {
    DropDownList* list = Make();
    list->m_EnableSearch = false;
    auto* panel = static_cast<Engine::RectTransform*>(list->m_DropDownList->transform());
    // The row height and the control's width are read from the template, so the checks below hold
    // when its sizes are changed.
    const float row = static_cast<Engine::RectTransform*>(list->m_DropItemPrefab->transform())->rect().height;
    const float control = static_cast<Engine::RectTransform*>(list->transform())->rect().width;

    list->InitDropList(Options({{1, "Only", false}}));
    list->OnShowDropClick("");
    EXPECT_EQ(panel->sizeDelta().y, 2 * row) << "one option still gives two rows";
    EXPECT_EQ(panel->sizeDelta().x, control);
    list->HideDropList();

    // Eight options with the maximum of five rows; a long text widens the panel past the control.
    const std::string longText = "A much longer option than the control is wide, really";
    auto options = Options({{1, "a", false},
                            {2, "b", false},
                            {3, longText, false},
                            {4, "d", false},
                            {5, "e", false},
                            {6, "f", false},
                            {7, "g", false},
                            {8, "h", false}});
    list->InitDropList(options);
    list->OnShowDropClick("");
    EXPECT_EQ(panel->sizeDelta().y, 5 * row);
    auto* label = list->m_DropItemPrefab->transform()->Find("Label");
    const Engine::Vector2 offset = static_cast<Engine::RectTransform*>(label)->offsetMin();
    auto* text = label->gameObject()->GetComponent<Engine::UI::CanvasText>();
    // The width is worked out as the control should do it: the label's two offsets, 20 more, and
    // the width of the longest text at the label's font size, cut to a whole number.
    const float expected =
        std::trunc(offset.x + offset.y + 20 +
                   FontTool::GetStringWidth(longText, text->fontSize(), Engine::FontAsset::Default().get()));
    // Makes sure the text really is wider than the control; otherwise the next check could pass
    // with nothing but the minimum width.
    ASSERT_GT(expected, control);
    EXPECT_EQ(panel->sizeDelta().x, expected);
    list->HideDropList();

    // The caller's list is used as it stands: an option added later shows on the next open.
    options->push_back(std::make_shared<DropData>(9, "i", false));
    list->OnShowDropClick("");
    EXPECT_EQ(list->m_ShowDropOptions.size(), 9u);
    list->HideDropList();

    struct Rows {
        int maxLine, listed, rows;
    } rows[] = {{10, 0, 2}, {10, 1, 2}, {10, 7, 7}, {10, 12, 10}, {1, 5, 2}, {-3, 0, 2}, {2, 9, 2}};
    // The row count is the number listed, limited to the maximum and then raised to at least two.
    // The lower limit wins: a maximum of 1 with five options gives 2, and so does a maximum of -3.
    // Twelve options with a maximum of 10 give 10.
    for (const Rows& r : rows) {
        list->m_MaxLine = r.maxLine;
        EXPECT_EQ(list->RowsFor(r.listed), r.rows) << r.maxLine << " " << r.listed;
    }
    // Without auto size the panel keeps its size.
    list->m_EnableAutoSize = false;
    // An odd size that no row count would give, so any automatic sizing would be noticed.
    panel->SetSizeDelta({123, 45});
    list->OnShowDropClick("");
    EXPECT_EQ(panel->sizeDelta(), (Engine::Vector2{123, 45}));
}

TEST_F(DropDownListTest, TheBlockerCoversTheCanvasWhileOpenAndClosesOnATap) {
    DropDownList* list = Make();
    list->m_EnableSearch = false;
    list->InitDropList(Options({{1, "a", false}, {2, "b", false}}));
    // The blocker belongs to the control while the list is closed and moves under the canvas when
    // it opens, since only there can it cover the full 1080 by 1920. Closing has to bring it back.
    Engine::RectTransform* blocker = list->m_Blocker.Get();
    list->OnShowDropClick("");
    EXPECT_EQ(blocker->Parent(), canvas->transform());
    EXPECT_TRUE(blocker->gameObject()->ActiveSelf());
    EXPECT_EQ(blocker->rect().width, 1080);
    EXPECT_EQ(blocker->rect().height, 1920);
    Step();
    // Far from the control, which sits 600 above the centre, so the tap lands on the blocker. It
    // closes the list without choosing anything, hence no calls.
    Tap({100, 100});
    EXPECT_FALSE(list->IsShowList());
    EXPECT_EQ(blocker->Parent(), list->transform());
    EXPECT_FALSE(blocker->gameObject()->ActiveSelf());
    EXPECT_TRUE(calls.empty());

    // Cells whose objects are destroyed are forgotten at the next close.
    list->OnShowDropClick("");
    Step();
    const size_t cells = list->m_DropItems.size();
    ASSERT_GE(cells, 2u);
    // Destroys the object of one cell behind the list's back. Its entry stays in m_DropItems until
    // HideDropList removes it, so code that walks the map in between has to check Obj() first.
    Engine::Object::DestroyImmediate(list->m_DropItems.begin()->second->Obj());
    list->HideDropList();
    EXPECT_EQ(list->m_DropItems.size(), cells - 1);
}

TEST_F(DropDownListTest, ThroughACameraTheListOpensUpwardsNearTheScreensBottom) {
    auto* cameraObject = Engine::GameObject::Create("UiCamera");
    auto* camera = cameraObject->AddComponent<Engine::Camera>();
    camera->SetOrthographic(true);
    // The orthographic size is half the height seen, so 960 matches the canvas height of 1920 and
    // one world unit is one pixel.
    camera->SetOrthographicSize(960);
    cameraObject->transform()->SetPosition({0, 0, -100});
    canvas->SetRenderMode(Engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    Step();
    struct Case {
        float y;
        bool up;
    } cases[] = {{600, false}, {-800, true}};
    // The canvas reaches from -960 to 960. At -800 only 160 remain below the control's position,
    // too little for the list, while at 600 there is plenty of room.
    for (const Case& c : cases) {
        DropDownList* list = Make(0, c.y);
        list->InitDropList(Options({{1, "a", false}, {2, "b", false}, {3, "c", false}}));
        Step();
        list->OnShowDropClick("");
        EXPECT_EQ(list->IsShowUp(), c.up) << c.y;
        auto* panel = static_cast<Engine::RectTransform*>(list->m_DropDownList->transform());
        auto* search = static_cast<Engine::RectTransform*>(list->m_SearchInput->transform());
        const float height = static_cast<Engine::RectTransform*>(list->transform())->rect().height;
        if (c.up) {
            // Opened upwards, the panel is raised by the control's height plus its own, so it ends
            // above the control and does not cover it. The search field moves by the panel's
            // height too, measured from the position it had at the start.
            EXPECT_EQ(panel->anchoredPosition(), (Engine::Vector2{0, height + panel->rect().height}));
            EXPECT_EQ(search->anchoredPosition(),
                      (list->m_SearchInitPos - Engine::Vector2{0, panel->sizeDelta().y}));
        } else {
            EXPECT_EQ(panel->anchoredPosition(), (Engine::Vector2{0, 0}));
            EXPECT_EQ(search->anchoredPosition(), list->m_SearchInitPos);
        }
    }
}

TEST_F(DropDownListTest, DrawnOpenWithASearch) {
    constexpr int W = 720, H = 900;
    // Set before anything is placed, since the backdrop and the stored picture both use this size.
    Engine::Screen::SetResolution(W, H);
    AddImage("Back", canvas->transform(), 0, 0, W, H, {0.16f, 0.19f, 0.27f, 1});
    DropDownList* list = Make(0, 300);
    list->InitDropList(Options({{1, "Chapter one: the gate", false},
                                {2, "Chapter two: the well", false},
                                {3, "Secret ending", true},
                                {4, "Chapter three: the tower", false},
                                {5, "Epilogue", false}}));
    list->SetSelectID(2);
    // The search leaves the three chapters: "Epilogue" does not match and "Secret ending" is
    // hidden anyway. The frame that follows lays out the cells before the picture is taken.
    list->OnShowDropClick("chap");
    Step();
    const std::vector<Engine::Color32> pixels = CaptureNextFrame();
    // The labels are checked apart from the picture, so a wrong list is told from a change in
    // drawing.
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"Chapter one: the gate", "Chapter two: the well",
                                                     "Chapter three: the tower"}));
    EXPECT_TRUE(TesselTest::MatchesGolden(pixels, W, H, "tests/views/golden/drop_down_list.png", 2));
}

}  // namespace
