#include "menubar/qt/SymbolIconEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include "menubar/qt/Symbols.h"

namespace keelbar {

SymbolIconEngine::SymbolIconEngine(std::string name, std::optional<QColor> colour)
    : name_(std::move(name)), colour_(colour) {}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
    QColor colour = colour_.value_or(QGuiApplication::palette().color(QPalette::WindowText));
    if (mode == QIcon::Disabled) colour.setAlphaF(colour.alphaF() * 0.4f);
    // The symbol's 14 points stand in a 16-point square, as in a menu bar.
    const QRectF box = QRectF(rect).marginsRemoved(QMarginsF(
        rect.width() / 16.0, rect.height() / 16.0, rect.width() / 16.0, rect.height() / 16.0));
    Symbols::draw(*painter, name_, box, colour, 1.2);
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine* SymbolIconEngine::clone() const {
    return new SymbolIconEngine(name_, colour_);
}

QString SymbolIconEngine::key() const {
    return QStringLiteral("KeelbarSymbol");
}

}  // namespace keelbar
