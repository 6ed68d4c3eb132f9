#pragma once
// A tray icon that draws one symbol at whatever size the tray asks for, in one colour and,
// where asked, with an outline of another.

#include <QIconEngine>
#include <optional>

#include "menubar/core/Symbol.h"

namespace keelbar {

class SymbolIconEngine : public QIconEngine {
  public:
    SymbolIconEngine(Symbol symbol, QColor ink, std::optional<QColor> outline);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

  private:
    Symbol symbol_;
    QColor ink_;
    std::optional<QColor> outline_;
};

}  // namespace keelbar
