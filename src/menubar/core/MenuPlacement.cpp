#include "menubar/core/MenuPlacement.h"

#include <algorithm>
#include <array>
#include <utility>

namespace keelbar::MenuPlacement {

namespace {

// `value` moved into [low, high]; `low` wins when the range is empty.
int clamped(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

Edge panelEdge(const Rect& anchor, const Rect& screen, const Rect& available) {
    const double cx = anchor.midX();
    const double cy = anchor.midY();
    if (!available.isEmpty() && !available.contains(cx, cy)) {
        if (cy < available.top()) return Edge::top;
        if (cy >= available.bottom()) return Edge::bottom;
        return cx < available.left() ? Edge::left : Edge::right;
    }
    // Ties go to the first: panels stand at the top or the bottom more often than at a side.
    const std::array<std::pair<double, Edge>, 4> distances{{
        {cy - screen.top(), Edge::top},
        {screen.bottom() - cy, Edge::bottom},
        {cx - screen.left(), Edge::left},
        {screen.right() - cx, Edge::right},
    }};
    return std::min_element(distances.begin(), distances.end(),
                            [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
}

Rect place(const Rect& anchor, const Rect& screen, const Rect& available, Size menu) {
    const Edge edge = panelEdge(anchor, screen, available);
    const Rect area = available.isEmpty() ? screen : available;
    // The room beside the anchor, away from the panel.
    int left = area.left();
    int top = area.top();
    int right = area.right();
    int bottom = area.bottom();
    switch (edge) {
        case Edge::top:
            top = std::max(top, anchor.bottom());
            break;
        case Edge::bottom:
            bottom = std::min(bottom, anchor.top());
            break;
        case Edge::left:
            left = std::max(left, anchor.right());
            break;
        case Edge::right:
            right = std::min(right, anchor.left());
            break;
    }
    if (right <= left || bottom <= top) {
        // No room beside the anchor (it is not on a panel at all): anywhere in the area.
        left = area.left();
        top = area.top();
        right = area.right();
        bottom = area.bottom();
    }
    const int width = std::min(menu.width, right - left);
    const int height = std::min(menu.height, bottom - top);
    Rect placed{0, 0, width, height};
    if (edge == Edge::top || edge == Edge::bottom) {
        placed.x = clamped(anchor.left(), left, right - width);
        placed.y = edge == Edge::top ? top : bottom - height;
    } else {
        placed.y = clamped(anchor.top(), top, bottom - height);
        placed.x = edge == Edge::left ? left : right - width;
    }
    return placed;
}

}  // namespace keelbar::MenuPlacement
