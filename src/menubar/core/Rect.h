#pragma once
// An axis-aligned rectangle in points, with the edge and centre queries and the two tests the
// layout and visibility decisions need.

namespace keelbar {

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

}  // namespace keelbar
