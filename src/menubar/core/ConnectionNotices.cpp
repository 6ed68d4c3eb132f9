#include "menubar/core/ConnectionNotices.h"

#include <algorithm>
#include <iterator>

#include "menubar/core/Sentence.h"
#include "menubar/core/TrayText.h"

namespace keelbar {

namespace {

bool isDown(VPNStatus status) {
    return status == VPNStatus::disconnected || status == VPNStatus::invalid;
}

// The latest word of this tray on the configuration `id` still waiting, or none.
const ConnectionState::Asked* latestAsked(const ConnectionState& state, std::string_view id) {
    const auto found = std::find_if(state.asked.rbegin(), state.asked.rend(),
                                    [&](const ConnectionState::Asked& a) { return a.id == id; });
    return found == state.asked.rend() ? nullptr : &*found;
}

bool anotherSwitchOnAsked(const ConnectionState& state, std::string_view id) {
    return std::any_of(state.asked.begin(), state.asked.end(),
                       [&](const ConnectionState::Asked& a) { return a.on && a.id != id; });
}

// A reason from the back end as a notification's body, its controls visible.
std::string bodyOf(const std::optional<std::string_view>& reason) {
    return reason ? asSentence(trayText(*reason)) : std::string();
}

// Keeps `reason` as the known failure, copying it only when it changed.
void keepFailure(std::optional<std::string>& known, const std::optional<std::string_view>& reason) {
    if (known != reason) known = reason;
}

}  // namespace

ConnectionState connectionState(const VPNManager& manager) {
    ConnectionState state;
    state.unreachable = manager.unreachable();
    state.configurations.reserve(manager.services.size());
    for (const auto& service : manager.services) {
        state.configurations.push_back(
            {service->id(), service->name, service->status, service->failure});
    }
    // The waiting switch-on was asked before every switch still waiting for the lock: a later
    // word replaces it.
    if (const VPNService* waiting = manager.waitingSwitchOn()) {
        state.asked.push_back({waiting->id(), true});
    }
    for (const VPNManager::Intent& intent : manager.intents()) {
        state.asked.push_back({intent.service->id(), intent.on});
    }
    return state;
}

std::vector<Notice> ConnectionNotices::observe(const ConnectionState& state, bool notifiesDrops) {
    std::vector<Notice> notices;
    const bool first = !started_;
    started_ = true;
    if (state.unreachable) {
        if (!lost_ && !first) {
            if (notifiesDrops) {
                notices.push_back(
                    {translator_.translate("VPNs unavailable"), bodyOf(state.unreachable)});
            }
            lossTold_ = notifiesDrops;
        }
        lost_ = true;
        // Nothing is switched on a failed read: the manager refuses what waited, and the loss
        // told says why. What was connected is remembered, to tell a drop read on the return.
        for (auto& [id, known] : known_) {
            known.claim = Claim::none;
            known.claimAsked = false;
        }
        switchOnUnderWay_ = false;
        return notices;
    }
    if (lost_) {
        if (lossTold_ && notifiesDrops) {
            notices.push_back({translator_.translate("VPNs available again"), {}});
        }
        lost_ = false;
        lossTold_ = false;
    }

    ++reading_;
    const bool trayStarts =
        switchOnUnderWay_ || std::any_of(state.asked.begin(), state.asked.end(),
                                         [](const ConnectionState::Asked& a) { return a.on; });
    // One pass over the reading. The answers to this tray's switches are told before the
    // drops, so the drops wait in a list of their own; a configuration up still while it was
    // to be stopped for another keeps that claim only while a switch-on of this tray is under
    // way, which the whole reading tells.
    std::vector<Notice> drops;
    std::vector<Known*> upForAnother;
    bool startsStill = false;
    bool inPlace = true;
    const std::vector<ConnectionState::Configuration>& configurations = state.configurations;
    for (std::size_t at = 0; at < configurations.size(); ++at) {
        const ConnectionState::Configuration& read = configurations[at];
        const auto [found, added] = listing(at, read.id, inPlace);
        // A second configuration under one identifier stands for the first.
        if (!found) continue;
        Known& known = *found;
        if (added) {
            // First read now (or at start-up): nothing happened to it that the tray saw.
            keepFailure(known.failure, read.failure);
            known.wasConnected = read.status == VPNStatus::connected;
            continue;
        }
        const bool claimed = settleClaim(state, read, known, trayStarts, notices);
        if (known.claim == Claim::switchOn) startsStill = true;
        if (known.claim == Claim::stoppedForAnother) {
            // Down as the manager asked; or up still once this tray's switch-on is over: it
            // ignored the stop, or was never asked, and a later drop is its own.
            if (isDown(read.status)) {
                known.claim = Claim::none;
            } else if (read.status == VPNStatus::connected) {
                upForAnother.push_back(&known);
            }
        }
        if (isDown(read.status) && known.wasConnected) {
            known.wasConnected = false;
            if (!claimed && notifiesDrops) {
                // Only a reason that came with this reading says why it went down.
                const bool newReason = read.failure && read.failure != known.failure;
                drops.push_back({translator_.translate(
                                     // TRANSLATORS: %1 is the name of a VPN that went down
                                     // without the user switching it off.
                                     "%1 disconnected", {trayText(read.name)}),
                                 newReason ? bodyOf(read.failure) : std::string()});
            }
        }
        if (read.status == VPNStatus::connected) known.wasConnected = true;
        keepFailure(known.failure, read.failure);
    }
    if (!inPlace || configurations.size() != places_.size()) {
        // Those no longer listed are gone.
        places_.resize(configurations.size());
        std::erase_if(known_, [&](const auto& entry) { return entry.second.listedIn != reading_; });
    }
    // The configurations first read now claim nothing.
    switchOnUnderWay_ = startsStill;
    if (!startsStill) {
        for (Known* known : upForAnother) known->claim = Claim::none;
    }
    notices.insert(notices.end(), std::make_move_iterator(drops.begin()),
                   std::make_move_iterator(drops.end()));
    return notices;
}

ConnectionNotices::Listing ConnectionNotices::listing(std::size_t at, std::string_view id,
                                                      bool& inPlace) {
    if (inPlace && at < places_.size() && places_[at].id == id) {
        // The same identifiers up to here: the place repeats an identifier as it did before.
        Known* known = places_[at].known;
        if (known) known->listedIn = reading_;
        return {known, false};
    }
    inPlace = false;
    auto found = known_.find(id);
    const bool added = found == known_.end();
    if (added) found = known_.emplace(std::string(id), Known{}).first;
    Known* known = &found->second;
    if (!added && known->listedIn == reading_) known = nullptr;
    if (known) known->listedIn = reading_;
    const Place place{found->first, known};
    if (at < places_.size()) {
        places_[at] = place;
    } else {
        places_.push_back(place);
    }
    return {known, added};
}

bool ConnectionNotices::settleClaim(const ConnectionState& state,
                                    const ConnectionState::Configuration& read, Known& known,
                                    bool trayStarts, std::vector<Notice>& notices) const {
    const bool claimedBefore = known.claim != Claim::none;
    if (const ConnectionState::Asked* asked = latestAsked(state, read.id)) {
        known.claim = asked->on ? Claim::switchOn : Claim::switchOff;
        known.claimAsked = true;
    } else if (known.claimAsked) {
        // Decided since the last state: this reading holds its outcome. A switch-on that a
        // later one called off has none of its own.
        known.claimAsked = false;
        if (known.claim == Claim::switchOn && anotherSwitchOnAsked(state, read.id)) {
            known.claim = Claim::none;
        }
    }
    if (known.claim == Claim::none && trayStarts && !isDown(read.status)) {
        known.claim = Claim::stoppedForAnother;
    }
    const bool claimed = claimedBefore || known.claim != Claim::none;
    if (known.claimAsked) return claimed;
    switch (known.claim) {
        case Claim::switchOn:
            if (read.status == VPNStatus::connected) {
                known.claim = Claim::none;
            } else if (isDown(read.status)) {
                // The switch cleared the failure before it asked: one read now is its answer.
                if (read.failure) {
                    notices.push_back({translator_.translate(
                                           // TRANSLATORS: %1 is the name of the VPN the user
                                           // switched on.
                                           "Couldn’t connect %1", {trayText(read.name)}),
                                       bodyOf(read.failure)});
                }
                known.claim = Claim::none;
            }
            break;
        case Claim::switchOff:
            if (isDown(read.status)) {
                known.claim = Claim::none;
            } else if (read.failure) {
                notices.push_back({translator_.translate(
                                       // TRANSLATORS: %1 is the name of the VPN the user
                                       // switched off.
                                       "Couldn’t disconnect %1", {trayText(read.name)}),
                                   bodyOf(read.failure)});
                known.claim = Claim::none;
            } else if (read.status != VPNStatus::disconnecting) {
                // Up again without a reason: the stop did not hold, or another program
                // started it again.
                known.claim = Claim::none;
            }
            break;
        case Claim::stoppedForAnother:
        case Claim::none:
            break;
    }
    return claimed;
}

}  // namespace keelbar
