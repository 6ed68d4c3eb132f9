#pragma once
// A tray that records what it is given and lets a test say which kind it is, whether its icon
// can be seen and act as the host.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "menubar/qt/PopupMenu.h"
#include "menubar/qt/TrayIcon.h"

namespace keelbar::testing {

class FakeTrayIcon : public TrayIcon {
  public:
    void setListener(TrayIconListener* l) override { listener = l; }
    TrayKind kind() const override { return currentKind; }
    bool drawsLabels() const override { return labels; }
    void apply(const StatusItemLook& look) override { looks.push_back(look); }
    void setNativeMenu(NativeMenu menu) override { nativeMenus.push_back(std::move(menu)); }
    bool iconIsVisible() override { return visible; }
    bool openMenuAtIcon(PopupMenu& menu) override {
        ++openingsAtIcon;
        if (opensOwnMenu) menu.popup(QPoint(20, 20));
        return opensAtIcon;
    }
    std::optional<std::string> takeActivationToken() override {
        ++tokensTaken;
        return std::exchange(token, std::nullopt);
    }
    void declineActivationToken() override {
        ++tokensDeclined;
        token.reset();
    }

    // The look given last.
    std::optional<StatusItemLook> look() const {
        return looks.empty() ? std::nullopt : std::optional(looks.back());
    }

    TrayKind currentKind = TrayKind::xembed;
    bool labels = true;
    // The token the host gave with its latest click.
    std::optional<std::string> token;
    int tokensTaken = 0;
    int tokensDeclined = 0;
    bool visible = false;
    // What openMenuAtIcon() does: answer, and open the program's menu as an XEmbed tray would.
    bool opensAtIcon = true;
    bool opensOwnMenu = true;
    TrayIconListener* listener = nullptr;
    std::vector<StatusItemLook> looks;
    std::vector<NativeMenu> nativeMenus;
    int openingsAtIcon = 0;
};

}  // namespace keelbar::testing
