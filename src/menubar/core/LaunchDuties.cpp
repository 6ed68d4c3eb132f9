/*
 * Without an installation only the move is offered; otherwise ejecting is always set, and each
 * flag suppresses its own first-run duty.
 */
#include "menubar/core/LaunchDuties.h"

namespace keelbar {

LaunchDuties launchDuties(bool isInstalled, bool didSetUpLoginItem, bool welcomed) {
    if (!isInstalled) return {.offerMove = true};
    return {.ejectDiskImage = true,
            .registerLoginItem = !didSetUpLoginItem,
            .scheduleWelcome = !welcomed};
}

}  // namespace keelbar
