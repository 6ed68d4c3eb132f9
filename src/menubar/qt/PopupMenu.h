#pragma once
// The status item's menu as a pop-up: opens beside an anchor (the tray icon, or the pointer)
// on the side away from the panel, shortens its rows to the room there so that it scrolls in
// one column, and carries out its items' shortcuts while it is open.

#include <QMenu>
#include <QPointer>
#include <functional>
#include <optional>

#include "menubar/qt/VPNRowList.h"

namespace keelbar {

class PopupMenu : public QMenu {
  public:
    // The part that scrolls when the menu is taller than its room; none without rows.
    void setRows(VPNRowList* rows) {
        rows_ = rows;
        heightAroundRows_.reset();
    }
    // What builds the menu: an opening beside an anchor calls it first, to measure the menu.
    void setBuilder(std::function<void()> build) { build_ = std::move(build); }
    // Builds the menu and opens it beside `anchor` (screen coordinates).
    void popupBeside(const QRect& anchor);
    // The opening under way was built by popupBeside(); showing need not build it again.
    bool isBuiltForThisOpening() const { return builtForOpening_; }
    // Shortens the rows until the whole menu is at most `height` pixels tall.
    void fitHeight(int height);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A menu that grows or shrinks while open (a row gained its address) keeps its place
    // beside the anchor: against a bottom panel it grows upwards.
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Items added or taken away, and a new font or style, change the height around the rows.
    void actionEvent(QActionEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The height of everything but the rows, measured with the rows shortened to one, where
    // the menu has no reason to break into columns; measured once for the items it has.
    int heightAroundRows();

    // The menu's rectangle beside `anchor` for a menu of `size`.
    QRect placed(const QRect& anchor, const QSize& size) const;

    std::function<void()> build_;
    std::optional<int> heightAroundRows_;
    bool builtForOpening_ = false;
    QPointer<VPNRowList> rows_;
    // The anchor the open menu stands beside; none when Qt placed it at a point.
    std::optional<QRect> anchor_;
};

}  // namespace keelbar
