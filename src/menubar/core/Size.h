#pragma once
// A width and a height in points.

namespace keelbar {

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

}  // namespace keelbar
