// The recycling list adapter. It shows a list of any length by keeping only
// the rows in view alive: one size per item lives in the items descriptor, a
// window of views holders is placed inside the viewport, holders leaving the
// viewport are recycled, and the subclass creates and fills holders.
//
// Content space: the content's virtual inset from the viewport's start edge
// (negative while the content reaches beyond it) moves the rows; a positive
// drag delta brings the content's start toward the viewport's start,
// revealing earlier items. The axis sign is +1 for horizontal lists and -1
// for vertical ones (a vertical list's start is its top).
//
// Beyond a plain list: a lock state, a direction lock, pull reports beyond
// the content's ends with a threshold, a refresh callback when a pull is
// released beyond it, a speed-end callback while coasting, coasting that
// decays by r = v / (v - dt·a) and per-frame work that sleeps at rest, a rule
// that lets a parent list take drags first, a nudge (`HandRivseVexa`) and the
// live list of visible holders.
//
// Row callbacks are script code and may do anything: raise, change the
// count, remove rows or destroy the list. A pass therefore builds its window
// of holders without running any, commits it, and only then recycles the
// holders that left and announces (create callback) and fills the new ones,
// each on its own: a callback that raises is logged as an exception and its
// row filled again on the next frame, the rest of the pass goes on; a holder
// that is no longer shown when its turn comes is skipped (a nested pass has
// laid out the list anew); a list destroyed by a callback ends the pass.
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/EventSystem.h"
#include "widgets/lists/vexa/BaseParams.h"
#include "widgets/lists/vexa/Event.h"
#include "widgets/lists/vexa/ItemsDescriptor.h"
#include "widgets/lists/vexa/ViewsHolders.h"

namespace Com::Carrowin::Vexa::Core {

using HolderList = std::vector<std::shared_ptr<BaseItemViewsHolder>>;

// What the framework's commands hold of an adapter.
class IVexa {
  public:
    virtual ~IVexa() = default;
    Event<> Initialized;
    Event<int, int> ItemsRefreshed;  // previous and new item count
    Event<double> ScrollPositionChanged;

    virtual BaseParams& BaseParameters() = 0;
    virtual Engine::Component* AsMonoBehaviour() = 0;
    virtual double ContentVirtualSizeToViewportRatio() const = 0;
    virtual double ContentVirtualInsetFromViewportStart() const = 0;
    virtual double ContentVirtualInsetFromViewportEnd() const = 0;
    virtual int VisibleItemsCount() const = 0;
    virtual int RecyclableItemsCount() const = 0;
    virtual bool IsDragging() const = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool InsertAtIndexSupported() const { return true; }
    virtual bool RemoveFromIndexSupported() const { return true; }
    virtual void ChangeItemsCount(ItemCountChangeMode mode, int count, int index = -1,
                                  bool contentPanelEndEdgeStationary = false, bool keepVelocity = false) = 0;
    virtual void Refresh(bool contentPanelEndEdgeStationary = false, bool keepVelocity = false) = 0;
    virtual void ResetItems(int count, bool contentPanelEndEdgeStationary = false,
                            bool keepVelocity = false) = 0;
    virtual void InsertItems(int index, int count, bool contentPanelEndEdgeStationary = false,
                             bool keepVelocity = false) = 0;
    virtual void RemoveItems(int index, int count, bool contentPanelEndEdgeStationary = false,
                             bool keepVelocity = false) = 0;
    virtual double SetVirtualAbstractNormalizedScrollPosition(double pos, bool computeVisibilityNow,
                                                              bool& looped, bool keepVelocity = false) = 0;
    virtual int GetItemsCount() const = 0;
    virtual void ScrollTo(int itemIndex, float normalizedOffsetFromViewportStart = 0,
                          float normalizedPositionOfItemPivotToUse = 0) = 0;
    virtual bool SmoothScrollTo(int itemIndex, float duration, float normalizedOffsetFromViewportStart = 0,
                                float normalizedPositionOfItemPivotToUse = 0,
                                std::function<bool(float)> onProgress = nullptr,
                                bool overrideCurrentScrollingAnimation = false) = 0;
    // The visible holder nearest the viewport's normalized point, measured at
    // the holder's normalized point; null when none is visible.
    virtual AbstractViewsHolder* GetViewsHolderClosestToViewportLongitudinalNormalizedAbstractPoint(
        float viewportPoint01, float itemPoint01, float& distance) = 0;
    // The scroll-view face: a small nudge through the drag step.
    virtual void HandRivseVexa(bool isUp) = 0;
    virtual double GetNormalizedPosition() const = 0;
    virtual Engine::Vector2 Velocity() const = 0;
    virtual void SetVelocity(Engine::Vector2 velocity) = 0;
    virtual void StopMovement() = 0;
    virtual void CancelAnimationsIfAny() = 0;
    virtual bool IsScrollAnimating() const = 0;
};

// The untyped adapter: everything but the parameter and holder types.
class VexaCore : public Engine::Behaviour,
                 public IVexa,
                 public Engine::EventSystems::IInitializePotentialDragHandler,
                 public Engine::EventSystems::IBeginDragHandler,
                 public Engine::EventSystems::IDragHandler,
                 public Engine::EventSystems::IEndDragHandler,
                 public Engine::EventSystems::IScrollHandler {
  public:
    // The value every drag step's caller passes as the reference size.
    static constexpr double kReferenceSize = 5440;
    // One below the package's item limit.
    static constexpr int kMaxItems = 2147483646;

    VexaCore();
    VexaCore(const VexaCore&);
    ~VexaCore() override;

    // --- added state (public: the framework's lists and tests read it) ---
    bool needRun = true;
    float decelerationRate = 0;
    float decelerationA = 0;
    std::function<void(bool, double)> outsideFunc;
    double lastPullDistance = 0;
    std::function<void(bool, double)> speedFunc;
    bool _IsDragging = false;
    // Set while a smooth scroll animates: the snapper is not asked then.
    bool _SkipComputeVisibilityInUpdateOrOnScroll = false;

    // --- life cycle ---
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Synchronous set-up; throws std::runtime_error when the adapter is not
    // active and enabled or its content is missing.
    virtual void Init();

    // --- IVexa ---
    Engine::Component* AsMonoBehaviour() override { return this; }
    double ContentVirtualSizeToViewportRatio() const override;
    double ContentVirtualInsetFromViewportStart() const override { return insetStart_; }
    double ContentVirtualInsetFromViewportEnd() const override;
    int VisibleItemsCount() const override { return static_cast<int>(visible_->size()); }
    int RecyclableItemsCount() const override { return static_cast<int>(bin_.size()); }
    bool IsDragging() const override { return _IsDragging; }
    bool IsInitialized() const override { return initialized_; }
    void ChangeItemsCount(ItemCountChangeMode mode, int count, int index = -1,
                          bool contentPanelEndEdgeStationary = false, bool keepVelocity = false) override;
    void Refresh(bool contentPanelEndEdgeStationary = false, bool keepVelocity = false) override;
    void ResetItems(int count, bool contentPanelEndEdgeStationary = false,
                    bool keepVelocity = false) override;
    void InsertItems(int index, int count, bool contentPanelEndEdgeStationary = false,
                     bool keepVelocity = false) override;
    void RemoveItems(int index, int count, bool contentPanelEndEdgeStationary = false,
                     bool keepVelocity = false) override;
    double SetVirtualAbstractNormalizedScrollPosition(double pos, bool computeVisibilityNow, bool& looped,
                                                      bool keepVelocity = false) override;
    int GetItemsCount() const override { return items_ ? items_->itemsCount() : 0; }
    void ScrollTo(int itemIndex, float normalizedOffsetFromViewportStart = 0,
                  float normalizedPositionOfItemPivotToUse = 0) override;
    bool SmoothScrollTo(int itemIndex, float duration, float normalizedOffsetFromViewportStart = 0,
                        float normalizedPositionOfItemPivotToUse = 0,
                        std::function<bool(float)> onProgress = nullptr,
                        bool overrideCurrentScrollingAnimation = false) override;
    AbstractViewsHolder* GetViewsHolderClosestToViewportLongitudinalNormalizedAbstractPoint(
        float viewportPoint01, float itemPoint01, float& distance) override;
    void HandRivseVexa(bool isUp) override;
    double GetNormalizedPosition() const override;
    Engine::Vector2 Velocity() const override { return velocity_; }
    void SetVelocity(Engine::Vector2 velocity) override { velocity_ = velocity; }
    void StopMovement() override { velocity_ = Engine::Vector2(0, 0); }
    void CancelAnimationsIfAny() override;
    bool IsScrollAnimating() const override { return animation_.running; }

    // --- queries ---
    bool IsHorizontal() { return BaseParameters().IsHorizontal(); }
    bool IsVertical() { return !IsHorizontal(); }
    Engine::RectTransform* Content() { return BaseParameters().Content.Get(); }
    Engine::RectTransform* Viewport() { return BaseParameters().Viewport.Get(); }
    ItemsDescriptor* ItemsDesc() { return items_.get(); }
    BaseParams* BaseParametersPtr() { return &BaseParameters(); }
    // The adapter's own list of visible holders (the same list object every time).
    const std::shared_ptr<HolderList>& GetVisibleItems() { return visible_; }
    BaseItemViewsHolder* GetItemViewsHolder(int vhIndex) const;
    BaseItemViewsHolder* GetItemViewsHolderIfVisible(int withItemIndex) const;
    BaseItemViewsHolder* GetItemViewsHolderIfVisible(const Engine::RectTransform* withRoot) const;
    // True while the holder is in the list of visible holders.
    bool IsShown(const BaseItemViewsHolder* vh) const;
    void SetNormalizedPosition(double normalizedPosition);
    double GetContentSize() const { return ContentSize(); }
    double GetViewportSize() const { return viewportSize_; }
    double GetItemVirtualInsetFromParentStart(int itemIndex) const;
    float GetItemRealInsetFromParentStart(const Engine::RectTransform* withRoot) const;
    float GetItemRealInsetFromParentEnd(const Engine::RectTransform* withRoot) const;
    double GetVirtualAbstractNormalizedScrollPosition() const;
    float ConvertViewportLocalPointToViewportLongitudinalPointStart0End1(
        Engine::Vector2 localPositionInViewport);

    // --- changes ---
    // Sets one item's size and relayouts; returns the size set.
    float RequestChangeItemSizeAndUpdateLayout(BaseItemViewsHolder* withVH, float requestedSize,
                                               bool itemEndEdgeStationary = false,
                                               bool computeVisibility = true);
    float RequestChangeItemSizeAndUpdateLayout(int itemIndex, float requestedSize,
                                               bool itemEndEdgeStationary = false,
                                               bool computeVisibility = true);
    // A second layout pass after the rows' sizes settle; allowed only from
    // UpdateViewsHolder and OnItemIndexChangedDueInsertOrRemove (elsewhere it
    // is logged and dropped on the next frame).
    void ScheduleComputeVisibilityTwinPass(bool preferContentEndEdgeStationaryIfSizeChanges = false);
    bool ScrollByAbstractDelta(float abstractDeltaInCTSpace);
    void RemoveItemWithViewsHolder(BaseItemViewsHolder* viewsHolder, bool stealViewsHolderInsteadOfRecycle,
                                   bool contentPanelEndEdgeStationary);
    void InsertItemWithViewsHolder(const std::shared_ptr<BaseItemViewsHolder>& viewsHolder, int atIndex,
                                   bool contentPanelEndEdgeStationary);
    void SetViewsHolderEnabled(BaseItemViewsHolder* vh, bool vhEnabled = true);
    void SetViewsHolderDisabled(BaseItemViewsHolder* vh) { SetViewsHolderEnabled(vh, false); }
    bool IsViewsHolderEnabled(BaseItemViewsHolder* vh) const;

    // The drag step: moves the content by `delta` (content space) and reports
    // pulls at the edges; false when nothing moved.
    bool Drag(double delta, AllowContentOutsideBoundsMode mode, bool cancelSnappingIfAny,
              double VexaSize = kReferenceSize);

    // --- pointer handlers ---
    void OnInitializePotentialDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnBeginDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& eventData) override;
    void OnScroll(Engine::EventSystems::PointerEventData& eventData) override;

  protected:
    // --- what the subclass overrides ---
    virtual std::shared_ptr<BaseItemViewsHolder> CreateViewsHolder(int itemIndex) = 0;
    virtual void UpdateViewsHolder(BaseItemViewsHolder& vh) = 0;
    virtual void OnViewsHolderCreated(BaseItemViewsHolder& vh) = 0;
    virtual void HideViewsHolder(BaseItemViewsHolder& vh);
    virtual void OnItemIndexChangedDueInsertOrRemove(BaseItemViewsHolder& vh, int oldIndex, bool wasInsert,
                                                     int removeOrInsertIndex);
    virtual bool IsRecyclable(BaseItemViewsHolder& vh, int indexOfItemThatWillBecomeVisible,
                              double sizeOfItemThatWillBecomeVisible);
    virtual void RebuildLayoutDueToScrollViewSizeChange();
    virtual void OnItemHeightChangedPreTwinPass(BaseItemViewsHolder& vh);
    virtual void OnItemSizeChanged(BaseItemViewsHolder& vh);
    // At the first start: the framework's kinds disable an adapter nobody initialised.
    virtual void OnFirstStart();
    // A stray twin pass is reported here ("vexa出现异常").
    void ReportStrayTwinPass();
    // Runs a row callback of the script; one that raises is logged as an
    // exception (naming `what` and the item) and false returned.
    template <typename F>
    bool CallRowCallback(const char* what, int itemIndex, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            ReportRowCallbackError(what, itemIndex, e.what());
        } catch (...) {
            ReportRowCallbackError(what, itemIndex, "unknown exception");
        }
        return false;
    }
    void ReportRowCallbackError(const char* what, int itemIndex, const char* message);
    std::shared_ptr<BaseItemViewsHolder> SharedOf(const BaseItemViewsHolder* vh) const;

    // Clamped content placement and the window of holders.
    void ComputeVisibility(bool refreshAll = false);
    void PlaceContent();
    double ContentSize() const;
    double ItemStart(int index) const;
    double AxisSign() { return IsHorizontal() ? 1.0 : -1.0; }
    float AxisVelocity() { return IsHorizontal() ? velocity_.x : velocity_.y; }
    void SetAxisVelocity(float v) {
        if (IsHorizontal())
            velocity_.x = v;
        else
            velocity_.y = v;
    }
    // The pointer in the viewport's local space along the axis.
    bool LocalPointer(const Engine::EventSystems::PointerEventData& e, Engine::Vector2& out);
    void MoveContent(double delta);  // unchecked
    double RestInsetStart() const;   // where short content rests (gravity)
    void ClampInset();

    bool initialized_ = false;
    std::unique_ptr<ItemsDescriptor> items_;
    std::shared_ptr<HolderList> visible_ = std::make_shared<HolderList>();
    HolderList bin_;
    double insetStart_ = 0;
    double viewportSize_ = 0;
    Engine::Vector2 lastViewport_;
    Engine::Vector2 velocity_;

  private:
    struct Animation {
        bool running = false;
        int itemIndex = 0;
        float duration = 0;
        float offset = 0;
        float pivot = 0;
        double startInset = 0;
        double started = 0;
        bool stoppedMovement = false;
        std::function<bool(float)> onProgress;
    };
    void StepAnimation();
    double TargetInsetFor(int itemIndex, float offset, float pivot) const;
    void RunTwinPass();
    void Recycle(const std::shared_ptr<BaseItemViewsHolder>& vh);
    // Recycles holders no longer in the visible list; false when a callback destroyed the list.
    bool RecycleAll(const HolderList& leaving);
    // Announces and fills the queued holders that are still shown; false when
    // a callback destroyed the list.
    bool FillQueued();
    // Fills one shown holder; false when its fill raised.
    bool Fill(const std::shared_ptr<BaseItemViewsHolder>& vh);
    // A count change: a running snap targets an item of the old count.
    void CountChanged(int previous);
    // The index-change callbacks of holders an insert or removal moved, while
    // they are shown and the count stays; false when one destroyed the list.
    bool NotifyShifted(const std::vector<std::pair<std::shared_ptr<BaseItemViewsHolder>, int>>& shifted,
                       bool wasInsert, int index);
    void PlaceHolder(BaseItemViewsHolder& vh);
    void NotifyScrollPosition();
    Engine::GameObject* ParentDragHandler();
    void CancelSnapping();

    bool started_ = false;
    int allowTwinPass_ = 0;  // depth of the two callbacks that may ask for a twin pass
    bool twinPassRequested_ = false;
    bool twinPassEndEdge_ = false;
    bool strayTwinPass_ = false;
    bool releasing_ = false;  // springing back from beyond an edge
    float releaseVelocity_ = 0;
    Engine::Vector2 potentialDragStart_;
    Engine::Vector2 lastDragPosition_;
    double lastDragTime_ = 0;
    bool parentCaptured_ = false;
    Engine::Ref<Engine::GameObject> parentHandler_;
    double lastReportedPosition_ = -1;
    Animation animation_;
    std::deque<std::shared_ptr<BaseItemViewsHolder>> fillQueue_;  // holders waiting for their fill, in order
    // Holders whose fill raised, with the item they showed: filled again on the next frame.
    std::vector<std::pair<std::shared_ptr<BaseItemViewsHolder>, int>> refill_;
    std::shared_ptr<BaseItemViewsHolder> recycling_;  // the holder whose hide callback runs
};

// The typed adapter: parameters of type TParams and holders of type TItemViewsHolder.
template <typename TParams, typename TItemViewsHolder>
class Vexa : public VexaCore {
  public:
    TParams _Params;
    TParams& Parameters() { return _Params; }
    TParams* ParametersPtr() { return &_Params; }
    BaseParams& BaseParameters() override { return _Params; }

    TItemViewsHolder* GetItemViewsHolder(int vhIndex) const {
        return static_cast<TItemViewsHolder*>(VexaCore::GetItemViewsHolder(vhIndex));
    }
    TItemViewsHolder* GetItemViewsHolderIfVisible(int withItemIndex) const {
        return static_cast<TItemViewsHolder*>(VexaCore::GetItemViewsHolderIfVisible(withItemIndex));
    }
    TItemViewsHolder* GetItemViewsHolderIfVisible(const Engine::RectTransform* withRoot) const {
        return static_cast<TItemViewsHolder*>(VexaCore::GetItemViewsHolderIfVisible(withRoot));
    }
    // The shared pointer of a shown holder (or of the one being recycled); null for any other.
    std::shared_ptr<TItemViewsHolder> SharedHolder(const BaseItemViewsHolder* vh) const {
        return std::static_pointer_cast<TItemViewsHolder>(SharedOf(vh));
    }

  protected:
    std::shared_ptr<BaseItemViewsHolder> CreateViewsHolder(int itemIndex) final {
        return CreateTypedViewsHolder(itemIndex);
    }
    void UpdateViewsHolder(BaseItemViewsHolder& vh) final {
        UpdateTypedViewsHolder(static_cast<TItemViewsHolder&>(vh));
    }
    void OnViewsHolderCreated(BaseItemViewsHolder& vh) final {
        OnTypedViewsHolderCreated(static_cast<TItemViewsHolder&>(vh));
    }
    // Makes a holder and its row; runs no script code (see OnTypedViewsHolderCreated).
    virtual std::shared_ptr<TItemViewsHolder> CreateTypedViewsHolder(int itemIndex) = 0;
    virtual void UpdateTypedViewsHolder(TItemViewsHolder& vh) = 0;
    // Once per holder made by CreateTypedViewsHolder, before its first fill:
    // where the script's create callback runs.
    virtual void OnTypedViewsHolderCreated(TItemViewsHolder&) {}
};

}  // namespace Com::Carrowin::Vexa::Core
