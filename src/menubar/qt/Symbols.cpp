/*
 * Builds each symbol as one filled path from a shield outline, a lock or a question mark, all
 * placed by fractions of the same box. draw() fits that box into the given one, combines the parts
 * by path union, intersection and subtraction, and fills the result, over a wider outline where
 * one is asked for.
 */
#include "menubar/qt/Symbols.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>

namespace keelbar::Symbols {

namespace {

// Width divided by height. size() and fitted() share it, so a box of the size that size() returns
// is filled completely.
constexpr double aspect = 0.84;

// The shield's outline in a box of the symbol's size.
QPainterPath shield(const QRectF& r) {
    const auto at = [&](double x, double y) {
        return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
    };
    QPainterPath path;
    path.moveTo(at(0.5, 0.02));
    path.cubicTo(at(0.66, 0.13), at(0.82, 0.16), at(0.97, 0.17));
    path.cubicTo(at(0.98, 0.56), at(0.84, 0.83), at(0.5, 0.98));
    path.cubicTo(at(0.16, 0.83), at(0.02, 0.56), at(0.03, 0.17));
    path.cubicTo(at(0.18, 0.16), at(0.34, 0.13), at(0.5, 0.02));
    path.closeSubpath();
    return path;
}

QPainterPath lock(const QRectF& r) {
    const double w = r.width();
    const double h = r.height();
    QPainterPath body;
    const QRectF bodyRect(r.left() + 0.31 * w, r.top() + 0.47 * h, 0.38 * w, 0.27 * h);
    body.addRoundedRect(bodyRect, 0.05 * w, 0.05 * w);
    QPainterPath arc;
    const QRectF ring(r.left() + 0.375 * w, r.top() + 0.27 * h, 0.25 * w, 0.36 * h);
    arc.arcMoveTo(ring, 180);
    // Angles start at three o'clock and a negative sweep runs clockwise, so this goes from the
    // left over the top to the right.
    arc.arcTo(ring, 180, -180);
    QPainterPathStroker stroker;
    stroker.setWidth(0.085 * w);
    stroker.setCapStyle(Qt::FlatCap);
    return body.united(stroker.createStroke(arc));
}

QPainterPath questionMark(const QRectF& r) {
    const double w = r.width();
    const double h = r.height();
    QPainterPath hook;
    const QRectF ring(r.left() + 0.37 * w, r.top() + 0.25 * h, 0.26 * w, 0.22 * h);
    hook.arcMoveTo(ring, 165);
    // From 165 degrees, 255 degrees clockwise end at the bottom of the ring, at half the width,
    // where the straight stem goes on downwards.
    hook.arcTo(ring, 165, -255);
    hook.lineTo(r.left() + 0.5 * w, r.top() + 0.58 * h);
    QPainterPathStroker stroker;
    stroker.setWidth(0.1 * w);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath mark = stroker.createStroke(hook);
    QPainterPath dot;
    dot.addEllipse(QPointF(r.left() + 0.5 * w, r.top() + 0.71 * h), 0.065 * w, 0.065 * w);
    return mark.united(dot);
}

QRectF fitted(const QRectF& box) {
    // The tighter side decides: a box of 100 by 50 gives 42 by 50, with its left edge at 29.
    const double height = std::min(box.height(), box.width() / aspect);
    const double width = height * aspect;
    return {box.center().x() - width / 2, box.center().y() - height / 2, width, height};
}

}  // namespace

QSizeF size(double pointSize) {
    const double height = pointSize * 1.15;
    return {height * aspect, height};
}

void draw(QPainter& painter, Symbol symbol, const QRectF& box, const QColor& colour, double weight,
          const std::optional<QColor>& outline) {
    QRectF r = fitted(box);
    // The outline needs room of its own inside the box.
    if (outline) r = fitted(r.marginsRemoved(QMarginsF(1, 1, 1, 1)));
    const QPainterPath shape = shield(r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Small symbols keep a stroke of at least 1: at height 10 and weight 1 the product is only
    // 0.75.
    const double stroke = std::max(1.0, r.height() * 0.075 * weight);
    // Strokes are drawn inside the outline so that every symbol has the same extent.
    const QPainterPath inner = [&] {
        QPainterPathStroker stroker;
        // Half of a stroke centred on the edge lies outside and is cut off by the intersection, so
        // twice the width leaves `stroke` inside.
        stroker.setWidth(stroke * 2);
        stroker.setJoinStyle(Qt::RoundJoin);
        return shape.intersected(stroker.createStroke(shape));
    }();
    QPainterPath ink;
    switch (symbol) {
        case Symbol::lockShieldFill:
            // The lock is a hole that shows what lies behind the symbol; the weight has no effect
            // here.
            ink = shape.subtracted(lock(r));
            break;
        case Symbol::shieldLeftHalfFilled: {
            QPainterPath left;
            left.addRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()));
            ink = shape.intersected(left).united(inner);
            break;
        }
        case Symbol::shield:
            ink = inner;
            break;
        case Symbol::questionShield:
            ink = inner.united(questionMark(r));
            break;
    }
    if (outline) {
        QPainterPathStroker around;
        around.setWidth(2.0);
        around.setJoinStyle(Qt::RoundJoin);
        painter.fillPath(around.createStroke(ink).united(ink), *outline);
    }
    painter.fillPath(ink, colour);
    painter.restore();
}

}  // namespace keelbar::Symbols
