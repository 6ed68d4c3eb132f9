/*
 * Builds the first-launch notice from the host system, the icon's state and the login setting. The
 * host picks one of two text functions, each of which words the body by how the icon stands; the
 * login sentence and the buttons are then added the same way for both. Whenever the icon is not
 * visible, the notice gains a button that opens the menu, so the user is not left without a way to
 * it.
 */
#include "menubar/core/WelcomeNotice.h"

#include <string>

namespace keelbar {

namespace {

// Only visible is told apart: noTray gets the same text as hidden.
std::string macOSText(IconShown icon, bool menuBarSettingsExist, const Translator& translator) {
    if (icon == IconShown::visible) {
        return translator.translate(
            "Click its shield in the menu bar to see your VPNs and switch them on or off. The "
            "shield turns green while a VPN is connected.");
    }
    // Both variants are whole messages with their own translation, so a change to the shared
    // wording has to be made in each. Only this one names the settings pane, which the user must
    // be able to find.
    if (menuBarSettingsExist) {
        return translator.translate(
            "Its shield is in the menu bar, but the menu bar is too full to show it: macOS hides "
            "icons that don't fit beside the camera. To make room, quit menu-bar apps you don't "
            "need, or switch some off in System Settings \u2192 Menu Bar.\n\nUntil then, open "
            "Keelbar again from Applications and its menu appears where your pointer is.");
    }
    return translator.translate(
        "Its shield is in the menu bar, but the menu bar is too full to show it: macOS hides "
        "icons that don't fit beside the camera. To make room, quit menu-bar apps you don't "
        "need.\n\nUntil then, open Keelbar again from Applications and its menu appears "
        "where your pointer is.");
}

// Here hidden and noTray differ: a full panel can be cleared by the user, while a desktop without
// a tray needs the remedy that depends on it. That is the one case that uses the desktop argument.
std::string linuxText(IconShown icon, TrayDesktop desktop, const Translator& translator) {
    switch (icon) {
        case IconShown::visible:
            return translator.translate(
                "Click its shield in the system tray to see your VPNs and switch them on or "
                "off. The shield turns green while a VPN is connected.");
        case IconShown::hidden:
            return translator.translate(
                "Its shield is in the system tray, but the tray does not show it on screen: "
                "the panel may be too full. To make room, remove items you don't need from "
                "the panel.\n\nUntil then, start Keelbar again and its menu appears where your "
                "pointer is.");
        case IconShown::noTray:
            return translator.translate(
                // TRANSLATORS: %1 says what makes the desktop show tray icons.
                "This desktop shows no tray icons, so Keelbar's shield cannot be shown. %1\n\n"
                "Until then, to see your VPNs and switch them on or off, start Keelbar again "
                "and its menu opens.",
                {missingTrayRemedy(desktop, translator)});
    }
    // Reached only for a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new one is not handled.
    return {};
}

}  // namespace

WelcomeNotice welcomeNotice(DesktopHost host, IconShown icon, bool menuBarSettingsExist,
                            bool opensAtLogin, const Translator& translator, TrayDesktop desktop) {
    WelcomeNotice notice;
    notice.alert.messageText = translator.translate("Keelbar is running");
    notice.alert.informativeText = host == DesktopHost::macOS
                                       ? macOSText(icon, menuBarSettingsExist, translator)
                                       : linuxText(icon, desktop, translator);
    if (opensAtLogin) {
        // The blank line is joined outside the translated text, so translations need not carry it.
        notice.alert.informativeText +=
            "\n\n" + translator.translate("It opens at login. You can turn that off in its menu.");
    }
    if (icon != IconShown::visible) {
        notice.alert.buttons.push_back(translator.translate("Show VPNs"));
        // The index is that of the button just added, which has to stay the first one pushed. With
        // a visible icon the field stays empty and OK is the only button.
        notice.showsMenuButton = 0;
    }
    notice.alert.buttons.push_back(translator.translate("OK"));
    return notice;
}

}  // namespace keelbar
