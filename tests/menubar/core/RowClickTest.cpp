/*
 * Checks when letting go of a mouse button over a menu row switches its VPN. Each case gives
 * releaseSwitchesRow the press that came before, the button released and whether the pointer is
 * still inside the row. One case of the table switches; the others each break a condition.
 */
#include "menubar/core/RowClick.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

struct ClickCase {
    const char* what;
    // Empty when no press was noted for the row, as when the menu was opened by a press elsewhere
    // and the button comes up over the row.
    std::optional<RowPress> press;
    PointerButton released;
    bool insideRow;
    bool switches;
};

class RowClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(RowClicks, OnlyALeftClickBegunAndEndedOnTheRowSwitches) {
    const ClickCase& c = GetParam();
    EXPECT_EQ(releaseSwitchesRow(c.press, c.released, c.insideRow), c.switches) << c.what;
}

// The second field is true for a press that starts a selection on the address. Such a press must
// not switch the row, even when it ends inside it.
constexpr RowPress left{PointerButton::left, false};

INSTANTIATE_TEST_SUITE_P(
    Clicks, RowClicks,
    ::testing::Values(
        ClickCase{"a left click on the row", left, PointerButton::left, true, true},
        ClickCase{"the release of the click that opened the menu", std::nullopt,
                  PointerButton::left, true, false},
        ClickCase{"a right click", RowPress{PointerButton::right}, PointerButton::right, true,
                  false},
        ClickCase{"a middle click", RowPress{PointerButton::middle}, PointerButton::middle, true,
                  false},
        ClickCase{"a left press ended by the right button", left, PointerButton::right, true,
                  false},
        ClickCase{"a right press ended by the left button", RowPress{PointerButton::right},
                  PointerButton::left, true, false},
        ClickCase{"a press dragged off the row", left, PointerButton::left, false, false},
        ClickCase{"a selection on the address, ended on it", RowPress{PointerButton::left, true},
                  PointerButton::left, true, false},
        ClickCase{"a selection on the address, ended past it", RowPress{PointerButton::left, true},
                  PointerButton::left, false, false},
        ClickCase{"another button", RowPress{PointerButton::other}, PointerButton::other, true,
                  false}));

}  // namespace
}  // namespace keelbar
