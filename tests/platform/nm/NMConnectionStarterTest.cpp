/*
 * Runs the starter against the fake client, which holds one Ethernet and one VPN profile, and
 * checks both the returned result and the paths that reached activate. Each case sets whether the
 * client can be reached and whether it accepts the activation.
 */
#include "NMConnectionStarter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeNMClient.h"

namespace keelbar {
namespace {

using testing::FakeNMClient;

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string wired = "11111111-2222-3333-4444-555555555555";
const std::string missing = "99999999-2222-3333-4444-555555555555";

struct StartCase {
    const char* what;
    std::string serviceID;
    bool reachable;
    bool accepts;
    bool started;
    std::vector<std::string> activated;
};

class StartingAProfile : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartingAProfile, ActivatesOnlyVPNProfiles) {
    FakeNMClient client;
    client.profiles = {{"/Settings/1", wired, "Wired", "802-3-ethernet", ""},
                       {"/Settings/2", office, "Office", "vpn", "org.example.plugin"}};
    client.reachable = GetParam().reachable;
    client.acceptsActivation = GetParam().accepts;
    NMConnectionStarter starter(client);

    EXPECT_EQ(starter.start(GetParam().serviceID), GetParam().started) << GetParam().what;
    EXPECT_EQ(client.activated, GetParam().activated) << GetParam().what;
}

// The result and the recorded paths can differ: a refused activation returns false but still
// leaves "/Settings/2" behind. The fake records activations even when unreachable, so the empty
// list in the last case shows that the starter gave up before asking for one.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartingAProfile,
    ::testing::Values(
        StartCase{"a VPN that NetworkManager takes", office, true, true, true, {"/Settings/2"}},
        StartCase{"a VPN that NetworkManager refuses", office, true, false, false, {"/Settings/2"}},
        StartCase{"a profile that is no VPN", wired, true, true, false, {}},
        StartCase{"no such profile", missing, true, true, false, {}},
        StartCase{"not an identifier", "Office", true, true, false, {}},
        StartCase{"NetworkManager unreachable", office, false, true, false, {}}));

}  // namespace
}  // namespace keelbar
