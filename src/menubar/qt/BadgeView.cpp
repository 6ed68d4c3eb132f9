/*
 * Fills the widget's rectangle with one colour, its corners rounded by the radius given at
 * construction, and repaints only when the colour really changes.
 */
#include "menubar/qt/BadgeView.h"

#include <QPainter>

#include "menubar/qt/CachedDrawing.h"

namespace keelbar {

BadgeView::BadgeView(double cornerRadius, QWidget* parent)
    : QWidget(parent), radius_(cornerRadius) {}

void BadgeView::setBackgroundColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void BadgeView::paintEvent(QPaintEvent*) {
    // Colour and radius must both be in the look: paintCached adds only size and pixel ratio to
    // its key.
    const QString look = QStringLiteral("badge %1 %2")
                             .arg(static_cast<quint64>(colour_.rgba64()), 0, 16)
                             .arg(radius_);
    paintCached(*this, look, [this](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    });
}

}  // namespace keelbar
