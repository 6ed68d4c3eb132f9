/*
 * Checks where a menu opens beside a tray icon or pointer, and which screen edge the panel is
 * taken to be on. The edge comes first: it is the side where the anchor lies beyond the available
 * room or, failing that, the nearest screen edge. The menu then opens on the side of the anchor
 * away from that edge, and is moved or shrunk until it fits. A table covers the usual placements,
 * and separate tests cover ties and anchors that break the table's rules.
 */
#include "menubar/core/MenuPlacement.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

using MenuPlacement::Edge;
using MenuPlacement::panelEdge;
using MenuPlacement::place;

// A 1024 × 600 screen; panels are 24 pixels deep, icons 24 × 24.
const Rect screen{0, 0, 1024, 600};
// As 304 is wider than the 24 pixels right of an icon at x 1000, such a menu is moved left to 1024
// - 304 = 720.
const Size menu{304, 400};

// The anchor is the icon or the pointer, and the available rectangle is the screen less the room
// that a panel reserves. It equals the screen when no such room is known.
struct PlacementCase {
    const char* what;
    Rect anchor;
    Rect available;
    Size menu;
    Edge edge;
    Rect placed;
};

class Placements : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placements, OpenBesideTheIconAwayFromThePanelAndOnScreen) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(panelEdge(c.anchor, screen, c.available), c.edge) << c.what;
    const Rect placed = place(c.anchor, screen, c.available, c.menu);
    EXPECT_EQ(placed, c.placed) << c.what;
    // The menu must not cover its anchor. This holds for the table's cases, where there is room
    // beside the anchor, and is why the anchor that fills the screen has a test of its own.
    EXPECT_FALSE(placed.intersects(c.anchor)) << c.what;
    EXPECT_TRUE(placed.left() >= screen.left() && placed.right() <= screen.right() &&
                placed.top() >= screen.top() && placed.bottom() <= screen.bottom())
        << c.what;
}

// For a left panel the menu starts at the icon's right edge, x 24, and since 300 + 400 passes the
// bottom it moves up to 600 - 400 = 200. With a reserved bottom panel the menu ends at the
// available bottom, 566, not at the icon's top, 570, so it starts at 166. A menu 1426 high under a
// top panel is cut to 600 - 24 = 576.
INSTANTIATE_TEST_SUITE_P(
    EveryEdge, Placements,
    ::testing::Values(
        // No window manager tells the panel's room: the nearest edge decides.
        PlacementCase{"top panel, icon at the right",
                      {1000, 0, 24, 24},
                      screen,
                      menu,
                      Edge::top,
                      {720, 24, 304, 400}},
        PlacementCase{"top panel, icon at the left",
                      {10, 0, 24, 24},
                      screen,
                      menu,
                      Edge::top,
                      {10, 24, 304, 400}},
        PlacementCase{
            "bottom panel", {1000, 576, 24, 24}, screen, menu, Edge::bottom, {720, 176, 304, 400}},
        PlacementCase{
            "left panel", {0, 300, 24, 24}, screen, menu, Edge::left, {24, 200, 304, 400}},
        PlacementCase{"right panel, icon near the top",
                      {1000, 40, 24, 24},
                      screen,
                      menu,
                      Edge::right,
                      {696, 40, 304, 400}},
        // A panel that reserves its room: the side the icon lies beyond decides.
        PlacementCase{"reserved bottom panel",
                      {500, 570, 24, 24},
                      {0, 0, 1024, 566},
                      menu,
                      Edge::bottom,
                      {500, 166, 304, 400}},
        PlacementCase{"reserved top panel, menu kept out of it",
                      {500, 2, 24, 24},
                      {0, 30, 1024, 570},
                      menu,
                      Edge::top,
                      {500, 30, 304, 400}},
        PlacementCase{"reserved right panel",
                      {1010, 300, 14, 24},
                      {0, 0, 1000, 600},
                      menu,
                      Edge::right,
                      {696, 200, 304, 400}},
        // Taller than the room beside the icon: as tall as the room, so that it scrolls.
        PlacementCase{"tall menu, top panel",
                      {1000, 0, 24, 24},
                      screen,
                      {304, 1426},
                      Edge::top,
                      {720, 24, 304, 576}},
        PlacementCase{"tall menu, bottom panel",
                      {1000, 576, 24, 24},
                      screen,
                      {304, 1426},
                      Edge::bottom,
                      {720, 0, 304, 576}},
        PlacementCase{"tall menu, left panel",
                      {0, 300, 24, 24},
                      screen,
                      {304, 1426},
                      Edge::left,
                      {24, 0, 304, 600}},
        // The pointer, where the tray tells nothing: beside it as a context menu.
        PlacementCase{"pointer near the left",
                      {100, 280, 1, 1},
                      screen,
                      menu,
                      Edge::left,
                      {101, 200, 304, 400}},
        PlacementCase{"pointer near the top",
                      {500, 60, 1, 1},
                      screen,
                      menu,
                      Edge::top,
                      {500, 61, 304, 400}}));

TEST(PanelEdge, TiesGoToTheTopThenTheBottom) {
    // A square screen with the icon in its very centre.
    const Rect square{0, 0, 600, 600};
    // The distance is 288 to all four edges, since 600 - 288 - 24 = 288, so just the tie rule
    // decides.
    EXPECT_EQ(panelEdge({288, 288, 24, 24}, square, square), Edge::top);
    // This icon sits in the lower left corner, at distance 0 from both edges, and the bottom wins
    // over the left.
    EXPECT_EQ(panelEdge({0, 576, 24, 24}, square, square), Edge::bottom);
}

TEST(MenuPlacement, AnIconBelowTheScreenGetsTheMenuAboveItOnScreen) {
    // Ending at the icon's top would put the menu at 700 - 400 = 300 and its bottom at 700, below
    // the screen. It is held to the screen's bottom instead: 600 - 400 = 200.
    EXPECT_EQ(place({500, 700, 24, 24}, screen, screen, menu), (Rect{500, 200, 304, 400}));
}

TEST(MenuPlacement, AnAnchorThatLeavesNoRoomBesideItGetsTheMenuAnywhereOnScreen) {
    // The anchor is the whole screen, so the menu cannot avoid covering it. Staying on the screen
    // at full size takes precedence.
    EXPECT_EQ(place(screen, screen, screen, menu), (Rect{0, 0, 304, 400}));
}

TEST(MenuPlacement, AWiderMenuThanTheScreenIsNarrowedToIt) {
    // The width is cut from 2000 to 1024, which forces x to 0, while the height of 100 fits below
    // the icon and is kept.
    EXPECT_EQ(place({1000, 0, 24, 24}, screen, screen, {2000, 100}), (Rect{0, 24, 1024, 100}));
}

}  // namespace
}  // namespace keelbar
