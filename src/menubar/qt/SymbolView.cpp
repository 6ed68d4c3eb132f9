#include "menubar/qt/SymbolView.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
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
    // The drawing is made of path operations that cost far more than copying its pixels, and
    // every opening of the menu makes new rows: each look is drawn once, into Qt's pixmap
    // cache, which the rows of every opening share.
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("keelbar-symbol %1 %2x%3 @%4 %5 %6")
                            .arg(static_cast<int>(symbol_))
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(static_cast<quint64>(tint_.rgba64()), 0, 16)
                            .arg(weight_);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter drawing(&pixmap);
        Symbols::draw(drawing, symbol_, QRectF(QPointF(), QSizeF(size())), tint_, weight_);
        drawing.end();
        QPixmapCache::insert(key, pixmap);
    }
    QPainter(this).drawPixmap(0, 0, pixmap);
}

}  // namespace keelbar
