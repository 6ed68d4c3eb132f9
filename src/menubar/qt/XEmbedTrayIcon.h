#pragma once
// The icon in an XEmbed system tray through QSystemTrayIcon: the status item's look, whether
// the icon can be seen, and the program's own menu opened beside it on a click.

#include <QObject>

#include "menubar/qt/StatusItem.h"
#include "menubar/qt/TrayIcon.h"

namespace keelbar {

class XEmbedTrayIcon : public QObject, public TrayIcon {
  public:
    XEmbedTrayIcon();

    void setListener(TrayIconListener* listener) override { listener_ = listener; }
    TrayKind kind() const override { return TrayKind::xembed; }
    // The tray shows icons only.
    bool drawsLabels() const override { return false; }
    void apply(const StatusItemLook& look) override { statusItem_.apply(look); }
    void setNativeMenu(NativeMenu) override {}
    bool iconIsVisible() override;
    bool openMenuAtIcon(PopupMenu& menu) override;
    std::optional<std::string> takeActivationToken() override { return std::nullopt; }
    void declineActivationToken() override {}

    StatusItem& statusItem() { return statusItem_; }

  private:
    StatusItem statusItem_;
    TrayIconListener* listener_ = nullptr;
};

}  // namespace keelbar
