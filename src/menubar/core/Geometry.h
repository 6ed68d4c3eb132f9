#pragma once
// Geometry in points: rectangles and sizes, the screens the status item can be on, and where
// its icon is.

#include <optional>

namespace keelbar {

// An axis-aligned rectangle in points, with the edge and centre queries and the two tests the
// layout and visibility decisions need.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool isEmpty() const { return width <= 0 || height <= 0; }

    // Shares some area with `other`; rectangles that only touch do not intersect.
    bool intersects(const Rect& other) const {
        return !isEmpty() && !other.isEmpty() && minX() < other.maxX() && other.minX() < maxX() &&
               minY() < other.maxY() && other.minY() < maxY();
    }
    // The point lies inside: the lower edges belong to the rectangle, the upper ones do not.
    bool contains(double px, double py) const {
        return px >= minX() && px < maxX() && py >= minY() && py < maxY();
    }
    Rect insetBy(double dx, double dy) const {
        return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
    }

    bool operator==(const Rect&) const = default;
};

// A width and a height in points.
struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

// One screen as the visibility test sees it: its whole frame and the unobscured menu-bar areas
// left and right of a camera housing, each absent on a screen without one. Coordinates have
// their origin at the lower left, y growing upwards.
struct ScreenGeometry {
    Rect frame;
    std::optional<Rect> auxiliaryTopLeftArea;
    std::optional<Rect> auxiliaryTopRightArea;
};

// Where the status item's icon is, as far as the desktop can tell: the frame of the window
// that shows it (screen coordinates, y growing upwards), whether any of it is visible, and
// the screen it is on. A missing icon, window or screen is absent.
struct IconPlacement {
    bool hasButton = false;
    std::optional<Rect> window;
    bool windowIsVisible = false;
    std::optional<ScreenGeometry> screen;
};

}  // namespace keelbar
