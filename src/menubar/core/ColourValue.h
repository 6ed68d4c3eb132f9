#pragma once
// A fixed colour: red, green and blue from 0 to 255 and an opacity from 0 to 1.

namespace keelbar {

struct ColourValue {
    int red = 0;
    int green = 0;
    int blue = 0;
    double alpha = 1.0;

    bool operator==(const ColourValue&) const = default;
};

}  // namespace keelbar
