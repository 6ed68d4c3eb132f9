#include "menubar/core/IconVisibility.h"

#include <algorithm>

namespace keelbar::IconVisibility {

std::optional<Rect> cameraHousing(const ScreenGeometry& screen) {
    if (!screen.auxiliaryTopLeftArea || !screen.auxiliaryTopRightArea) return std::nullopt;
    const Rect& left = *screen.auxiliaryTopLeftArea;
    const Rect& right = *screen.auxiliaryTopRightArea;
    return Rect{left.maxX(), std::min(left.minY(), right.minY()), right.minX() - left.maxX(),
                std::max(left.height, right.height)};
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
    return placement.screen->frame.contains(window.midX(), window.midY());
}

}  // namespace keelbar::IconVisibility
