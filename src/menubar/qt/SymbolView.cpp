/*
 * Shows one symbol fitted to the widget's current size. The point size only feeds the size hint,
 * so a layout that gives another size scales the drawing.
 */
#include "menubar/qt/SymbolView.h"

#include <QPainter>
#include <cmath>

#include "menubar/qt/CachedDrawing.h"
#include "menubar/qt/Symbols.h"

namespace keelbar {

SymbolView::SymbolView(Symbol symbol, double pointSize, double weight, QWidget* parent)
    : QWidget(parent), symbol_(symbol), pointSize_(pointSize), weight_(weight) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setTint(const QColor& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

QSize SymbolView::sizeHint() const {
    const QSizeF size = Symbols::size(pointSize_);
    // Rounded up so that the symbol is not shrunk: 20 points give 19.32 by 23, hence 20 by 23.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void SymbolView::paintEvent(QPaintEvent*) {
    // The point size is left out because the drawing does not use it.
    const QString look = QStringLiteral("symbol %1 %2 %3")
                             .arg(static_cast<int>(symbol_))
                             .arg(static_cast<quint64>(tint_.rgba64()), 0, 16)
                             .arg(weight_);
    paintCached(*this, look, [this](QPainter& painter) {
        Symbols::draw(painter, symbol_, QRectF(QPointF(), QSizeF(size())), tint_, weight_);
    });
}

}  // namespace keelbar
