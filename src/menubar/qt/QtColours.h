#pragma once
// Semantic colours turned into Qt colours under a widget's current palette.

#include <QColor>
#include <QPalette>

#include "menubar/core/Colours.h"

namespace keelbar::QtColours {

bool isDark(const QPalette& palette);
QColor resolve(ThemedColour colour, const QPalette& palette);

}  // namespace keelbar::QtColours
