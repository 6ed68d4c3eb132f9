#pragma once
// One VPN configuration as one menu item: a coloured badge with a shield, the name, the
// status and the address, and a switch. Flipping the switch or clicking the row switches the
// VPN through the manager; what the row shows comes from the service at each refresh().

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <QWidgetAction>
#include <memory>

#include "menubar/qt/BadgeView.h"
#include "menubar/qt/SwitchControl.h"
#include "menubar/qt/SymbolView.h"
#include "model/VPNManager.h"
#include "model/VPNService.h"

namespace keelbar {

class VPNRowView : public QWidget {
  public:
    // `translator` words the status.
    VPNRowView(std::shared_ptr<VPNService> service, VPNManager& manager,
               const Translator& translator);

    // Re-reads the service and updates every part, the height and the colours.
    void refresh();
    // The menu item the row stands in, whose highlight the row draws.
    void setMenuAction(QWidgetAction* action);
    bool isHighlighted() const;

    QSize sizeHint() const override;

    const std::shared_ptr<VPNService>& service() const { return service_; }
    BadgeView& badge() { return *badge_; }
    SymbolView& glyph() { return *glyph_; }
    QLabel& title() { return *title_; }
    QLabel& subtitle() { return *subtitle_; }
    QLabel& addressLine() { return *addressLine_; }
    SwitchControl& toggle() { return *toggle_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void switchFlipped();
    void layOut();

    const std::shared_ptr<VPNService> service_;
    VPNManager& manager_;
    const Translator& translator_;
    BadgeView* badge_;
    SymbolView* glyph_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* addressLine_;
    SwitchControl* toggle_;
    QWidget* stack_;
    QPointer<QWidgetAction> action_;
    int rowHeight_;
};

}  // namespace keelbar
