/*
 * Checks which kind of tray is used and what is then reported about the icon. chooseTray gets
 * whether a watcher is on the bus and whether an XEmbed tray exists; iconShown combines the chosen
 * kind with the icon's visibility.
 */
#include "menubar/core/TrayKind.h"

#include <gtest/gtest.h>

#include <tuple>

namespace keelbar {
namespace {

TEST(TrayKind, AWatcherOnTheBusWinsThenAnXEmbedTray) {
    // All four combinations: the XEmbed tray matters only when there is no watcher.
    const std::vector<std::tuple<bool, bool, TrayKind>> cases{
        {true, true, TrayKind::statusNotifier},
        {true, false, TrayKind::statusNotifier},
        {false, true, TrayKind::xembed},
        {false, false, TrayKind::none},
    };
    for (const auto& [watcher, xembed, expected] : cases) {
        EXPECT_EQ(chooseTray(watcher, xembed), expected) << watcher << xembed;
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
