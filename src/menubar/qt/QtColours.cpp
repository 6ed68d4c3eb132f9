/*
 * Turns colour roles into concrete colours for a given palette and converts between QColor and the
 * core's colour values. resolve() takes a role's colour and opacity from base(), which asks
 * isDark() which shade suits the window colour. Nothing is kept between calls, so a changed
 * palette takes effect at the next one.
 */
#include "menubar/qt/QtColours.h"

#include <utility>

namespace keelbar::QtColours {

namespace {

// The role's colour and the opacity it takes on top of that colour's own.
std::pair<QColor, double> base(SemanticColour role, const QPalette& palette) {
    const bool dark = isDark(palette);
    switch (role) {
        case SemanticColour::systemGreen:
            return {dark ? QColor(48, 209, 88) : QColor(52, 199, 89), 1.0};
        case SemanticColour::systemOrange:
            return {dark ? QColor(255, 159, 10) : QColor(255, 149, 0), 1.0};
        case SemanticColour::label:
            return {palette.color(QPalette::WindowText), 0.85};
        case SemanticColour::secondaryLabel:
            return {palette.color(QPalette::WindowText), dark ? 0.55 : 0.5};
        case SemanticColour::white:
            return {Qt::white, 1.0};
    }
    // Reached only for a role without a case above: an invalid colour with opacity 0.
    return {};
}

}  // namespace

bool isDark(const QPalette& palette) {
    return SemanticColours::isDarkBackground(value(palette.color(QPalette::Window)));
}

QColor resolve(ThemedColour colour, const QPalette& palette) {
    auto [result, opacity] = base(colour.colour, palette);
    // The three opacities multiply: an opaque text colour as label at 0.5 gives 1 × 0.85 × 0.5 =
    // 0.425.
    result.setAlphaF(static_cast<float>(result.alphaF() * opacity * colour.opacity));
    return result;
}

ColourValue value(const QColor& colour) {
    return {colour.red(), colour.green(), colour.blue(), colour.alphaF()};
}

QColor colour(ColourValue value) {
    QColor result(value.red, value.green, value.blue);
    result.setAlphaF(static_cast<float>(value.alpha));
    return result;
}

}  // namespace keelbar::QtColours
