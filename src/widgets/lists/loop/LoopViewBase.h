// What the loop-list package's three views share: the scroll rectangle on
// their own object (found when the view is created; a missing one is logged),
// the container (its content), the viewport (its viewport, else its own
// rectangle), the nearest canvas above the view (found when the view is
// created and whenever it, or an object above it, gets a new parent: a view
// under no canvas does not update) and the scroll offset along a list
// arrangement. Main thread only.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/ParentChangeListener.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/loop/LoopListView2.h"
#include "widgets/lists/loop/QuillmereRect.h"

namespace Quillmere {

inline bool IsVertical(ListItemArrangeType type) {
    return type == ListItemArrangeType::TopToBottom || type == ListItemArrangeType::BottomToTop;
}

class LoopViewBase : public Engine::Component, public Engine::IParentChangeListener {
  public:
    QuillmereRect* ScrollRect() const { return scrollRect_.Get(); }
    Engine::RectTransform* ContainerTrans() const;
    // The scroll rectangle's viewport, else its own rectangle; null without a scroll rectangle.
    Engine::RectTransform* ViewportTrans() const;
    float ViewPortWidth() const;
    float ViewPortHeight() const;
    Engine::Canvas* ParentCanvas() const { return mParentCanvas.Get(); }
    bool IsDraging() const { return dragging_; }

    void OnTransformParentChanged() override { FindCanvas(); }

  protected:
    void Awake() override;
    void FindCanvas();
    bool UnderCanvas() const { return static_cast<bool>(mParentCanvas); }
    // How far the container has moved from its start along `type`'s axis (0: at the start).
    float OffsetAlong(ListItemArrangeType type) const;
    void SetOffsetAlong(ListItemArrangeType type, float offset);

    Engine::Ref<QuillmereRect> scrollRect_;
    Engine::Ref<Engine::Canvas> mParentCanvas;
    bool dragging_ = false;
};

}  // namespace Quillmere
