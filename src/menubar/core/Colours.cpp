/*
 * Chooses the shield's ink by measured contrast. Corner samples are first reduced to one
 * background colour or none, and that result decides whether the ink is tested against the
 * background or given an outline. Contrast is built on relative luminance, which needs each
 * channel made linear first.
 */
#include "menubar/core/Colours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace keelbar::SemanticColours {

namespace {

constexpr ColourValue black{0, 0, 0};
constexpr ColourValue white{255, 255, 255};
// Sampled pixels of one flat colour differ by dithering and rounding only.
constexpr int sameColourTolerance = 4;

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

ColourValue opaque(ColourValue colour) {
    colour.alpha = 1.0;
    return colour;
}

ColourValue moreContrastingOf(ColourValue a, ColourValue b, ColourValue against) {
    // On a tie the first colour wins.
    return contrastRatio(a, against) >= contrastRatio(b, against) ? a : b;
}

}  // namespace

bool isDarkBackground(ColourValue background) {
    // Perceived lightness by the usual luma weights.
    const double luma = 0.299 * background.red + 0.587 * background.green + 0.114 * background.blue;
    return luma < 128;
}

double relativeLuminance(ColourValue colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

double contrastRatio(ColourValue a, ColourValue b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The added 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<ColourValue> uniformBackground(const std::vector<ColourValue>& corners) {
    if (corners.empty()) return std::nullopt;
    const ColourValue& first = corners.front();
    // Each corner is compared with the first, not with its neighbours: reds of 100, 104 and 96
    // still agree, though the last two differ by 8.
    for (const ColourValue& corner : corners) {
        if (std::abs(corner.red - first.red) > sameColourTolerance ||
            std::abs(corner.green - first.green) > sameColourTolerance ||
            std::abs(corner.blue - first.blue) > sameColourTolerance) {
            return std::nullopt;
        }
    }
    return opaque(first);
}

ShieldInk idleShieldInk(const std::optional<ColourValue>& background, ColourValue preferred) {
    preferred = opaque(preferred);
    if (!background) return {preferred, moreContrastingOf(black, white, preferred)};
    if (contrastRatio(preferred, *background) >= minimumContrast) return {preferred, {}};
    // The better of black and white reaches a contrast of at least about 4.5 on any background, so
    // the minimum of 3 is kept.
    return {moreContrastingOf(black, white, *background), {}};
}

}  // namespace keelbar::SemanticColours
