// The searchable drop-down list: a closed control showing the selected
// option's text; opened, a full-screen blocker under the control's canvas, a
// panel under or above the control with a fixed-size list of the listed
// options (one cell per visible option, recycled), and, with search on, a
// search field in place of the shown text whose every change rebuilds the
// list. The highlight moves with ShowNextSelected / ShowLastSelected (no
// wrap-around) and is confirmed by SelectedShowID; a cell's "Back" button
// selects its option. The caller learns of a new selection through
// OnDropSelectCall with its id (never for the option already selected).
//
// The parts are set in the object template (Art.Widgets.UI_DropDownList): the
// panel carries its own sorting canvas, so it draws and takes pointers above
// the blocker. Keys while open: Down, Up, Return. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace Engine {
class Canvas;
class GameObject;
class RectTransform;
class Transform;
}  // namespace Engine

namespace Engine::UI {
class Button;
class CanvasText;
class Image;
class InputField;
}  // namespace Engine::UI

namespace TesselFrameWork::Vexa {
class NormalCommand;
class NormalEntry;
class NormalModified;
}  // namespace TesselFrameWork::Vexa

namespace TesselFrameWork {

// One option. `ValueToLower` is the case-folded `Value` as the constructor
// with arguments made it (it does not follow later changes of `Value`).
class DropData {
  public:
    int ID = 0;
    std::string Value;
    bool Hide = false;
    std::string ValueToLower;

    DropData() = default;
    DropData(int id, std::string value, bool hide);
};

using DropOptions = std::vector<std::shared_ptr<DropData>>;

// One list cell: its label "Label", check mark "Checkmark" and button "Back"
// (children of the cell), whose click calls OnSelectCall with the option shown.
class DropItem {
  public:
    Engine::Ref<Engine::GameObject> m_Obj;
    std::function<void(std::shared_ptr<DropData>)> OnSelectCall;
    std::shared_ptr<DropData> Data;
    Engine::Ref<Engine::UI::Image> m_CheckMark;
    Engine::Ref<Engine::UI::CanvasText> m_Label;

    DropItem(Engine::Transform* cell, std::function<void(std::shared_ptr<DropData>)> selectCall);
    ~DropItem();
    DropItem(const DropItem&) = delete;
    DropItem& operator=(const DropItem&) = delete;

    bool IsChecked() const;
    void SetIsChecked(bool checked);
    float TextWidth() const;
    Engine::GameObject* Obj() const { return m_Obj.Get(); }
    // Shows the option and names the cell "{id}_{text}".
    void Refresh(std::shared_ptr<DropData> data);

  private:
    Engine::Ref<Engine::UI::Button> back_;
    int listener_ = 0;
};

class DropDownList : public Engine::Behaviour {
  public:
    static constexpr const char* kResKey = "Art.Widgets.UI_DropDownList";

    std::function<void(int)> OnDropSelectCall;
    std::function<void()> OnShow;
    Engine::Ref<Engine::Canvas> m_BelongCanvas;
    Engine::Ref<Engine::RectTransform> m_Blocker;
    Engine::Ref<Engine::GameObject> m_DropDownList;
    Engine::Ref<Vexa::NormalCommand> m_DropVexaCom;
    Engine::Ref<Vexa::NormalEntry> m_DropVexaEntry;
    Engine::Ref<Vexa::NormalModified> m_DropVexaMod;
    bool m_inited = false;
    // Keyed by the cell root's instance id; the entry holds the cell weakly.
    std::map<int, std::shared_ptr<DropItem>> m_DropItems;
    Engine::Ref<Engine::UI::CanvasText> m_ShowText;
    Engine::Ref<Engine::UI::InputField> m_SearchInput;
    Engine::Vector2 m_SearchInitPos;
    Engine::Ref<Engine::GameObject> m_DropItemPrefab;
    Engine::Ref<Engine::GameObject> m_NotFoundMark;
    int m_CurSelectID = 0;
    int m_showSelectID = 0;
    int m_MaxLine = 10;
    bool m_EnableSearch = false;
    bool m_EnableAutoSize = true;
    std::shared_ptr<DropOptions> m_DropOptions = std::make_shared<DropOptions>();
    bool m_NeedRefreshOption = false;
    DropOptions m_ShowDropOptions;

    bool EnableSearch() const { return m_EnableSearch; }
    void SetEnableSearch(bool enable) { m_EnableSearch = enable; }
    bool EnableAutoSize() const { return m_EnableAutoSize; }
    void SetEnableAutoSize(bool enable) { m_EnableAutoSize = enable; }
    bool IsShowUp() const { return isShowUp_; }
    void SetIsShowUp(bool up) { isShowUp_ = up; }
    int SelectID() const { return m_CurSelectID; }
    // Stores the id and shows its option's text ("" for none); calls nothing.
    void SetSelectID(int id);

    // Takes the caller's list itself (later changes to it show on the next open).
    void InitDropList(std::shared_ptr<DropOptions> options);
    std::string GetValue(int id) const;
    bool IsShowList() const;
    void OnShowDropClick(const std::string& searchText);
    void OnSearchChange(const std::string& text) { RefreshDropList(text); }
    void OnBlockerClick() { HideDropList(); }
    void HideDropList();
    void OnDropSelect(const std::shared_ptr<DropData>& option);
    void ShowNextSelected();
    void ShowLastSelected();
    void SelectedShowID();
    void ScrollIndex(int index);

    // The rows the panel gets for `listed` options: within [2, m_MaxLine], 2 when m_MaxLine < 2.
    int RowsFor(int listed) const;

  protected:
    void Awake() override;
    void Update() override;

  private:
    Engine::RectTransform* Rect() const;
    Engine::Canvas* BelongCanvas();
    void ShowDropList(const std::string& searchText);
    void RefreshDropList(const std::string& searchText);
    void InitList();
    // The search field's authored place, taken once (at first use, or at the first placing before it).
    void RememberSearchPos();
    void RefreshSize();
    void RefreshCheckMarks();
    void PlaceList();
    void ShowBlocker();
    void HideBlocker();
    // The highlighted option's place among the listed ones, or -1.
    int ShownIndexOf(int id) const;
    // Whether a visible cell's index is beyond `index` (after it, or before it when `before`).
    bool VisibleBeyond(int index, bool before) const;

    bool isShowUp_ = false;
    bool searchInitTaken_ = false;
};

void RegisterDropDownComponents();

}  // namespace TesselFrameWork
