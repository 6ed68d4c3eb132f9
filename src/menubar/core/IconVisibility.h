#pragma once
// Whether the status item's icon can really be seen: not hidden behind a camera housing, not
// pushed off the screen by a full bar, not occluded.

#include <optional>

#include "menubar/core/Geometry.h"

namespace keelbar::IconVisibility {

// The rectangle between the two auxiliary areas, present only when the screen has both.
std::optional<Rect> cameraHousing(const ScreenGeometry& screen);

bool iconIsVisible(const IconPlacement& placement);

}  // namespace keelbar::IconVisibility
