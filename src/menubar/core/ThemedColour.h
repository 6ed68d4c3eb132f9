#pragma once
// A semantic colour at an opacity: what a view asks to be painted in, before the palette
// turns it into a fixed value.

#include "menubar/core/SemanticColour.h"

namespace keelbar {

struct ThemedColour {
    SemanticColour colour;
    double opacity = 1.0;

    bool operator==(const ThemedColour&) const = default;
};

}  // namespace keelbar
