#pragma once
// Where the parts of a menu row go: badge, glyph, text stack, switch and highlight, computed
// from the row's size and the natural sizes of the text stack and the switch. Coordinates
// grow rightwards and downwards from the row's top-left corner.

#include "menubar/core/Geometry.h"

namespace keelbar {

struct RowLayout {
    static constexpr double width = 290;
    static constexpr double badgeInset = 14;
    static constexpr double badgeSize = 28;
    static constexpr double badgeRadius = 14;
    static constexpr double stackGap = 10;
    static constexpr double switchGap = 8;
    static constexpr double switchInset = 14;
    static constexpr double stackSpacing = 1;
    static constexpr double highlightInsetX = 5;
    static constexpr double highlightInsetY = 1;
    static constexpr double highlightRadius = 6;
    static constexpr double highlightOpacity = 0.08;

    Rect badge;
    // In the badge's own coordinates.
    Rect glyph;
    Rect stack;
    Rect toggle;
    Rect highlight;
};

// `stack` and `toggle` are the natural sizes; `glyph` is the glyph image's size. A stack too
// wide for the room left of the switch is narrowed to fit.
RowLayout rowLayout(Size row, Size stack, Size toggle, Size glyph);

}  // namespace keelbar
