#include "menubar/core/Colours.h"

namespace keelbar::SemanticColours {

namespace {

ColourValue base(SemanticColour colour, bool dark) {
    switch (colour) {
        case SemanticColour::systemGreen:
            return dark ? ColourValue{48, 209, 88} : ColourValue{52, 199, 89};
        case SemanticColour::systemOrange:
            return dark ? ColourValue{255, 159, 10} : ColourValue{255, 149, 0};
        case SemanticColour::label:
            return dark ? ColourValue{255, 255, 255, 0.85} : ColourValue{0, 0, 0, 0.85};
        case SemanticColour::secondaryLabel:
            return dark ? ColourValue{255, 255, 255, 0.55} : ColourValue{0, 0, 0, 0.5};
        case SemanticColour::white:
            return {255, 255, 255};
    }
    return {};
}

}  // namespace

ColourValue resolve(ThemedColour colour, bool dark) {
    ColourValue value = base(colour.colour, dark);
    value.alpha *= colour.opacity;
    return value;
}

bool isDarkBackground(ColourValue background) {
    // Perceived lightness by the usual luma weights.
    const double luma = 0.299 * background.red + 0.587 * background.green + 0.114 * background.blue;
    return luma < 128;
}

}  // namespace keelbar::SemanticColours
