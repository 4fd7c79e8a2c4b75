// A page view on a horizontal scroll view whose content holds one child per
// page: when a drag ends it glides to the page nearest to where the drag
// would have gone (the drag's own movement extrapolated by `sensitivity`),
// keeps a row of toggles (child i of `toggleList` for page i) in step and
// reports page changes. The glide ends 1 / `smooting` seconds after the drag.
//
// Pages lie at own width × i / (content width − own width), i.e. at i / (n − 1)
// for n pages; one page lies at 0, and without pages a drag's end and `pageTo`
// do nothing. A page view whose object has no scroll view (or the view no
// content) logs one error and does nothing. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace TesselFrameWork {

class ScrollPage : public Engine::Component,
                   public Engine::EventSystems::IBeginDragHandler,
                   public Engine::EventSystems::IEndDragHandler {
  public:
    std::function<void(int page)> OnPageChanged;
    float smooting = 4;
    float sensitivity = 0;
    Engine::Ref<Engine::Transform> toggleList;

    // Jumps to the page at once (no glide); only for 0 ≤ index < page count.
    void pageTo(int index);
    // Stores a new current page and calls OnPageChanged with it.
    void SetPageIndex(int index);
    // Switches on the indicator toggle of the page.
    void GetIndex(int index);

    void OnBeginDrag(Engine::EventSystems::PointerEventData& data) override;
    void OnEndDrag(Engine::EventSystems::PointerEventData& data) override;

    int currentPageIndex() const { return currentPageIndex_; }
    const std::vector<float>& posList() const { return posList_; }
    bool gliding() const { return !stopMove_; }
    float targethorizontal() const { return targethorizontal_; }

  protected:
    void Start() override;
    void Update() override;

  private:
    Engine::Ref<Engine::UI::ScrollRect> rect_;
    Engine::Ref<Engine::RectTransform> content_;
    float targethorizontal_ = 0;
    bool isDrag_ = false;
    std::vector<float> posList_;
    int currentPageIndex_ = -1;
    bool stopMove_ = true;
    float startTime_ = 0;
    float startDragHorizontal_ = 0;
};

void RegisterScrollPage();

}  // namespace TesselFrameWork
