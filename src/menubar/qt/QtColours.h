#pragma once
// The colour roles mapped onto a Qt palette: the label colours follow the palette's text
// colour, the accents take their light or dark value by the palette's window colour.

#include <QColor>
#include <QPalette>

#include "menubar/core/Colours.h"

namespace keelbar::QtColours {

bool isDark(const QPalette& palette);
QColor resolve(ThemedColour colour, const QPalette& palette);

ColourValue value(const QColor& colour);
QColor colour(ColourValue value);

}  // namespace keelbar::QtColours
