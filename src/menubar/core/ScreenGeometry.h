#pragma once
// One screen as the visibility test sees it: its whole frame and the unobscured menu-bar areas
// left and right of a camera housing, each absent on a screen without one. Coordinates have
// their origin at the lower left, y growing upwards.

#include <optional>

#include "menubar/core/Rect.h"

namespace keelbar {

struct ScreenGeometry {
    Rect frame;
    std::optional<Rect> auxiliaryTopLeftArea;
    std::optional<Rect> auxiliaryTopRightArea;
};

}  // namespace keelbar
