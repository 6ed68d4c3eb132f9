/*
 * Draws the symbol anew for each requested size instead of scaling a stored image; pixmap()
 * prepares a transparent canvas and hands it to paint(), so both ways give the same drawing.
 */
#include "menubar/qt/SymbolIconEngine.h"

#include <QPainter>
#include <QPixmap>

#include "menubar/qt/Symbols.h"

namespace keelbar {

SymbolIconEngine::SymbolIconEngine(Symbol symbol, QColor ink, std::optional<QColor> outline)
    : symbol_(symbol), ink_(ink), outline_(outline) {}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
    QColor ink = ink_;
    // Only the ink fades in disabled mode; an outline keeps its full strength.
    if (mode == QIcon::Disabled) ink.setAlphaF(ink.alphaF() * 0.4f);
    // The symbol's 14 points stand in a 16-point square, as in a panel.
    const QRectF box = QRectF(rect).marginsRemoved(QMarginsF(
        rect.width() / 16.0, rect.height() / 16.0, rect.width() / 16.0, rect.height() / 16.0));
    // In a 32-pixel square the margin is 2 on each side, which leaves 28 for the symbol.
    Symbols::draw(*painter, symbol_, box, ink, 1.2, outline_);
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

// The caller owns the copy.
QIconEngine* SymbolIconEngine::clone() const {
    return new SymbolIconEngine(symbol_, ink_, outline_);
}

QString SymbolIconEngine::key() const {
    return QStringLiteral("KeelbarSymbol");
}

}  // namespace keelbar
