#pragma once
// A widget's drawing made of path operations, which cost far more than copying its pixels:
// each look is drawn once, at the widget's size and pixel ratio, into Qt's pixmap cache, and
// every row of every opening of the menu copies it from there.

#include <QString>
#include <QWidget>
#include <functional>

class QPainter;

namespace keelbar {

// Paints `widget` with the drawing that `look` names (everything it depends on but the
// widget's size and pixel ratio); `draw` makes it, given a painter over the widget's rect.
void paintCached(QWidget& widget, const QString& look, const std::function<void(QPainter&)>& draw);

}  // namespace keelbar
