#pragma once
// An on/off switch: a rounded track with a sliding knob, green when on. Clicking it flips
// it; `clicked` then tells the new state. A disabled switch lets clicks through to the view
// beneath it.

#include <QAbstractButton>

namespace keelbar {

class SwitchControl : public QAbstractButton {
  public:
    explicit SwitchControl(QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void changeEvent(QEvent* event) override;
};

}  // namespace keelbar
