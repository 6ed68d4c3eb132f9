/*
 * Checks which launch duties follow from three flags, by running a table of flags and expected
 * results through one parameterised test.
 */
#include "menubar/core/LaunchDuties.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

struct DutyCase {
    bool installed;
    bool didSetUpLoginItem;
    bool welcomed;
    LaunchDuties duties;
};

class LaunchDutyCases : public ::testing::TestWithParam<DutyCase> {};

TEST_P(LaunchDutyCases, EachDutyRunsOnceAndOnlyWhenInstalled) {
    const DutyCase& c = GetParam();
    EXPECT_EQ(launchDuties(c.installed, c.didSetUpLoginItem, c.welcomed), c.duties);
}

// When installed, a set login flag clears the second duty and a set welcome flag the third,
// independently of each other. When not installed, just the fourth duty is left, whatever the
// other flags say.
INSTANTIATE_TEST_SUITE_P(
    Flags, LaunchDutyCases,
    ::testing::Values(DutyCase{true, false, false, {true, true, true, false}},
                      DutyCase{true, true, false, {true, false, true, false}},
                      DutyCase{true, false, true, {true, true, false, false}},
                      DutyCase{true, true, true, {true, false, false, false}},
                      DutyCase{false, false, false, {false, false, false, true}},
                      DutyCase{false, true, true, {false, false, false, true}}));

}  // namespace
}  // namespace keelbar
