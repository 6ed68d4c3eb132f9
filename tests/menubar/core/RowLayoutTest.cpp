/*
 * Checks the geometry of a menu row, computed from the sizes of the row, the text stack, the
 * switch and the glyph, in that order.
 */
#include "menubar/core/RowLayout.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

TEST(RowLayout, PlacesEveryPartByTheConstraints) {
    const RowLayout layout = rowLayout({290, 60}, {120, 44}, {38, 22}, {14, 16});
    // Centred in height: (60 - 28) / 2 = 16. The glyph is placed relative to the badge, so its x
    // is (28 - 14) / 2 = 7.
    EXPECT_EQ(layout.badge, (Rect{14, 16, 28, 28}));
    EXPECT_EQ(layout.glyph, (Rect{7, 6, 14, 16}));
    EXPECT_EQ(layout.stack, (Rect{52, 8, 120, 44}));
    EXPECT_EQ(layout.toggle, (Rect{290 - 14 - 38, 19, 38, 22}));
    EXPECT_EQ(layout.highlight, (Rect{5, 1, 280, 58}));
}

TEST(RowLayout, FollowsTheRowsWidthAndCentresVertically) {
    const RowLayout layout = rowLayout({400, 46}, {100, 30}, {38, 22}, {14, 16});
    EXPECT_EQ(layout.toggle.maxX(), 400 - 14);
    EXPECT_EQ(layout.stack.midY(), 23);
    EXPECT_EQ(layout.badge.midY(), 23);
    EXPECT_EQ(layout.toggle.midY(), 23);
}

TEST(RowLayout, NarrowsALongStackToKeepEightPointsBeforeTheSwitch) {
    const RowLayout layout = rowLayout({290, 46}, {500, 30}, {38, 22}, {14, 16});
    // The switch starts at 290 - 14 - 38 = 238, so the stack ends at 230 and is 178 wide, not 500.
    EXPECT_EQ(layout.stack.maxX(), layout.toggle.minX() - 8);
}

TEST(RowLayout, NeverGivesTheStackANegativeWidth) {
    const RowLayout layout = rowLayout({60, 46}, {100, 30}, {38, 22}, {14, 16});
    // The room would end at 8 - 8 = 0, left of the stack's start at 52; the width stops at 0
    // instead of -52.
    EXPECT_EQ(layout.stack.width, 0);
}

}  // namespace
}  // namespace keelbar
