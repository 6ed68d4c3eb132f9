#pragma once
// Where the popup menu opens: beside its anchor (the tray icon, or the pointer when the tray
// does not tell where its icon is), on the side away from the panel's edge, inside the
// screen's available area. A menu taller than the room there is shortened to fit and scrolls.

#include "menubar/core/Geometry.h"

namespace keelbar::MenuPlacement {

enum class Edge { top, bottom, left, right };

// The screen edge the panel holding `anchor` stands on: the side of the available area the
// anchor lies beyond (a panel that reserves its room), else the screen edge nearest to it.
Edge panelEdge(const Rect& anchor, const Rect& screen, const Rect& available);

// The menu's rectangle for its natural size `menu`: against the anchor's far side, aligned
// with the anchor's near corner and moved along the panel to stay on screen; no wider and no
// taller than the room beside the anchor.
Rect place(const Rect& anchor, const Rect& screen, const Rect& available, Size menu);

}  // namespace keelbar::MenuPlacement
