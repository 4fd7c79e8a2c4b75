// Drives a loop list view from scripts in the virtualised adapters' callback
// style: the script is told when a row object is made, bound to an item and
// recycled, picks the row template per item, and gets every row as a small
// handle (`VexaItemViewHolderProxy`). Adds a pull-over-edge state machine
// (pull past an end, release, the script refreshes, end) and page snapping (a
// flick moves one item). Every callback is optional; operations before the
// list is initialised do nothing. A proxy without a list view on its object
// logs once and does nothing.
//
// Row callbacks are script code: one that raises is logged as an exception,
// its row stays shown and is filled once more on the next frame; a row the
// script destroys is no row; a count change or a destroy inside one ends the
// list's pass (the list checks). Main thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/EventSystem.h"
#include "widgets/lists/loop/LoopListView2.h"

namespace Quillmere {

// A row handle: a value with the row; the properties read through it.
struct VexaItemViewHolderProxy {
    Engine::Ref<LoopListViewItem2> Item;

    VexaItemViewHolderProxy() = default;
    explicit VexaItemViewHolderProxy(LoopListViewItem2* item) : Item(item) {}
    // Each throws std::runtime_error without a row.
    int itemIndexInView() const;
    Engine::RectTransform* root() const;
    int ItemIndex() const;
    int prefabIndex() const;

  private:
    LoopListViewItem2* Need() const;
};

enum class PullOverStatus {
    None = 0,
    WaitContinureDrag = 1,
    WaitRelease = 2,
    WaitRefresh = 3,
    RefreshEnd = 4
};

class LoopListView2VexaProxy : public Engine::Component {
  public:
    using Holder = VexaItemViewHolderProxy;
    using Done = std::function<void()>;
    using Pointer = Engine::EventSystems::PointerEventData;

    // --- settings ---
    bool InfiniteLoop = false;
    bool pageMode = false;
    float pageVelocityThreshold = 50;
    float pageSmoothDumpRate = 0.3f;
    float pageFinishThreshold = 1;
    bool enablePullToRefresh = false;
    float pullOverThreshold = 10;
    float pullToRefreshDistance = 100;
    float distanceForRecycle = 300;
    float distanceForNew = 200;

    // --- callbacks ---
    std::function<void(Holder)> onCreateViewsHolder;
    std::function<void(Holder, Holder)> onUpdateViewsHolder;
    std::function<void(Holder)> onRecycleViewsHolder;
    std::function<int(int)> getPrefabIndexFunc;
    std::function<void(int)> onPullOverBegin;
    std::function<void(int, float, bool)> onPullOverContinue;
    std::function<void(int, Done)> onPullOverRelease;
    std::function<void(int, Done)> onPullOverEnd;
    std::function<void(int)> onPullOverRecycle;
    std::function<void(Pointer*)> onBeginDrag;
    std::function<void(Pointer*)> onDraging;
    std::function<void(Pointer*)> onEndDrag;

    LoopListView2* ListView() const { return m_ListView.Get(); }
    PullOverStatus pullOverStatus() const { return m_PullOverStatus; }
    int pullOverDirect() const { return m_PullOverDirect; }

    void InitListView(int totalCount = -1);
    void Init(LoopListView2* /*ignored*/, int totalCount = -1) { InitListView(totalCount); }
    void ChangeItemCountToSpecified(int count, bool resetPos = false);
    void UpdateAllActiveItem();
    float GetNormalizedPosition();
    void SetNormalizedPosition(float normalizedPosition);
    void ResetPullOver() {
        m_PullOverStatus = PullOverStatus::None;
        m_PullOverDirect = 0;
    }

    // The list view's item provider and its drag actions (public for the list and tests).
    LoopListViewItem2* OnGetItemByIndex(LoopListView2* list, int index);
    void OnBeginDragHandler(Pointer& data);
    void OnDragingHandler(Pointer& data);
    void OnEndDragHandler(Pointer& data);

  protected:
    void Awake() override;
    void Update() override;

  private:
    // The create callback (first fill of a row) and the update callback; a
    // failed fill is logged, and queued for the next frame when asked.
    bool FillRow(const Engine::Ref<LoopListViewItem2>& row, bool refillOnFailure);
    template <typename F>
    bool CallRowCallback(const char* what, int index, F&& f);
    void ReportRowCallbackError(const char* what, int index, const char* message);
    void RefillDueRows();
    float RowLength(const LoopListViewItem2& item) const;
    LoopListView2* Usable();
    void UpdatePullOver();
    void EndPullOver();
    void RefreshDone();
    void SnapPage();
    // The scroll rectangle's relative position along the list's axis.
    float Relative(QuillmereRect& rect) const;

    Engine::Ref<LoopListView2> m_ListView;
    PullOverStatus m_PullOverStatus = PullOverStatus::None;
    int m_PullOverDirect = 0;
    bool m_dragging = false;
    bool warned_ = false;
    // Rows whose fill raised, with the item they show.
    std::vector<std::pair<Engine::Ref<LoopListViewItem2>, int>> refill_;
};

}  // namespace Quillmere
