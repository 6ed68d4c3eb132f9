/*
 * Picks the advice for a desktop that shows no tray icon: the desktop list is reduced to a
 * TrayDesktop, which selects a translated remedy, and that remedy is then set into the full line.
 */
#include "menubar/core/MissingTray.h"

#include <cctype>
#include <string_view>

namespace keelbar {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte
        // can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

TrayDesktop trayDesktop(const char* currentDesktop) {
    // A string_view must not be built from a null pointer, so null becomes an empty list and gives
    // `other`.
    std::string_view list = currentDesktop ? currentDesktop : "";
    while (!list.empty()) {
        const auto colon = list.find(':');
        // Entries must match whole: "ubuntu:GNOME" matches on the second pass, "GNOME-Classic"
        // alone never does. Without a colon, substr takes all that is left.
        if (equalIgnoringCase(list.substr(0, colon), "GNOME")) return TrayDesktop::gnome;
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return TrayDesktop::other;
}

std::string missingTrayRemedy(TrayDesktop desktop, const Translator& translator) {
    if (desktop == TrayDesktop::gnome) {
        return translator.translate(
            // TRANSLATORS: %1 is the name of a package to install.
            "GNOME shows tray icons only with the AppIndicator extension: install %1, log out "
            "and back in, then switch it on in Extensions.",
            {"gnome-shell-extension-appindicator"});
    }
    return translator.translate(
        "To see it, add a system tray that shows StatusNotifierItem icons to the panel, such "
        "as waybar's \"tray\" module.");
}

std::string missingTrayLine(TrayDesktop desktop, const Translator& translator) {
    // The remedy goes in already translated, as full sentences with their own full stop, since
    // "Until then" follows it directly.
    return translator.translate(
        // TRANSLATORS: %1 says what makes the desktop show tray icons.
        "keelbar: this desktop shows no tray icons, so Keelbar's shield cannot be seen. %1 "
        "Until then, start keelbar again and its menu opens.",
        {missingTrayRemedy(desktop, translator)});
}

}  // namespace keelbar
