#pragma once
// Where the status item's icon is, as far as the desktop can tell: the frame of the window
// that shows it (screen coordinates, y growing upwards), whether any of it is visible, and
// the screen it is on. A missing icon, window or screen is absent.

#include <optional>

#include "menubar/core/Rect.h"
#include "menubar/core/ScreenGeometry.h"

namespace keelbar {

struct IconPlacement {
    bool hasButton = false;
    std::optional<Rect> window;
    bool windowIsVisible = false;
    std::optional<ScreenGeometry> screen;
};

}  // namespace keelbar
