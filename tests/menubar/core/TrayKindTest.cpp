#include "menubar/core/TrayKind.h"

#include <gtest/gtest.h>

#include <tuple>

namespace keelbar {
namespace {

TEST(TrayKind, AHostOfTheWatcherWinsThenXEmbedOnX11Only) {
    const std::vector<std::tuple<bool, bool, TrayKind>> cases{
        {true, true, TrayKind::statusNotifier},
        {true, false, TrayKind::statusNotifier},
        // A watcher without a host, or none: X11's trays embed the icon.
        {false, true, TrayKind::xembed},
        // Wayland has no other kind: the item waits for a host to come.
        {false, false, TrayKind::statusNotifier},
    };
    for (const auto& [host, x11, expected] : cases) {
        EXPECT_EQ(chooseTray(host, x11), expected) << host << x11;
    }
}

TEST(TrayKind, WithoutTrayTheIconIsNeverShown) {
    // With no tray the visibility flag is ignored, so noTray stays distinct from an icon that is
    // merely hidden.
    const std::vector<std::tuple<TrayKind, bool, IconShown>> cases{
        {TrayKind::statusNotifier, true, IconShown::visible},
        {TrayKind::statusNotifier, false, IconShown::hidden},
        {TrayKind::xembed, true, IconShown::visible},
        {TrayKind::xembed, false, IconShown::hidden},
        {TrayKind::none, true, IconShown::noTray},
        {TrayKind::none, false, IconShown::noTray},
    };
    for (const auto& [kind, visible, expected] : cases) {
        EXPECT_EQ(iconShown(kind, visible), expected);
    }
}

}  // namespace
}  // namespace keelbar
