/*
 * Checks the welcome notice word for word: which sentences it holds and in what order, which
 * buttons it has, and which of them shows the menu. The macOS texts are joined from shared pieces,
 * while the Linux ones are written out and tried with each mix of the two flags. The Linux test
 * also makes sure that no macOS wording gets in.
 */
#include "menubar/core/WelcomeNotice.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

const Untranslated english;

const std::string visibleText =
    "Click its shield in the menu bar to see your VPNs and switch them on or off. The shield "
    "turns green while a VPN is connected.";
// It brings its own blank line, so it can follow any of the texts as it is; the Linux cases use it
// too, which is why it speaks of neither a menu bar nor a tray.
const std::string loginSentence = "\n\nIt opens at login. You can turn that off in its menu.";
// It stops before the full stop, which hiddenEnd supplies, so that a further remedy can go in
// between.
const std::string hiddenStart =
    "Its shield is in the menu bar, but the menu bar is too full to show it: macOS hides icons "
    "that don't fit beside the camera. To make room, quit menu-bar apps you don't need";
const std::string hiddenEnd =
    ".\n\nUntil then, open Keelbar again from Applications and its menu appears where your "
    "pointer is.";

// The two flags in these calls are the menu bar settings and the login item, in that order.
TEST(WelcomeNotice, VisibleIconWithLoginItemHasOneOKButton) {
    const WelcomeNotice notice =
        welcomeNotice(DesktopHost::macOS, IconShown::visible, false, true, english);
    EXPECT_EQ(notice.alert.messageText, "Keelbar is running");
    EXPECT_EQ(notice.alert.informativeText, visibleText + loginSentence);
    EXPECT_EQ(notice.alert.buttons, std::vector<std::string>{"OK"});
    // No value means that none of the buttons opens the menu.
    EXPECT_EQ(notice.showsMenuButton, std::nullopt);
}

TEST(WelcomeNotice, WithoutLoginItemLacksTheLoginSentence) {
    EXPECT_EQ(welcomeNotice(DesktopHost::macOS, IconShown::visible, false, false, english)
                  .alert.informativeText,
              visibleText);
    EXPECT_EQ(welcomeNotice(DesktopHost::macOS, IconShown::hidden, false, false, english)
                  .alert.informativeText,
              hiddenStart + hiddenEnd);
}

TEST(WelcomeNotice, HiddenIconOffersToShowTheVPNsFirst) {
    const WelcomeNotice notice =
        welcomeNotice(DesktopHost::macOS, IconShown::hidden, false, true, english);
    EXPECT_EQ(notice.alert.informativeText, hiddenStart + hiddenEnd + loginSentence);
    EXPECT_EQ(notice.alert.buttons, (std::vector<std::string>{"Show VPNs", "OK"}));
    // This is an index into the buttons, so it has to move if "Show VPNs" ever stops being the
    // first.
    EXPECT_EQ(notice.showsMenuButton, 0u);
}

TEST(WelcomeNotice, MenuBarSettingsAddTheirRemedyBeforeTheFullStop) {
    EXPECT_EQ(
        welcomeNotice(DesktopHost::macOS, IconShown::hidden, true, false, english)
            .alert.informativeText,
        hiddenStart + ", or switch some off in System Settings \xE2\x86\x92 Menu Bar" + hiddenEnd);
    // A visible icon needs no remedy, so the settings flag must leave its text alone.
    EXPECT_EQ(welcomeNotice(DesktopHost::macOS, IconShown::visible, true, false, english)
                  .alert.informativeText,
              visibleText);
}

TEST(WelcomeNotice, ATrayWithoutPlaceCountsAsHiddenOnMacOS) {
    // The notices are compared whole, not just their texts, so the buttons and the menu button's
    // index have to agree as well.
    EXPECT_EQ(welcomeNotice(DesktopHost::macOS, IconShown::noTray, false, false, english),
              welcomeNotice(DesktopHost::macOS, IconShown::hidden, false, false, english));
}

struct LinuxCase {
    IconShown icon;
    std::string text;
    std::vector<std::string> buttons;
};

TEST(WelcomeNotice, OnLinuxSpeaksOfTheTrayAndHowToReachTheMenu) {
    const std::vector<LinuxCase> cases{
        {IconShown::visible,
         "Click its shield in the system tray to see your VPNs and switch them on or off. The "
         "shield turns green while a VPN is connected.",
         {"OK"}},
        {IconShown::hidden,
         "Its shield is in the system tray, but the tray does not show it on screen: the panel "
         "may be too full. To make room, remove items you don't need from the panel.\n\nUntil "
         "then, start Keelbar again and its menu appears where your pointer is.",
         {"Show VPNs", "OK"}},
        {IconShown::noTray,
         "This desktop shows no tray icons, so Keelbar's shield cannot be shown. To see it, add "
         "a system tray that shows StatusNotifierItem icons to the panel, such as waybar's "
         "\"tray\" module.\n\nUntil then, to see your VPNs and switch them on or off, start "
         "Keelbar again and its menu opens.",
         {"Show VPNs", "OK"}},
    };
    for (const auto& c : cases) {
        // The expected text does not depend on the settings flag: on Linux it must change nothing,
        // while the login flag only appends its sentence.
        for (const bool settings : {false, true}) {
            for (const bool login : {false, true}) {
                const WelcomeNotice notice =
                    welcomeNotice(DesktopHost::linuxDesktop, c.icon, settings, login, english);
                EXPECT_EQ(notice.alert.messageText, "Keelbar is running");
                EXPECT_EQ(notice.alert.informativeText, c.text + (login ? loginSentence : ""));
                EXPECT_EQ(notice.alert.buttons, c.buttons);
                // Two buttons mean that "Show VPNs" comes first, at index 0; with OK alone there
                // is nothing to point at.
                EXPECT_EQ(notice.showsMenuButton,
                          c.buttons.size() == 2 ? std::optional<std::size_t>(0) : std::nullopt);
                // The search covers the login sentence as well, and it minds case and the whole
                // phrase: "its menu" passes where "menu bar" would fail.
                for (const char* foreign : {"macOS", "camera", "Applications", "menu bar"}) {
                    EXPECT_EQ(notice.alert.informativeText.find(foreign), std::string::npos)
                        << foreign;
                }
            }
        }
    }
}

}  // namespace
}  // namespace keelbar
