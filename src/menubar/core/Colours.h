#pragma once
// The menu bar's colours: the named ones, a named one at an opacity, and their fixed values in
// the light and in the dark palette.

namespace keelbar {

// The named colours the menu bar interface uses. Each stands for a fixed value in the light
// and in the dark palette; the desktop layer picks the value when it paints.
enum class SemanticColour { systemGreen, systemOrange, label, secondaryLabel, white };

// A semantic colour at an opacity: what a view asks to be painted in, before the palette
// turns it into a fixed value.
struct ThemedColour {
    SemanticColour colour;
    double opacity = 1.0;

    bool operator==(const ThemedColour&) const = default;
};

// A fixed colour: red, green and blue from 0 to 255 and an opacity from 0 to 1.
struct ColourValue {
    int red = 0;
    int green = 0;
    int blue = 0;
    double alpha = 1.0;

    bool operator==(const ColourValue&) const = default;
};

}  // namespace keelbar

namespace keelbar::SemanticColours {

// The fixed values of the semantic colours in the light and in the dark palette.
// The colour's value in the palette, with the themed opacity applied on top of its own.
ColourValue resolve(ThemedColour colour, bool dark);

// Whether a window background of this colour belongs to a dark palette.
bool isDarkBackground(ColourValue background);

}  // namespace keelbar::SemanticColours
