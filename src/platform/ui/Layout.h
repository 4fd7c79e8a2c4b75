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
// disabled and, checked once a frame before the canvas update, when a setting
// or the set of children taking part changed (settings stay plain fields).
class LayoutWatcher : public Component {
  protected:
    void OnEnable() override { MarkForRebuild(); }
    void OnDisable() override { MarkForRebuild(); }
    void LateUpdate() override;
    // A digest of what decides this component's layout.
    virtual uint64_t Signature() const = 0;
    void MarkForRebuild();

  private:
    uint64_t signature_ = 0;
};

class LayoutElement : public LayoutWatcher, public ILayoutElement, public ILayoutIgnorer {
  public:
    bool ignoreLayout() const override { return ignoreLayout_; }
    void SetIgnoreLayout(bool v);
    LayoutOverrides overrides;  // ignoreLayout there is not read; use SetIgnoreLayout
    int priority = 1;
    float minWidth() const override { return overrides.minWidth; }
    float preferredWidth() const override { return overrides.preferredWidth; }
    float flexibleWidth() const override { return overrides.flexibleWidth; }
    float minHeight() const override { return overrides.minHeight; }
    float preferredHeight() const override { return overrides.preferredHeight; }
    float flexibleHeight() const override { return overrides.flexibleHeight; }
    int layoutPriority() const override { return priority; }

  protected:
    uint64_t Signature() const override;

  private:
    bool ignoreLayout_ = false;
};

class LayoutGroup : public LayoutWatcher, public ILayoutElement, public ILayoutController {
  public:
    RectOffset padding;
    int childAlignment = 0;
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
    // The shared settings and the children taking part, with their sizes.
    uint64_t Signature() const override;
    LayoutSizes sizes_[2];
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    float spacing = 0;
    bool childControlWidth = true, childControlHeight = true;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    void CalculateLayoutInputHorizontal() override { Input(0); }
    void CalculateLayoutInputVertical() override { Input(1); }
    void SetLayoutHorizontal() override { Set(0); }
    void SetLayoutVertical() override { Set(1); }

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

  protected:
    uint64_t Signature() const override;

  private:
    StackGroup Group() const;
    void Input(int axis);
    void Set(int axis);
    bool vertical_;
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
    GridGroup grid;  // padding and alignment come from the group's own fields
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

  protected:
    uint64_t Signature() const override;

  private:
    GridGroup Effective() const;
};

class ContentSizeFitter : public LayoutWatcher, public ILayoutController {
  public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

  protected:
    uint64_t Signature() const override;

  private:
    void Fit(int axis);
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
