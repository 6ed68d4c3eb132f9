#pragma once
// Our own drawings of the three shield symbols the interface uses, as painter paths in any
// size.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <optional>

#include "menubar/core/Symbol.h"

namespace keelbar::Symbols {

// The symbol's size at a point size: a shield a little taller than the type's capitals.
QSizeF size(double pointSize);

// Draws the symbol centred in `box`, as large as fits, in one colour. `weight` scales the
// stroke of the outlined symbols (1 regular, 1.2 medium, 1.4 semibold). With `outline`, a
// thin line of that colour surrounds every stroke and fill.
void draw(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& colour, double weight,
          const std::optional<QColor>& outline = std::nullopt);

}  // namespace keelbar::Symbols
