#pragma once
// Rectangles and sizes in the desktop's screen coordinates (whole pixels, origin at the top
// left, y growing downwards, as Qt gives them), the screens the status item can be on, and
// where its icon is.

#include <optional>

namespace keelbar {

// An axis-aligned rectangle; `right()` and `bottom()` are the first column and row past it.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int left() const { return x; }
    int top() const { return y; }
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    double midX() const { return x + width / 2.0; }
    double midY() const { return y + height / 2.0; }
    bool isEmpty() const { return width <= 0 || height <= 0; }

    // Shares some area with `other`; rectangles that only touch do not intersect.
    bool intersects(const Rect& other) const {
        return !isEmpty() && !other.isEmpty() && left() < other.right() && other.left() < right() &&
               top() < other.bottom() && other.top() < bottom();
    }
    // The point lies inside: the left and top edges belong to the rectangle, the others not.
    bool contains(double px, double py) const {
        return px >= left() && px < right() && py >= top() && py < bottom();
    }

    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

// One screen as the visibility test sees it: its whole frame and the unobscured areas of the
// top bar left and right of a camera housing, each absent on a screen without one.
struct ScreenGeometry {
    Rect frame;
    std::optional<Rect> auxiliaryTopLeftArea;
    std::optional<Rect> auxiliaryTopRightArea;
};

// Where the status item's icon is, as far as the desktop can tell: the frame of the window
// that shows it, whether any of it is visible, and the screen it is on. A missing icon,
// window or screen is absent.
struct IconPlacement {
    bool hasButton = false;
    std::optional<Rect> window;
    bool windowIsVisible = false;
    std::optional<ScreenGeometry> screen;
};

}  // namespace keelbar
