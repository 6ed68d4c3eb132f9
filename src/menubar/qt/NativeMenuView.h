#pragma once
// The native menu drawn by the program itself, item for item as the hosts draw it: for a host
// that shows nothing of its own on a click, and inside the menu window. Choosing an item hands
// its id on, as a host's click does.

#include <QMenu>
#include <cstdint>
#include <functional>

#include "menubar/core/NativeMenu.h"

namespace keelbar {

class NativeMenuView : public QMenu {
  public:
    explicit NativeMenuView(std::function<void(std::int32_t)> chosen, QWidget* parent = nullptr);

    // Shows `menu` from now on; an open view changes in place.
    void setMenu(const NativeMenu& menu);
    // Opens beside `anchor` (screen coordinates), away from the panel's edge.
    void popupBeside(const QRect& anchor);

  private:
    std::function<void(std::int32_t)> chosen_;
};

}  // namespace keelbar
