// Automatic layout components over LayoutMath: layout elements (texts, the
// LayoutElement component), layout groups (horizontal, vertical, grid) and the
// content size fitter, and the rebuilder that runs them.
//
// A rebuild of a rectangle runs two passes per axis, width first: every
// element's inputs bottom-up (children before parents), then every
// controller top-down (a fitter before a group on the same object). Groups
// place their active children that do not ignore layout, from the top-left
// corner, through SetInsetAndSizeFromParentEdge. Marked rectangles rebuild
// in the canvas update's Layout stage (from the outermost group or fitter
// above them). Main thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/scene/Component.h"
#include "platform/ui/CanvasUpdateRegistry.h"
#include "platform/ui/LayoutMath.h"
#include "platform/ui/RectTransform.h"

namespace Engine {
namespace UI {

class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    // Negative: no opinion.
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
  public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

class ILayoutIgnorer {
  public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

// What the elements of an object ask for on an axis: per property the value
// of the highest-priority element that has one (min defaults to 0, preferred
// to min, flexible to 0).
LayoutSizes GetLayoutSizes(const RectTransform& rect, int axis);
// Whether the object takes part in its parent's layout.
bool IgnoresLayout(const RectTransform& rect);

// Layout components ask for a layout of their rectangle when enabled or
// disabled and when a setting changes (the settings are setters that mark on a
// change). Groups also check once a frame, before the canvas update, whether
// the set of children taking part or a child's size changed: a child can be
// moved, shown, hidden or resized without telling its parent.
class LayoutWatcher : public Component {
  protected:
    void OnEnable() override { MarkForRebuild(); }
    void OnDisable() override { MarkForRebuild(); }
    void MarkForRebuild();
    // Sets `field` and asks for a layout when the value changed.
    template <class T>
    void Assign(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        MarkForRebuild();
    }
};

class LayoutElement : public LayoutWatcher, public ILayoutElement, public ILayoutIgnorer {
  public:
    bool ignoreLayout() const override { return ignoreLayout_; }
    void SetIgnoreLayout(bool v) { Assign(ignoreLayout_, v); }
    // Negative: no opinion. (ignoreLayout there is not read.)
    const LayoutOverrides& overrides() const { return overrides_; }
    void SetMinWidth(float v) { Assign(overrides_.minWidth, v); }
    void SetMinHeight(float v) { Assign(overrides_.minHeight, v); }
    void SetPreferredWidth(float v) { Assign(overrides_.preferredWidth, v); }
    void SetPreferredHeight(float v) { Assign(overrides_.preferredHeight, v); }
    void SetFlexibleWidth(float v) { Assign(overrides_.flexibleWidth, v); }
    void SetFlexibleHeight(float v) { Assign(overrides_.flexibleHeight, v); }
    void SetLayoutPriority(int v) { Assign(priority_, v); }
    float minWidth() const override { return overrides_.minWidth; }
    float preferredWidth() const override { return overrides_.preferredWidth; }
    float flexibleWidth() const override { return overrides_.flexibleWidth; }
    float minHeight() const override { return overrides_.minHeight; }
    float preferredHeight() const override { return overrides_.preferredHeight; }
    float flexibleHeight() const override { return overrides_.flexibleHeight; }
    int layoutPriority() const override { return priority_; }

  private:
    bool ignoreLayout_ = false;
    LayoutOverrides overrides_;
    int priority_ = 1;
};

class LayoutGroup : public LayoutWatcher, public ILayoutElement, public ILayoutController {
  public:
    const RectOffset& padding() const { return padding_; }
    void SetPadding(const RectOffset& v) { Assign(padding_, v); }
    int childAlignment() const { return childAlignment_; }
    void SetChildAlignment(int v) { Assign(childAlignment_, v); }
    float minWidth() const override { return sizes_[0].min; }
    float preferredWidth() const override { return sizes_[0].preferred; }
    float flexibleWidth() const override { return sizes_[0].flexible; }
    float minHeight() const override { return sizes_[1].min; }
    float preferredHeight() const override { return sizes_[1].preferred; }
    float flexibleHeight() const override { return sizes_[1].flexible; }

  protected:
    // The children taking part, with their sizes on both axes.
    std::vector<RectTransform*> Children(std::vector<LayoutChild>& out) const;
    void Place(const std::vector<RectTransform*>& rects, const std::vector<LayoutChild>& children, int axis);
    // Asks for a layout when the children taking part or their sizes changed.
    void LateUpdate() override;
    LayoutSizes sizes_[2];

  private:
    RectOffset padding_;
    int childAlignment_ = 0;
    uint64_t children_ = 0;  // a digest of the children taking part and their sizes
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing() const { return spacing_; }
    void SetSpacing(float v) { Assign(spacing_, v); }
    bool childControlWidth() const { return controlWidth_; }
    void SetChildControlWidth(bool v) { Assign(controlWidth_, v); }
    bool childControlHeight() const { return controlHeight_; }
    void SetChildControlHeight(bool v) { Assign(controlHeight_, v); }
    bool childForceExpandWidth() const { return expandWidth_; }
    void SetChildForceExpandWidth(bool v) { Assign(expandWidth_, v); }
    bool childForceExpandHeight() const { return expandHeight_; }
    void SetChildForceExpandHeight(bool v) { Assign(expandHeight_, v); }
    void CalculateLayoutInputHorizontal() override { Input(0); }
    void CalculateLayoutInputVertical() override { Input(1); }
    void SetLayoutHorizontal() override { Set(0); }
    void SetLayoutVertical() override { Set(1); }

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    StackGroup Group() const;
    void Input(int axis);
    void Set(int axis);
    bool vertical_;
    float spacing_ = 0;
    bool controlWidth_ = true, controlHeight_ = true;
    bool expandWidth_ = true, expandHeight_ = true;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
  public:
    // Padding and alignment come from the group's own settings.
    const GridGroup& grid() const { return grid_; }
    void SetCellSize(Vector2 v) { Assign(grid_.cellSize, v); }
    void SetSpacing(Vector2 v) { Assign(grid_.spacing, v); }
    void SetStartCorner(int v) { Assign(grid_.startCorner, v); }
    void SetStartAxis(int v) { Assign(grid_.startAxis, v); }
    void SetConstraint(int v) { Assign(grid_.constraint, v); }
    void SetConstraintCount(int v) { Assign(grid_.constraintCount, v); }
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

  private:
    GridGroup Effective() const;
    GridGroup grid_;
};

class ContentSizeFitter : public LayoutWatcher, public ILayoutController {
  public:
    FitMode horizontalFit() const { return horizontalFit_; }
    void SetHorizontalFit(FitMode v) { Assign(horizontalFit_, v); }
    FitMode verticalFit() const { return verticalFit_; }
    void SetVerticalFit(FitMode v) { Assign(verticalFit_, v); }
    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

  private:
    void Fit(int axis);
    FitMode horizontalFit_ = FitMode::Unconstrained;
    FitMode verticalFit_ = FitMode::Unconstrained;
};

class LayoutRebuilder {
  public:
    // Rebuilds `rect`'s layout in the next canvas update (from the outermost
    // group or fitter above it).
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Rebuilds `rect`'s layout now: inputs and controllers of its subtree.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
};

}  // namespace UI
}  // namespace Engine
