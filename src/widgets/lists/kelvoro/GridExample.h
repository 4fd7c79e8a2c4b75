// The Kelvoro grid: a script-driven recycling grid on the package's grid
// adapter. `GridExample` adapters make their models (`BasicModel`) lazily and
// tell their command about every cell created, bound and hidden; the command
// (`ProjectCommand`, the scripts' face) tells the scripts. `GridViewEntry`
// waits for every adapter of its object to initialise and then wires the
// command's count requests to them. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/screen/NotchGrid.h"
#include "platform/binding/Reference.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "widgets/lists/vexa/DataHelpers.h"
#include "widgets/lists/vexa/GridAdapter.h"

namespace Vexa::Scripts::Demos::Kelvoro {
class ProjectCommand;
}

namespace Kelvoro {

using Com::Carrowin::Vexa::CustomAdapters::GridView::CellGroupViewsHolder;
using Com::Carrowin::Vexa::CustomAdapters::GridView::CellViewsHolder;
using Com::Carrowin::Vexa::CustomAdapters::GridView::GridAdapter;
using Com::Carrowin::Vexa::CustomAdapters::GridView::GridParams;
using Engine::Binding::ScriptTable;
using ProjectCommand = ::Vexa::Scripts::Demos::Kelvoro::ProjectCommand;

// One item's data: scripts read and write all four and may make their own.
class BasicModel {
  public:
    std::string title;
    bool flexibleHeight = false;
    std::string imageURL;
    ScriptTable LuaTable;
};

// A grid cell; `LuaTableView` is the scripts' own record of the cell's widgets.
class MyCellViewsHolder : public CellViewsHolder, public std::enable_shared_from_this<MyCellViewsHolder> {
  public:
    ScriptTable LuaTableView;
};

using CellGroup = CellGroupViewsHolder<MyCellViewsHolder>;

class GridExample : public GridAdapter<GridParams, MyCellViewsHolder>, public TesselFrameWork::INotchGrid {
  public:
    std::shared_ptr<Com::Carrowin::Vexa::Util::LazyDataHelper<BasicModel>> LazyData;
    std::vector<std::string> ImgUrl;
    // At most one table, shared by every model made while it is there.
    std::vector<ScriptTable> LuaTableModelList;
    Engine::Ref<ProjectCommand> Cmd;
    bool freezeContentEndEdgeOnCountChange = false;
    bool ignoreLayoutWhenSimplifiedGrid = true;

    // The model of a new item: title the index, the image address at index
    // modulo the list's length ("" without any), the shared table.
    std::shared_ptr<BasicModel> CreateModel(int index) const;
    // The visible cell groups, in list order.
    std::vector<std::shared_ptr<CellGroup>> GetMyCellViewsHolders() const;
    void RebuildDueToScrollViewSizeChange() { RebuildLayoutDueToScrollViewSizeChange(); }
    // The request for item `itemIndex` still stands: the indices agree, the
    // item exists and its model still has that image address.
    bool IsRequestStillValid(int itemIndex, int itemIdexAtRequest, const std::string& imageURLAtRequest);
    // Resizes the visible holder whose root is `rootOfItem`; false when none is.
    bool HandleSizeChangeRequest(Engine::RectTransform* rootOfItem, float newSize);
    void OnExpandedStateChanged(Engine::RectTransform* rootOfItem, bool expanded);

    // The cell count follows the lazy data; the end edge follows
    // `freezeContentEndEdgeOnCountChange` whatever the caller passes.
    void Refresh(bool contentPanelEndEdgeStationary = false, bool keepVelocity = false) override;
    void Start() override;

    // INotchGrid
    bool NotchGridIsVertical() const override { return !_Params.IsHorizontal(); }
    void AddNotchPadding(int left, int top) override {
        _Params.ContentPadding.left += left;
        _Params.ContentPadding.top += top;
    }

  protected:
    std::shared_ptr<CellGroup> CreateTypedViewsHolder(int groupIndex) override;
    void OnTypedViewsHolderCreated(CellGroup& group) override;
    void UpdateCellViewsHolder(MyCellViewsHolder& cell) override;
    void OnBeforeRecycleOrDisableCellViewsHolder(MyCellViewsHolder& cell, int newItemIndex) override;
};

// The entry of a list object: finds the adapters and the command, waits until
// every adapter has initialised, then wires the command's requests to them.
template <typename TAdapter, typename TParams, typename TViewsHolder>
class ViewEntry : public Engine::Behaviour {
  public:
    using OutsideBounds = std::function<void(bool, double)>;
    using Update = std::function<void()>;

    std::vector<Engine::Ref<TAdapter>> _Adapters;
    Engine::Ref<ProjectCommand> _Drawer;
    int _InitializedAdapters = 0;
    bool initialized = false;

    // Once: adapters, command, the wait for the adapters, then the command's
    // second pass with the callbacks.
    void Init(OutsideBounds outsideBounds, Update update);
    virtual void InitAdapters() {
        _Adapters.clear();
        if (Engine::GameObject* go = gameObject())
            for (TAdapter* adapter : go->template GetComponents<TAdapter>())
                _Adapters.emplace_back(adapter);
    }
    virtual void InitDrawer() = 0;
    virtual void OnAdapterInitialized() {
        if (++_InitializedAdapters == static_cast<int>(_Adapters.size()))
            OnAllAdaptersInitialized();
    }
    virtual void OnAllAdaptersInitialized() {}
    virtual void OnAddItemRequested(TAdapter*, int) {}
    virtual void OnRemoveItemRequested(TAdapter*, int) {}
    virtual void OnItemCountChangeRequested(TAdapter*, int) {}

    // Each for every live adapter in order.
    void OnAddItemRequested(int index) {
        for (TAdapter* a : Live())
            OnAddItemRequested(a, index);
    }
    void OnRemoveItemRequested(int index) {
        for (TAdapter* a : Live())
            OnRemoveItemRequested(a, index);
    }
    void OnItemCountChangeRequested(int count) {
        for (TAdapter* a : Live())
            OnItemCountChangeRequested(a, count);
    }

  protected:
    std::vector<TAdapter*> Live() const {
        std::vector<TAdapter*> live;
        for (const auto& a : _Adapters)
            if (TAdapter* one = a.Get())
                live.push_back(one);
        return live;
    }
};

class GridViewEntry : public ViewEntry<GridExample, GridParams, CellGroup> {
  public:
    using ViewEntry::OnAddItemRequested;
    using ViewEntry::OnItemCountChangeRequested;
    using ViewEntry::OnRemoveItemRequested;

    void InitAgain(OutsideBounds outsideBounds, Update update) {
        Init(std::move(outsideBounds), std::move(update));
    }
    // The toggle of the first adapter's `freezeContentEndEdgeOnCountChange`.
    void OnFreezeContentEndEdgeToggleValueChanged(bool isOn);

    void InitDrawer() override;
    void OnAllAdaptersInitialized() override;
    void OnAddItemRequested(GridExample* adapter, int index) override;
    void OnRemoveItemRequested(GridExample* adapter, int index) override;
    void OnItemCountChangeRequested(GridExample* adapter, int count) override;
};

// The Kelvoro components ("ProjectCommand", "GridViewEntry", "GridExample",
// "ListAdapter") with their fields and links, for layouts.
void RegisterKelvoroComponents();

}  // namespace Kelvoro
