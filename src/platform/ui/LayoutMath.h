// The arithmetic of automatic layout, apart from the objects it moves: what a
// horizontal, vertical or grid group asks of its parent (min, preferred and
// flexible size per axis) and where it puts its children, and what a content
// size fitter makes of an element's sizes. The group components run it in
// the two layout passes (inputs bottom-up, then placement top-down, width
// before height). Sizes are in the rectangles' local units; axis 0 is
// horizontal, 1 vertical. Every result is finite for any input. Any thread.
#pragma once

#include <vector>

#include "platform/math/Vector3.h"

namespace Engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

// One axis of what an element asks for.
struct LayoutSizes {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
};

struct LayoutChild {
    LayoutSizes axis[2];
    Vector2 size;  // the child's current size (used where the group does not control it)
    bool ignoreLayout = false;
    // Results of placement, on the axes placed.
    Vector2 position;  // from the group's top-left corner, down and right positive
    Vector2 placedSize;
};

// Ignored layout, overrides (negative: none) and the element's own sizes.
struct LayoutOverrides {
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};
LayoutSizes ApplyOverrides(LayoutSizes own, const LayoutOverrides& o, int axis);

struct StackGroup {
    bool vertical = true;
    RectOffset padding;
    float spacing = 0;
    int childAlignment = 0;  // TextAnchor numbers: 0 upper left .. 8 lower right
    bool controlChildWidth = true, controlChildHeight = true;
    bool forceExpandWidth = true, forceExpandHeight = true;
};

// The group's own sizes along `axis` from its children (ignored ones skipped).
LayoutSizes StackLayoutInput(const StackGroup& g, const std::vector<LayoutChild>& children, int axis);
// Places the children along `axis` inside a group of `groupSize` on that axis.
void StackPlace(const StackGroup& g, std::vector<LayoutChild>& children, int axis, float groupSize);

struct GridGroup {
    RectOffset padding;
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    int startCorner = 0;  // 0 upper left, 1 upper right, 2 lower left, 3 lower right
    int startAxis = 0;    // 0 horizontal (fill rows first), 1 vertical
    int constraint = 0;   // 0 flexible, 1 fixed column count, 2 fixed row count
    int constraintCount = 2;
};

LayoutSizes GridLayoutInput(const GridGroup& g, int childCount, int axis, float groupWidth);
// Places every child in its cell of a group of `groupSize`.
void GridPlace(const GridGroup& g, std::vector<LayoutChild>& children, Vector2 groupSize);
// Cells per row and per column the grid uses for `childCount` children.
void GridCellCounts(const GridGroup& g, int childCount, Vector2 groupSize, int& columns, int& rows);

// Unconstrained 0, MinSize 1, PreferredSize 2 (the numbers bind the scripts).
enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
// The size a fitter gives one axis, or `current` when unconstrained.
float FitSize(FitMode mode, const LayoutSizes& sizes, float current);

}  // namespace Engine
