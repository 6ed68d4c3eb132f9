#pragma once
// When a click on a menu row switches its VPN: only a left-button release that follows a
// left-button press on the same row, and never one that began on the address, which is there
// to be selected and copied.

#include <optional>

namespace keelbar {

enum class PointerButton { left, middle, right, other };

// A press the row received.
struct RowPress {
    PointerButton button = PointerButton::left;
    bool onAddress = false;
};

// `press` is the press the row took before this release: none when the button went down
// elsewhere, as for the click on the tray icon that opened the menu. `insideRow` tells
// whether the pointer is still over the row when the button comes up.
bool releaseSwitchesRow(const std::optional<RowPress>& press, PointerButton released,
                        bool insideRow);

}  // namespace keelbar
