#pragma once
// One VPN configuration as one row of the menu: a coloured badge with a shield, the name, the
// status and the address, and a switch. Flipping the switch, or a left click elsewhere on the
// row, switches the VPN through the manager; what the row shows comes from the service at
// each refresh(), and only what changed is touched.

#include <QLabel>
#include <QWidget>
#include <memory>
#include <optional>

#include "menubar/core/RowAppearance.h"
#include "menubar/core/RowClick.h"
#include "menubar/qt/BadgeView.h"
#include "menubar/qt/SwitchControl.h"
#include "menubar/qt/SymbolView.h"
#include "model/VPNManager.h"
#include "model/VPNService.h"

namespace keelbar {

class VPNRowView : public QWidget {
  public:
    // The row's width when nothing wider is asked of it.
    static constexpr int naturalWidth = 290;

    // `translator` words the status.
    VPNRowView(std::shared_ptr<VPNService> service, VPNManager& manager,
               const Translator& translator, QWidget* parent = nullptr);

    // Shows another service, as the menu's list does with a row that scrolled out of view;
    // given the one it shows, only refreshes.
    void setService(std::shared_ptr<VPNService> service);
    // Re-reads the service and updates the parts whose look changed; false when none did.
    bool refresh();
    // Drawn while the pointer is over the row in the open menu.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    QSize sizeHint() const override;

    const std::shared_ptr<VPNService>& service() const { return service_; }
    BadgeView& badge() { return *badge_; }
    SymbolView& glyph() { return *glyph_; }
    QLabel& title() { return *title_; }
    QLabel& subtitle() { return *subtitle_; }
    QLabel& addressLine() { return *addressLine_; }
    SwitchControl& toggle() { return *toggle_; }
    // The part that holds the three lines of text.
    QWidget& stack() { return *stack_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void apply(const RowAppearance& look);
    void layOutNow();
    // Fits the texts to the width the layout gives them, shortening them with an ellipsis.
    void elide();
    void switchFlipped();

    std::shared_ptr<VPNService> service_;
    VPNManager& manager_;
    const Translator& translator_;
    BadgeView* badge_;
    SymbolView* glyph_;
    QWidget* stack_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* addressLine_;
    SwitchControl* toggle_;
    // What the row shows now; none before the first refresh and after a palette change.
    std::optional<RowAppearance> shown_;
    // The press this row took, until its release.
    std::optional<RowPress> press_;
    bool highlighted_ = false;
};

}  // namespace keelbar
