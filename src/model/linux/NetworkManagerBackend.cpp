/*
 * Gives callers a blocking or immediate view of NetworkManager, while a worker object does the bus
 * traffic. Readings come from the shared cache that the worker fills; switches are checked against
 * that cache and then posted to the inbox. In synchronous mode the caller also waits for the
 * worker's reply through a promise carried by the request; otherwise the outcome shows up later in
 * the cache.
 */
#include "model/linux/NetworkManagerBackend.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "model/linux/NMBusWorker.h"
#include "model/linux/NMSecretRequest.h"

namespace keelbar {

NetworkManagerBackend::Options NetworkManagerBackend::defaults(Seconds firstReadWait,
                                                               std::filesystem::path connectTimes) {
    return {systemBusAddress(std::getenv("DBUS_SYSTEM_BUS_ADDRESS")), std::move(connectTimes),
            firstReadWait,
            [] { return std::chrono::time_point_cast<Seconds>(std::chrono::system_clock::now()); }};
}

std::string NetworkManagerBackend::systemBusAddress(const char* fromEnvironment) {
    // An empty variable counts as unset, so both lead to the standard socket path.
    return fromEnvironment != nullptr && *fromEnvironment != '\0'
               ? fromEnvironment
               : "unix:path=/run/dbus/system_bus_socket";
}

NetworkManagerBackend::NetworkManagerBackend(Options options, const Translator& translator,
                                             DebugLog& log)
    : firstReadWait_(options.firstReadWait),
      synchronous_(options.synchronous),
      callTimeout_(options.callTimeout),
      switchTimeout_(options.switchTimeout),
      translator_(translator),
      cache_(translator) {
    // Has to run before the worker's settings are built, because they move the path out of the
    // options. With an empty path connectTimes_ stays unset and addSharedConnectTimes() does
    // nothing.
    if (!options.connectTimes.empty()) connectTimes_.emplace(options.connectTimes);
    worker_ = std::make_unique<NMBusWorker>(
        NMBusWorker::Settings{std::move(options.busAddress),
                              options.callTimeout,
                              options.switchTimeout,
                              options.retryInterval,
                              std::move(options.now),
                              std::move(options.connectTimes),
                              options.synchronous ? Seconds{} : options.probeInterval,
                              options.probeTimeout,
                              {options.prompt, options.post,
                               NMSecretRequest::agentIdentifier(options.agentIdentifier)}},
        cache_, inbox_, translator, log);
}

NetworkManagerBackend::~NetworkManagerBackend() = default;

void NetworkManagerBackend::awaitFirstLoad() {
    // The exchange lets just the first caller wait. Later calls go straight on, even if the cache
    // had not settled within firstReadWait_ or the first caller is still waiting.
    if (!waited_.exchange(true)) cache_.waitUntilSettled(firstReadWait_);
}

// In synchronous mode a sync request goes through the inbox first, so the reading includes what
// NetworkManager said before it. Its result is ignored: on a timeout the last known state is
// returned.
void NetworkManagerBackend::readInto(VPNReading& reading) {
    awaitFirstLoad();
    // A NetworkManager that does not answer leaves the cache as last known.
    if (synchronous_) ask({NMSwitchRequest::Kind::sync, {}, {}}, callTimeout_ + Seconds(0.5));
    reading = cache_.reading();
    addSharedConnectTimes(reading);
}

// The outer optional is empty when no answer came in time or the request was dropped. Otherwise
// the inner one is empty for success or holds the reason for failure.
std::optional<std::optional<std::string>> NetworkManagerBackend::ask(NMSwitchRequest request,
                                                                     Seconds atMost) {
    request.answer = std::make_shared<NMAnswer>();
    // The future is taken before the request is moved away. Moving also leaves no reference to the
    // promise here, so when the worker's side lets go of it unanswered, the wait ends at once with
    // a broken promise instead of running to the timeout.
    auto answer = request.answer->get_future();
    inbox_.post(std::move(request));
    if (answer.wait_for(atMost) != std::future_status::ready) return std::nullopt;
    try {
        return answer.get();
    } catch (const std::future_error&) {
        // The worker dropped the request with its bus: nothing more is known.
        return std::nullopt;
    }
}

// Fills in the start time for connections that are up but have none in the reading. The lookup
// result is kept per active path, so repeated readings of the same connection do not search the
// store again, while a reconnection under a new path does.
void NetworkManagerBackend::addSharedConnectTimes(VPNReading& reading) {
    if (!connectTimes_) return;
    std::vector<std::string> seen;
    for (VPNConfiguration& configuration : reading.configurations) {
        if (configuration.status != VPNStatus::connected || configuration.connectedSince) continue;
        // The cache is locked anew for this lookup, so the connection may have ended since the
        // reading was taken; it is then skipped.
        const auto connected =
            cache_.read([&](const NMCache& cache) { return cache.connected(configuration.id); });
        if (!connected) continue;
        seen.push_back(connected->activePath);
        auto known = sharedConnectTimes_.find(connected->activePath);
        if (known == sharedConnectTimes_.end()) {
            known = sharedConnectTimes_
                        .emplace(connected->activePath,
                                 connectTimes_->find(connected->activePath, configuration.id))
                        .first;
        }
        configuration.connectedSince = known->second;
    }
    // Those of connections no longer up are let go.
    std::erase_if(sharedConnectTimes_, [&](const auto& entry) {
        return std::find(seen.begin(), seen.end(), entry.first) == seen.end();
    });
}

SwitchOutcome NetworkManagerBackend::start(const std::string& id) {
    return request({NMSwitchRequest::Kind::start, id, {}});
}

SwitchOutcome NetworkManagerBackend::stop(const std::string& id) {
    return request({NMSwitchRequest::Kind::stop, id, {}});
}

// Checks and marks the switch under one cache lock, so the profile cannot vanish between the two.
// A refused request returns before switchRequested() and never reaches the worker.
SwitchOutcome NetworkManagerBackend::request(NMSwitchRequest request) {
    awaitFirstLoad();
    const auto refusal = cache_.change([&](NMCache& cache) -> std::optional<std::string> {
        if (const auto why = cache.unreachable()) return why;
        if (!cache.listedProfile(request.uuid)) {
            return translator_.translate("no VPN configuration with this identifier");
        }
        // Recorded before the request is posted, so the worker cannot act on a switch the cache
        // has not yet heard of.
        cache.switchRequested(request.uuid, request.kind == NMSwitchRequest::Kind::start
                                                ? VPNStatus::connected
                                                : VPNStatus::disconnected);
        return std::nullopt;
    });
    if (refusal) return SwitchOutcome::refused(*refusal);
    // Without synchronous mode the caller learns only that the request was queued.
    if (!synchronous_) {
        inbox_.post(std::move(request));
        return SwitchOutcome::acceptedOutcome();
    }
    // One that takes longer is told later, through the configuration's failure.
    const auto answer = ask(std::move(request), switchTimeout_ + Seconds(0.5));
    // With a switchTimeout_ of 30 s, for example, silence for 30.5 s gives accepted, a reason text
    // gives refused, and an answer without text gives confirmed.
    if (!answer) return SwitchOutcome::acceptedOutcome();
    if (*answer) return SwitchOutcome::refused(**answer);
    return SwitchOutcome::confirmedOutcome();
}

// The reading taken in readInto() marks changes as seen, so one that arrives between that reading
// and this call ends the wait at once.
void NetworkManagerBackend::waitForChange(Seconds atMost) {
    cache_.waitForChange(atMost);
}

void NetworkManagerBackend::setChangeHandler(std::function<void()> changed) {
    cache_.setChangeHandler(std::move(changed));
}

}  // namespace keelbar
