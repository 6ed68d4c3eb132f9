#include "menubar/core/WelcomeNotice.h"

#include <string>

namespace keelbar {

namespace {

std::string macOSText(IconShown icon, bool menuBarSettingsExist) {
    if (icon == IconShown::visible) {
        return "Click its shield in the menu bar to see your VPNs and switch them on or off. The "
               "shield turns green while a VPN is connected.";
    }
    std::string remedy = "quit menu-bar apps you don't need";
    if (menuBarSettingsExist) remedy += ", or switch some off in System Settings \u2192 Menu Bar";
    return "Its shield is in the menu bar, but the menu bar is too full to show it: macOS hides "
           "icons that don't fit beside the camera. To make room, " +
           remedy +
           ".\n\nUntil then, open Keelbar again from Applications and its menu appears where "
           "your pointer is.";
}

std::string linuxText(IconShown icon) {
    switch (icon) {
        case IconShown::visible:
            return "Click its shield in the system tray to see your VPNs and switch them on or "
                   "off. The shield turns green while a VPN is connected.";
        case IconShown::hidden:
            return "Its shield is in the system tray, but the tray does not show it on screen: "
                   "the panel may be too full. To make room, remove items you don't need from "
                   "the panel.\n\nUntil then, start Keelbar again and its menu appears where your "
                   "pointer is.";
        case IconShown::noTray:
            return "This desktop has no system tray, so Keelbar's shield cannot be shown. To see "
                   "your VPNs and switch them on or off, start Keelbar again and its menu opens.";
    }
    return {};
}

}  // namespace

WelcomeNotice welcomeNotice(DesktopHost host, IconShown icon, bool menuBarSettingsExist,
                            bool opensAtLogin) {
    WelcomeNotice notice;
    notice.alert.messageText = "Keelbar is running";
    notice.alert.informativeText =
        host == DesktopHost::macOS ? macOSText(icon, menuBarSettingsExist) : linuxText(icon);
    if (opensAtLogin)
        notice.alert.informativeText += "\n\nIt opens at login. You can turn that off in its menu.";
    if (icon != IconShown::visible) {
        notice.alert.buttons.push_back("Show VPNs");
        notice.showsMenuButton = 0;
    }
    notice.alert.buttons.push_back("OK");
    return notice;
}

}  // namespace keelbar
