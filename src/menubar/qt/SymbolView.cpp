#include "menubar/qt/SymbolView.h"

#include <QPainter>
#include <cmath>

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
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Symbols::draw(painter, symbol_, QRectF(rect()), tint_, weight_);
}

}  // namespace keelbar
