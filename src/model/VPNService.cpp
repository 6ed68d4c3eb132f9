/*
 * Holds what one VPN shows between a switch and the back end's next reading. connect() and
 * disconnect() set the expected status first, then ask the back end, and set it back when the
 * switch is refused; apply() later overwrites it with what was read. A refusal is also kept in
 * refusal_, so that a reading which gives no reason does not wipe it from view.
 */
#include "model/VPNService.h"

#include "model/ShownStatus.h"

namespace keelbar {

VPNService::VPNService(ServiceContext context, std::string id, std::string initialName)
    : name(std::move(initialName)), context_(context), id_(std::move(id)) {}

bool VPNService::isActive() const {
    return isUpOrComingUp(status) || isWaiting;
}

bool VPNService::isBusy() const {
    return status == VPNStatus::connecting || status == VPNStatus::disconnecting || isWaiting;
}

std::string VPNService::statusText(const Translator& translator) const {
    return ShownStatus{status, isWaiting, lastAttemptFailed, connectedSince}.text(translator,
                                                                                  context_.clock);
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
        // A refused start leaves a connection that was up as it was; from any other status,
        // `invalid` included, it ends as `disconnected`.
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
    // Undoes the `connecting` of a start that was not asked; after a refused stop the status
    // stays.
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
    // The reading's own reason goes first; without one, the kept refusal stays shown until the
    // next switch clears it.
    const std::optional<std::string>& failed = read.failure ? read.failure : refusal_;
    if (failure != failed) failure = failed;
    lastAttemptFailed = isFailedStart(failure.has_value(), status);
}

void VPNService::forget() {
    status = VPNStatus::invalid;
    address.reset();
    connectedSince.reset();
    isWaiting = false;
}

}  // namespace keelbar
