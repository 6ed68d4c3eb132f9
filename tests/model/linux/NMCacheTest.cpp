/*
 * Feeds an NMCache the answers and signals of NetworkManager by hand and checks what it reports,
 * with no bus involved. A load runs from beginLoad() through the lists and the objects read to
 * loadFinished(); after that, single signals change the state. Several calls return the paths that
 * still have to be read, and the tests check these as closely as the readings. Times are passed
 * in, so the moment of an activation can be compared exactly. Most tests start from NMCacheLoaded,
 * which has finished one load.
 */
#include "model/linux/NMCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace keelbar {
namespace {

// Expected texts below are compared as they stand in the source language, so no translation may
// come between.
const Untranslated english;

const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string home = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
const std::string wired = "11111111-2222-3333-4444-555555555555";
const std::string notRunning =
    "NetworkManager is not running (org.freedesktop.NetworkManager "
    "has no owner on the system bus)";

// The cache lists connections of type "vpn" and "wireguard". For "vpn" the last field names the
// plugin service, and its last part becomes the kind shown.
const NMConnection officeProfile{"/Settings/1", office, "Office", "vpn",
                                 "org.freedesktop.NetworkManager.openvpn"};
const NMConnection homeProfile{"/Settings/2", home, "Home", "wireguard", ""};
// Not a VPN. It is loaded along with the others to show that it is cached but neither listed nor
// switchable.
const NMConnection wiredProfile{"/Settings/3", wired, "Wired", "802-3-ethernet", ""};

// A fixed base time plus a small offset: at(3) equals another at(3), and tests can tell moments
// apart by their number alone.
TimePoint at(double seconds) {
    return TimePoint(Seconds(1'700'000'000 + seconds));
}

// The path "/" stands for no object on D-Bus, so by default the connection has no IPv4
// configuration to read.
NMActiveConnection active(std::string path, std::string uuid, NMActiveState state,
                          std::string ip4 = "/", std::string type = "vpn") {
    return {std::move(path), std::move(uuid), std::move(type), state, std::move(ip4)};
}

std::vector<std::string> pathsOf(const std::vector<NMActiveConnection>& actives) {
    std::vector<std::string> paths;
    for (const auto& one : actives) paths.push_back(one.path);
    return paths;
}

// Loads the cache the way the worker does: the lists, then every profile's settings and
// every active connection's properties, then the addresses the cache asks for.
void load(NMCache& cache, const std::vector<NMConnection>& profiles,
          const std::vector<NMActiveConnection>& actives,
          const std::vector<std::pair<std::string, std::vector<std::string>>>& addresses = {}) {
    cache.beginLoad();
    std::vector<std::string> paths;
    for (const auto& profile : profiles) paths.push_back(profile.path);
    // Every path must come back as one to read, even when the cache knew the profile before: one
    // test loads a second time over the fixture's load and still expects the full count.
    EXPECT_EQ(cache.profilesListed(paths).size(), profiles.size());
    for (const auto& profile : profiles) cache.profileRead(profile);
    cache.activesListed(pathsOf(actives));
    // The returned path of the addresses to read is not used here; the caller gives the addresses
    // for the paths it cares about.
    for (const auto& one : actives) cache.activeRead(one, at(0));
    for (const auto& [config, list] : addresses) cache.addressesRead(config, list);
    cache.loadFinished();
}

VPNStatus statusOf(const NMCache& cache, const std::string& uuid) {
    for (const auto& configuration : cache.reading().configurations) {
        if (configuration.id == uuid) return configuration.status;
    }
    // Marks the test as failed without stopping it, so an unlisted profile cannot pass for one
    // whose status is really invalid.
    ADD_FAILURE() << uuid << " is not listed";
    return VPNStatus::invalid;
}

// An empty result means listed without a failure; a profile that is not listed fails the test
// instead.
std::optional<std::string> failureOf(const NMCache& cache, const std::string& uuid) {
    for (const auto& configuration : cache.reading().configurations) {
        if (configuration.id == uuid) return configuration.failure;
    }
    ADD_FAILURE() << uuid << " is not listed";
    return std::nullopt;
}

// Keeps the order of the reading, which the tests rely on: sorted by name, so Home comes before
// Office although Office was loaded first.
std::vector<std::string> namesOf(const NMCache& cache) {
    std::vector<std::string> names;
    for (const auto& configuration : cache.reading().configurations) {
        names.push_back(configuration.name);
    }
    return names;
}

TEST(NMCacheReachability, SaysItHasNoAnswerUntilTheFirstLoadFinished) {
    NMCache cache(english);
    EXPECT_FALSE(cache.settled());
    EXPECT_EQ(cache.reading().unreachable, "NetworkManager has not answered yet");

    // The load is done step by step instead of with load(), to look at the cache just before the
    // last call. Even with the profile read, nothing is shown until loadFinished().
    cache.beginLoad();
    cache.profilesListed({officeProfile.path});
    cache.profileRead(officeProfile);
    cache.activesListed({});
    EXPECT_EQ(cache.reading().unreachable, "NetworkManager has not answered yet");
    EXPECT_TRUE(cache.reading().configurations.empty());
    EXPECT_FALSE(cache.settled());

    cache.loadFinished();
    EXPECT_TRUE(cache.settled());
    EXPECT_EQ(cache.reading().unreachable, std::nullopt);
    EXPECT_EQ(namesOf(cache), std::vector<std::string>{"Office"});
}

TEST(NMCacheReachability, NetworkManagerGoneDropsEverythingAndItsReturnReloads) {
    NMCache cache(english);
    load(cache, {officeProfile, homeProfile},
         {active("/Active/1", office, NMActiveState::activated, "/IP4/1")},
         {{"/IP4/1", {"10.8.0.6"}}});
    // Leaves a failure on Home, which the outage has to erase along with the profiles: the last
    // check finds none after the reload.
    cache.switchFailed(home, "Not authorized to control networking.");

    cache.setUnreachable(notRunning);
    EXPECT_EQ(cache.reading().unreachable, notRunning);
    EXPECT_TRUE(cache.reading().configurations.empty());
    EXPECT_FALSE(cache.connected(office));
    EXPECT_FALSE(cache.listedProfile(office));
    EXPECT_TRUE(cache.livePaths().empty());

    // Back: until the new load is done, the reason stays.
    cache.beginLoad();
    EXPECT_EQ(cache.reading().unreachable, notRunning);
    // Home was known before the outage, but it is asked for again because setUnreachable() forgot
    // it.
    EXPECT_EQ(cache.profilesListed({homeProfile.path}), std::vector<std::string>{"/Settings/2"});
    cache.profileRead(homeProfile);
    cache.activesListed({});
    cache.loadFinished();
    EXPECT_EQ(cache.reading().unreachable, std::nullopt);
    EXPECT_EQ(namesOf(cache), std::vector<std::string>{"Home"});
    EXPECT_EQ(failureOf(cache, home), std::nullopt);
}

// A bus or NetworkManager that stays away is tried again and again; each try must not be
// news for the tray.
TEST(NMCacheReachability, TheSameReasonAgainIsNoChange) {
    NMCache cache(english);
    cache.setUnreachable("NetworkManager did not answer within 2 s");
    const auto version = cache.version();
    // A retry begins a load and then fails for the same reason. Neither call may raise the
    // version, while a different reason must.
    cache.beginLoad();
    cache.setUnreachable("NetworkManager did not answer within 2 s");
    EXPECT_EQ(cache.version(), version);
    cache.setUnreachable(notRunning);
    EXPECT_NE(cache.version(), version);
}

// Starts each test with Office and Home both down and the wired connection up. The wired one is
// there in every list of active connections, so leaving "/Active/9" out of a later list would drop
// it.
class NMCacheLoaded : public ::testing::Test {
  protected:
    NMCacheLoaded() {
        load(cache, {officeProfile, homeProfile, wiredProfile},
             {active("/Active/9", wired, NMActiveState::activated, "/IP4/9", "802-3-ethernet")});
    }

    NMCache cache{english};
};

TEST_F(NMCacheLoaded, ARenamedProfileIsReadAloneAndRenamed) {
    // True means the settings have to be read again; a path the cache does not know gives false
    // and no read.
    EXPECT_TRUE(cache.profileUpdated(officeProfile.path));
    EXPECT_FALSE(cache.profileUpdated("/Settings/77"));
    NMConnection renamed = officeProfile;
    // The line break in the name becomes a space, since a name has to fit on one line. The new
    // name also moves the profile to its place in the sorted list.
    renamed.id = "Zurich\noffice";
    cache.profileRead(renamed);
    EXPECT_EQ(namesOf(cache), (std::vector<std::string>{"Home", "Zurich office"}));
}

TEST_F(NMCacheLoaded, AnAddedProfileIsListedOnceItsSettingsAreRead) {
    const NMConnection added{"/Settings/4", "22222222-2222-3333-4444-555555555555", "Branch", "vpn",
                             "org.freedesktop.NetworkManager.vpnc"};
    EXPECT_TRUE(cache.profileAppeared(added.path));
    // The path is already known, though still unread, so a repeated signal does not cause a second
    // read.
    EXPECT_FALSE(cache.profileAppeared(added.path));
    EXPECT_EQ(namesOf(cache), (std::vector<std::string>{"Home", "Office"}));
    cache.profileRead(added);
    EXPECT_EQ(namesOf(cache), (std::vector<std::string>{"Branch", "Home", "Office"}));
    // Branch sorts first, and its kind is the last part of "org.freedesktop.NetworkManager.vpnc".
    EXPECT_EQ(cache.reading().configurations.front().kind, "vpnc");
}

TEST_F(NMCacheLoaded, ARemovedProfileIsGoneAndALateAnswerForItChangesNothing) {
    cache.profileRemoved(officeProfile.path);
    // The answer to a read begun before the removal may come after it; it must not bring the
    // profile back.
    cache.profileRead(officeProfile);
    EXPECT_EQ(namesOf(cache), std::vector<std::string>{"Home"});
    EXPECT_FALSE(cache.listedProfile(office));
}

TEST_F(NMCacheLoaded, AFullListDropsTheUnlistedAndAsksForTheNew) {
    // Home is known and kept, Office and Wired are missing from the list and dropped, and only the
    // new path is returned for reading. It stays out of the names until its settings arrive.
    EXPECT_EQ(cache.profilesListed({homeProfile.path, "/Settings/5"}),
              std::vector<std::string>{"/Settings/5"});
    EXPECT_EQ(namesOf(cache), std::vector<std::string>{"Home"});
}

TEST_F(NMCacheLoaded, OnlyListedVPNProfilesCanBeSwitched) {
    // Looked up by UUID, not by name, and an ordinary connection is turned down even though the
    // cache holds it.
    EXPECT_EQ(cache.listedProfile(office), officeProfile);
    EXPECT_FALSE(cache.listedProfile(wired));
    EXPECT_FALSE(cache.listedProfile("Office"));
}

// One StateChanged signal, with its state and reason number, and the status the profile must show
// right after it.
struct Step {
    NMActiveState state;
    std::uint32_t reason;
    VPNStatus status;
};

// The life of one activation: the signals in order, then the failure expected at the end. The step
// counts the first reading of the properties as 1, so the first signal is step 2.
struct LifeCase {
    const char* what;
    std::vector<Step> steps;
    std::optional<std::string> failure;
    // The step (counted from 1) at which "activated" was seen, or 0.
    int activatedAtStep;
};

// GoogleTest finds this by the argument's type and prints the case's name when it fails.
void PrintTo(const LifeCase& lifeCase, std::ostream* out) {
    *out << lifeCase.what;
}

// Every case runs on its own freshly loaded cache, so no failure or activation is carried from one
// to the next.
class ActiveLife : public NMCacheLoaded, public ::testing::WithParamInterface<LifeCase> {};

// An activation that appears after the load, driven by StateChanged signals alone.
TEST_P(ActiveLife, FollowsTheStateChanges) {
    ASSERT_EQ(cache.activesListed({"/Active/9", "/Active/10"}),
              std::vector<std::string>{"/Active/10"});
    // A new path in the list counts as a live change even before its properties are read. Taking
    // it also resets the mark.
    EXPECT_TRUE(cache.takeLiveChange());
    cache.activeRead(active("/Active/10", office, NMActiveState::activating), at(1));
    EXPECT_EQ(statusOf(cache, office), VPNStatus::connecting);
    int step = 1;
    for (const Step& next : GetParam().steps) {
        ++step;
        cache.activeStateChanged("/Active/10", next.state, next.reason, at(step));
        EXPECT_EQ(statusOf(cache, office), next.status) << GetParam().what << ", step " << step;
    }
    EXPECT_EQ(failureOf(cache, office), GetParam().failure) << GetParam().what;
    // Home had no part in this, so a failure of Office must not show up there.
    EXPECT_EQ(failureOf(cache, home), std::nullopt);
    std::vector<NMActivation> activations;
    if (GetParam().activatedAtStep > 0) {
        // The time must be that of the signal: in the first case "activated" is the first signal,
        // so at(2) is expected.
        activations.push_back({"/Active/10", office, at(GetParam().activatedAtStep)});
    }
    EXPECT_EQ(cache.takeActivations(), activations) << GetParam().what;
    // Activations are handed out once; taking them empties the store.
    EXPECT_TRUE(cache.takeActivations().empty());
}

// A failure is reported only for an activation that never reached "activated", so the one lost
// with reason 4 after being up has none. Reason 2 is the user's own doing and leaves none either.
// An unknown number such as 99 still gives a text, with the number in it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveLife,
    ::testing::Values(LifeCase{"up, then down again by the user",
                               {{NMActiveState::activated, 1, VPNStatus::connected},
                                {NMActiveState::deactivating, 2, VPNStatus::disconnecting},
                                {NMActiveState::deactivated, 2, VPNStatus::disconnected}},
                               std::nullopt,
                               2},
                      LifeCase{"up, then lost: no failed activation",
                               {{NMActiveState::activated, 1, VPNStatus::connected},
                                {NMActiveState::deactivated, 4, VPNStatus::disconnected}},
                               std::nullopt,
                               2},
                      LifeCase{"the login refused",
                               {{NMActiveState::deactivated, 10, VPNStatus::disconnected}},
                               "The VPN server refused the login.",
                               0},
                      LifeCase{
                          "no secrets, by way of deactivating",
                          {{NMActiveState::deactivating, 9, VPNStatus::disconnecting},
                           {NMActiveState::deactivated, 9, VPNStatus::disconnected}},
                          "The secrets the connection needs (such as a password) were not given.",
                          0},
                      LifeCase{"cancelled by the user while connecting",
                               {{NMActiveState::deactivated, 2, VPNStatus::disconnected}},
                               std::nullopt,
                               0},
                      LifeCase{"a reason NetworkManager added later",
                               {{NMActiveState::deactivated, 99, VPNStatus::disconnected}},
                               "The connection failed (NetworkManager gave reason 99).",
                               0},
                      LifeCase{"a state NetworkManager does not know",
                               {{NMActiveState::unknown, 0, VPNStatus::invalid},
                                {NMActiveState::activated, 1, VPNStatus::connected}},
                               std::nullopt,
                               3}));

TEST_F(NMCacheLoaded, AConnectionAlreadyUpAtTheLoadWasNotSeenComingUp) {
    load(cache, {officeProfile, homeProfile},
         {active("/Active/1", office, NMActiveState::activated),
          active("/Active/2", home, NMActiveState::activating, "/", "wireguard")});
    EXPECT_TRUE(cache.takeActivations().empty());
    // A repeated "activated" for a connection that was up at the load is no new activation.
    cache.activeStateChanged("/Active/1", NMActiveState::activated, 1, at(5));
    EXPECT_TRUE(cache.takeActivations().empty());

    // One still activating at the load is seen coming up.
    cache.activeStateChanged("/Active/2", NMActiveState::activated, 1, at(6));
    EXPECT_EQ(cache.takeActivations(), (std::vector<NMActivation>{{"/Active/2", home, at(6)}}));
}

// The signals may outrun the answer to the properties of a new active connection.
TEST_F(NMCacheLoaded, StateChangesBeforeThePropertiesAreKept) {
    // Lists both new connections but holds back their properties, so the cache has paths without
    // knowing their profiles.
    cache.activesListed({"/Active/9", "/Active/10", "/Active/11"});
    cache.activeStateChanged("/Active/10", NMActiveState::activated, 1, at(3));
    cache.activeStateChanged("/Active/11", NMActiveState::deactivated, 10, at(3));
    // The activation at at(3) cannot be handed out yet, because no profile is known for its path.
    EXPECT_TRUE(cache.takeActivations().empty());

    cache.activeRead(active("/Active/10", office, NMActiveState::activated), at(4));
    cache.activeRead(active("/Active/11", home, NMActiveState::deactivated, "/", "wireguard"),
                     at(4));
    // Carries at(3), when the signal came, and not at(4), when the properties were read. The
    // refused login of Home is likewise known only from the reason in its signal.
    EXPECT_EQ(cache.takeActivations(), (std::vector<NMActivation>{{"/Active/10", office, at(3)}}));
    EXPECT_EQ(failureOf(cache, home), "The VPN server refused the login.");
}

// The activation's own answer names the profile, should the properties never come.
TEST_F(NMCacheLoaded, AFailureIsTiedToTheProfileTheActivationAnswerNamed) {
    // Ties the path to the profile before the path was listed or read, so the failure below has
    // somewhere to go.
    cache.activationStarted("/Active/12", office);
    cache.activeStateChanged("/Active/12", NMActiveState::deactivated, 8, at(2));
    EXPECT_EQ(failureOf(cache, office), "The VPN service could not be started.");
    EXPECT_EQ(statusOf(cache, office), VPNStatus::disconnected);
    // Its properties are still asked for once it is listed.
    EXPECT_EQ(cache.activesListed({"/Active/9", "/Active/12"}),
              std::vector<std::string>{"/Active/12"});
}

// A switch handed to NetworkManager reads as under way until what NetworkManager reports
// answers it.
TEST_F(NMCacheLoaded, AStartIsUnderWayUntilItsActiveConnectionTells) {
    ASSERT_EQ(statusOf(cache, home), VPNStatus::disconnected);
    cache.switchRequested(home, VPNStatus::connected);
    EXPECT_EQ(statusOf(cache, home), VPNStatus::connecting);
    cache.activationStarted("/Active/20", home);
    // The accepted activation only says which path to watch; the profile goes on reading as
    // connecting until that connection reports its state.
    EXPECT_EQ(statusOf(cache, home), VPNStatus::connecting);
    cache.activesListed({"/Active/9", "/Active/20"});
    cache.activeRead(active("/Active/20", home, NMActiveState::activated, "/", "wireguard"), at(3));
    EXPECT_EQ(statusOf(cache, home), VPNStatus::connected);
    // Answered: it now reads as NetworkManager says, whatever that is.
    cache.activeStateChanged("/Active/20", NMActiveState::deactivated, 2, at(4));
    // Without a settled request this would still read as connecting; once answered, the request no
    // longer hides what is reported.
    EXPECT_EQ(statusOf(cache, home), VPNStatus::disconnected);
}

TEST_F(NMCacheLoaded, AStopIsUnderWayUntilNothingOfTheProfileIsUp) {
    cache.activesListed({"/Active/9", "/Active/30"});
    cache.activeRead(active("/Active/30", home, NMActiveState::activated, "/", "wireguard"), at(1));
    cache.switchRequested(home, VPNStatus::disconnected);
    // The connection is still activated, but the pending stop decides the status until the signal
    // below.
    EXPECT_EQ(statusOf(cache, home), VPNStatus::disconnecting);
    cache.activeStateChanged("/Active/30", NMActiveState::deactivated, 2, at(2));
    EXPECT_EQ(statusOf(cache, home), VPNStatus::disconnected);
    // A stop of what is not up is answered at once.
    cache.switchRequested(home, VPNStatus::disconnected);
    EXPECT_EQ(statusOf(cache, home), VPNStatus::disconnected);
}

TEST_F(NMCacheLoaded, AFailedSwitchIsNoLongerUnderWay) {
    cache.switchRequested(home, VPNStatus::connected);
    // Ends the pending request as well as storing the reason; otherwise the profile would read as
    // connecting for good.
    cache.switchFailed(home, "Not authorized to control networking.");
    EXPECT_EQ(statusOf(cache, home), VPNStatus::disconnected);
    EXPECT_EQ(failureOf(cache, home), "Not authorized to control networking.");
}

TEST_F(NMCacheLoaded, ANewSwitchClearsTheFailure) {
    cache.switchFailed(office, "Not authorized to control networking.");
    EXPECT_EQ(failureOf(cache, office), "Not authorized to control networking.");
    // Clears the old failure when the switch is requested, before any answer to it has come.
    cache.switchRequested(office, VPNStatus::connected);
    EXPECT_EQ(failureOf(cache, office), std::nullopt);
}

TEST_F(NMCacheLoaded, ActiveConnectionsNotListedAnyMoreAreDropped) {
    cache.activesListed({"/Active/9", "/Active/10"});
    cache.activeRead(active("/Active/10", office, NMActiveState::activated), at(1));
    // Takes the change left by the new path and its reading, so that the next check sees only what
    // the repeated list does.
    cache.takeLiveChange();
    // Both connections are listed and read already, so nothing is to be read and nothing counts as
    // changed.
    EXPECT_TRUE(cache.activesListed({"/Active/9", "/Active/10"}).empty());
    EXPECT_FALSE(cache.takeLiveChange());

    cache.activesListed({"/Active/9"});
    EXPECT_TRUE(cache.takeLiveChange());
    EXPECT_EQ(statusOf(cache, office), VPNStatus::disconnected);
    // Live paths include ordinary connections too, not only those of VPN profiles.
    EXPECT_EQ(cache.livePaths(), std::vector<std::string>{"/Active/9"});
    // A late state change of it changes nothing.
    cache.activeStateChanged("/Active/10", NMActiveState::activated, 1, at(2));
    EXPECT_EQ(statusOf(cache, office), VPNStatus::disconnected);
}

TEST_F(NMCacheLoaded, StoppingTakesEveryVPNConnectionOfTheProfileNotYetDown) {
    cache.activesListed({"/Active/9", "/Active/1", "/Active/2", "/Active/3", "/Active/4"});
    cache.activeRead(active("/Active/1", office, NMActiveState::activated), at(1));
    cache.activeRead(active("/Active/2", office, NMActiveState::activating), at(1));
    cache.activeRead(active("/Active/3", office, NMActiveState::deactivated), at(1));
    cache.activeRead(active("/Active/4", home, NMActiveState::activated, "/", "wireguard"), at(1));
    // The activating one is included because it can still be stopped; "/Active/3" is already down,
    // and "/Active/4" belongs to another profile.
    EXPECT_EQ(cache.activePathsOf(office), (std::vector<std::string>{"/Active/1", "/Active/2"}));
    // The wired profile does have an active connection, but it is no VPN and so is never offered
    // for stopping.
    EXPECT_TRUE(cache.activePathsOf(wired).empty());
}

// One active connection and what follows from it: wanted is the path whose addresses activeRead()
// asks for, addresses is the answer, and address is the one to be shown.
struct AddressCase {
    const char* what;
    NMActiveState state;
    std::string type;
    std::string ip4;
    std::optional<std::string> wanted;
    std::vector<std::string> addresses;
    std::optional<std::string> address;
};

void PrintTo(const AddressCase& addressCase, std::ostream* out) {
    *out << addressCase.what;
}

class Addresses : public NMCacheLoaded, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(Addresses, AreTheFirstOfTheActivatedVPNsConfiguration) {
    cache.activesListed({"/Active/9", "/Active/10"});
    const auto wanted = cache.activeRead(
        active("/Active/10", office, GetParam().state, GetParam().ip4, GetParam().type), at(1));
    EXPECT_EQ(wanted, GetParam().wanted) << GetParam().what;
    // Answers only when the cache asked, as the addresses of an unwanted configuration are not
    // kept.
    if (wanted) cache.addressesRead(*wanted, GetParam().addresses);
    const auto connected = cache.connected(office);
    // Empty stands both for a VPN without an address and for one that is not connected yet.
    EXPECT_EQ(connected ? connected->address : std::nullopt, GetParam().address) << GetParam().what;
}

// Both "/" and an empty path mean there is nothing to read. While activating, the addresses are
// asked for already, but connected() gives nothing until the VPN is up.
INSTANTIATE_TEST_SUITE_P(Cases, Addresses,
                         ::testing::Values(AddressCase{"connected: the first of several",
                                                       NMActiveState::activated,
                                                       "vpn",
                                                       "/IP4/2",
                                                       "/IP4/2",
                                                       {"10.8.0.6", "10.9.0.1"},
                                                       "10.8.0.6"},
                                           AddressCase{"connected without an address yet",
                                                       NMActiveState::activated,
                                                       "wireguard",
                                                       "/IP4/2",
                                                       "/IP4/2",
                                                       {},
                                                       std::nullopt},
                                           AddressCase{"connected without an IPv4 configuration",
                                                       NMActiveState::activated,
                                                       "vpn",
                                                       "/",
                                                       std::nullopt,
                                                       {},
                                                       std::nullopt},
                                           AddressCase{"no configuration path at all",
                                                       NMActiveState::activated,
                                                       "vpn",
                                                       "",
                                                       std::nullopt,
                                                       {},
                                                       std::nullopt},
                                           AddressCase{"only while connected",
                                                       NMActiveState::activating,
                                                       "vpn",
                                                       "/IP4/2",
                                                       "/IP4/2",
                                                       {"10.8.0.6"},
                                                       std::nullopt},
                                           AddressCase{"no VPN",
                                                       NMActiveState::activated,
                                                       "802-3-ethernet",
                                                       "/IP4/2",
                                                       std::nullopt,
                                                       {},
                                                       std::nullopt}));

TEST_F(NMCacheLoaded, AnAddressFollowsTheConfigurationAndItsChanges) {
    cache.activesListed({"/Active/9", "/Active/10"});
    cache.activeRead(active("/Active/10", office, NMActiveState::activated, "/"), at(1));
    // The path comes back because its addresses are not known yet and the connection is a VPN.
    EXPECT_EQ(cache.activeIp4Changed("/Active/10", "/IP4/3"), "/IP4/3");
    // Addresses of a configuration that no VPN uses are not kept.
    cache.addressesRead("/IP4/9", {"192.168.1.2"});
    EXPECT_EQ(cache.activeIp4Changed("/Active/9", "/IP4/9"), std::nullopt);
    cache.addressesRead("/IP4/3", {"10.8.0.6"});
    EXPECT_EQ(cache.connected(office)->address, "10.8.0.6");
    cache.addressesRead("/IP4/3", {"10.8.0.7"});
    EXPECT_EQ(cache.connected(office)->address, "10.8.0.7");
    EXPECT_EQ(cache.connected(office)->activePath, "/Active/10");
    // Losing the configuration asks for no read and also takes the shown address away, though the
    // VPN stays connected.
    EXPECT_EQ(cache.activeIp4Changed("/Active/10", "/"), std::nullopt);
    EXPECT_EQ(cache.connected(office)->address, std::nullopt);
}

// What the worker asks before reading again what failed: only what is still listed and
// still unknown.
TEST_F(NMCacheLoaded, AFailedReadIsWantedAgainWhileItsObjectIsThereAndUnknown) {
    // Not listed yet, so there is nothing to read again.
    EXPECT_FALSE(cache.activeUnread("/Active/10"));
    cache.activesListed({"/Active/9", "/Active/10"});
    EXPECT_TRUE(cache.activeUnread("/Active/10"));
    // Its properties were read during the fixture's load, so being listed alone does not make it
    // unread.
    EXPECT_FALSE(cache.activeUnread("/Active/9"));
    cache.activeRead(active("/Active/10", office, NMActiveState::activated, "/IP4/3"), at(1));
    EXPECT_FALSE(cache.activeUnread("/Active/10"));
    EXPECT_TRUE(cache.addressesUnknown("/IP4/3"));
    // The wired connection's addresses are never read.
    EXPECT_FALSE(cache.addressesUnknown("/IP4/9"));
    // No connection uses "/IP4/3" after this, so a failed read of it is not worth repeating.
    cache.activeIp4Changed("/Active/10", "/IP4/4");
    EXPECT_FALSE(cache.addressesUnknown("/IP4/3"));
    cache.addressesRead("/IP4/4", {"10.8.0.6"});
    EXPECT_FALSE(cache.addressesUnknown("/IP4/4"));
    // Drops "/Active/10" and brings in "/Active/11", so only the new one is waiting to be read.
    cache.activesListed({"/Active/9", "/Active/11"});
    EXPECT_FALSE(cache.activeUnread("/Active/10"));
    EXPECT_TRUE(cache.activeUnread("/Active/11"));
}

}  // namespace
}  // namespace keelbar
