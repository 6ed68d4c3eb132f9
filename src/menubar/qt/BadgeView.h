#pragma once
// The row's round badge: a circle filled with one fixed colour.

#include <QColor>
#include <QWidget>

namespace keelbar {

class BadgeView : public QWidget {
  public:
    explicit BadgeView(double cornerRadius, QWidget* parent = nullptr);
    void setBackgroundColour(const QColor& colour);
    QColor backgroundColour() const { return colour_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double radius_;
    QColor colour_ = Qt::transparent;
};

}  // namespace keelbar
