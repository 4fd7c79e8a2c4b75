// Automatic layout arithmetic: stacked groups under a fitter, ignored
// children, and grids that stay finite for degenerate cells and sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/LayoutMath.h"

using namespace Engine;

namespace {

// The first two values on each axis and the current size are the same length, so the expected
// positions below follow from a single number per axis.
LayoutChild Child(float w, float h, bool ignore = false) {
    LayoutChild c;
    c.axis[0] = {w, w, 0};
    c.axis[1] = {h, h, 0};
    c.size = {w, h};
    c.ignoreLayout = ignore;
    return c;
}

}  // namespace

TEST(LayoutMathTest, VerticalGroupUnderAPreferredSizeFitter) {
    StackGroup g;
    g.vertical = true;
    g.spacing = 10;
    g.padding = {0, 0, 5, 5};
    g.forceExpandHeight = false;
    std::vector<LayoutChild> children{Child(30, 40), Child(30, 50), Child(30, 1000, true), Child(30, 60)};
    // The sum skips the ignored child and its gap as well: padding 5 + 5, heights 40 + 50 + 60 and
    // two gaps of 10 make 180. Counting it would add 1010.
    const LayoutSizes input = StackLayoutInput(g, children, 1);
    const float height = FitSize(FitMode::PreferredSize, input, 0);
    EXPECT_FLOAT_EQ(height, 180);
    // An unconstrained fitter hands back the current size it is given as the last argument,
    // whatever the group asks for.
    EXPECT_FLOAT_EQ(FitSize(FitMode::Unconstrained, input, 77), 77);
    // Placing needs the fitted height from above. The tops then follow from padding, heights and
    // gaps: 5, then 5 + 40 + 10 = 55, then 55 + 50 + 10 = 115.
    StackPlace(g, children, 1, height);
    EXPECT_FLOAT_EQ(children[0].position.y, 5);
    EXPECT_FLOAT_EQ(children[1].position.y, 55);
    EXPECT_FLOAT_EQ(children[3].position.y, 115);
    EXPECT_FLOAT_EQ(children[3].placedSize.y, 60);
    EXPECT_FLOAT_EQ(children[2].position.y, 0) << "an ignored child is not placed";

    LayoutOverrides o;
    o.preferredHeight = 90;
    EXPECT_FLOAT_EQ(ApplyOverrides({10, 20, 0}, o, 1).preferred, 90);
    // The preferred height of 90 is still set here, so the 0 shows that ignoring wins over an
    // override.
    o.ignoreLayout = true;
    EXPECT_FLOAT_EQ(ApplyOverrides({10, 20, 0}, o, 1).preferred, 0);
}

TEST(LayoutMathTest, HorizontalGroupSharesSurplusByFlexibleSize) {
    StackGroup g;
    g.vertical = false;
    g.padding = {10, 10, 0, 0};
    g.spacing = 5;
    g.forceExpandWidth = false;
    std::vector<LayoutChild> children{Child(20, 10), Child(20, 10)};
    children[1].axis[0].flexible = 1;
    // Of the width 100, padding takes 20, spacing 5 and the two preferred widths 40. The surplus
    // of 35 goes wholly to the second child, the only flexible one: it gets 20 + 35 = 55 and
    // starts at 10 + 20 + 5 = 35.
    StackPlace(g, children, 0, 100);
    EXPECT_FLOAT_EQ(children[0].position.x, 10);
    EXPECT_FLOAT_EQ(children[0].placedSize.x, 20);
    EXPECT_FLOAT_EQ(children[1].position.x, 35);
    EXPECT_FLOAT_EQ(children[1].placedSize.x, 55);
}

TEST(LayoutMathTest, GridsStayFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // These inputs break a plain division of the size by cell plus spacing: the sum is 0 in the
    // first two cases, and inf - inf in the last is not a number.
    struct Case {
        Vector2 cell, spacing, size;
    } cases[] = {
        {{0, 0}, {0, 0}, {300, 300}},   {{10, 10}, {-10, -10}, {300, 300}}, {{nan, nan}, {0, 0}, {300, 300}},
        {{10, 10}, {0, 0}, {nan, inf}}, {{inf, 10}, {-inf, 0}, {300, 300}},
    };
    for (const Case& c : cases) {
        GridGroup g;
        g.cellSize = c.cell;
        g.spacing = c.spacing;
        std::vector<LayoutChild> children(3, Child(1, 1));
        int columns = 0, rows = 0;
        // At least one column and one row must come back, since placement has to put the three
        // children somewhere.
        GridCellCounts(g, 3, c.size, columns, rows);
        EXPECT_GE(columns, 1);
        EXPECT_GE(rows, 1);
        GridPlace(g, children, c.size);
        for (int axis = 0; axis < 2; ++axis)
            EXPECT_TRUE(std::isfinite(GridLayoutInput(g, 3, axis, c.size.x).preferred));
        for (const LayoutChild& child : children) {
            EXPECT_TRUE(std::isfinite(child.position.x) && std::isfinite(child.position.y));
        }
    }
    GridGroup g;
    g.cellSize = {0, 0};
    int columns = 0, rows = 0;
    GridCellCounts(g, 3, {300, 300}, columns, rows);
    EXPECT_EQ(columns, 1) << "a cell plus spacing of 0 lays out one cell per row";

    GridGroup fixed;
    fixed.cellSize = {50, 20};
    fixed.spacing = {10, 5};
    // With two columns the third child wraps. The second child stands at x = 50 + 10 = 60, the
    // third at y = 20 + 5 = 25, and two rows ask for 20 + 5 + 20 = 45.
    fixed.constraint = 1;
    fixed.constraintCount = 2;
    std::vector<LayoutChild> children(3, Child(1, 1));
    GridPlace(fixed, children, {110, 45});
    EXPECT_FLOAT_EQ(children[1].position.x, 60);
    EXPECT_FLOAT_EQ(children[2].position.y, 25);
    EXPECT_FLOAT_EQ(GridLayoutInput(fixed, 3, 1, 110).preferred, 45);
}
