/*
 * Covers what a user is told when the desktop shows no tray icon. trayDesktop sorts a
 * colon-separated desktop list into GNOME or other, and that result picks the remedy. The same
 * remedy text must turn up both in the one-line message and in the welcome notice.
 */
#include "menubar/core/MissingTray.h"

#include <gtest/gtest.h>

#include "menubar/core/WelcomeNotice.h"

namespace keelbar {
namespace {

const Untranslated english;

TEST(MissingTray, GnomeIsFoundAnywhereInTheDesktopList) {
    // An entry of the list must equal the name as a whole, in any case. "GNOME-Classic:GNOME"
    // matches through its second entry, while "GNOME-Flashback" alone does not. A null list, as
    // from an unset variable, and an empty one both give other.
    const std::vector<std::pair<const char*, TrayDesktop>> cases{
        {nullptr, TrayDesktop::other},
        {"", TrayDesktop::other},
        {"GNOME", TrayDesktop::gnome},
        {"ubuntu:GNOME", TrayDesktop::gnome},
        {"gnome", TrayDesktop::gnome},
        {"GNOME-Classic:GNOME", TrayDesktop::gnome},
        {"sway", TrayDesktop::other},
        {"KDE", TrayDesktop::other},
        {"GNOME-Flashback", TrayDesktop::other},
        {"X-GNOMEish::", TrayDesktop::other},
    };
    for (const auto& [list, desktop] : cases) {
        // Streaming a null character pointer is not allowed, hence the substitute text.
        EXPECT_EQ(trayDesktop(list), desktop) << (list ? list : "unset");
    }
}

TEST(MissingTray, TheLineNamesTheRemedyAndHowToReachTheMenu) {
    const std::string gnome = missingTrayLine(TrayDesktop::gnome, english);
    EXPECT_EQ(gnome,
              "keelbar: this desktop shows no tray icons, so Keelbar's shield cannot be seen. "
              "GNOME shows tray icons only with the AppIndicator extension: install "
              "gnome-shell-extension-appindicator, log out and back in, then switch it on in "
              "Extensions. Until then, start keelbar again and its menu opens.");
    const std::string other = missingTrayLine(TrayDesktop::other, english);
    EXPECT_NE(other.find("StatusNotifierItem"), std::string::npos);
    EXPECT_EQ(other.find("GNOME"), std::string::npos);
    // The message has to stay on one line, whatever the desktop.
    for (const std::string& line : {gnome, other}) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

TEST(MissingTray, TheWelcomeWithoutATrayGivesTheSameRemedy) {
    for (const TrayDesktop desktop : {TrayDesktop::gnome, TrayDesktop::other}) {
        const WelcomeNotice notice = welcomeNotice(DesktopHost::linuxDesktop, IconShown::noTray,
                                                   false, false, english, desktop);
        EXPECT_NE(notice.alert.informativeText.find(missingTrayRemedy(desktop, english)),
                  std::string::npos);
        // There is no icon whose menu a button could open.
        EXPECT_EQ(notice.showsMenuButton, 0u);
        // A tray that shows the icon needs no remedy.
        EXPECT_EQ(welcomeNotice(DesktopHost::linuxDesktop, IconShown::visible, false, false,
                                english, desktop)
                      .alert.informativeText.find(missingTrayRemedy(desktop, english)),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace keelbar
