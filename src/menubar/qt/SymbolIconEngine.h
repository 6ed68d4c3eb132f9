#pragma once
// A tray icon that draws one symbol at whatever size the tray asks for, in a palette colour
// or, for a template symbol, in the application's foreground colour.

#include <QIconEngine>
#include <optional>
#include <string>

namespace keelbar {

class SymbolIconEngine : public QIconEngine {
  public:
    // `colour` absent: a template, drawn in the foreground colour of the palette at paint time.
    SymbolIconEngine(std::string name, std::optional<QColor> colour);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

  private:
    std::string name_;
    std::optional<QColor> colour_;
};

}  // namespace keelbar
