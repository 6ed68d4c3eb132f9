#pragma once
// An image view showing one symbol at a fixed point size; only its tint changes.

#include <QColor>
#include <QWidget>

#include "menubar/core/Symbol.h"

namespace keelbar {

class SymbolView : public QWidget {
  public:
    SymbolView(Symbol symbol, double pointSize, double weight, QWidget* parent = nullptr);
    void setTint(const QColor& tint);
    QColor tint() const { return tint_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Symbol symbol_;
    double pointSize_;
    double weight_;
    QColor tint_ = Qt::black;
};

}  // namespace keelbar
