#include "model/VPNService.h"

#include <cinttypes>
#include <cstdio>

namespace keelbar {

namespace {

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
    return isUpOrComingUp(status) || isWaiting;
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

void VPNService::connect() {
    isWaiting = false;
    lastAttemptFailed = false;
    failure.reset();
    refusal_.reset();
    const VPNStatus before = status;
    status = VPNStatus::connecting;
    SwitchOutcome outcome = context_.backend.start(id_);
    if (!outcome.accepted()) {
        status = before == VPNStatus::connected ? before : VPNStatus::disconnected;
        lastAttemptFailed = true;
        failure = outcome.refusal;
        refusal_ = std::move(outcome.refusal);
    }
}

SwitchOutcome VPNService::disconnect() {
    isWaiting = false;
    failure.reset();
    refusal_.reset();
    const VPNStatus before = status;
    if (status != VPNStatus::disconnected) status = VPNStatus::disconnecting;
    SwitchOutcome outcome = context_.backend.stop(id_);
    if (!outcome.accepted()) {
        // Nothing is on its way: the connection stays as it was.
        status = before;
        failure = outcome.refusal;
        refusal_ = outcome.refusal;
        return outcome;
    }
    // An address and a connect time belong to a connection that is up.
    address.reset();
    connectedSince.reset();
    return outcome;
}

void VPNService::refuse(bool wasStart, std::string why) {
    isWaiting = false;
    if (status == VPNStatus::connecting && wasStart) status = VPNStatus::disconnected;
    failure = why;
    refusal_ = std::move(why);
    lastAttemptFailed = wasStart;
}

void VPNService::apply(const VPNConfiguration& read) {
    status = read.status;
    if (kind != read.kind) kind = read.kind;
    if (address != read.address) address = read.address;
    connectedSince = read.connectedSince;
    const std::optional<std::string>& failed = read.failure ? read.failure : refusal_;
    if (failure != failed) failure = failed;
    // A failure of a configuration that is not up is a start that did not take; one that is
    // up was a stop refused.
    lastAttemptFailed =
        failure && (status == VPNStatus::disconnected || status == VPNStatus::invalid);
}

void VPNService::forget() {
    status = VPNStatus::invalid;
    address.reset();
    connectedSince.reset();
    isWaiting = false;
}

}  // namespace keelbar
