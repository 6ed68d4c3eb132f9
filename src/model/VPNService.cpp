#include "model/VPNService.h"

#include <cinttypes>
#include <cstdio>

namespace keelbar {

namespace {

// What the program asked for is believed over the tool's reading for this long.
constexpr Seconds requestLifetime{3.0};

// Whole seconds from `since` to `now`, truncated; a start in the future counts as 0.
std::int64_t elapsedSeconds(TimePoint since, TimePoint now) {
    const double elapsed = (now - since).count();
    constexpr double largest = 9.0e18;
    if (!(elapsed > 0)) return 0;  // also NaN
    if (elapsed >= largest) return static_cast<std::int64_t>(largest);
    return static_cast<std::int64_t>(elapsed);
}

}  // namespace

VPNService::VPNService(ServiceContext context, std::string id, std::string initialName)
    : name(std::move(initialName)), context_(context), id_(std::move(id)) {}

bool VPNService::isActive() const {
    return status == VPNStatus::connected || status == VPNStatus::connecting || isWaiting;
}

bool VPNService::isBusy() const {
    return status == VPNStatus::connecting || status == VPNStatus::disconnecting || isWaiting;
}

std::string VPNService::statusText(const Translator& translator) const {
    if (isWaiting) return translator.translate("Switching…");
    switch (status) {
        case VPNStatus::connecting:
            return translator.translate("Connecting…");
        case VPNStatus::disconnecting:
            return translator.translate("Disconnecting…");
        case VPNStatus::disconnected:
            return lastAttemptFailed ? translator.translate("Couldn’t connect")
                                     : translator.translate("Not connected");
        case VPNStatus::invalid:
            return translator.translate("Unavailable");
        case VPNStatus::connected:
            break;
    }
    if (!connectedSince) return translator.translate("Connected");
    const std::int64_t elapsed = elapsedSeconds(*connectedSince, context_.clock.now());
    const auto hours = static_cast<long long>(elapsed / 3600);
    const auto minutes = static_cast<long long>((elapsed / 60) % 60);
    const auto seconds = static_cast<long long>(elapsed % 60);
    char time[64];
    if (elapsed < 3600) {
        std::snprintf(time, sizeof time, "%lld:%02lld", minutes, seconds);
    } else {
        std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", hours, minutes, seconds);
    }
    return translator.translate(
        // TRANSLATORS: %1 is how long it has been connected, as 0:42 or 1:02:03.
        "Connected · %1", {time});
}

std::optional<VPNStatus> VPNService::requestedTarget() const {
    if (!request_) return std::nullopt;
    return request_->target;
}

void VPNService::connect() {
    isWaiting = false;
    lastAttemptFailed = false;
    failure.reset();
    request_ = Request{VPNStatus::connected, context_.clock.now()};
    status = VPNStatus::connecting;
    SwitchOutcome outcome = context_.backend.start(id_);
    if (!outcome.accepted()) {
        request_.reset();
        status = VPNStatus::disconnected;
        lastAttemptFailed = true;
        failure = std::move(outcome.refusal);
    }
}

void VPNService::disconnect() {
    failure.reset();
    const VPNStatus before = status;
    request_ = Request{VPNStatus::disconnected, context_.clock.now()};
    if (status != VPNStatus::disconnected) status = VPNStatus::disconnecting;
    SwitchOutcome outcome = context_.backend.stop(id_);
    if (!outcome.accepted()) {
        // Nothing is on its way: the connection stays as it was.
        request_.reset();
        status = before;
        failure = std::move(outcome.refusal);
        return;
    }
    // An address and a connect time belong to a connection that is up.
    address.reset();
    connectedSince.reset();
}

void VPNService::apply(VPNStatus read, const std::optional<std::string>& failed) {
    // Now is taken once, and only where a request's age or a connection's start needs it:
    // a refresh of many configurations reads the clock for the few that have either.
    const bool needsNow = request_.has_value() || read == VPNStatus::connected;
    const TimePoint now = needsNow ? context_.clock.now() : TimePoint{};
    const VPNStatus before = status;

    VPNStatus shown = read;
    if (request_ && failed) {
        // The back end says for certain that the switch failed: no need to wait and see.
        if (request_->target == VPNStatus::connected) lastAttemptFailed = true;
        failure = failed;
        request_.reset();
    }
    if (request_) {
        const bool fresh = now - request_->at < requestLifetime;
        const VPNStatus target = request_->target;
        if (target == read) {
            request_.reset();
        } else if (target == VPNStatus::disconnected &&
                   (read == VPNStatus::connected || read == VPNStatus::connecting)) {
            if (fresh) {
                shown = VPNStatus::disconnecting;
            } else {
                request_.reset();
            }
        } else if (target == VPNStatus::connected &&
                   (read == VPNStatus::disconnected || read == VPNStatus::invalid)) {
            if (fresh) {
                shown = VPNStatus::connecting;
            } else {
                request_.reset();
                lastAttemptFailed = true;
            }
        }
    }

    if (shown != VPNStatus::connected) {
        address.reset();
        connectedSince.reset();
        status = shown;
        return;
    }
    if (before != VPNStatus::connected || !address) {
        const VPNDetails details = context_.backend.details(id_);
        address = details.address;
        if (details.connectedSince) {
            connectedSince = details.connectedSince;
        } else if (!connectedSince && !context_.backend.reportsChanges()) {
            connectedSince = now;
        }
    }
    status = VPNStatus::connected;
}

}  // namespace keelbar
