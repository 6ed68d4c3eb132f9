/*
 * Builds a picture of profiles and active connections from single events, in maps keyed by object
 * path, and answers questions from those maps alone. The listing and activation events return or
 * lead to paths that the caller must read and feed back. What is learned of an active connection
 * passes through enter(), which notes the state, then settle(), which hands out activations and
 * failures once UUID and type are known, then changed(), which drops answered switches and moves
 * the version. Until loadFinished() clears the unreachable reason, changed() leaves the version
 * alone. No lock is taken here, so callers must serialize access.
 */
#include "model/linux/NMCache.h"

#include <algorithm>
#include <set>
#include <utility>

#include "model/linux/NMConfigurations.h"
#include "model/linux/NMStateReason.h"

namespace keelbar {

namespace {

// NetworkManager gives "/" where there is no object, since a D-Bus object path cannot be empty; an
// empty string here means no path was ever stored.
bool hasConfig(const std::string& path) {
    return !path.empty() && path != "/";
}

}  // namespace

// notAnsweredYet() already uses translator_ here, which works because translator_ is declared
// before unreachable_ in the class. Swapping those two members would read an unbound reference.
NMCache::NMCache(const Translator& translator)
    : translator_(translator), unreachable_(notAnsweredYet()) {}

std::string NMCache::notAnsweredYet() const {
    return translator_.translate("NetworkManager has not answered yet");
}

// Leaves unreachable_, loading_, settled_ and version_ to the caller, which must set them to
// match. Activations and a list change not yet taken are lost as well.
void NMCache::clear() {
    notAnswering_.reset();
    profiles_.clear();
    actives_.clear();
    addresses_.clear();
    failures_.clear();
    switching_.clear();
    activations_.clear();
    liveChanged_ = false;
}

void NMCache::setNotAnswering(std::optional<std::string> why) {
    // Reporting the same reason again, or "answers" twice in a row, leaves the version where it
    // is.
    if (notAnswering_ == why) return;
    notAnswering_ = std::move(why);
    ++version_;
}

// The first reason counts as news even if its text equals the initial one, because settled() turns
// true with it. Both are compared before they are overwritten below.
void NMCache::setUnreachable(std::string why) {
    // Trying again and failing for the same reason is no news.
    const bool news = !settled_ || unreachable_ != why;
    clear();
    unreachable_ = std::move(why);
    loading_ = false;
    settled_ = true;
    if (news) ++version_;
}

// A load tried again after a failure keeps the earlier reason, so the reading stays the same and
// the version does not move. Only a load that follows a reachable state replaces the data with the
// initial text.
void NMCache::beginLoad() {
    const bool wasReachable = !unreachable_;
    clear();
    if (wasReachable) {
        unreachable_ = notAnsweredYet();
        ++version_;
    }
    loading_ = true;
}

void NMCache::loadFinished() {
    // setUnreachable() ends a load by clearing loading_; a finish arriving after that must not
    // wipe the reason it stored.
    if (!loading_) return;
    loading_ = false;
    settled_ = true;
    unreachable_.reset();
    // One step makes everything learned during the load visible, since changed() did not count
    // while unreachable_ was set.
    ++version_;
}

// New paths get an empty placeholder until profileRead() fills it. With A and B known and B, C, C
// listed, A is dropped and C is returned once, as the set folds duplicates. Placeholders do not
// show in a reading, so only a drop counts as a change.
std::vector<std::string> NMCache::profilesListed(const std::vector<std::string>& paths) {
    const std::set<std::string> listed(paths.begin(), paths.end());
    const auto dropped =
        std::erase_if(profiles_, [&](const auto& entry) { return !listed.contains(entry.first); });
    std::vector<std::string> unread;
    for (const std::string& path : listed) {
        if (profiles_.try_emplace(path).second) unread.push_back(path);
    }
    if (dropped > 0) changed();
    return unread;
}

bool NMCache::profileAppeared(const std::string& path) {
    // The placeholder makes a second announcement of the same path return false, so its settings
    // are not asked for twice.
    return profiles_.try_emplace(path).second;
}

bool NMCache::profileUpdated(const std::string& path) const {
    return profiles_.contains(path);
}

void NMCache::profileRead(const NMConnection& profile) {
    const auto known = profiles_.find(profile.path);
    // A reply can come after the profile was removed; inserting it here would bring the profile
    // back.
    if (known == profiles_.end()) return;
    known->second = profile;
    changed();
}

void NMCache::profileRemoved(const std::string& path) {
    if (profiles_.erase(path) > 0) changed();
}

std::vector<std::string> NMCache::activesListed(const std::vector<std::string>& paths) {
    const std::set<std::string> listed(paths.begin(), paths.end());
    const std::size_t before = actives_.size();
    std::erase_if(actives_, [&](const auto& entry) { return !listed.contains(entry.first); });
    // Sizes are compared before anything is added. Otherwise one connection gone and one new, 2 to
    // 1 to 2, would look like no change.
    bool live = actives_.size() != before;
    std::vector<std::string> unread;
    for (const std::string& path : listed) {
        const auto [entry, added] = actives_.try_emplace(path);
        Active& active = entry->second;
        if (added) {
            live = true;
            active.connection.path = path;
            // Those listed by the load were there before Keelbar looked.
            active.sawBeforeActivated = !loading_;
        }
        // Tested apart from `added`, because activationStarted() may have made the entry before it
        // was listed, and its properties still have to be read.
        if (!active.requested) {
            active.requested = true;
            unread.push_back(path);
        }
    }
    if (live) {
        liveChanged_ = true;
        forgetUnusedAddresses();
        changed();
    }
    return unread;
}

std::optional<std::string> NMCache::activeRead(const NMActiveConnection& read, TimePoint at) {
    const auto known = actives_.find(read.path);
    if (known == actives_.end()) return std::nullopt;
    Active& active = known->second;
    active.read = true;
    active.connection.uuid = read.uuid;
    active.connection.type = read.type;
    active.connection.ip4Config = read.ip4Config;
    // No reason comes with a property read, so a connection found deactivated this way records no
    // failure. Settling follows because UUID and type may only now be known for a state that a
    // signal reported earlier.
    enter(active, read.state, std::nullopt, at);
    settle(active);
    forgetUnusedAddresses();
    changed();
    return addressesWanted(active);
}

void NMCache::activeStateChanged(const std::string& path, NMActiveState state, std::uint32_t reason,
                                 TimePoint at) {
    const auto known = actives_.find(path);
    if (known == actives_.end()) return;
    enter(known->second, state, reason, at);
    // Settling before changed() puts a failure text in place before the switch is dropped and the
    // version moves, so a reader sees both together.
    settle(known->second);
    changed();
}

std::optional<std::string> NMCache::activeIp4Changed(const std::string& path,
                                                     const std::string& configPath) {
    const auto known = actives_.find(path);
    if (known == actives_.end()) return std::nullopt;
    known->second.connection.ip4Config = configPath;
    forgetUnusedAddresses();
    changed();
    // Nothing is wanted while the connection's properties are unread; activeRead() asks for the
    // addresses then.
    return addressesWanted(known->second);
}

bool NMCache::activeUnread(const std::string& path) const {
    const auto known = actives_.find(path);
    return known != actives_.end() && known->second.requested && !known->second.read;
}

bool NMCache::addressesUnknown(const std::string& configPath) const {
    return std::any_of(actives_.begin(), actives_.end(), [&](const auto& entry) {
        return entry.second.connection.ip4Config == configPath &&
               addressesWanted(entry.second).has_value();
    });
}

void NMCache::addressesRead(const std::string& configPath,
                            const std::vector<std::string>& addresses) {
    const bool used = std::any_of(actives_.begin(), actives_.end(), [&](const auto& entry) {
        const NMActiveConnection& connection = entry.second.connection;
        return connection.ip4Config == configPath && NMConfigurations::isVPNType(connection.type);
    });
    if (!used) return;
    // An empty list is stored too: it marks the configuration as read, so it is not asked for
    // again, and connected() then gives no address.
    addresses_[configPath] = addresses;
    changed();
}

void NMCache::activationStarted(const std::string& path, const std::string& uuid) {
    const auto [entry, added] = actives_.try_emplace(path);
    Active& active = entry->second;
    if (active.read) return;
    if (added) {
        active.connection.path = path;
        active.sawBeforeActivated = true;
        liveChanged_ = true;
    }
    active.connection.uuid = uuid;
    // With UUID and type filled in from the profile, state signals count in reports() even before
    // the properties are read. Without a listed profile the type stays as it was.
    if (const auto profile = listedProfile(uuid)) active.connection.type = profile->type;
    if (const auto asked = switching_.find(uuid); asked != switching_.end()) {
        asked->second.startUnanswered = false;
        asked->second.activePath = path;
    }
    // A signal may have reported "activated" before the UUID was known; that pending activation is
    // handed out now.
    settle(active);
    changed();
}

// A start replaces any earlier switch. A stop changes only the target: after a start still
// unanswered the entry becomes {disconnected, true, ""}, so it lives on until activationStarted()
// supplies the path. A stop with nothing up is {disconnected, false, ""} and changed() erases it
// at once.
void NMCache::switchRequested(const std::string& uuid, VPNStatus target) {
    failures_.erase(uuid);
    const auto [entry, added] = switching_.try_emplace(uuid, Switch{target, false, {}});
    if (target == VPNStatus::connected) {
        entry->second = {target, true, {}};
    } else {
        // A stop of a start still unanswered waits for its active connection.
        entry->second.target = target;
    }
    changed();
}

// The text stays in the readings until the next switchRequested() for this UUID, a newer failure
// or clear().
void NMCache::switchFailed(const std::string& uuid, std::string why) {
    failures_[uuid] = std::move(why);
    switching_.erase(uuid);
    changed();
}

bool NMCache::reports(const Active& active) {
    const NMActiveConnection& connection = active.connection;
    return active.read || (!connection.uuid.empty() && !connection.type.empty() &&
                           connection.state != NMActiveState::unknown);
}

// A connection going down does not count as up, so a stop is answered as soon as NetworkManager
// starts taking the connection down.
bool NMCache::isUp(const std::string& uuid) const {
    return std::any_of(actives_.begin(), actives_.end(), [&](const auto& entry) {
        const Active& active = entry.second;
        return reports(active) && active.connection.uuid == uuid &&
               NMConfigurations::isVPNType(active.connection.type) &&
               (active.connection.state == NMActiveState::activating ||
                active.connection.state == NMActiveState::activated);
    });
}

void NMCache::settleSwitches() {
    std::erase_if(switching_, [&](const auto& entry) {
        const auto& [uuid, asked] = entry;
        if (asked.startUnanswered) return false;
        const auto active = actives_.find(asked.activePath);
        if (asked.activePath.empty()) {
            // A stop of connections NetworkManager listed: answered once none is up.
            return asked.target != VPNStatus::connected && !isUp(uuid);
        }
        // A connection that is gone will report nothing more, so waiting on would leave the switch
        // pending for good.
        if (active == actives_.end()) return true;
        if (!reports(active->second)) return false;
        // A start is answered by any reported state, since the connection's own status can then be
        // shown; a stop of that start waits for "deactivated".
        return asked.target == VPNStatus::connected ||
               active->second.connection.state == NMActiveState::deactivated;
    });
}

void NMCache::enter(Active& active, NMActiveState state, std::optional<std::uint32_t> reason,
                    TimePoint at) {
    switch (state) {
        case NMActiveState::activated:
            // Only the first arrival is timed. A connection the load found already activated has
            // no known start and gets no time; one the load found activating is marked below and
            // is timed when it arrives.
            if (!active.reachedActivated && active.sawBeforeActivated) {
                active.activatedAt = at;
                active.activationPending = true;
            }
            active.reachedActivated = true;
            break;
        case NMActiveState::activating:
        case NMActiveState::unknown:
            if (!active.reachedActivated) active.sawBeforeActivated = true;
            break;
        case NMActiveState::deactivated:
            // A failure is a connection that ended before it was ever activated, for a reason
            // other than the user's own disconnect. A drop after activation is not recorded.
            if (reason && !active.reachedActivated && active.sawBeforeActivated &&
                *reason != NMStateReason::userDisconnected) {
                active.failedReason = *reason;
            }
            break;
        case NMActiveState::deactivating:
            break;
    }
    active.connection.state = state;
}

// Can be called after every event: it waits while UUID or type is missing, and clears each pending
// mark as it hands it out, so nothing is reported twice. activatedAt itself stays, for connected()
// to return.
void NMCache::settle(Active& active) {
    const NMActiveConnection& connection = active.connection;
    if (connection.uuid.empty() || connection.type.empty()) return;
    if (!NMConfigurations::isVPNType(connection.type)) {
        active.activationPending = false;
        active.failedReason.reset();
        return;
    }
    if (active.activationPending && active.activatedAt) {
        activations_.push_back({connection.path, connection.uuid, *active.activatedAt});
        active.activationPending = false;
    }
    if (active.failedReason) {
        failures_[connection.uuid] = NMStateReason::describe(*active.failedReason, translator_);
        active.failedReason.reset();
    }
}

std::vector<NMActiveConnection> NMCache::readActives() const {
    std::vector<NMActiveConnection> read;
    for (const auto& [path, active] : actives_) {
        // Despite the name, this also takes connections whose properties are unread but whose
        // UUID, type and state are known from an activation and a signal.
        if (reports(active)) read.push_back(active.connection);
    }
    return read;
}

std::optional<std::string> NMCache::addressesWanted(const Active& active) const {
    const NMActiveConnection& connection = active.connection;
    if (!active.read || !NMConfigurations::isVPNType(connection.type) ||
        !hasConfig(connection.ip4Config) || addresses_.contains(connection.ip4Config)) {
        return std::nullopt;
    }
    return connection.ip4Config;
}

// Addresses kept past their use would count as known in addressesWanted() and prevent a fresh read
// if the same path came into use again.
void NMCache::forgetUnusedAddresses() {
    std::erase_if(addresses_, [&](const auto& entry) {
        return std::none_of(actives_.begin(), actives_.end(), [&](const auto& active) {
            return active.second.connection.ip4Config == entry.first;
        });
    });
}

VPNReading NMCache::reading() const {
    if (unreachable_) return {{}, unreachable_};
    if (notAnswering_) return {{}, notAnswering_, true};
    std::vector<NMConnection> profiles;
    for (const auto& [path, profile] : profiles_) {
        if (profile) profiles.push_back(*profile);
    }
    VPNReading reading{NMConfigurations::configurations(profiles, readActives(), failures_),
                       std::nullopt};
    for (VPNConfiguration& configuration : reading.configurations) {
        if (const auto asked = switching_.find(configuration.id); asked != switching_.end()) {
            // Handed to NetworkManager and not yet answered: the switch is under way.
            const bool up = isUpOrComingUp(configuration.status);
            // A pending start shows as connecting until the connection is up. A pending stop shows
            // as disconnecting only if something is up or a start is involved; otherwise the
            // status stays as reported.
            if (asked->second.target == VPNStatus::connected) {
                if (configuration.status != VPNStatus::connected) {
                    configuration.status = VPNStatus::connecting;
                }
            } else if (up || asked->second.startUnanswered || !asked->second.activePath.empty()) {
                configuration.status = VPNStatus::disconnecting;
            }
        }
        // Checked after the pending switch is applied, so a profile shown as disconnecting carries
        // no address or start time.
        if (configuration.status != VPNStatus::connected) continue;
        if (const auto up = connected(configuration.id)) {
            configuration.address = up->address;
            configuration.connectedSince = up->since;
        }
    }
    return reading;
}

std::optional<NMConnection> NMCache::listedProfile(const std::string& uuid) const {
    for (const auto& [path, profile] : profiles_) {
        if (profile && profile->uuid == uuid && NMConfigurations::isListed(*profile)) {
            return profile;
        }
    }
    return std::nullopt;
}

std::optional<NMCache::Connected> NMCache::connected(const std::string& uuid) const {
    if (unreachable_) return std::nullopt;
    const auto best = NMConfigurations::activeFor(uuid, readActives());
    if (!best || best->state != NMActiveState::activated) return std::nullopt;
    // at() relies on connection.path being equal to the map key. Both places that add an entry set
    // it, and activeRead() leaves it alone.
    Connected connected{best->path, std::nullopt, actives_.at(best->path).activatedAt};
    if (const auto known = addresses_.find(best->ip4Config);
        known != addresses_.end() && !known->second.empty()) {
        connected.address = known->second.front();
    }
    return connected;
}

// Goes by state alone rather than reports(), so a connection just started here, with its state
// still unknown, is included.
std::vector<std::string> NMCache::activePathsOf(const std::string& uuid) const {
    std::vector<std::string> paths;
    for (const auto& [path, active] : actives_) {
        const NMActiveConnection& connection = active.connection;
        if (connection.uuid == uuid && NMConfigurations::isVPNType(connection.type) &&
            connection.state != NMActiveState::deactivated) {
            paths.push_back(path);
        }
    }
    return paths;
}

std::optional<std::string> NMCache::profileOf(const std::string& activePath) const {
    const auto known = actives_.find(activePath);
    if (known == actives_.end() || known->second.connection.uuid.empty() ||
        !NMConfigurations::isVPNType(known->second.connection.type)) {
        return std::nullopt;
    }
    return known->second.connection.uuid;
}

// A connection in state unknown does not count by itself; a start still unanswered is covered by
// its entry in switching_.
bool NMCache::anyVPNUpOrSwitching() const {
    if (!switching_.empty()) return true;
    return std::any_of(actives_.begin(), actives_.end(), [](const auto& entry) {
        const NMActiveConnection& connection = entry.second.connection;
        return NMConfigurations::isVPNType(connection.type) &&
               connection.state != NMActiveState::deactivated &&
               connection.state != NMActiveState::unknown;
    });
}

std::vector<std::string> NMCache::livePaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, active] : actives_) paths.push_back(path);
    return paths;
}

std::vector<NMActivation> NMCache::takeActivations() {
    // The exchange leaves an empty list behind, so each activation is handed out once, and to one
    // caller only.
    return std::exchange(activations_, {});
}

bool NMCache::takeLiveChange() {
    return std::exchange(liveChanged_, false);
}

}  // namespace keelbar
