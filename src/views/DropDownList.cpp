/*
 * Runs a dropdown with a search field, a list of reusable row views and keyboard selection.
 * InitDropList supplies the options, and RefreshDropList filters them into m_ShowDropOptions,
 * whose positions are the row indices the list adapter works with; its callbacks create a DropItem
 * per row view and fill it from there. Two ids are kept apart: m_CurSelectID is the committed
 * choice, m_showSelectID the row highlighted while the list is open. Arrow keys move only the
 * highlight; a click or Return commits through OnDropSelect, which closes the list before it
 * reports a change.
 */
#include "views/DropDownList.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/strings/TextBuilder.h"
#include "platform/archive/ComponentRegistry.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/text/CaseFold.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasText.h"
#include "platform/ui/FontAsset.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "widgets/effects/FontTool.h"
#include "widgets/lists/NormalList.h"

namespace TesselFrameWork {

namespace {

// Option texts and search text both pass through here, so that a plain substring search between
// them ignores case.
std::string Folded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : Engine::DecodeUtf8(text))
        Engine::AppendUtf8(out, Engine::FoldCase(c));
    return out;
}

template <typename T>
T* ChildComponent(Engine::Transform* parent, std::string_view path) {
    // A null parent, a missing child and a missing component all give null, so callers need a
    // single test.
    Engine::Transform* child = parent ? parent->Find(path) : nullptr;
    return child ? child->gameObject()->GetComponent<T>() : nullptr;
}

Engine::RectTransform* RectOf(Engine::GameObject* object) {
    return object ? dynamic_cast<Engine::RectTransform*>(object->transform()) : nullptr;
}

}  // namespace

// --- DropData ---------------------------------------------------------------

DropData::DropData(int id, std::string value, bool hide)
    : ID(id), Value(std::move(value)), Hide(hide), ValueToLower(Folded(Value)) {}

// --- DropItem ---------------------------------------------------------------

DropItem::DropItem(Engine::Transform* cell, std::function<void(std::shared_ptr<DropData>)> selectCall)
    : OnSelectCall(std::move(selectCall)) {
    // Without a cell all references stay empty and the methods below skip their work on them.
    if (!cell)
        return;
    m_Obj = Engine::Ref<Engine::GameObject>(cell->gameObject());
    m_CheckMark = Engine::Ref<Engine::UI::Image>(ChildComponent<Engine::UI::Image>(cell, "Checkmark"));
    m_Label = Engine::Ref<Engine::UI::CanvasText>(ChildComponent<Engine::UI::CanvasText>(cell, "Label"));
    // The listener captures this, so an item has to stay at one address; the list therefore holds
    // its items by shared_ptr.
    if (auto* back = ChildComponent<Engine::UI::Button>(cell, "Back")) {
        back_ = Engine::Ref<Engine::UI::Button>(back);
        // Removed again by the destructor, so the button never calls a gone item.
        listener_ = back->onClick.AddListener([this] {
            // Data is read at the click, not when the listener is added, so a reused row reports
            // the option it shows now.
            if (OnSelectCall)
                OnSelectCall(Data);
        });
    }
}

DropItem::~DropItem() {
    if (auto* back = back_.Get())
        back->onClick.RemoveListener(listener_);
}

bool DropItem::IsChecked() const {
    return m_CheckMark && m_CheckMark->Enabled();
}

void DropItem::SetIsChecked(bool checked) {
    if (auto* mark = m_CheckMark.Get())
        mark->SetEnabled(checked);
}

float DropItem::TextWidth() const {
    return m_Label ? m_Label->preferredWidth() : 0;
}

void DropItem::Refresh(std::shared_ptr<DropData> data) {
    // Stored even when null; a click then passes null on, which OnDropSelect ignores.
    Data = std::move(data);
    if (!Data)
        return;
    if (auto* label = m_Label.Get())
        label->SetText(Data->Value);
    // An option with ID 7 and value "Blue" names its row object "7_Blue".
    if (auto* obj = m_Obj.Get())
        obj->SetName(std::to_string(Data->ID) + "_" + Data->Value);
}

// --- DropDownList -----------------------------------------------------------

void DropDownList::Awake() {
    // The template's wiring: the control's own button opens, the blocker's closes.
    const Engine::Ref<Engine::Component> self(this);
    // The listeners may outlive this component, so each one checks self before it touches this.
    if (auto* open = gameObject()->GetComponent<Engine::UI::Button>())
        open->onClick.AddListener([self, this] {
            if (self)
                OnShowDropClick("");
        });
    if (auto* close = m_Blocker ? m_Blocker->gameObject()->GetComponent<Engine::UI::Button>() : nullptr)
        close->onClick.AddListener([self, this] {
            if (self)
                OnBlockerClick();
        });
    HideDropList();
    m_NeedRefreshOption = true;
    // Puts the text for the preset id on the control; it stays empty if no option has that id yet.
    SetSelectID(m_CurSelectID);
}

Engine::RectTransform* DropDownList::Rect() const {
    return gameObject() ? RectOf(gameObject()) : nullptr;
}

Engine::Canvas* DropDownList::BelongCanvas() {
    // Looked up on first use and again whenever the kept reference is empty.
    if (!m_BelongCanvas && gameObject())
        m_BelongCanvas = Engine::Ref<Engine::Canvas>(gameObject()->GetComponentInParent<Engine::Canvas>());
    return m_BelongCanvas.Get();
}

void DropDownList::SetSelectID(int id) {
    // An id without an option is kept as well and shows empty text. Nothing is reported from here;
    // OnDropSelect does that, so code can set the choice silently.
    m_CurSelectID = id;
    if (auto* shown = m_ShowText.Get())
        shown->SetText(GetValue(id));
}

void DropDownList::InitDropList(std::shared_ptr<DropOptions> options) {
    // A null argument becomes an empty list, because GetValue, RefreshDropList and RefreshSize
    // dereference m_DropOptions unchecked. The shown text is not updated here; that takes a
    // SetSelectID.
    m_DropOptions = options ? std::move(options) : std::make_shared<DropOptions>();
    m_NeedRefreshOption = true;
}

std::string DropDownList::GetValue(int id) const {
    // Hidden options count too, so one of them can be the current choice and show its text. With
    // duplicate ids the first wins.
    for (const auto& option : *m_DropOptions)
        if (option && option->ID == id)
            return option->Value;
    return "";
}

bool DropDownList::IsShowList() const {
    return m_DropDownList && m_DropDownList->ActiveSelf();
}

void DropDownList::OnShowDropClick(const std::string& searchText) {
    // Only this entry respects the enabled flag; a direct ShowDropList opens the list regardless.
    if (Enabled())
        ShowDropList(searchText);
}

void DropDownList::ShowDropList(const std::string& searchText) {
    // Each opening starts from the committed choice and forgets arrow moves that were never
    // confirmed.
    m_showSelectID = m_CurSelectID;
    ShowBlocker();
    if (auto* panel = m_DropDownList.Get())
        panel->SetActive(true);
    if (m_NeedRefreshOption) {
        RefreshDropList(searchText);
        // Has to follow the refresh, since it counts the filtered rows, and precede PlaceList,
        // which reads the panel's height.
        RefreshSize();
    }
    RefreshCheckMarks();
    PlaceList();
    if (m_EnableSearch) {
        if (auto* input = m_SearchInput.Get()) {
            // Cleared before the text is set, so that filling the field is not taken for a search,
            // and so that reopening does not stack a second listener. The new listener is added
            // only once the text is in place.
            input->onValueChanged.RemoveAllListeners();
            if (auto* shown = m_ShowText.Get())
                shown->gameObject()->SetActive(false);
            input->gameObject()->SetActive(true);
            input->ActivateInputField();
            // Without a search the current value is selected as a whole, so typing replaces it;
            // with one the caret goes to the end, so typing continues it.
            if (searchText.empty()) {
                input->SetText(m_ShowText ? m_ShowText->text() : std::string());
                input->SelectAll();
            } else {
                input->SetText(searchText);
                input->MoveTextEnd(false);
            }
            const Engine::Ref<Engine::Component> self(this);
            input->onValueChanged.AddListener([self, this](std::string text) {
                if (self)
                    OnSearchChange(text);
            });
        }
        // Filters by the argument, not by the field: after a plain click the field holds the
        // current value, yet every option that is not hidden is listed.
        RefreshDropList(searchText);
    }
    if (OnShow)
        OnShow();
}

void DropDownList::RefreshDropList(const std::string& searchText) {
    const std::string search = searchText.empty() ? std::string() : Folded(searchText);
    m_ShowDropOptions.clear();
    for (const auto& option : *m_DropOptions) {
        if (!option || option->Hide)
            continue;
        // Matches anywhere in the text: "AN" is folded to "an" and finds "Banana".
        if (!search.empty() && option->ValueToLower.find(search) == std::string::npos)
            continue;
        m_ShowDropOptions.push_back(option);
    }
    // A highlighted id that the filter removed gives -1, raised to 0, so the list scrolls to its
    // top; m_showSelectID itself does not change.
    const int highlighted = std::max(0, ShownIndexOf(m_showSelectID));
    // Installs the callbacks before the item count changes, as the rows are created and filled
    // through them.
    InitList();
    if (!m_DropVexaCom)
        return;
    const int count = static_cast<int>(m_ShowDropOptions.size());
    m_DropVexaCom->RequestChangeItemCountToSpecified(count);
    // The count is already 0 here, so old rows are gone; there is no row to scroll to.
    if (count == 0) {
        if (auto* mark = m_NotFoundMark.Get())
            mark->SetActive(true);
        return;
    }
    if (auto* mark = m_NotFoundMark.Get())
        mark->SetActive(false);
    ScrollIndex(highlighted);
}

void DropDownList::InitList() {
    // m_inited is set only once all three list parts are present, so a call made too early is
    // simply repeated by the next refresh.
    if (m_inited)
        return;
    RememberSearchPos();
    Vexa::NormalCommand* command = m_DropVexaCom.Get();
    Vexa::NormalEntry* entry = m_DropVexaEntry.Get();
    Vexa::NormalModified* adapter = m_DropVexaMod.Get();
    if (!command || !entry || !adapter)
        return;
    m_inited = true;
    m_DropItems.clear();
    command->beginCount = 0;
    const Engine::Ref<Engine::Component> self(this);
    adapter->onCreateViewsHolder = [self, this](Vexa::NormalModified::Holder holder) {
        if (!self || !holder || !holder->root)
            return;
        // Keyed by the view object's instance id and not by row index, because one view serves
        // different rows as the list scrolls.
        m_DropItems[holder->root->GetInstanceID()] =
            std::make_shared<DropItem>(holder->root.Get(), [self, this](std::shared_ptr<DropData> option) {
                if (self)
                    OnDropSelect(option);
            });
    };
    adapter->onUpdateViewsHolder = [self, this](Vexa::NormalModified::Holder holder, auto) {
        if (!self || !holder || !holder->root)
            return;
        const int index = holder->ItemIndex();
        auto found = m_DropItems.find(holder->root->GetInstanceID());
        // An index outside the current filtered list is skipped instead of reading past its end.
        if (found == m_DropItems.end() || index < 0 || index >= static_cast<int>(m_ShowDropOptions.size()))
            return;
        const auto& option = m_ShowDropOptions[static_cast<size_t>(index)];
        found->second->Refresh(option);
        found->second->SetIsChecked(option && option->ID == m_showSelectID);
    };
    // Comes last so that the callbacks are in place when the list starts.
    entry->Init(command);
}

void DropDownList::RememberSearchPos() {
    // Read once, before PlaceList first moves the field; a later reading could take a shifted
    // position for the original one.
    if (searchInitTaken_ || !m_SearchInput)
        return;
    if (auto* rt = RectOf(m_SearchInput->gameObject()))
        m_SearchInitPos = rt->anchoredPosition();
    searchInitTaken_ = true;
}

int DropDownList::RowsFor(int listed) const {
    // std::clamp needs its lower bound not to exceed the upper one, so a limit below 2 is handled
    // apart. With m_MaxLine 8, 1 listed option gives 2 rows, 5 give 5 and 20 give 8.
    if (m_MaxLine < 2)
        return 2;
    return std::clamp(listed, 2, m_MaxLine);
}

void DropDownList::RefreshSize() {
    if (!m_EnableAutoSize)
        return;
    Engine::RectTransform* panel = RectOf(m_DropDownList.Get());
    Engine::RectTransform* cell = RectOf(m_DropItemPrefab.Get());
    if (!panel || !cell)
        return;
    const int rows = RowsFor(static_cast<int>(m_ShowDropOptions.size()));
    // The longest text among all options, the first of equal lengths (in UTF-16 units).
    const DropData* longest = nullptr;
    std::size_t longestUnits = 0;
    // Hidden and filtered options take part, so the width does not depend on the search. Length
    // only picks the candidate, which leaves a single text to be measured with the font.
    for (const auto& option : *m_DropOptions) {
        if (!option)
            continue;
        const std::size_t units = TextBuilder::Utf16Units(option->Value);
        if (!longest || units > longestUnits) {
            longest = option.get();
            longestUnits = units;
        }
    }
    Engine::RectTransform* own = Rect();
    // The control's own width is the minimum: at 200 it stays 200 when the text needs 155.
    float width = own ? own->rect().width : 0;
    auto* label = ChildComponent<Engine::UI::CanvasText>(cell, "Label");
    if (label && longest) {
        const Engine::Vector2 offset =
            label->rectTransform() ? label->rectTransform()->offsetMin() : Engine::Vector2{0, 0};
        // The font the label is drawn with (the default one when it names none).
        const auto font = label->font() ? label->font() : Engine::FontAsset::Default();
        const float text = FontTool::GetStringWidth(longest->Value, label->fontSize(), font.get());
        width = std::max(width, offset.x + offset.y + 20 + text);
    }
    // NaN or infinity must not reach the layout.
    if (!std::isfinite(width))
        width = 0;
    // A width of 182.7 becomes 182; 5 rows of height 30 give 150.
    panel->SetSizeDelta({std::trunc(width), cell->rect().height * static_cast<float>(rows)});
}

// Changes the marks on existing rows, so moving the highlight needs no list rebuild. Rows not
// filled yet and rows whose object is gone are skipped.
void DropDownList::RefreshCheckMarks() {
    for (const auto& [id, item] : m_DropItems)
        if (item->Obj() && item->Data)
            item->SetIsChecked(item->Data->ID == m_showSelectID);
}

void DropDownList::PlaceList() {
    Engine::RectTransform* own = Rect();
    Engine::RectTransform* panel = RectOf(m_DropDownList.Get());
    if (!own || !panel)
        return;
    RememberSearchPos();
    const float height = own->rect().height;
    const float panelHeight = panel->rect().height;
    isShowUp_ = false;
    if (Engine::Canvas* canvas = BelongCanvas(); canvas && canvas->worldCamera()) {
        const Engine::Vector3 screen = canvas->worldCamera()->WorldToScreenPoint(own->Position());
        // Opens upwards when the panel would reach the bottom of the screen: y 200, height 40 and
        // panel 180 give -20, so up; y 300 gives 80, so down. Without a canvas camera it opens
        // downwards.
        isShowUp_ = screen.y - height - panelHeight <= 0;
    }
    // Both branches place the field relative to its remembered position, so repeated openings do
    // not add up.
    Engine::RectTransform* search = m_SearchInput ? RectOf(m_SearchInput->gameObject()) : nullptr;
    if (isShowUp_) {
        panel->SetAnchoredPosition({0, height + panelHeight});
        if (search)
            search->SetAnchoredPosition(m_SearchInitPos - Engine::Vector2{0, panel->sizeDelta().y});
    } else {
        panel->SetAnchoredPosition({0, 0});
        if (search)
            search->SetAnchoredPosition(m_SearchInitPos);
    }
}

void DropDownList::ShowBlocker() {
    Engine::RectTransform* blocker = m_Blocker.Get();
    if (!blocker)
        return;
    blocker->gameObject()->SetActive(true);
    // Under the canvas the blocker can cover all of it and not just the control. Scale and stretch
    // are relative to the parent, so they follow the move.
    if (Engine::Canvas* canvas = BelongCanvas())
        blocker->SetParent(canvas->transform(), false);
    blocker->SetLocalScale(Engine::Vector3::One());
    blocker->Stretch();
}

void DropDownList::HideBlocker() {
    Engine::RectTransform* blocker = m_Blocker.Get();
    if (!blocker)
        return;
    blocker->gameObject()->SetActive(false);
    // Returns to the control, undoing the move ShowBlocker made.
    if (gameObject())
        blocker->SetParent(transform(), false);
}

void DropDownList::HideDropList() {
    if (auto* input = m_SearchInput.Get()) {
        // Removed before the field is switched off, so closing cannot start another search.
        input->onValueChanged.RemoveAllListeners();
        input->gameObject()->SetActive(false);
    }
    if (auto* shown = m_ShowText.Get())
        shown->gameObject()->SetActive(true);
    HideBlocker();
    if (auto* panel = m_DropDownList.Get())
        panel->SetActive(false);
    // Items whose view object was destroyed are dropped. Live ones must stay, since an item is
    // made only when its view is created.
    std::erase_if(m_DropItems, [](const auto& entry) { return !entry.second->Obj(); });
}

void DropDownList::OnDropSelect(const std::shared_ptr<DropData>& option) {
    if (!option)
        return;
    const int old = m_CurSelectID;
    SetSelectID(option->ID);
    // Closes before the callback, so a handler that opens the list again is not undone. Picking
    // the current option closes the list without a report.
    HideDropList();
    if (m_CurSelectID != old && OnDropSelectCall)
        OnDropSelectCall(m_CurSelectID);
}

// Gives a position in the filtered list, or -1 when the id is filtered out, hidden or unknown.
int DropDownList::ShownIndexOf(int id) const {
    for (std::size_t i = 0; i < m_ShowDropOptions.size(); ++i)
        if (m_ShowDropOptions[i] && m_ShowDropOptions[i]->ID == id)
            return static_cast<int>(i);
    return -1;
}

bool DropDownList::VisibleBeyond(int index, bool before) const {
    Vexa::NormalModified* adapter = m_DropVexaMod.Get();
    if (!adapter || !m_inited)
        return false;
    const auto visible = adapter->GetVisibleItems();
    return visible && std::any_of(visible->begin(), visible->end(), [&](const auto& vh) {
               // With rows 3 to 8 visible, index 7 has a row after it and gives true; index 8
               // gives false. The arrow handlers scroll on false.
               return vh && (before ? vh->ItemIndex() < index : vh->ItemIndex() > index);
           });
}

void DropDownList::ShowNextSelected() {
    const int at = ShownIndexOf(m_showSelectID);
    const int last = static_cast<int>(m_ShowDropOptions.size()) - 1;
    int index = 0;
    if (at >= 0 && at < last) {
        index = at + 1;
        m_showSelectID = m_ShowDropOptions[static_cast<size_t>(index)]->ID;
    } else if (at < 0 && last >= 0) {
        // The highlight is not in the filtered list, so it moves to the first listed row.
        m_showSelectID = m_ShowDropOptions.front()->ID;
    }
    if (!VisibleBeyond(index, false))
        ScrollIndex(index);
    RefreshCheckMarks();
}

void DropDownList::ShowLastSelected() {
    const int at = ShownIndexOf(m_showSelectID);
    int index = 0;
    // On the first row the highlight stays where it is.
    if (at > 0) {
        index = at - 1;
        m_showSelectID = m_ShowDropOptions[static_cast<size_t>(index)]->ID;
    } else if (at < 0 && !m_ShowDropOptions.empty()) {
        m_showSelectID = m_ShowDropOptions.front()->ID;
    }
    if (!VisibleBeyond(index, true))
        ScrollIndex(index);
    RefreshCheckMarks();
}

void DropDownList::SelectedShowID() {
    // Return on an unchanged highlight, or on one the filter removed, only closes the list and
    // keeps the choice.
    if (m_showSelectID != m_CurSelectID) {
        const int at = ShownIndexOf(m_showSelectID);
        if (at >= 0) {
            OnDropSelect(m_ShowDropOptions[static_cast<size_t>(at)]);
            return;
        }
    }
    HideDropList();
}

void DropDownList::ScrollIndex(int index) {
    if (m_DropVexaCom && m_inited)
        m_DropVexaCom->ScrollToGroup(index, 0, nullptr);
}

void DropDownList::Update() {
    // Keys count only while the list is open, and one key at most is handled per frame, with Down
    // before Up before Return.
    if (!IsShowList())
        return;
    if (Engine::Input::GetKeyDown(Engine::KeyCode::DownArrow))
        ShowNextSelected();
    else if (Engine::Input::GetKeyDown(Engine::KeyCode::UpArrow))
        ShowLastSelected();
    else if (Engine::Input::GetKeyDown(Engine::KeyCode::Return))
        SelectedShowID();
}

// --- Registration -----------------------------------------------------------

void RegisterDropDownComponents() {
    // The options are not registered here; they come from InitDropList at run time.
    Engine::ComponentType<DropDownList>("DropDownList")
        .Link("m_Blocker", &DropDownList::m_Blocker)
        .Link("m_DropDownList", &DropDownList::m_DropDownList)
        .Link("m_DropVexaCom", &DropDownList::m_DropVexaCom)
        .Link("m_DropVexaEntry", &DropDownList::m_DropVexaEntry)
        .Link("m_DropVexaMod", &DropDownList::m_DropVexaMod)
        .Link("m_ShowText", &DropDownList::m_ShowText)
        .Link("m_SearchInput", &DropDownList::m_SearchInput)
        .Link("m_DropItemPrefab", &DropDownList::m_DropItemPrefab)
        .Link("m_NotFoundMark", &DropDownList::m_NotFoundMark)
        .Field("m_CurSelectID", &DropDownList::m_CurSelectID)
        .Field("m_MaxLine", &DropDownList::m_MaxLine)
        .Field("m_EnableSearch", &DropDownList::m_EnableSearch)
        .Field("m_EnableAutoSize", &DropDownList::m_EnableAutoSize);
}

}  // namespace TesselFrameWork
