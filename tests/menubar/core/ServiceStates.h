/*
 * makeService builds a real VPNService and writes the chosen state straight into its fields, so a
 * test can set up any combination without going through a connection.
 */
#pragma once
// Services in a chosen state for the decision tests, built on the shared fake platform.

#include <memory>
#include <optional>
#include <string>

#include "model/VPNService.h"
#include "tests/support/FakePlatform.h"

namespace keelbar::testing {

struct ServiceState {
    // Not explicit, so a bare VPNStatus or a braced list converts to a state, and {} means
    // disconnected, not waiting and without an address.
    ServiceState(VPNStatus s = VPNStatus::disconnected, bool waiting = false,
                 std::optional<std::string> a = std::nullopt)
        : status(s), isWaiting(waiting), address(std::move(a)) {}

    VPNStatus status;
    bool isWaiting;
    std::optional<std::string> address;
};

inline std::shared_ptr<VPNService> makeService(FakePlatform& platform, const std::string& name,
                                               ServiceState state) {
    // The identifier ends in the length of the name, 6 for Office, so names of equal length share
    // one.
    auto service = std::make_shared<VPNService>(
        platform.services(), "00000000-0000-0000-0000-0000000000" + std::to_string(name.size()),
        name);
    service->status = state.status;
    service->isWaiting = state.isWaiting;
    service->address = state.address;
    return service;
}

}  // namespace keelbar::testing
