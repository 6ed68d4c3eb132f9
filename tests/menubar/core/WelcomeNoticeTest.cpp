#include "menubar/core/WelcomeNotice.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

const std::string visibleText =
    "Click its shield in the menu bar to see your VPNs and switch them on or off. The shield "
    "turns green while a VPN is connected.";
const std::string loginSentence = "\n\nIt opens at login. You can turn that off in its menu.";
const std::string hiddenStart =
    "Its shield is in the menu bar, but the menu bar is too full to show it: macOS hides icons "
    "that don't fit beside the camera. To make room, quit menu-bar apps you don't need";
const std::string hiddenEnd =
    ".\n\nUntil then, open Keelbar again from Applications and its menu appears where your "
    "pointer is.";

TEST(WelcomeNotice, VisibleIconWithLoginItemHasOneOKButton) {
    const WelcomeNotice notice = welcomeNotice(true, false, true);
    EXPECT_EQ(notice.alert.messageText, "Keelbar is running");
    EXPECT_EQ(notice.alert.informativeText, visibleText + loginSentence);
    EXPECT_EQ(notice.alert.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(notice.showsMenuButton, std::nullopt);
}

TEST(WelcomeNotice, WithoutLoginItemLacksTheLoginSentence) {
    EXPECT_EQ(welcomeNotice(true, false, false).alert.informativeText, visibleText);
    EXPECT_EQ(welcomeNotice(false, false, false).alert.informativeText, hiddenStart + hiddenEnd);
}

TEST(WelcomeNotice, HiddenIconOffersToShowTheVPNsFirst) {
    const WelcomeNotice notice = welcomeNotice(false, false, true);
    EXPECT_EQ(notice.alert.informativeText, hiddenStart + hiddenEnd + loginSentence);
    EXPECT_EQ(notice.alert.buttons, (std::vector<std::string>{"Show VPNs", "OK"}));
    EXPECT_EQ(notice.showsMenuButton, 0u);
}

TEST(WelcomeNotice, MenuBarSettingsAddTheirRemedyBeforeTheFullStop) {
    EXPECT_EQ(
        welcomeNotice(false, true, false).alert.informativeText,
        hiddenStart + ", or switch some off in System Settings \xE2\x86\x92 Menu Bar" + hiddenEnd);
    EXPECT_EQ(welcomeNotice(true, true, false).alert.informativeText, visibleText);
}

}  // namespace
}  // namespace keelbar
