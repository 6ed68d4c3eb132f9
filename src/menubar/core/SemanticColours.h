#pragma once
// The fixed values of the semantic colours in the light and in the dark palette.

#include "menubar/core/ColourValue.h"
#include "menubar/core/ThemedColour.h"

namespace keelbar::SemanticColours {

// The colour's value in the palette, with the themed opacity applied on top of its own.
ColourValue resolve(ThemedColour colour, bool dark);

// Whether a window background of this colour belongs to a dark palette.
bool isDarkBackground(ColourValue background);

}  // namespace keelbar::SemanticColours
