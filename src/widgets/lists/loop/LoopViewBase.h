// What the loop-list package's three views share: the scroll rectangle on
// their own object (found when the view is created; a missing one is logged),
// the container (its content), the viewport (its viewport, else its own
// rectangle), the nearest canvas above the view (found when the view is
// created and whenever it, or an object above it, gets a new parent: a view
// under no canvas does not update) and the scroll offset along a list
// arrangement, and the generation of the shown rows. Main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/ParentChangeListener.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "widgets/lists/loop/QuillmereRect.h"

namespace Quillmere {

enum class ListItemArrangeType { TopToBottom = 0, BottomToTop = 1, LeftToRight = 2, RightToLeft = 3 };
enum class ItemCornerEnum { LeftBottom = 0, LeftTop = 1, RightTop = 2, RightBottom = 3 };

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
    // Changes whenever the shown rows are laid out anew (a pass, a count
    // change, a jump): code that ran script code compares it to know.
    uint64_t ShownGeneration() const { return generation_; }

    void OnTransformParentChanged() override { FindCanvas(); }

  protected:
    void Awake() override;
    void FindCanvas();
    bool UnderCanvas() const { return static_cast<bool>(mParentCanvas); }
    // How far the container has moved from its start along `type`'s axis (0: at the start).
    float OffsetAlong(ListItemArrangeType type) const;
    void SetOffsetAlong(ListItemArrangeType type, float offset);
    // Logs a provider (script code) that raised, as an exception naming the item.
    void ReportProviderError(int itemIndex, const char* message) const;
    // Runs the view's item provider on a loan of its pools: a provider that
    // raises is logged and gives no row, and every row it took but did not
    // return goes back to its pool.
    template <class Pools, class Call>
    auto ProvideOnLoan(Pools& pools, int itemIndex, Call&& call) -> decltype(call()) {
        decltype(call()) item = nullptr;
        pools.BeginLoan();
        try {
            item = call();
        } catch (const std::exception& e) {
            ReportProviderError(itemIndex, e.what());
            item = nullptr;
        } catch (...) {
            ReportProviderError(itemIndex, "unknown exception");
            item = nullptr;
        }
        pools.EndLoan(item);
        return item;
    }

    Engine::Ref<QuillmereRect> scrollRect_;
    Engine::Ref<Engine::Canvas> mParentCanvas;
    bool dragging_ = false;
    uint64_t generation_ = 0;
};

}  // namespace Quillmere
