/*
 * Checks which network settings program is picked from the installed ones, and with what
 * arguments. chooseAmong wraps a set of names as the lookup given to NetworkSettings::choose, so
 * each test decides what counts as installed.
 */
#include "menubar/core/NetworkSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace keelbar {
namespace {

std::optional<ProgramInvocation> chooseAmong(std::set<std::string> installed) {
    return NetworkSettings::choose(
        [&](const std::string& program) { return installed.count(program) > 0; });
}

TEST(NetworkSettings, PrefersTheConnectionEditor) {
    // All three candidates are present, so the result shows precedence and not mere availability.
    EXPECT_EQ(chooseAmong({"systemsettings", "nm-connection-editor", "gnome-control-center"}),
              (ProgramInvocation{"nm-connection-editor", {}}));
}

TEST(NetworkSettings, OpensTheDesktopsNetworkPaneWithFixedArguments) {
    EXPECT_EQ(chooseAmong({"systemsettings", "gnome-control-center"}),
              (ProgramInvocation{"gnome-control-center", {"network"}}));
    EXPECT_EQ(chooseAmong({"systemsettings"}),
              (ProgramInvocation{"systemsettings", {"kcm_networkmanagement"}}));
}

TEST(NetworkSettings, NothingInstalledChoosesNothing) {
    EXPECT_EQ(chooseAmong({}), std::nullopt);
    // Being installed is not enough: a program that is no candidate must not be chosen.
    EXPECT_EQ(chooseAmong({"firefox"}), std::nullopt);
}

}  // namespace
}  // namespace keelbar
