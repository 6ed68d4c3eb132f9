/*
 * Checks the text made from NetworkManager's profiles and active connections, in two ways. The
 * list, the status word and the status text are compared with exact strings, and the same output
 * is then fed to the VPNList parsers to show that identifiers, names, states and addresses can be
 * read back. A change of layout therefore has to satisfy both the literal expectations here and
 * the parser.
 */
#include "NMToolOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VPNList.h"

namespace keelbar {
namespace {

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string home = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
const std::string wired = "11111111-2222-3333-4444-555555555555";
const std::string heading = std::string(NMToolOutput::listHeading) + "\n";

// Braced initialisers are evaluated from left to right, so the path is built from the identifier
// before the identifier is moved. Swapping those two members would build the path from a
// moved-from string.
NMConnection openVPN(std::string uuid, std::string name,
                     std::string plugin = "org.freedesktop.NetworkManager.openvpn") {
    return {"/Settings/" + uuid, std::move(uuid), std::move(name), "vpn", std::move(plugin)};
}

NMConnection wireGuard(std::string uuid, std::string name) {
    return {"/Settings/" + uuid, std::move(uuid), std::move(name), "wireguard", ""};
}

// The type defaults to "vpn", so cases about Ethernet or WireGuard connections have to name
// theirs.
NMActiveConnection activeOf(const std::string& uuid, NMActiveState state,
                            std::string type = "vpn") {
    return {"/Active/" + uuid, uuid, std::move(type), state, "/IP4Config/7"};
}

struct ListCase {
    const char* what;
    std::vector<NMConnection> profiles;
    std::vector<NMActiveConnection> active;
    std::string expected;
};

class ListRendering : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListRendering, GivesTheToolsListText) {
    EXPECT_EQ(NMToolOutput::renderList(GetParam().profiles, GetParam().active), GetParam().expected)
        << GetParam().what;
}

// The state is padded so that the identifier starts in the same column: "(Connected)" is followed
// by six spaces, "(Connecting)" by five and "(Disconnected)" by three. The quoted name is padded
// too, but a name of 40 letters overruns its column and keeps just one space before the bracket.
// In the plugin case the quote, both brackets, the space and the line break each become an
// underscore, which turns the ten characters into "evil____x_". The identifier with an extra "0"
// has 37 characters instead of 36, so its profile is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRendering,
    ::testing::Values(
        ListCase{"nothing saved", {}, {}, heading},
        ListCase{"profiles that are no VPN are left out",
                 {{"/Settings/1", wired, "Wired", "802-3-ethernet", ""}},
                 {activeOf(wired, NMActiveState::activated, "802-3-ethernet")},
                 heading},
        ListCase{"the tool's own layout",
                 {openVPN(office, "Office", "com.example.vpn")},
                 {activeOf(office, NMActiveState::activated)},
                 heading + "* (Connected)      " + office +
                     " VPN (com.example.vpn) \"Office\"                   [VPN:com.example.vpn]\n"},
        ListCase{"ordered by name; WireGuard listed by its type; other profiles and active "
                 "connections of others change nothing",
                 {openVPN(office, "Office"),
                  {"/Settings/1", wired, "Wired", "802-3-ethernet", ""},
                  wireGuard(home, "Home")},
                 {activeOf(wired, NMActiveState::activated, "802-3-ethernet"),
                  activeOf(home, NMActiveState::activating, "wireguard")},
                 heading + "* (Connecting)     " + home +
                     " VPN (wireguard) \"Home\"                     [VPN:wireguard]\n" +
                     "* (Disconnected)   " + office +
                     " VPN (org.freedesktop.NetworkManager.openvpn) \"Office\"                   "
                     "[VPN:org.freedesktop.NetworkManager.openvpn]\n"},
        ListCase{"a UUID that cannot serve as a service identifier is left out",
                 {openVPN("not-a-uuid", "Odd"), openVPN(office + "0", "Long")},
                 {},
                 heading},
        ListCase{"a plugin name cannot end the type columns early",
                 {openVPN(office, "Office", "evil\"] [x\n")},
                 {},
                 heading + "* (Disconnected)   " + office +
                     " VPN (evil____x_) \"Office\"                   [VPN:evil____x_]\n"},
        ListCase{"a long name still has a space before the bracket",
                 {wireGuard(home, std::string(40, 'n'))},
                 {},
                 heading + "* (Disconnected)   " + home + " VPN (wireguard) \"" +
                     std::string(40, 'n') + "\" [VPN:wireguard]\n"}));

// No state stands for a profile without an active connection, which must read the same as one that
// is already deactivated.
struct StateCase {
    std::optional<NMActiveState> state;
    std::string_view word;
};

class StatusWord : public ::testing::TestWithParam<StateCase> {};

TEST_P(StatusWord, FollowsTheActiveConnection) {
    std::optional<NMActiveConnection> active;
    if (GetParam().state) active = activeOf(office, *GetParam().state);
    EXPECT_EQ(NMToolOutput::statusWord(active), GetParam().word);
}

// An unknown state gets a word of its own, so it can't be mistaken for a VPN that is down.
INSTANTIATE_TEST_SUITE_P(Cases, StatusWord,
                         ::testing::Values(StateCase{std::nullopt, "Disconnected"},
                                           StateCase{NMActiveState::activating, "Connecting"},
                                           StateCase{NMActiveState::activated, "Connected"},
                                           StateCase{NMActiveState::deactivating, "Disconnecting"},
                                           StateCase{NMActiveState::deactivated, "Disconnected"},
                                           StateCase{NMActiveState::unknown, "Invalid"}));

// Three entries belong to the office profile, and the activating one wins over those deactivating
// and deactivated. It stands between the other two, so taking simply the first or the last match
// would fail. The activated entry is further along but belongs to another profile and must not be
// chosen.
TEST(ActiveFor, PrefersTheConnectionFurthestAlong) {
    const std::vector<NMActiveConnection> active{
        {"/Active/1", office, "vpn", NMActiveState::deactivating, "/"},
        {"/Active/2", home, "vpn", NMActiveState::activated, "/"},
        {"/Active/3", office, "vpn", NMActiveState::activating, "/"},
        {"/Active/4", office, "vpn", NMActiveState::deactivated, "/"},
    };
    // Stops the test here if nothing was found, because the next line dereferences the result.
    ASSERT_TRUE(NMToolOutput::activeFor(office, active));
    EXPECT_EQ(NMToolOutput::activeFor(office, active)->path, "/Active/3");
    EXPECT_FALSE(NMToolOutput::activeFor(wired, active));
}

// The addresses are handed over whatever the state is, so a case can show that the renderer itself
// leaves them out.
struct StatusCase {
    const char* what;
    std::optional<NMActiveState> state;
    std::vector<std::string> addresses;
    std::string expected;
};

class StatusRendering : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusRendering, GivesTheToolsStatusText) {
    std::optional<NMActiveConnection> active;
    if (GetParam().state) active = activeOf(office, *GetParam().state);
    const std::string text = NMToolOutput::renderStatus(active, GetParam().addresses);
    EXPECT_EQ(text, GetParam().expected) << GetParam().what;
    // No state may produce a connect time, not even the connected one.
    EXPECT_EQ(text.find("ConnectTime"), std::string::npos);
}

// With no address to show, the whole IPv4 block disappears and only the empty outer dictionary
// remains. Addresses given while activating are dropped in the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusRendering,
    ::testing::Values(StatusCase{"not active",
                                 std::nullopt,
                                 {},
                                 "Disconnected\nExtended Status <dictionary> {\n}\n"},
                      StatusCase{"connected: every address, numbered from 0",
                                 NMActiveState::activated,
                                 {"10.8.0.6", "10.9.0.1"},
                                 "Connected\n"
                                 "Extended Status <dictionary> {\n"
                                 "  IPv4 : <dictionary> {\n"
                                 "    Addresses : <array> {\n"
                                 "      0 : 10.8.0.6\n"
                                 "      1 : 10.9.0.1\n"
                                 "    }\n"
                                 "  }\n"
                                 "}\n"},
                      StatusCase{"connected without an address yet",
                                 NMActiveState::activated,
                                 {},
                                 "Connected\nExtended Status <dictionary> {\n}\n"},
                      StatusCase{"an address shows only while connected",
                                 NMActiveState::activating,
                                 {"10.8.0.6"},
                                 "Connecting\nExtended Status <dictionary> {\n}\n"}));

// Two addresses are rendered and the parser must return the one numbered 0. The missing connect
// time has to come back as no value rather than as a parse of some other line.
TEST(StatusRendering, TheModelReadsTheFirstAddress) {
    const std::string text = NMToolOutput::renderStatus(activeOf(office, NMActiveState::activated),
                                                        {"10.8.0.6", "10.9.0.1"});
    EXPECT_EQ(VPNList::parseAddress(text), "10.8.0.6");
    EXPECT_EQ(VPNList::parseConnectTime(text), std::nullopt);
}

// The first string is the name as saved in the profile, the second the name the parser must give
// back. They differ only where the name holds line breaks.
struct NameCase {
    std::string name;
    std::string listed;
};

class NameRoundTrip : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameRoundTrip, SurvivesTheModelsListParser) {
    // The second profile shows that an awkward name doesn't swallow or split the line of its
    // neighbour.
    const std::vector<NMConnection> profiles{openVPN(office, GetParam().name),
                                             wireGuard(home, "Zed")};
    const std::vector<NMActiveConnection> active{activeOf(office, NMActiveState::activated)};
    const auto entries = VPNList::parseList(NMToolOutput::renderList(profiles, active));
    // A name that broke the line layout could change the count, and both entries are indexed
    // below.
    ASSERT_EQ(entries.size(), 2u);
    // The list is ordered by name, so the tested profile may come before or after "Zed" and is
    // found by its identifier.
    const auto& entry = entries[0].id == office ? entries[0] : entries[1];
    EXPECT_EQ(entry, (VPNList::Entry{office, GetParam().listed, VPNStatus::connected}));
}

// Quotes, brackets and text that imitates the list's own columns must come back unchanged, as must
// padding, tabs and multi-byte characters. Only line breaks are altered, since each profile has to
// stay on one line: a line feed, a carriage return or the pair of them becomes one space. In
// "mixed\n\r\n\r" the breaks are read as \n, \r\n and \r, which gives three spaces.
INSTANTIATE_TEST_SUITE_P(
    Names, NameRoundTrip,
    ::testing::Values(
        NameCase{"Office", "Office"}, NameCase{"", ""}, NameCase{"say \"hi\"", "say \"hi\""},
        NameCase{"\"", "\""}, NameCase{"\"quoted\"", "\"quoted\""},
        NameCase{"ends in a quote\"", "ends in a quote\""}, NameCase{"a\" [b] \"c", "a\" [b] \"c"},
        NameCase{"[VPN:fake] tail", "[VPN:fake] tail"},
        NameCase{"brackets ] and [", "brackets ] and ["}, NameCase{"x\" [y]", "x\" [y]"},
        NameCase{"colon: here : too", "colon: here : too"},
        NameCase{"(Connected) *", "(Connected) *"}, NameCase{"  padded  ", "  padded  "},
        NameCase{"tab\there", "tab\there"},
        NameCase{"B\xC3\xBCro \xE2\x80\x93 Z\xC3\xBCrich",
                 "B\xC3\xBCro \xE2\x80\x93 Z\xC3\xBCrich"},
        NameCase{"\xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x9A\x80",
                 "\xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x9A\x80"},
        NameCase{"back\\slash", "back\\slash"}, NameCase{"two\nlines", "two lines"},
        NameCase{"dos\r\nline", "dos line"}, NameCase{"old\rmac", "old mac"},
        NameCase{"\n\nbreaks\n", "  breaks "}, NameCase{"mixed\n\r\n\r", "mixed   "}));

}  // namespace
}  // namespace keelbar
