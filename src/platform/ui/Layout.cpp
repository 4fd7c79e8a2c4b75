/*
 * Runs automatic layout over a tree of rectangles: it gathers what the elements ask for, hands the
 * numbers to the functions of LayoutMath and writes the results back to the children. A change
 * reaches MarkLayoutForRebuild, which climbs to a root and queues a record for it with the canvas
 * update registry; in the Layout stage the record's Rebuild runs ForceRebuildLayoutImmediate. Its
 * four walks depend on their order, since the sizes an input walk stores are read by the
 * controller walk after it. The records live in one static list, shared by marking and completion.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <memory>

#include "platform/scene/GameObject.h"

namespace Engine {
namespace UI {

namespace {

// The layout interfaces have no enabled flag, so each hit is cast across to Component to ask for
// it. The order of GetComponents is kept.
template <class I>
std::vector<I*> EnabledOn(const GameObject& object) {
    std::vector<I*> out;
    for (I* i : object.GetComponents<I>()) {
        auto* c = dynamic_cast<Component*>(i);
        if (c && c->Enabled())
            out.push_back(i);
    }
    return out;
}

RectTransform* AsRect(Transform* t) {
    return dynamic_cast<RectTransform*>(t);
}

// FNV-1a over the bytes of plain values.
struct Digest {
    uint64_t value = 0xcbf29ce484222325ULL;
    template <class T>
    Digest& Add(const T& v) {
        // The raw bytes are hashed, so T must have no padding: pointers, bools and floats work,
        // while the gaps in a struct could change the digest by chance.
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes)
            value = (value ^ b) * 0x100000001b3ULL;
        return *this;
    }
};

// Inputs are calculated after the recursion, because a group adds up its children's sizes;
// controllers run before it, because a child group divides the size its parent has just given it.
// An inactive object, or a child that is not a RectTransform, cuts off its whole subtree.
void Walk(RectTransform* rect, int axis, bool inputs) {
    if (!rect || !rect->gameObject()->ActiveInHierarchy())
        return;
    if (!inputs) {
        // Fitters (self controllers) before groups on the same object.
        auto controllers = EnabledOn<ILayoutController>(*rect->gameObject());
        // A fitter changes this object's own size and a group then reads that size to place its
        // children; in the other order the group would work with the old size.
        std::stable_partition(controllers.begin(), controllers.end(), [](ILayoutController* c) {
            return dynamic_cast<ContentSizeFitter*>(c) != nullptr;
        });
        for (ILayoutController* c : controllers)
            axis == 0 ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
    }
    for (int i = 0; i < rect->ChildCount(); ++i)
        Walk(AsRect(rect->GetChild(i)), axis, inputs);
    if (inputs) {
        for (ILayoutElement* e : EnabledOn<ILayoutElement>(*rect->gameObject()))
            axis == 0 ? e->CalculateLayoutInputHorizontal() : e->CalculateLayoutInputVertical();
    }
}

// A marked rectangle waiting for the Layout stage.
class PendingRebuild : public ICanvasElement {
  public:
    explicit PendingRebuild(RectTransform* rect) : rect_(rect) {}
    void Rebuild(CanvasUpdate executing) override {
        if (executing == CanvasUpdate::Layout && rect_)
            LayoutRebuilder::ForceRebuildLayoutImmediate(rect_.Get());
    }
    Transform* elementTransform() const override { return rect_ ? rect_.Get() : nullptr; }
    void LayoutComplete() override;
    bool IsDestroyed() const override { return !rect_; }
    RectTransform* rect() const { return rect_ ? rect_.Get() : nullptr; }

  private:
    Ref<RectTransform> rect_;
};

std::vector<std::unique_ptr<PendingRebuild>>& Pending() {
    // Records are held by pointer because the registry is given their raw address, which must stay
    // valid when the vector grows.
    static std::vector<std::unique_ptr<PendingRebuild>> pending;
    return pending;
}

void PendingRebuild::LayoutComplete() {
    auto& pending = Pending();
    // Dropped after the stage: the registry is done with it.
    for (auto& p : pending) {
        // Clearing the reference marks the record as finished: it no longer blocks a new record
        // for the same rectangle, and a later MarkLayoutForRebuild frees it.
        if (p.get() == this)
            p->rect_ = Ref<RectTransform>();
    }
}

bool Controls(const RectTransform& rect) {
    return !EnabledOn<ILayoutController>(*rect.gameObject()).empty();
}

}  // namespace

bool IgnoresLayout(const RectTransform& rect) {
    for (ILayoutIgnorer* i : EnabledOn<ILayoutIgnorer>(*rect.gameObject())) {
        if (i->ignoreLayout())
            return true;
    }
    return false;
}

// Each property is picked on its own, so one component may decide the minimum and another the
// preferred size. With a preferred width of 80 at priority 0 and 50 at priority 1 the result is
// 50; if the second returns -1 it is 80. At equal priority the larger value wins.
LayoutSizes GetLayoutSizes(const RectTransform& rect, int axis) {
    auto pick = [&](auto get, float fallback) {
        float value = fallback;
        int best = INT32_MIN;
        for (ILayoutElement* e : EnabledOn<ILayoutElement>(*rect.gameObject())) {
            const float v = get(e);
            // The negated comparison also skips NaN, which a plain v < 0 would let through.
            if (!(v >= 0) || !std::isfinite(v))
                continue;
            if (e->layoutPriority() > best) {
                best = e->layoutPriority();
                value = v;
            } else if (e->layoutPriority() == best) {
                value = std::max(value, v);
            }
        }
        return value;
    };
    LayoutSizes s;
    s.min = pick([&](ILayoutElement* e) { return axis == 0 ? e->minWidth() : e->minHeight(); }, 0);
    s.preferred = std::max(
        s.min,
        pick([&](ILayoutElement* e) { return axis == 0 ? e->preferredWidth() : e->preferredHeight(); }, 0));
    s.flexible =
        pick([&](ILayoutElement* e) { return axis == 0 ? e->flexibleWidth() : e->flexibleHeight(); }, 0);
    return s;
}

void LayoutWatcher::MarkForRebuild() {
    if (auto* rt = dynamic_cast<RectTransform*>(transform()))
        LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void LayoutGroup::LateUpdate() {
    // The digest depends on child order, so reordering siblings counts as a change too. It starts
    // from a nonzero basis while children_ starts at 0, so even a group without children normally
    // marks itself on its first check.
    Digest d;
    if (const Transform* t = transform()) {
        for (int i = 0; i < t->ChildCount(); ++i) {
            const auto* child = dynamic_cast<const RectTransform*>(t->GetChild(i));
            if (!child || !child->gameObject())
                continue;
            const bool takesPart = child->gameObject()->ActiveInHierarchy() && !IgnoresLayout(*child);
            // The child's address and its flag go in even when it sits out, but its size does not:
            // resizing an ignored child causes no rebuild.
            d.Add(child).Add(takesPart);
            if (takesPart)
                d.Add(child->sizeDelta().x).Add(child->sizeDelta().y);
        }
    }
    if (d.value == children_)
        return;
    // Stored before the rebuild runs, so child sizes that the rebuild itself changes show up as a
    // difference at the next check and may cause one more rebuild.
    children_ = d.value;
    MarkForRebuild();
}

// The returned rectangles and `out` run in parallel: Place relies on rects[i] belonging to out[i],
// so a child must be skipped in both or in neither.
std::vector<RectTransform*> LayoutGroup::Children(std::vector<LayoutChild>& out) const {
    std::vector<RectTransform*> rects;
    out.clear();
    for (int i = 0; i < transform()->ChildCount(); ++i) {
        RectTransform* rt = AsRect(transform()->GetChild(i));
        if (!rt || !rt->gameObject()->ActiveInHierarchy() || IgnoresLayout(*rt))
            continue;
        LayoutChild c;
        c.axis[0] = GetLayoutSizes(*rt, 0);
        c.axis[1] = GetLayoutSizes(*rt, 1);
        // The current size is what the stack functions use on an axis where the group does not
        // control its children.
        c.size = {rt->rect().width, rt->rect().height};
        rects.push_back(rt);
        out.push_back(c);
    }
    return rects;
}

// Positions are insets from the left and top edges, so y grows downwards. One axis is written per
// call, which leaves the other to its own pass.
void LayoutGroup::Place(const std::vector<RectTransform*>& rects, const std::vector<LayoutChild>& children,
                        int axis) {
    for (size_t i = 0; i < rects.size(); ++i) {
        if (axis == 0)
            rects[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, children[i].position.x,
                                                    children[i].placedSize.x);
        else
            rects[i]->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, children[i].position.y,
                                                    children[i].placedSize.y);
    }
}

StackGroup HorizontalOrVerticalLayoutGroup::Group() const {
    StackGroup g;
    g.vertical = vertical_;
    g.padding = padding();
    g.spacing = spacing_;
    g.childAlignment = childAlignment();
    g.controlChildWidth = controlWidth_;
    g.controlChildHeight = controlHeight_;
    g.forceExpandWidth = expandWidth_;
    g.forceExpandHeight = expandHeight_;
    return g;
}

// Reads the sizes the children have stored, so their inputs for this axis must have been
// calculated first; Walk does this by going bottom-up. The result is what this group reports to
// its own parent or fitter.
void HorizontalOrVerticalLayoutGroup::Input(int axis) {
    std::vector<LayoutChild> children;
    Children(children);
    sizes_[axis] = StackLayoutInput(Group(), children, axis);
}

void HorizontalOrVerticalLayoutGroup::Set(int axis) {
    std::vector<LayoutChild> children;
    // Collected again instead of kept from Input, because sizes may have changed between the
    // passes.
    const auto rects = Children(children);
    const Rect own = static_cast<RectTransform*>(transform())->rect();
    StackPlace(Group(), children, axis, axis == 0 ? own.width : own.height);
    Place(rects, children, axis);
}

// The padding inside grid_ is replaced by the group's own, so callers should pass this copy to the
// grid functions and not grid_ itself.
GridGroup GridLayoutGroup::Effective() const {
    GridGroup g = grid_;
    g.padding = padding();
    return g;
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    std::vector<LayoutChild> children;
    Children(children);
    // GridLayoutInput reads the width just for the vertical axis, so 0 will do here.
    sizes_[0] = GridLayoutInput(Effective(), static_cast<int>(children.size()), 0, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    std::vector<LayoutChild> children;
    Children(children);
    const Rect own = static_cast<RectTransform*>(transform())->rect();
    // The number of rows can depend on how many columns fit, so this needs the final width, which
    // the horizontal controller walk has set by now.
    sizes_[1] = GridLayoutInput(Effective(), static_cast<int>(children.size()), 1, own.width);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    std::vector<LayoutChild> children;
    const auto rects = Children(children);
    const Rect own = static_cast<RectTransform*>(transform())->rect();
    // GridPlace works out both axes at once; Place then writes just the one whose pass is running.
    GridPlace(Effective(), children, {own.width, own.height});
    Place(rects, children, 0);
}

void GridLayoutGroup::SetLayoutVertical() {
    std::vector<LayoutChild> children;
    const auto rects = Children(children);
    const Rect own = static_cast<RectTransform*>(transform())->rect();
    GridPlace(Effective(), children, {own.width, own.height});
    Place(rects, children, 1);
}

// Takes the sizes from the elements on the same object, such as a group beside the fitter, so the
// inputs for this axis must be up to date.
void ContentSizeFitter::Fit(int axis) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    const FitMode mode = axis == 0 ? horizontalFit_ : verticalFit_;
    if (!rt || mode == FitMode::Unconstrained)
        return;
    const LayoutSizes sizes = GetLayoutSizes(*rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                  FitSize(mode, sizes, 0));
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect)
        return;
    Walk(rect, 0, true);
    Walk(rect, 0, false);
    Walk(rect, 1, true);
    Walk(rect, 1, false);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect)
        return;
    // The outermost controlling rectangle in an unbroken chain of controllers above.
    RectTransform* root = rect;
    // The climb stops at the first parent without an enabled controller. In group A > plain B >
    // group C > text D, marking D queues C and not A, because B passes no size change upwards.
    for (RectTransform* up = AsRect(rect->Parent()); up && Controls(*up); up = AsRect(up->Parent()))
        root = up;
    auto& pending = Pending();
    // Records whose rectangle is gone (laid out, or destroyed before its
    // stage) go, but never while the registry walks them, and the registry
    // forgets a record before it is freed.
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        std::erase_if(pending, [](const auto& p) {
            if (p->rect())
                return false;
            CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(p.get());
            return true;
        });
    // One record per root is enough, so several marks in a frame lead to a single rebuild of it.
    for (const auto& p : pending) {
        if (p->rect() == root)
            return;
    }
    pending.push_back(std::make_unique<PendingRebuild>(root));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(pending.back().get());
}

}  // namespace UI
}  // namespace Engine
