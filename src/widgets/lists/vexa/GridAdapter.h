// The grid adapter: a list whose items are groups of cells. The grid's item
// count is in cells; the list below counts groups (cells per group, the last
// group partly filled). A group's root is made by the adapter and lays out its
// cells with a layout group across the list's axis; with the group's
// `IgnoreLayout` set, the layout group is switched off whenever the number of
// active cells changes and the cells keep the places of their template.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Layout.h"
#include "widgets/lists/vexa/Vexa.h"

namespace Com::Carrowin::Vexa::CustomAdapters::GridView {

class CellViewsHolder : public Core::AbstractViewsHolder {
  public:
    CellViewsHolder() = default;
    // The cell's views (its child "Views", else the root) and the root's layout element.
    Engine::Ref<Engine::RectTransform> views;
    Engine::Ref<Engine::UI::LayoutElement> rootLayoutElement;

    using Core::AbstractViewsHolder::Init;
    void Init(Engine::GameObject* rootPrefab, int itemIndex, bool activateRootGameObject = true,
              bool callCollectViews = true) override;
    // Takes `root` itself as the cell's root (no copy).
    void InitWithExistingRootPrefab(Engine::RectTransform* root);
    void CollectViews() override;
    void MarkForRebuild() override;
};

template <typename TCellVH>
class CellGroupViewsHolder : public Core::BaseItemViewsHolder {
  public:
    std::vector<std::shared_ptr<TCellVH>> ContainingCellViewsHolders;
    bool IgnoreLayout = false;
    int NumActiveCells() const { return activeCells_; }

    // Shows the first `count` cells and hides the rest.
    void SetNumActiveCells(int count) {
        if (count == activeCells_)
            return;
        activeCells_ = count;
        for (size_t i = 0; i < ContainingCellViewsHolders.size(); ++i) {
            if (Engine::RectTransform* r = ContainingCellViewsHolders[i]->root.Get())
                r->gameObject()->SetActive(static_cast<int>(i) < count);
        }
        if (IgnoreLayout) {
            if (Engine::RectTransform* r = root.Get())
                if (auto* group = r->gameObject()->template GetComponent<Engine::UI::LayoutGroup>())
                    group->SetEnabled(false);
            for (auto& cell : ContainingCellViewsHolders) {
                if (auto* element = cell->rootLayoutElement.Get())
                    element->SetIgnoreLayout(true);
            }
        }
    }

  private:
    int activeCells_ = -1;
};

class GridParams : public Core::BaseParams {
  public:
    Engine::Ref<Engine::RectTransform> cellPrefab;
    int numCellsPerGroup = 1;
    float cellSpacing = 0;
    // The group's size along the list's axis (0: the cell template's).
    float groupSize = 0;
    // The padding of each group's layout group (around its cells).
    Core::Padding groupPadding;
    // A resized item keeps its end edge in place.
    bool freezeItemEndEdgeWhenResizing = false;
    int CurrentUsedNumCellsPerGroup() const { return numCellsPerGroup > 0 ? numCellsPerGroup : 1; }
    void InitIfNeeded(Core::IVexa& adapter) override {
        Core::BaseParams::InitIfNeeded(adapter);
        if (Engine::RectTransform* cell = cellPrefab.Get()) {
            const Engine::Rect r = cell->rect();
            const float size = IsHorizontal() ? r.width : r.height;
            DefaultItemSize = groupSize > 0 ? groupSize : (size > 0 ? size : DefaultItemSize);
            cell->gameObject()->SetActive(false);
        }
    }
};

template <typename TParams, typename TCellVH>
class GridAdapter : public Core::Vexa<TParams, CellGroupViewsHolder<TCellVH>> {
  public:
    using Group = CellGroupViewsHolder<TCellVH>;
    using Base = Core::Vexa<TParams, Group>;

    int CellsCount() const { return cellsCount_; }
    int GroupsCount() const { return Groups(cellsCount_); }

    // Counts are in cells.
    void ResetItems(int cellsCount, bool endEdge = false, bool keepVelocity = false) override {
        cellsCount_ = std::max(0, cellsCount);
        Base::ResetItems(Groups(cellsCount_), endEdge, keepVelocity);
    }
    void Refresh(bool endEdge = false, bool keepVelocity = false) override {
        ResetItems(cellsCount_, endEdge, keepVelocity);
    }
    void InsertItems(int index, int count, bool endEdge = false, bool keepVelocity = false) override {
        if (index < 0 || index > cellsCount_ || count <= 0)
            return;
        ResetItems(cellsCount_ + count, endEdge, keepVelocity);
    }
    void RemoveItems(int index, int count, bool endEdge = false, bool keepVelocity = false) override {
        if (index < 0 || index >= cellsCount_ || count <= 0)
            return;
        ResetItems(cellsCount_ - std::min(count, cellsCount_ - index), endEdge, keepVelocity);
    }
    int GetItemsCount() const override { return cellsCount_; }

    // Scrolls to a group; a group outside 0..groups-1 moves nothing (logged once).
    void ScrollToGroup(int groupIndex, float normalizedOffsetFromViewportStart = 0,
                       float normalizedPositionOfItemPivotToUse = 0) {
        if (groupIndex < 0 || groupIndex >= GroupsCount()) {
            if (!reportedBadGroup_) {
                reportedBadGroup_ = true;
                Engine::Logger::Instance().Warning("GridAdapter: group " + std::to_string(groupIndex) +
                                                   " is outside the grid's " + std::to_string(GroupsCount()) +
                                                   " groups; nothing moves");
            }
            return;
        }
        this->ScrollTo(groupIndex, normalizedOffsetFromViewportStart, normalizedPositionOfItemPivotToUse);
    }
    TCellVH* GetCellViewsHolderIfVisible(int cellIndex) const {
        const int per = this->_Params.CurrentUsedNumCellsPerGroup();
        auto* group = static_cast<Group*>(this->Core::VexaCore::GetItemViewsHolderIfVisible(cellIndex / per));
        if (!group || cellIndex % per >= group->NumActiveCells())
            return nullptr;
        return group->ContainingCellViewsHolders[static_cast<size_t>(cellIndex % per)].get();
    }

  protected:
    virtual void UpdateCellViewsHolder(TCellVH& cell) = 0;
    // A cell is about to be hidden or recycled (newItemIndex -1: hidden).
    virtual void OnBeforeRecycleOrDisableCellViewsHolder(TCellVH&, int /*newItemIndex*/) {}
    // The group's own root: a new object holding a layout group across the list's axis.
    virtual Engine::RectTransform* MakeGroupRoot(int groupIndex) {
        Engine::RectTransform* content = this->Content();
        Engine::RectTransform* r =
            Engine::RectTransform::CreateObject("CellGroup" + std::to_string(groupIndex), content);
        Engine::UI::HorizontalOrVerticalLayoutGroup* layout = nullptr;
        if (this->_Params.IsHorizontal())
            layout = r->gameObject()->template AddComponent<Engine::UI::VerticalLayoutGroup>();
        else
            layout = r->gameObject()->template AddComponent<Engine::UI::HorizontalLayoutGroup>();
        layout->SetSpacing(this->_Params.cellSpacing);
        const Core::Padding& pad = this->_Params.groupPadding;
        layout->SetPadding({static_cast<float>(pad.left), static_cast<float>(pad.right),
                            static_cast<float>(pad.top), static_cast<float>(pad.bottom)});
        layout->SetChildForceExpandWidth(false);
        layout->SetChildForceExpandHeight(false);
        layout->SetChildControlWidth(false);
        layout->SetChildControlHeight(false);
        return r;
    }

    std::shared_ptr<Group> CreateTypedViewsHolder(int groupIndex) override {
        auto group = std::make_shared<Group>();
        group->root = MakeGroupRoot(groupIndex);
        group->SetItemIndex(groupIndex);
        Engine::RectTransform* cellPrefab = this->_Params.cellPrefab.Get();
        if (!cellPrefab)
            throw std::runtime_error("GridAdapter: the grid has no cell template");
        for (int i = 0; i < this->_Params.CurrentUsedNumCellsPerGroup(); ++i) {
            auto cell = std::make_shared<TCellVH>();
            cell->Init(cellPrefab->gameObject(), -1, true, true);
            cell->root->SetParent(group->root.Get(), false);
            group->ContainingCellViewsHolders.push_back(cell);
        }
        return group;
    }

    void UpdateTypedViewsHolder(Group& group) override {
        const int per = this->_Params.CurrentUsedNumCellsPerGroup();
        const int first = group.ItemIndex() * per;
        const int active = std::clamp(cellsCount_ - first, 0, per);
        for (int i = active; i < per; ++i)
            OnBeforeRecycleOrDisableCellViewsHolder(*group.ContainingCellViewsHolders[static_cast<size_t>(i)],
                                                    -1);
        group.SetNumActiveCells(active);
        for (int i = 0; i < active; ++i) {
            TCellVH& cell = *group.ContainingCellViewsHolders[static_cast<size_t>(i)];
            cell.SetItemIndex(first + i);
            UpdateCellViewsHolder(cell);
        }
        if (Engine::RectTransform* r = group.root.Get())
            Engine::UI::LayoutRebuilder::MarkLayoutForRebuild(r);
    }

    // A group leaving the view: its shown cells are about to be recycled.
    void HideViewsHolder(Core::BaseItemViewsHolder& vh) override {
        Base::HideViewsHolder(vh);
        auto& group = static_cast<Group&>(vh);
        const int active = std::max(group.NumActiveCells(), 0);
        for (int i = 0; i < active && i < static_cast<int>(group.ContainingCellViewsHolders.size()); ++i)
            OnBeforeRecycleOrDisableCellViewsHolder(*group.ContainingCellViewsHolders[static_cast<size_t>(i)],
                                                    -1);
    }

    void RebuildLayoutDueToScrollViewSizeChange() override { Base::RebuildLayoutDueToScrollViewSizeChange(); }

  private:
    int Groups(int cells) const {
        const int per = this->_Params.CurrentUsedNumCellsPerGroup();
        return cells <= 0 ? 0 : (cells + per - 1) / per;
    }
    int cellsCount_ = 0;
    bool reportedBadGroup_ = false;
};

}  // namespace Com::Carrowin::Vexa::CustomAdapters::GridView
