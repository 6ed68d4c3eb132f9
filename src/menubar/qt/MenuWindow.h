#pragma once
// The menu in a window of its own, for a desktop where no tray shows the icon or whose host
// cannot be asked to open its menu: a later start of the program and the welcome's button open
// it. It closes when an item is chosen, as a menu does, or as any window does.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "menubar/qt/NativeMenuView.h"

namespace keelbar {

class MenuWindow : public QWidget {
  public:
    // `chosen`: an item was chosen; `shown`: the window opened (true) or closed.
    MenuWindow(std::function<void(std::int32_t)> chosen, std::function<void(bool)> shown);

    // Opens the window with `menu`, or brings it to the front with it.
    void open(const NativeMenu& menu);
    // The open window shows `menu` from now on.
    void update(const NativeMenu& menu);

    NativeMenuView& view() { return *view_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void fitToMenu();

    NativeMenuView* view_;
    std::function<void(bool)> shown_;
};

}  // namespace keelbar
