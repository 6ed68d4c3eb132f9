#pragma once
// Our own drawings of the three shield symbols the interface uses, "shield",
// "shield.lefthalf.filled" and "lock.shield.fill", as painter paths in any size.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <string_view>

namespace keelbar::Symbols {

// Whether `name` is one of the symbols drawn here.
bool exists(std::string_view name);

// The symbol's size at a point size: a shield a little taller than the type's capitals.
QSizeF size(double pointSize);

// Draws the symbol centred in `box`, as large as fits, in one colour. `weight` scales the
// stroke of the outlined symbols (1 regular, 1.2 medium, 1.4 semibold).
void draw(QPainter& painter, std::string_view name, const QRectF& box, const QColor& colour,
          double weight);

}  // namespace keelbar::Symbols
