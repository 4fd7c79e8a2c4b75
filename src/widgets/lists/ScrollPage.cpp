/*
 * Start sizes the content and records each page's normalized position, and everything else works
 * from that list. The end of a drag chooses a target from it and clears the stop flag, after which
 * Update moves the view a little each frame until the ramp is full. pageTo skips the glide and
 * writes the position directly. Both routes then report the page through SetPageIndex and switch
 * on its toggle through GetIndex.
 */
#include "widgets/lists/ScrollPage.h"

#include <cmath>

#include "platform/archive/ComponentRegistry.h"
#include "platform/log/Logger.h"
#include "platform/math/Mathf.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Selectable.h"

namespace TesselFrameWork {

void ScrollPage::Start() {
    Engine::UI::ScrollRect* rect = GetComponent<Engine::UI::ScrollRect>();
    Engine::RectTransform* content = rect ? rect->content() : nullptr;
    auto* own = dynamic_cast<Engine::RectTransform*>(transform());
    if (!content || !own) {
        Engine::Logger::Instance().Error("ScrollPage: no scroll view with a content on its object");
        return;
    }
    rect_ = rect;
    content_ = content;
    const int n = content->ChildCount();
    const Engine::Rect r = own->rect();
    // The content must have its new width before `hidden` is measured. With three pages and an own
    // width of 100 it becomes 300, so 200 is hidden and the pages lie at 0, 0.5 and 1.
    content->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal,
                                       r.width * static_cast<float>(n));
    content->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, r.height);
    const float hidden = content->rect().width - r.width;
    posList_.clear();
    for (int i = 0; i < n; ++i) {
        // One page (nothing hidden) lies at 0.
        const float at = hidden > 0 ? r.width * static_cast<float>(i) / hidden : 0.0f;
        posList_.push_back(at);
    }
}

void ScrollPage::Update() {
    Engine::UI::ScrollRect* rect = rect_.Get();
    if (!rect || isDrag_ || stopMove_)
        return;
    startTime_ += Engine::Time::DeltaTime();
    // The step starts from the current position, not from where the drag ended, so the glide
    // covers a growing share of what remains. With `smooting` 4 and frames of 0.0625 s, t runs
    // 0.25, 0.5, 0.75, 1, and a move from 0 to 1 passes 0.25, 0.625 and 0.906 before landing
    // exactly on the target.
    const float t = Engine::Mathf::Clamp01(startTime_ * smooting);
    const float from = rect->horizontalNormalizedPosition();
    rect->SetHorizontalNormalizedPosition(from + (targethorizontal_ - from) * t);
    if (t >= 1)
        stopMove_ = true;
}

void ScrollPage::OnBeginDrag(Engine::EventSystems::PointerEventData&) {
    Engine::UI::ScrollRect* rect = rect_.Get();
    if (!rect)
        return;
    isDrag_ = true;
    startDragHorizontal_ = rect->horizontalNormalizedPosition();
}

void ScrollPage::OnEndDrag(Engine::EventSystems::PointerEventData&) {
    Engine::UI::ScrollRect* rect = rect_.Get();
    if (!rect)
        return;
    // Cleared before the check for pages, so that a drag's end is recorded even when there is
    // nothing to glide to.
    isDrag_ = false;
    if (posList_.empty())
        return;
    const float p = rect->horizontalNormalizedPosition();
    // A drag from 0.2 to 0.3 with `sensitivity` 2 aims at 0.3 + 0.1 × 2 = 0.5; with 0 the aim is
    // simply where the drag ended.
    const float aim = Engine::Mathf::Clamp(p + (p - startDragHorizontal_) * sensitivity, 0.0f, 1.0f);
    size_t page = 0;
    for (size_t i = 1; i < posList_.size(); ++i) {
        // The strict comparison leaves a tie with the lower page: an aim of 0.25 between pages at
        // 0 and 0.5 stays on page 0.
        if (std::fabs(posList_[i] - aim) < std::fabs(posList_[page] - aim))
            page = i;
    }
    SetPageIndex(static_cast<int>(page));
    GetIndex(static_cast<int>(page));
    targethorizontal_ = posList_[page];
    startTime_ = 0;
    stopMove_ = false;
}

void ScrollPage::pageTo(int index) {
    Engine::UI::ScrollRect* rect = rect_.Get();
    if (!rect || index < 0 || index >= static_cast<int>(posList_.size()))
        return;
    rect->SetHorizontalNormalizedPosition(posList_[static_cast<size_t>(index)]);
    SetPageIndex(index);
    GetIndex(index);
}

void ScrollPage::SetPageIndex(int index) {
    if (index == currentPageIndex_)
        return;
    // Stored before the callback runs, so a listener reads the new page, and setting the same page
    // again from inside it returns at once. The initial -1 lets even page 0 be reported the first
    // time.
    currentPageIndex_ = index;
    if (OnPageChanged)
        OnPageChanged(index);
}

void ScrollPage::GetIndex(int index) {
    Engine::Transform* toggles = toggleList.Get();
    // The toggles are optional and may be fewer than the pages; a page without one is passed over.
    if (!toggles || index < 0 || index >= toggles->ChildCount())
        return;
    if (auto* toggle = toggles->GetChild(index)->gameObject()->GetComponent<Engine::UI::Toggle>())
        toggle->SetIsOn(true);
}

void RegisterScrollPage() {
    Engine::ComponentType<ScrollPage>("ScrollPage")
        .Field("smooting", &ScrollPage::smooting)
        .Field("sensitivity", &ScrollPage::sensitivity)
        .Link("toggleList", &ScrollPage::toggleList);
}

}  // namespace TesselFrameWork
