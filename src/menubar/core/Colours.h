#pragma once
// The menu bar's colour roles (a named colour at an opacity; the desktop layer maps each role
// onto its palette), fixed colour values, and the contrast rules that keep the idle shield
// visible on any panel.

#include <optional>
#include <vector>

namespace keelbar {

// The named colours the menu bar interface uses. Each stands for a value that follows the
// light or dark palette; the desktop layer picks the value when it paints.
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

// The idle shield's colours: its ink and, where the background is not known, an outline of
// the opposite lightness around it, so that one of the two stands out from any background.
struct ShieldInk {
    ColourValue ink;
    std::optional<ColourValue> outline;

    bool operator==(const ShieldInk&) const = default;
};

}  // namespace keelbar

namespace keelbar::SemanticColours {

// The least contrast the idle shield keeps against the tray's background, as in the usual
// rule for graphical objects.
constexpr double minimumContrast = 3.0;

// Whether a window background of this colour belongs to a dark palette.
bool isDarkBackground(ColourValue background);

// Relative luminance (0 black to 1 white) and the contrast ratio of two opaque colours (1 to
// 21), by the usual sRGB formulas; opacity is not looked at.
double relativeLuminance(ColourValue colour);
double contrastRatio(ColourValue a, ColourValue b);

// The tray's background around the icon as sampled at its corners: their colour when all
// agree (within a few steps of each channel), none when they differ (a gradient, a picture,
// something over the icon) or there are none.
std::optional<ColourValue> uniformBackground(const std::vector<ColourValue>& corners);

// The idle shield drawn in `preferred` (the palette's text colour) where that contrasts enough
// with a known background; else in black or white, whichever contrasts more. With the
// background unknown: `preferred` with an outline of black or white.
ShieldInk idleShieldInk(const std::optional<ColourValue>& background, ColourValue preferred);

}  // namespace keelbar::SemanticColours
