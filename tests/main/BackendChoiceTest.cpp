/*
 * Passes rows of settings to chooseBackend and compares the kind, tool path and error it returns.
 * A configured tool comes first, then the requested word, then the build default. A request that
 * can't be met is an error and doesn't fall back to the default.
 */
#include "main/BackendChoice.h"

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

namespace keelbar {
namespace {

using Kind = BackendChoice::Kind;

// One row of the table. A null requested or requestedTool stands for a variable that isn't set.
struct ChoiceCase {
    const char* what;
    std::string configuredTool;
    std::string buildDefault;
    bool hasNetworkManager;
    const char* requested;
    const char* requestedTool;
    Kind kind;
    std::string toolPath;
    bool fails;

    friend std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) { return os << c.what; }
};

class BackendChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoiceTest, PicksTheBackEnd) {
    const ChoiceCase& c = GetParam();
    const BackendChoice choice =
        chooseBackend(c.configuredTool, c.buildDefault, c.hasNetworkManager, c.requested,
                      c.requestedTool, Untranslated());
    EXPECT_EQ(choice.error.has_value(), c.fails) << choice.error.value_or("");
    // After an error the kind and path aren't compared, so their values in the failing rows carry
    // no meaning.
    if (c.fails) return;
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.toolPath, c.toolPath);
}

// A configured /usr/sbin/scutil is used even though "networkmanager" and /elsewhere are requested.
// The tool's path must be absolute, so "scutil" alone fails, and words match by exact case, so
// "NetworkManager" is unknown while "networkmanager" is not.
INSTANTIATE_TEST_SUITE_P(
    Environment, BackendChoiceTest,
    ::testing::Values(
        ChoiceCase{"build default", "", "networkmanager", true, nullptr, nullptr,
                   Kind::networkManager, "", false},
        ChoiceCase{"empty variable is unset", "", "demo", true, "", nullptr, Kind::demo, "", false},
        ChoiceCase{"demo asked", "", "networkmanager", true, "demo", nullptr, Kind::demo, "",
                   false},
        ChoiceCase{"tool with its path", "", "networkmanager", true, "tool", "/opt/bin/scutil",
                   Kind::tool, "/opt/bin/scutil", false},
        ChoiceCase{"a configured tool wins over the environment", "/usr/sbin/scutil",
                   "networkmanager", true, "networkmanager", "/elsewhere", Kind::tool,
                   "/usr/sbin/scutil", false},
        ChoiceCase{"tool without a path", "", "demo", true, "tool", nullptr, Kind::tool, "", true},
        ChoiceCase{"tool with a relative path", "", "demo", true, "tool", "scutil", Kind::tool, "",
                   true},
        ChoiceCase{"NetworkManager not built", "", "demo", false, "networkmanager", nullptr,
                   Kind::networkManager, "", true},
        ChoiceCase{"unknown word", "", "demo", true, "NetworkManager", nullptr,
                   Kind::networkManager, "", true}),
    keelbar::testing::NamedByWhat());

}  // namespace
}  // namespace keelbar
