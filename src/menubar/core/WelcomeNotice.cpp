#include "menubar/core/WelcomeNotice.h"

#include <string>

namespace keelbar {

WelcomeNotice welcomeNotice(bool iconIsVisible, bool menuBarSettingsExist, bool opensAtLogin) {
    WelcomeNotice notice;
    notice.alert.messageText = "Keelbar is running";
    if (iconIsVisible) {
        notice.alert.informativeText =
            "Click its shield in the menu bar to see your VPNs and switch them on or off. The "
            "shield turns green while a VPN is connected.";
    } else {
        std::string remedy = "quit menu-bar apps you don't need";
        if (menuBarSettingsExist)
            remedy += ", or switch some off in System Settings \u2192 Menu Bar";
        notice.alert.informativeText =
            "Its shield is in the menu bar, but the menu bar is too full to show it: macOS hides "
            "icons that don't fit beside the camera. To make room, " +
            remedy +
            ".\n\nUntil then, open Keelbar again from Applications and its menu appears where "
            "your pointer is.";
    }
    if (opensAtLogin)
        notice.alert.informativeText += "\n\nIt opens at login. You can turn that off in its menu.";
    if (!iconIsVisible) {
        notice.alert.buttons.push_back("Show VPNs");
        notice.showsMenuButton = 0;
    }
    notice.alert.buttons.push_back("OK");
    return notice;
}

}  // namespace keelbar
