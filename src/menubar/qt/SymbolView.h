#pragma once
// An image view showing one symbol at a fixed point size; only its tint changes.

#include <QColor>
#include <QWidget>
#include <string>

namespace keelbar {

class SymbolView : public QWidget {
  public:
    SymbolView(std::string name, double pointSize, double weight, QWidget* parent = nullptr);
    void setTint(const QColor& tint);
    QColor tint() const { return tint_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::string name_;
    double pointSize_;
    double weight_;
    QColor tint_ = Qt::black;
};

}  // namespace keelbar
