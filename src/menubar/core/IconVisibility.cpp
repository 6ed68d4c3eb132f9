/*
 * Rules out the icon step by step: missing or hidden parts first, then overlap with the camera
 * housing, and last a position outside the screen's frame.
 */
#include "menubar/core/IconVisibility.h"

#include <algorithm>

namespace keelbar::IconVisibility {

std::optional<Rect> cameraHousing(const ScreenGeometry& screen) {
    if (!screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) return std::nullopt;
    const Rect& left = *screen.auxiliaryTopLeftArea;
    const Rect& right = *screen.auxiliaryTopRightArea;
    // Up from the lower of the two lower edges by the greater of the two heights.
    const int bottom = std::max(left.bottom(), right.bottom());
    const int height = std::max(left.height, right.height);
    // Areas of 800 by 32 at x 0 and x 1000, both at the top, give a housing at x 800, 200 wide and
    // 32 high.
    return Rect{left.right(), bottom - height, right.left() - left.right(), height};
}

bool iconIsVisible(const IconPlacement& placement) {
    if (!placement.hasButton || !placement.window || !placement.windowIsVisible ||
        !placement.screen) {
        return false;
    }
    const Rect& window = *placement.window;
    if (const auto housing = cameraHousing(*placement.screen);
        housing && window.intersects(*housing)) {
        return false;
    }
    // The centre decides, so an icon partly over the edge still counts as visible.
    return placement.screen->frame.contains(window.midX(), window.midY());
}

}  // namespace keelbar::IconVisibility
