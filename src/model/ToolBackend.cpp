#include "model/ToolBackend.h"

#include <algorithm>
#include <vector>

#include "model/SCUtil.h"
#include "model/VPNList.h"

namespace keelbar {

namespace {

// What the program asked for is believed over the tool's list for this long.
constexpr Seconds requestLifetime{3.0};

}  // namespace

ToolBackend::ToolBackend(ToolRunner& tool, ConnectionStarter& starter, Clock& clock,
                         const Translator& translator)
    : tool_(tool), starter_(starter), clock_(clock), translator_(translator) {}

void ToolBackend::readInto(VPNReading& reading) {
    // The list is read into the memory of the last one, and each entry straight into the
    // configuration at its place.
    ToolRun run = SCUtil::run(tool_, {"--nc", "list"}, std::move(reading.text));
    reading.unreachable = run.failure;
    std::vector<VPNConfiguration>& configurations = reading.configurations;
    std::optional<TimePoint> now;
    std::size_t listed = 0;
    std::size_t connected = 0;
    const auto take = [&](const VPNList::Entry& entry) {
        VPNConfiguration& configuration = configurations[listed++];
        fill(configuration, entry, now);
        if (configuration.status == VPNStatus::connected) ++connected;
    };
    if (configurations.empty()) {
        // A reading read into for the first time (a command's, which gives it back after each
        // refresh) is made at the list's size at once, not grown a configuration at a time.
        const std::vector<VPNList::Entry> entries = VPNList::parseList(run.output);
        configurations.resize(entries.size());
        for (const VPNList::Entry& entry : entries) take(entry);
    } else {
        VPNList::Entries entries(run.output);
        while (const auto entry = entries.next()) {
            if (listed == configurations.size()) configurations.emplace_back();
            take(*entry);
        }
        configurations.resize(listed);
    }
    reading.text = std::move(run.output);
    if (run.failure) return;
    // A tool that says it failed and lists nothing has not read the configurations: that is
    // no empty list. One that lists configurations all the same is taken at its word.
    if (listed == 0 && run.complaint) {
        reading.unreachable = run.complaint;
        return;
    }
    keepDetailsOf(connected, [&](std::string_view id) {
        return std::any_of(reading.configurations.begin(), reading.configurations.end(),
                           [&](const VPNConfiguration& configuration) {
                               return configuration.status == VPNStatus::connected &&
                                      configuration.id == id;
                           });
    });
}

std::optional<std::string> ToolBackend::readEach(
    const std::function<void(const VPNConfiguration&)>& take) {
    const ToolRun run = SCUtil::run(tool_, {"--nc", "list"});
    if (run.failure) return run.failure;
    // One configuration is filled in and handed on at a time, in the place of the last.
    VPNConfiguration configuration;
    std::optional<TimePoint> now;
    std::vector<std::string_view> connected;
    bool listed = false;
    VPNList::Entries entries(run.output);
    while (const auto entry = entries.next()) {
        listed = true;
        fill(configuration, *entry, now);
        if (configuration.status == VPNStatus::connected) connected.push_back(entry->id);
        take(configuration);
    }
    // As for a whole reading: a complaint with nothing listed is no empty list.
    if (!listed && run.complaint) return run.complaint;
    std::sort(connected.begin(), connected.end());
    keepDetailsOf(connected.size(), [&](std::string_view id) {
        return std::binary_search(connected.begin(), connected.end(), id);
    });
    return std::nullopt;
}

void ToolBackend::fill(VPNConfiguration& configuration, const VPNList::Entry& entry,
                       std::optional<TimePoint>& now) {
    // Now is read once a list, and only when a request's age or a connection's start needs
    // it: a list of many configurations is read without looking at the clock for each.
    const auto currentTime = [&] {
        if (!now) now = clock_.now();
        return *now;
    };
    configuration.id.assign(entry.id);
    configuration.name.assign(entry.name);
    configuration.kind.clear();
    configuration.status = entry.status;
    if (!requests_.empty()) {
        configuration.status =
            believed(configuration.id, configuration.name, configuration.status, currentTime());
    }
    configuration.failure.reset();
    if (!failures_.empty()) {
        if (const auto failed = failures_.find(configuration.id); failed != failures_.end()) {
            configuration.failure = failed->second;
        }
    }
    if (configuration.status == VPNStatus::connected) {
        addDetails(configuration, currentTime());
    } else {
        configuration.address.reset();
        configuration.connectedSince.reset();
    }
}

void ToolBackend::keepDetailsOf(std::size_t connected,
                                const std::function<bool(std::string_view)>& wasConnected) {
    if (details_.size() <= connected) return;
    std::erase_if(details_, [&](const auto& entry) { return !wasConnected(entry.first); });
}

VPNStatus ToolBackend::believed(const std::string& id, const std::string& name, VPNStatus read,
                                TimePoint now) {
    const auto request = requests_.find(id);
    if (request == requests_.end()) return read;
    const VPNStatus target = request->second.target;
    const bool fresh = now - request->second.at < requestLifetime;
    if (target == read) {
        requests_.erase(request);
        return read;
    }
    if (target == VPNStatus::disconnected && isUpOrComingUp(read)) {
        if (fresh) return VPNStatus::disconnecting;
        // Past the window the tool's word holds: a VPN that ignored the stop shows as it is.
        requests_.erase(request);
        return read;
    }
    if (target == VPNStatus::connected &&
        (read == VPNStatus::disconnected || read == VPNStatus::invalid)) {
        if (fresh) return VPNStatus::connecting;
        requests_.erase(request);
        failures_[id] = translator_.translate(
            // TRANSLATORS: %1 is the VPN's name.
            "the tool reported %1 as disconnected after the start", {name});
        return read;
    }
    // Going down after a start: someone stopped it meanwhile, and the start is over.
    if (target == VPNStatus::connected && read == VPNStatus::disconnecting)
        requests_.erase(request);
    // Under way (connecting after a start, disconnecting after a stop): the tool reports it.
    return read;
}

void ToolBackend::addDetails(VPNConfiguration& configuration, TimePoint now) {
    auto known = details_.find(configuration.id);
    if (known == details_.end() || !known->second.address) {
        const ToolRun run = SCUtil::run(tool_, {"--nc", "status", configuration.id});
        Details read;
        read.address = VPNList::parseAddress(run.output);
        if (const auto connectTime = VPNList::parseConnectTime(run.output)) {
            // The tool counts on the uptime clock; the difference to its now is the
            // connection's age, whatever the wall clock did meanwhile.
            read.connectedSince = now + Seconds(*connectTime - clock_.uptime());
        } else if (known != details_.end()) {
            read.connectedSince = known->second.connectedSince;
        } else {
            // A connection whose start the tool does not give counts from when it was seen up.
            read.connectedSince = now;
        }
        known = details_.insert_or_assign(configuration.id, std::move(read)).first;
    }
    configuration.address = known->second.address;
    configuration.connectedSince = known->second.connectedSince;
}

SwitchOutcome ToolBackend::start(const std::string& id) {
    failures_.erase(id);
    if (!starter_.start(id)) {
        requests_.erase(id);
        std::string why = translator_.translate("the system refused to start the connection");
        failures_[id] = why;
        return SwitchOutcome::refused(std::move(why));
    }
    requests_.insert_or_assign(id, Request{VPNStatus::connected, clock_.now()});
    return SwitchOutcome::acceptedOutcome();
}

SwitchOutcome ToolBackend::stop(const std::string& id) {
    failures_.erase(id);
    // The tool's answer to a stop is not looked at: the next list tells how it went. Only a
    // tool that could not be run at all refuses.
    const ToolRun run = SCUtil::run(tool_, {"--nc", "stop", id});
    if (run.failure) {
        failures_[id] = *run.failure;
        return SwitchOutcome::refused(*run.failure);
    }
    requests_.insert_or_assign(id, Request{VPNStatus::disconnected, clock_.now()});
    details_.erase(id);
    return SwitchOutcome::acceptedOutcome();
}

void ToolBackend::waitForChange(Seconds atMost) {
    clock_.sleep(atMost);
}

}  // namespace keelbar
