/*
 * Checks that trayHostForProgram tells the tray's host from the last part of a program's path,
 * with or without folders before it, and answers unknown for the rest.
 */
#include "menubar/core/TrayHost.h"

#include <gtest/gtest.h>

#include <string_view>
#include <tuple>
#include <vector>

namespace keelbar {
namespace {

TEST(TrayHost, TheProgramNamesTheHostWhateverItsPath) {
    // An empty path and one that ends in a slash leave no name to compare, so both give unknown.
    const std::vector<std::tuple<std::string_view, TrayHost>> cases{
        {"/usr/bin/plasmashell", TrayHost::plasma},
        {"kded5", TrayHost::plasma},
        {"/usr/bin/gnome-shell", TrayHost::gnomeShell},
        {"lxqt-panel", TrayHost::lxqt},
        {"/usr/bin/xfce4-panel", TrayHost::xfce},
        {"waybar", TrayHost::waybar},
        {"/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service",
         TrayHost::ayatana},
        // Only the whole name counts: a program named like a host's folder is not one.
        {"/usr/bin/gnome-shell/evil", TrayHost::unknown},
        {"lxqt-panel-helper", TrayHost::unknown},
        {"", TrayHost::unknown},
        {"/usr/bin/", TrayHost::unknown},
    };
    for (const auto& [program, host] : cases) {
        EXPECT_EQ(trayHostForProgram(program), host) << program;
    }
}

}  // namespace
}  // namespace keelbar
