/*
 * Places the parts of a row from the edges inwards: the badge from the left, the switch from the
 * right, then the text stack in what remains between them. Badge, switch and stack are each
 * centred on the row's middle.
 */
#include "menubar/core/RowLayout.h"

#include <algorithm>

namespace keelbar {

RowLayout rowLayout(Size row, Size stack, Size toggle, Size glyph) {
    RowLayout layout;
    const double midY = row.height / 2;
    layout.badge = {RowLayout::badgeInset, midY - RowLayout::badgeSize / 2, RowLayout::badgeSize,
                    RowLayout::badgeSize};
    layout.glyph = {(RowLayout::badgeSize - glyph.width) / 2,
                    (RowLayout::badgeSize - glyph.height) / 2, glyph.width, glyph.height};
    layout.toggle = {row.width - RowLayout::switchInset - toggle.width, midY - toggle.height / 2,
                     toggle.width, toggle.height};
    const double stackX = layout.badge.maxX() + RowLayout::stackGap;
    // With a row 290 wide and a switch 38 wide, minX is 238 and stackX is 52, leaving 178; a
    // negative room gives width 0.
    const double room = layout.toggle.minX() - RowLayout::switchGap - stackX;
    layout.stack = {stackX, midY - stack.height / 2, std::max(0.0, std::min(stack.width, room)),
                    stack.height};
    layout.highlight = Rect{0, 0, row.width, row.height}.insetBy(RowLayout::highlightInsetX,
                                                                 RowLayout::highlightInsetY);
    return layout;
}

}  // namespace keelbar
