#pragma once
// The menu's configurations as one scrolling column of rows, with row widgets only for the
// rows on screen: made as rows come into view and reused for the next ones as the list
// scrolls, and at the next opening. Opening costs the same for ten configurations as for ten
// thousand, and a refresh reaches only the rows on screen, touching those whose look changed.

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidgetAction>
#include <map>
#include <memory>
#include <vector>

#include "menubar/qt/VPNRowView.h"
#include "model/VPNManager.h"
#include "model/VPNService.h"

namespace keelbar {

class VPNRowList : public QAbstractScrollArea {
  public:
    // The rows of `services`, in their order; at most `maximumHeight` pixels tall, past which
    // the list scrolls.
    // `translator` words the rows' statuses.
    VPNRowList(std::vector<std::shared_ptr<VPNService>> services, VPNManager& manager,
               const Translator& translator, int maximumHeight, QWidget* parent = nullptr);

    // The row widgets on screen, top to bottom.
    std::vector<VPNRowView*> rows() const;
    // Takes in the services' heights and refreshes the rows on screen.
    void refresh();
    // Shows `services` from the top, as a new opening of the menu does, with the widgets the
    // list already has.
    void setServices(const std::vector<std::shared_ptr<VPNService>>& services);
    // Unbinds the rows, keeping their widgets and the services for the next opening: the menu
    // is closing, and takes them off the screen with it. No refresh or lay-out reaches them
    // until the list is given services again.
    void release();

    // The height of all rows, and the height the list shows of them.
    int contentHeight() const { return tops_.back(); }
    int viewportHeight() const { return viewportHeight_; }
    // Shows at most `height` pixels of rows (one row at least) and scrolls the rest. Without
    // `layOut` the rows on screen are left as they are, for measuring the menu around them.
    void setMaximumHeight(int height, bool layOut = true);
    // Scrolls so that the row at `index` is at the top, or as near as the end allows.
    void scrollToRow(std::size_t index);
    // How often a row's look was applied since the list was built: at least once per row that
    // came into view, then once per change seen on screen.
    int rowUpdates() const { return rowUpdates_; }

    // The menu item the list stands in, which it asks to lay out again when its size changes
    // and makes the menu's active item while the pointer is over a row.
    void setMenuAction(QWidgetAction* action);

    QSize sizeHint() const override;

  protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    // Binds a row widget to each service on screen and moves it into place.
    void layOutRows();
    // Takes every row off the list, its widget kept as a spare where it stands until the next
    // lay-out hides the spares no row took.
    void unbindRows();
    // A widget for the row at `index`: a spare one, the one that last showed its service where
    // there is such, else a new one.
    VPNRowView* rowFor(std::size_t index);
    void computeTops();
    // Makes the view as tall as the rows, at most the maximum height, and tells the menu when
    // that changed its size.
    void fitViewport();
    void updateScrollRange();
    void highlightRowAt(const QPoint& viewportPosition);
    // Tells the menu the list's size changed.
    void sizeChanged();

    std::vector<std::shared_ptr<VPNService>> services_;
    // Closed: the rows are unbound until the next services come.
    bool released_ = false;
    VPNManager& manager_;
    const Translator& translator_;
    // The top of each row within the column, then the column's height.
    std::vector<int> tops_{0};
    int maximumHeight_;
    int viewportHeight_;
    // The rows on screen by their index, and widgets kept for reuse.
    std::map<std::size_t, VPNRowView*> bound_;
    std::vector<VPNRowView*> spare_;
    QPointer<QWidgetAction> action_;
    int rowUpdates_ = 0;
};

}  // namespace keelbar
