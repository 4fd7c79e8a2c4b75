/*
 * Computes sizes and positions for stack and grid layouts from plain values, with no access to
 * scene objects and no state kept between calls. For a stack, StackLayoutInput adds up what the
 * children ask for, and StackPlace calls it again to share out the size the group really got. For
 * a grid, GridCellCounts decides columns and rows for both the size request and the placement.
 * Results go into the position and placedSize of each child, measured from the group's left and
 * top edges. Many inputs pass through Finite first, which turns NaN and infinity into 0.
 */
#include "platform/ui/LayoutMath.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

float Finite(float v) {
    return std::isfinite(v) ? v : 0;
}

float Clamp01(float v) {
    return std::clamp(Finite(v), 0.0f, 1.0f);
}

// A count from a float, safe for NaN, infinities and huge values.
int SafeCount(double v, int low = 1, int high = 1 << 20) {
    // Infinity gives the low bound as well, not the high one.
    if (!std::isfinite(v))
        return low;
    // Clamped while still a double, because converting a value outside the range of int is
    // undefined. The fraction is cut off, so callers apply floor or ceil first.
    return static_cast<int>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
}

// Turns an anchor from 0 to 8, three to a row, into a fraction of the free space. Anchor 5 gives 5
// % 3 * 0.5 = 1 across (right) and 5 / 3 * 0.5 = 0.5 down (middle); the integer division is
// intended.
float Alignment(int anchor, int axis) {
    anchor = std::clamp(anchor, 0, 8);
    return axis == 0 ? (anchor % 3) * 0.5f : (anchor / 3) * 0.5f;
}

// A child whose size the group does not control counts its current size as both minimum and
// preferred, so it can't shrink. Forced expansion raises flexible to at least 1, which gives such
// a child a share of the surplus as space around it.
LayoutSizes ChildSizes(const StackGroup& g, const LayoutChild& c, int axis) {
    const bool control = axis == 0 ? g.controlChildWidth : g.controlChildHeight;
    const bool expand = axis == 0 ? g.forceExpandWidth : g.forceExpandHeight;
    LayoutSizes s;
    if (!control) {
        const float size = Finite(axis == 0 ? c.size.x : c.size.y);
        s = {size, size, 0};
    } else {
        s = {Finite(c.axis[axis].min), Finite(c.axis[axis].preferred), Finite(c.axis[axis].flexible)};
    }
    if (expand)
        s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

void Set(LayoutChild& c, int axis, float position, float size) {
    (axis == 0 ? c.position.x : c.position.y) = Finite(position);
    (axis == 0 ? c.placedSize.x : c.placedSize.y) = Finite(size);
}

}  // namespace

// An override counts when it is 0 or more; a negative value or NaN keeps the element's own.
// Preferred is raised to the minimum at the end: sizes of 10 and 20 with a minimum override of 30
// become 30 and 30.
LayoutSizes ApplyOverrides(LayoutSizes own, const LayoutOverrides& o, int axis) {
    if (o.ignoreLayout)
        return {};
    const float min = axis == 0 ? o.minWidth : o.minHeight;
    const float pref = axis == 0 ? o.preferredWidth : o.preferredHeight;
    const float flex = axis == 0 ? o.flexibleWidth : o.flexibleHeight;
    if (min >= 0)
        own.min = min;
    if (pref >= 0)
        own.preferred = pref;
    if (flex >= 0)
        own.flexible = flex;
    own.preferred = std::max(own.preferred, own.min);
    return own;
}

LayoutSizes StackLayoutInput(const StackGroup& g, const std::vector<LayoutChild>& children, int axis) {
    const float padding = Finite(axis == 0 ? g.padding.horizontal() : g.padding.vertical());
    // True when the axis is the one the children are lined up on: vertical for a vertical group,
    // horizontal for a horizontal one.
    const bool along = (axis == 1) == g.vertical;
    const float spacing = Finite(g.spacing);
    LayoutSizes total{padding, padding, 0};
    int counted = 0;
    for (const LayoutChild& c : children) {
        if (c.ignoreLayout)
            continue;
        const LayoutSizes s = ChildSizes(g, c, axis);
        // Across the stack the largest child decides; along it the sizes add up. With 10 of
        // padding, spacing 5 and preferred sizes 40 and 60, the result is 70 across and 10 + 45 +
        // 65 - 5 = 115 along.
        if (!along) {
            total.min = std::max(s.min + padding, total.min);
            total.preferred = std::max(s.preferred + padding, total.preferred);
            total.flexible = std::max(s.flexible, total.flexible);
        } else {
            total.min += s.min + spacing;
            total.preferred += s.preferred + spacing;
            total.flexible += s.flexible;
        }
        ++counted;
    }
    // Each child added one spacing, but there is one gap fewer than children. Without children
    // there is nothing to take back and the padding alone remains.
    if (along && counted > 0) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
}

void StackPlace(const StackGroup& g, std::vector<LayoutChild>& children, int axis, float groupSize) {
    groupSize = Finite(groupSize);
    const bool along = (axis == 1) == g.vertical;
    const bool control = axis == 0 ? g.controlChildWidth : g.controlChildHeight;
    const float padStart = Finite(axis == 0 ? g.padding.left : g.padding.top);
    const float padding = Finite(axis == 0 ? g.padding.horizontal() : g.padding.vertical());
    const float alignment = Alignment(g.childAlignment, axis);
    const float spacing = Finite(g.spacing);
    // `required` must not include the padding, which is subtracted here. If the content is larger
    // than the group, the surplus is negative and the content sticks out according to the
    // alignment.
    auto startOffset = [&](float required) {
        const float surplus = groupSize - required - padding;
        return padStart + surplus * alignment;
    };
    if (!along) {
        const float inner = groupSize - padding;
        for (LayoutChild& c : children) {
            if (c.ignoreLayout)
                continue;
            const LayoutSizes s = ChildSizes(g, c, axis);
            // The child gets the inner size, held between its minimum and its preferred size, or
            // up to the group's size if it is flexible. In a group of 100 with padding 10 on both
            // sides, a child with minimum 20 and preferred 50 gets 50, and centred it starts at 10
            // + 30 * 0.5 = 25; a flexible one gets 80 and starts at 10. The inner max keeps the
            // bounds in order, as std::clamp demands.
            const float required =
                std::clamp(inner, s.min, std::max(s.min, s.flexible > 0 ? groupSize : s.preferred));
            const float start = startOffset(required);
            if (control) {
                Set(c, axis, start, required);
            } else {
                const float own = Finite(axis == 0 ? c.size.x : c.size.y);
                Set(c, axis, start + (required - own) * alignment, own);
            }
        }
        return;
    }
    // These totals include the padding, so they compare directly with groupSize.
    const LayoutSizes total = StackLayoutInput(g, children, axis);
    float pos = padStart;
    float flexMultiplier = 0;
    const float surplus = groupSize - total.preferred;
    if (surplus > 0) {
        // Space beyond the preferred total moves the whole row if no child is flexible; otherwise
        // it is divided by flexible weight. A surplus of 100 over a total weight of 2 gives 50 per
        // unit.
        if (total.flexible == 0)
            pos = startOffset(total.preferred - padding);
        else
            flexMultiplier = surplus / total.flexible;
    }
    float lerp = 0;
    // Below the preferred total, all children move from minimum to preferred by the same fraction:
    // totals of 100 and 200 in a group of 150 give 0.5, so a child of 20 to 60 gets 40. A group
    // smaller than the minimum gives 0 and the children overflow. The test for equality avoids
    // dividing by 0.
    if (total.min != total.preferred)
        lerp = Clamp01((groupSize - total.min) / (total.preferred - total.min));
    for (LayoutChild& c : children) {
        if (c.ignoreLayout)
            continue;
        const LayoutSizes s = ChildSizes(g, c, axis);
        float size = s.min + (s.preferred - s.min) * lerp + s.flexible * flexMultiplier;
        if (control) {
            Set(c, axis, pos, size);
        } else {
            const float own = Finite(axis == 0 ? c.size.x : c.size.y);
            // An uncontrolled child keeps its size and is aligned inside its slot; the next child
            // starts after the slot, which counts as at least as large as the child.
            Set(c, axis, pos + (size - own) * alignment, own);
            size = std::max(size, own);
        }
        pos += size + spacing;
    }
}

// Constraint 1 fixes the columns, 2 fixes the rows, and any other value takes what fits in
// groupSize. Both results are at least 1, so callers can divide by them.
void GridCellCounts(const GridGroup& g, int childCount, Vector2 groupSize, int& columns, int& rows) {
    childCount = std::max(0, childCount);
    const float stepX = Finite(g.cellSize.x) + Finite(g.spacing.x);
    const float stepY = Finite(g.cellSize.y) + Finite(g.spacing.y);
    const int fixed = std::max(1, g.constraintCount);
    if (g.constraint == 1) {
        columns = fixed;
        // The small subtraction keeps a rounding error from adding a row: 9 children in 3 columns
        // give 3 rows, 10 give 4.
        rows = SafeCount(std::ceil(childCount / static_cast<double>(columns) - 0.001));
    } else if (g.constraint == 2) {
        rows = fixed;
        columns = SafeCount(std::ceil(childCount / static_cast<double>(rows) - 0.001));
    } else {
        // A cell plus spacing of 0 or less (or not finite) fits one cell per row.
        columns =
            stepX > 0
                ? SafeCount(std::floor(
                      (Finite(groupSize.x) - g.padding.horizontal() + Finite(g.spacing.x) + 0.001) / stepX))
                : 1;
        // One spacing is added because n cells have n - 1 gaps. A height of 320 with cells of 100
        // and spacing 10 gives 330 / 110 = 3 rows; the 0.001 stops an exact fit from being rounded
        // down to 2.
        rows = stepY > 0
                   ? SafeCount(std::floor(
                         (Finite(groupSize.y) - g.padding.vertical() + Finite(g.spacing.y) + 0.001) / stepY))
                   : 1;
    }
    // No more columns than children, so a wide group with few cells does not count empty ones.
    columns = std::max(1, std::min(columns, std::max(1, childCount)));
    rows = std::max(1, rows);
}

LayoutSizes GridLayoutInput(const GridGroup& g, int childCount, int axis, float groupWidth) {
    const float cellX = Finite(g.cellSize.x), cellY = Finite(g.cellSize.y);
    const float spX = Finite(g.spacing.x), spY = Finite(g.spacing.y);
    childCount = std::max(0, childCount);
    if (axis == 0) {
        int minColumns = 1, prefColumns = 1;
        if (g.constraint == 1) {
            minColumns = prefColumns = std::max(1, g.constraintCount);
        } else if (g.constraint == 2) {
            minColumns = prefColumns = SafeCount(
                std::ceil(childCount / static_cast<double>(std::max(1, g.constraintCount)) - 0.001));
        } else {
            // With no constraint the grid can shrink to one column but prefers a roughly square
            // shape: 10 children ask for 4 columns.
            prefColumns = SafeCount(std::ceil(std::sqrt(static_cast<double>(childCount))));
        }
        const float pad = Finite(g.padding.horizontal());
        return {pad + (cellX + spX) * minColumns - spX, pad + (cellX + spX) * prefColumns - spX, 0};
    }
    int columns = 1, rows = 1;
    if (g.constraint == 1) {
        rows = SafeCount(std::ceil(childCount / static_cast<double>(std::max(1, g.constraintCount)) - 0.001));
    } else if (g.constraint == 2) {
        rows = std::max(1, g.constraintCount);
    } else {
        // The height passed is 0 because just the columns are used; the rows are then recounted
        // from the children, so 10 children in 3 columns need 4 rows.
        GridCellCounts(g, childCount, {groupWidth, 0}, columns, rows);
        rows = SafeCount(std::ceil(childCount / static_cast<double>(columns)));
    }
    const float h = Finite(g.padding.vertical()) + (cellY + spY) * rows - spY;
    return {h, h, 0};
}

void GridPlace(const GridGroup& g, std::vector<LayoutChild>& children, Vector2 groupSize) {
    // The pointers lead into `children`, which must not be resized while they are in use. Ignored
    // children take up no cell and keep their old values.
    std::vector<LayoutChild*> placed;
    for (LayoutChild& c : children) {
        if (!c.ignoreLayout)
            placed.push_back(&c);
    }
    const int n = static_cast<int>(placed.size());
    int columns = 1, rows = 1;
    GridCellCounts(g, n, groupSize, columns, rows);
    if (g.constraint == 0 && g.startAxis == 1) {
        // Filling columns first: rows are what fits, columns what is needed.
        columns = SafeCount(std::ceil(n / static_cast<double>(std::max(1, rows))));
    } else if (g.constraint == 0) {
        rows = SafeCount(std::ceil(n / static_cast<double>(columns)));
    }
    const int cornerX = g.startCorner % 2, cornerY = g.startCorner / 2;
    const float cellX = Finite(g.cellSize.x), cellY = Finite(g.cellSize.y);
    const float spX = Finite(g.spacing.x), spY = Finite(g.spacing.y);
    // Along the start axis the count is cut to the number of children, and both counts stay at
    // least 1, so the division and remainder below are defined.
    const int actualColumns = g.startAxis == 0 ? std::max(1, std::min(columns, n)) : std::max(1, columns);
    const int actualRows = g.startAxis == 0 ? std::max(1, rows) : std::max(1, std::min(rows, n));
    const float requiredX = actualColumns * cellX + (actualColumns - 1) * spX;
    const float requiredY = actualRows * cellY + (actualRows - 1) * spY;
    const float startX =
        g.padding.left + (Finite(groupSize.x) - requiredX - g.padding.horizontal()) * Alignment(0, 0);
    const float startY =
        g.padding.top + (Finite(groupSize.y) - requiredY - g.padding.vertical()) * Alignment(0, 1);
    for (int i = 0; i < n; ++i) {
        int x, y;
        // Start axis 0 fills row by row, any other value column by column. With 3 columns, child 3
        // lands at x 0, y 1; with 3 rows filled by column, it lands at x 1, y 0.
        if (g.startAxis == 0) {
            x = i % actualColumns;
            y = i / actualColumns;
        } else {
            x = i / actualRows;
            y = i % actualRows;
        }
        // A start corner on the right (1 or 3) or at the bottom (2 or 3) mirrors the index within
        // the full grid, so an incomplete last line begins at that side. In 3 columns, x 0 becomes
        // 2.
        if (cornerX == 1)
            x = actualColumns - 1 - x;
        if (cornerY == 1)
            y = actualRows - 1 - y;
        Set(*placed[i], 0, startX + (cellX + spX) * x, cellX);
        Set(*placed[i], 1, startY + (cellY + spY) * y, cellY);
    }
}

// Modes other than the two sizes hand back `current` unchanged, without the check for finite
// values.
float FitSize(FitMode mode, const LayoutSizes& sizes, float current) {
    switch (mode) {
        case FitMode::MinSize:
            return Finite(sizes.min);
        case FitMode::PreferredSize:
            return Finite(sizes.preferred);
        default:
            return current;
    }
}

}  // namespace Engine
