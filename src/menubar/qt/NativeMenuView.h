#pragma once
// The native menu drawn by the program itself, item for item as the hosts draw it: for a host
// that shows nothing of its own on a click, and inside the menu window. Choosing an item hands
// its id on, as a host's click does.

#include <QMenu>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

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
    // Adds the items under `parent` to `into`, submenus with theirs.
    void fill(QMenu& into, const NativeMenu& menu, std::int32_t parent);

    std::function<void(std::int32_t)> chosen_;
    std::vector<std::int64_t> shape_;
    std::unordered_map<std::int32_t, QAction*> actions_;
};

}  // namespace keelbar
