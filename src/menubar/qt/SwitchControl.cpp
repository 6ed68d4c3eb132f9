/*
 * Paints a two-state button from its checked and enabled states and the palette. Checking,
 * clicking and signals come from QAbstractButton; the code here adds the looks, the clickable area
 * and the handling of mouse events while disabled.
 */
#include "menubar/qt/SwitchControl.h"

#include <QEvent>
#include <QPainter>

#include "menubar/qt/CachedDrawing.h"
#include "menubar/qt/QtColours.h"

namespace keelbar {

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize SwitchControl::sizeHint() const {
    return {38, 22};
}

void SwitchControl::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The event also comes when a parent is enabled or disabled, and isEnabled() already takes
        // that into account.
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    }
}

bool SwitchControl::hitButton(const QPoint& position) const {
    // The corners outside the rounded track count as a hit too.
    return rect().contains(position);
}

void SwitchControl::paintEvent(QPaintEvent*) {
    const QPalette& pal = palette();
    QColor fill = isChecked() ? QtColours::resolve({SemanticColour::systemGreen}, pal)
                              : QtColours::resolve({SemanticColour::label, 0.18}, pal);
    QColor knob = Qt::white;
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.45f);
        knob.setAlphaF(0.75f);
    }
    const bool on = isChecked();
    // Names the state and both final colours, so a palette change or disabling, which alters the
    // alphas, gives another string. Anything new that the drawing depends on belongs in it too.
    const QString look = QStringLiteral("switch %1 %2 %3")
                             .arg(on)
                             .arg(static_cast<quint64>(fill.rgba64()), 0, 16)
                             .arg(static_cast<quint64>(knob.rgba64()), 0, 16);
    paintCached(*this, look, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = track.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(track, radius, radius);
        const double inset = 2;
        const double diameter = track.height() - 2 * inset;
        // At 38 by 22 the track runs from 0.5 to 37.5 and the knob is 17 wide, so its left edge is
        // at 18.5 when on and 2.5 when off.
        const double x = on ? track.right() - inset - diameter : track.left() + inset;
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawEllipse(QRectF(x, track.top() + inset + 0.5, diameter, diameter));
        painter.setBrush(knob);
        painter.drawEllipse(QRectF(x, track.top() + inset, diameter, diameter));
    });
}

}  // namespace keelbar
