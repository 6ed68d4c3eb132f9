/*
 * Fills the widget's whole rectangle with one colour, its corners rounded by the given radius and
 * without an outline; setting a different colour schedules a repaint, the same one does nothing.
 */
#include "menubar/qt/BadgeView.h"

#include <QPainter>

namespace keelbar {

BadgeView::BadgeView(double cornerRadius, QWidget* parent)
    : QWidget(parent), radius_(cornerRadius) {}

void BadgeView::setBackgroundColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void BadgeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace keelbar
