/*
 * Gives the list views one scroll offset with the same meaning in all four arrangements, by
 * reading and writing the content's anchored position with the sign each arrangement needs. Awake
 * looks up the scroll rectangle and the canvas, and the accessors go through the rectangle
 * reference on each call. Without a rectangle the transforms are null, the sizes and the offset
 * are 0, and setting an offset does nothing.
 */
#include "widgets/lists/loop/LoopViewBase.h"

#include <cmath>

#include "platform/log/Logger.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/text/TypeName.h"

namespace Quillmere {

using Engine::RectTransform;
using Engine::Vector2;

void LoopViewBase::Awake() {
    scrollRect_ = GetComponent<QuillmereRect>();
    if (!scrollRect_)
        Engine::Logger::Instance().Error("ListView Init Failed! ScrollRect component not found!");
    FindCanvas();
}

// Called from the catch blocks of ProvideOnLoan. typeid on the dereferenced this gives the most
// derived class, so the log names the concrete view.
void LoopViewBase::ReportProviderError(int itemIndex, const char* message) const {
    Engine::Logger::Instance().Write(Engine::LogType::Exception,
                                     Engine::DottedTypeName(typeid(*this)) + ": the item callback of item " +
                                         std::to_string(itemIndex) + " failed: " + message);
}

// The search starts at the parent's object, not the view's own; a view without a parent loses the
// canvas it had.
void LoopViewBase::FindCanvas() {
    Engine::Transform* parent = transform() ? transform()->Parent() : nullptr;
    mParentCanvas = parent ? parent->gameObject()->GetComponentInParent<Engine::Canvas>() : nullptr;
}

RectTransform* LoopViewBase::ContainerTrans() const {
    QuillmereRect* rect = scrollRect_.Get();
    return rect ? rect->content() : nullptr;
}

RectTransform* LoopViewBase::ViewportTrans() const {
    QuillmereRect* rect = scrollRect_.Get();
    if (!rect)
        return nullptr;
    // The cast gives null when the object's transform is not a RectTransform.
    return rect->viewport() ? rect->viewport() : dynamic_cast<RectTransform*>(rect->transform());
}

float LoopViewBase::ViewPortWidth() const {
    RectTransform* view = ViewportTrans();
    return view ? view->rect().width : 0;
}

float LoopViewBase::ViewPortHeight() const {
    RectTransform* view = ViewportTrans();
    return view ? view->rect().height : 0;
}

float LoopViewBase::OffsetAlong(ListItemArrangeType type) const {
    RectTransform* c = ContainerTrans();
    if (!c)
        return 0;
    const Vector2 p = c->anchoredPosition();
    switch (type) {
        case ListItemArrangeType::TopToBottom:
            return p.y;
        case ListItemArrangeType::BottomToTop:
            return -p.y;
        case ListItemArrangeType::LeftToRight:
            return -p.x;
        case ListItemArrangeType::RightToLeft:
            return p.x;
    }
    return 0;
}

// Inverse of OffsetAlong: for BottomToTop, 120 is stored as y = -120 and read back as 120. The
// other axis keeps its value. A NaN or infinite offset is dropped, leaving the position as it was.
void LoopViewBase::SetOffsetAlong(ListItemArrangeType type, float offset) {
    RectTransform* c = ContainerTrans();
    if (!c || !std::isfinite(offset))
        return;
    Vector2 p = c->anchoredPosition();
    switch (type) {
        case ListItemArrangeType::TopToBottom:
            p.y = offset;
            break;
        case ListItemArrangeType::BottomToTop:
            p.y = -offset;
            break;
        case ListItemArrangeType::LeftToRight:
            p.x = -offset;
            break;
        case ListItemArrangeType::RightToLeft:
            p.x = offset;
            break;
    }
    c->SetAnchoredPosition(p);
}

}  // namespace Quillmere
