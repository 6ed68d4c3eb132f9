#include "menubar/qt/QtColours.h"

#include "menubar/core/Colours.h"

namespace keelbar::QtColours {

bool isDark(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    return SemanticColours::isDarkBackground({window.red(), window.green(), window.blue()});
}

QColor resolve(ThemedColour colour, const QPalette& palette) {
    const ColourValue value = SemanticColours::resolve(colour, isDark(palette));
    QColor result(value.red, value.green, value.blue);
    result.setAlphaF(static_cast<float>(value.alpha));
    return result;
}

}  // namespace keelbar::QtColours
