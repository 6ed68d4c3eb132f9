#include "model/linux/NMConfigurations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace keelbar {
namespace {

// The mixed case is kept on purpose of the comparisons: identifiers are expected back exactly as
// given. Cases about order rely on home starting with 0 and office with 6.
const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string home = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
const std::string wired = "11111111-2222-3333-4444-555555555555";
const std::string openvpnPlugin = "org.freedesktop.NetworkManager.openvpn";

// Braces evaluate their elements from left to right, so the path is built from uuid before the
// next element moves it away. In the parentheses of a call that order would not be fixed.
NMConnection openVPN(std::string uuid, std::string name, std::string plugin = openvpnPlugin) {
    return {"/Settings/" + uuid, std::move(uuid), std::move(name), "vpn", std::move(plugin)};
}

NMConnection wireGuard(std::string uuid, std::string name) {
    return {"/Settings/" + uuid, std::move(uuid), std::move(name), "wireguard", ""};
}

// Two connections of one profile need different paths, so a caller that makes several passes its
// own; otherwise the path follows from the UUID. The type defaults to "vpn", so one for a
// WireGuard profile must name its type.
NMActiveConnection activeOf(const std::string& uuid, NMActiveState state, std::string type = "vpn",
                            std::string path = "") {
    return {path.empty() ? "/Active/" + uuid : path, uuid, std::move(type), state, "/IP4Config/7"};
}

VPNConfiguration configuration(std::string id, std::string name, std::string kind,
                               VPNStatus status) {
    return {std::move(id), std::move(name), std::move(kind), status,
            std::nullopt,  std::nullopt,    std::nullopt};
}

struct ListCase {
    const char* what;
    std::vector<NMConnection> profiles;
    std::vector<NMActiveConnection> active;
    std::vector<VPNConfiguration> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const ListCase& listCase, std::ostream* out) {
    *out << listCase.what;
}

class Listing : public ::testing::TestWithParam<ListCase> {};

TEST_P(Listing, GivesTheConfigurations) {
    // The empty last argument means no recorded failures, which is why each expected configuration
    // has none.
    EXPECT_EQ(NMConfigurations::configurations(GetParam().profiles, GetParam().active, {}),
              GetParam().expected)
        << GetParam().what;
}

// The kind is what follows the last dot of the plugin name, so "com.example.vpn.strongswan" gives
// "strongswan". In the case of equal names Office is passed first, yet Home comes out first
// because 0 sorts before 6. The rejected identifiers miss the 36-character form in one way each:
// no UUID at all, 37 characters, 35 characters, and a final G that is no hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, Listing,
    ::testing::Values(
        ListCase{"nothing saved", {}, {}, {}},
        ListCase{"profiles that are no VPN are left out",
                 {{"/Settings/1", wired, "Wired", "802-3-ethernet", ""}},
                 {activeOf(wired, NMActiveState::activated, "802-3-ethernet")},
                 {}},
        ListCase{"the plugin's last word is the kind",
                 {openVPN(office, "Office", "com.example.vpn.strongswan")},
                 {activeOf(office, NMActiveState::activated)},
                 {configuration(office, "Office", "strongswan", VPNStatus::connected)}},
        ListCase{"a plugin name without dots is its own kind",
                 {openVPN(office, "Office", "l2tp")},
                 {},
                 {configuration(office, "Office", "l2tp", VPNStatus::disconnected)}},
        ListCase{"ordered by name; WireGuard listed by its type; other profiles and active "
                 "connections of others change nothing",
                 {openVPN(office, "Office"),
                  {"/Settings/1", wired, "Wired", "802-3-ethernet", ""},
                  wireGuard(home, "Home")},
                 {activeOf(wired, NMActiveState::activated, "802-3-ethernet"),
                  activeOf(home, NMActiveState::activating, "wireguard")},
                 {configuration(home, "Home", "wireguard", VPNStatus::connecting),
                  configuration(office, "Office", "openvpn", VPNStatus::disconnected)}},
        ListCase{"equal names are ordered by UUID",
                 {openVPN(office, "Same"), wireGuard(home, "Same")},
                 {},
                 {configuration(home, "Same", "wireguard", VPNStatus::disconnected),
                  configuration(office, "Same", "openvpn", VPNStatus::disconnected)}},
        ListCase{"a name made one line sorts as it shows",
                 {openVPN(office, "b\na"), wireGuard(home, "b b")},
                 {},
                 {configuration(office, "b a", "openvpn", VPNStatus::disconnected),
                  configuration(home, "b b", "wireguard", VPNStatus::disconnected)}},
        ListCase{"a UUID that cannot serve as a service identifier is left out",
                 {openVPN("not-a-uuid", "Odd"), openVPN(office + "0", "Long"),
                  openVPN(office.substr(1), "Short"),
                  openVPN("6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2G", "Not hex")},
                 {},
                 {}},
        ListCase{"an active connection of a profile's UUID that is no VPN does not count",
                 {openVPN(office, "Office")},
                 {activeOf(office, NMActiveState::activated, "802-3-ethernet")},
                 {configuration(office, "Office", "openvpn", VPNStatus::disconnected)}}));

// The parameterised tests run under the name Cases/Listing, so this plain test can share the word
// Listing without mixing two fixtures in one suite.
TEST(Listing, AttachesTheFailureOfItsUUIDOnly) {
    const auto listed = NMConfigurations::configurations(
        {openVPN(office, "Office"), wireGuard(home, "Home")}, {},
        {{office, "Not authorized to control networking."}, {wired, "elsewhere"}});
    // Ends the test before the indexing below if the list is short. The order is by name, so Home
    // is at 0 and Office at 1, the reverse of the input, and the failure stored for wired adds no
    // entry.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].failure, std::nullopt);
    EXPECT_EQ(listed[1].failure, "Not authorized to control networking.");
}

// An empty state stands for a profile that has no active connection at all.
struct StateCase {
    std::optional<NMActiveState> state;
    VPNStatus status;
};

void PrintTo(const StateCase& stateCase, std::ostream* out) {
    // The state may be empty, and reading an empty optional is undefined, so it is tested before
    // it is printed as a number.
    if (stateCase.state) {
        *out << "state " << static_cast<std::uint32_t>(*stateCase.state);
    } else {
        *out << "not active";
    }
}

class Status : public ::testing::TestWithParam<StateCase> {};

TEST_P(Status, FollowsTheActiveConnection) {
    std::optional<NMActiveConnection> active;
    // Left empty for the case without a state, so that statusOf() is also asked about no
    // connection.
    if (GetParam().state) active = activeOf(office, *GetParam().state);
    EXPECT_EQ(NMConfigurations::statusOf(active), GetParam().status);
}

// No connection and a deactivated one both read as disconnected, while an unknown state becomes
// invalid and is not taken for disconnected.
INSTANTIATE_TEST_SUITE_P(
    Cases, Status,
    ::testing::Values(StateCase{std::nullopt, VPNStatus::disconnected},
                      StateCase{NMActiveState::activating, VPNStatus::connecting},
                      StateCase{NMActiveState::activated, VPNStatus::connected},
                      StateCase{NMActiveState::deactivating, VPNStatus::disconnecting},
                      StateCase{NMActiveState::deactivated, VPNStatus::disconnected},
                      StateCase{NMActiveState::unknown, VPNStatus::invalid}));

struct SeveralCase {
    std::vector<NMActiveState> states;
    NMActiveState chosen;
};

void PrintTo(const SeveralCase& severalCase, std::ostream* out) {
    *out << "states";
    for (const NMActiveState state : severalCase.states) {
        *out << ' ' << static_cast<std::uint32_t>(state);
    }
}

class SeveralActive : public ::testing::TestWithParam<SeveralCase> {};

// NetworkManager may hold a new activation of a profile beside the old one going down.
TEST_P(SeveralActive, TheOneFurthestAlongCounts) {
    // An activated connection of another profile comes first. It would win on state alone, so the
    // choice has to filter by UUID before it ranks.
    std::vector<NMActiveConnection> active{activeOf(home, NMActiveState::activated)};
    for (std::size_t index = 0; index < GetParam().states.size(); ++index) {
        // The index gives each connection its own path: the first case makes /Active/0, /Active/1
        // and /Active/2, all with the UUID of office.
        active.push_back(
            activeOf(office, GetParam().states[index], "vpn", "/Active/" + std::to_string(index)));
    }
    const auto chosen = NMConfigurations::activeFor(office, active);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->state, GetParam().chosen);
    EXPECT_EQ(chosen->uuid, office);
}

// Taken together the cases fix one full ranking: activated, activating, deactivating, unknown,
// deactivated. The winner stands in the middle, last or second, so taking the first match would
// fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeveralActive,
    ::testing::Values(SeveralCase{{NMActiveState::deactivating, NMActiveState::activating,
                                   NMActiveState::deactivated},
                                  NMActiveState::activating},
                      SeveralCase{{NMActiveState::activating, NMActiveState::activated},
                                  NMActiveState::activated},
                      SeveralCase{{NMActiveState::deactivated, NMActiveState::unknown},
                                  NMActiveState::unknown},
                      SeveralCase{{NMActiveState::unknown, NMActiveState::deactivating},
                                  NMActiveState::deactivating}));

// Wired does have an active connection, but its type is no VPN; Home has none, and the activated
// one of Office must not be given in its place.
TEST(SeveralActive, NoneForAProfileWithoutVPNConnections) {
    const std::vector<NMActiveConnection> active{
        activeOf(office, NMActiveState::activated),
        activeOf(wired, NMActiveState::activated, "802-3-ethernet")};
    EXPECT_FALSE(NMConfigurations::activeFor(wired, active));
    EXPECT_FALSE(NMConfigurations::activeFor(home, active));
}

struct NameCase {
    std::string name;
    std::string listed;
};

// PrintToString escapes line breaks and quotes, so a failing name stays readable on one line.
void PrintTo(const NameCase& nameCase, std::ostream* out) {
    *out << ::testing::PrintToString(nameCase.name);
}

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, AreListedOnOneLine) {
    const auto listed =
        NMConfigurations::configurations({openVPN(office, GetParam().name)}, {}, {});
    // An empty name must still yield an entry, since only the identifier and the type decide what
    // is listed.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, GetParam().listed);
}

// Each line break becomes one space, with CR LF counting as a single break: "mixed\n\r\n\r" splits
// into LF, CR LF and CR, hence three spaces. Nothing is trimmed, and tabs and UTF-8 bytes pass
// unchanged. When adding names, remember that a \x escape swallows every hex digit after it, so a
// letter from a to f may not follow directly.
INSTANTIATE_TEST_SUITE_P(
    Names, Names,
    ::testing::Values(NameCase{"Office", "Office"}, NameCase{"", ""},
                      NameCase{"say \"hi\"", "say \"hi\""},
                      NameCase{"[VPN:fake] tail", "[VPN:fake] tail"},
                      NameCase{"  padded  ", "  padded  "}, NameCase{"tab\there", "tab\there"},
                      NameCase{"B\xC3\xBCro \xE2\x80\x93 Z\xC3\xBCrich",
                               "B\xC3\xBCro \xE2\x80\x93 Z\xC3\xBCrich"},
                      NameCase{"two\nlines", "two lines"}, NameCase{"dos\r\nline", "dos line"},
                      NameCase{"old\rmac", "old mac"}, NameCase{"\n\nbreaks\n", "  breaks "},
                      NameCase{"mixed\n\r\n\r", "mixed   "},
                      NameCase{"ends in CR\r", "ends in CR "}));

}  // namespace
}  // namespace keelbar
