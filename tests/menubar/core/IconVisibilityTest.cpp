/*
 * Checks how the icon's visibility is decided from its window, its screen and the two top areas
 * beside a camera housing. The housing is the gap between those areas, and an icon behind it
 * counts as hidden. The housing tests compare rectangles directly, while the visibility tests run
 * a table of placements through a parameterised suite.
 */
#include "menubar/core/IconVisibility.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

using IconVisibility::cameraHousing;
using IconVisibility::iconIsVisible;

// A 900-pixel-wide screen whose top bar is split by a housing between x 600 and 700.
ScreenGeometry screenWithHousing() {
    return {{0, 0, 900, 600}, Rect{0, 0, 600, 37}, Rect{700, 0, 200, 37}};
}

// Sets both flags, so that a case built here turns on geometry alone. Cases for a missing button
// (first flag) or an occluded window (second flag) spell out the placement themselves.
IconPlacement placed(Rect window, ScreenGeometry screen) {
    return {true, window, true, screen};
}

TEST(CameraHousing, SpansTheGapBetweenBothAreas) {
    EXPECT_EQ(cameraHousing(screenWithHousing()), (Rect{600, 0, 100, 37}));
}

TEST(CameraHousing, TakesTheLowerBottomAndTheGreaterHeight) {
    const ScreenGeometry screen{{0, 0, 900, 600}, Rect{0, 0, 600, 35}, Rect{700, 0, 200, 40}};
    EXPECT_EQ(cameraHousing(screen), (Rect{600, 0, 100, 40}));
    // Areas that do not start at the same row: up from the lower edge by the greater height.
    const ScreenGeometry uneven{{0, 0, 900, 600}, Rect{0, 0, 600, 35}, Rect{700, 5, 200, 40}};
    // The bottoms are 35 and 5 + 40 = 45, and the greater height is 40, so the top is 45 - 40 = 5.
    EXPECT_EQ(cameraHousing(uneven), (Rect{600, 5, 100, 40}));
}

TEST(CameraHousing, NeedsBothAreas) {
    ScreenGeometry screen = screenWithHousing();
    screen.auxiliaryTopRightArea.reset();
    EXPECT_EQ(cameraHousing(screen), std::nullopt);
    screen = screenWithHousing();
    screen.auxiliaryTopLeftArea.reset();
    EXPECT_EQ(cameraHousing(screen), std::nullopt);
}

struct VisibilityCase {
    const char* what;
    IconPlacement placement;
    bool visible;
};

class IconVisibilityCases : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(IconVisibilityCases, Decides) {
    EXPECT_EQ(iconIsVisible(GetParam().placement), GetParam().visible) << GetParam().what;
}

const ScreenGeometry plainScreen{{0, 0, 1280, 800}, std::nullopt, std::nullopt};
const ScreenGeometry leftAreaOnly{{0, 0, 900, 600}, Rect{0, 0, 600, 37}, std::nullopt};

// Without a housing the icon's centre decides, not its whole width: at x 1270 and 30 wide it still
// has 10 pixels on the 1280-pixel screen, but its centre at 1285 is off it. At x 700 the icon
// shares just an edge with the housing, which is no overlap.
INSTANTIATE_TEST_SUITE_P(
    Placements, IconVisibilityCases,
    ::testing::Values(
        VisibilityCase{"behind the housing", placed({620, 0, 30, 37}, screenWithHousing()), false},
        VisibilityCase{"right of the housing", placed({800, 0, 30, 37}, screenWithHousing()), true},
        VisibilityCase{"touching the housing's edge", placed({700, 0, 30, 37}, screenWithHousing()),
                       true},
        VisibilityCase{"no housing, centred", placed({625, 385, 30, 30}, plainScreen), true},
        VisibilityCase{"one area only: centre test decides", placed({620, 0, 30, 37}, leftAreaOnly),
                       true},
        VisibilityCase{"pushed off the screen", placed({-40, 0, 30, 37}, plainScreen), false},
        VisibilityCase{"centre beyond the right edge", placed({1270, 0, 30, 37}, plainScreen),
                       false},
        VisibilityCase{"occluded", {true, Rect{625, 385, 30, 30}, false, plainScreen}, false},
        VisibilityCase{"no window", {true, std::nullopt, true, plainScreen}, false},
        VisibilityCase{"no screen", {true, Rect{625, 385, 30, 30}, true, std::nullopt}, false},
        VisibilityCase{"no button", {false, Rect{625, 385, 30, 30}, true, plainScreen}, false}));

}  // namespace
}  // namespace keelbar
