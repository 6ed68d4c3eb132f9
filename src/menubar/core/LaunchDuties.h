#pragma once
// What the launch does once monitoring runs: on an installed program the eject a relaunch
// asked for and the first-run duties not yet done, elsewhere the offer to move.

namespace keelbar {

struct LaunchDuties {
    bool ejectDiskImage = false;
    bool registerLoginItem = false;
    bool scheduleWelcome = false;
    bool offerMove = false;

    bool operator==(const LaunchDuties&) const = default;
};

LaunchDuties launchDuties(bool isInstalled, bool didSetUpLoginItem, bool welcomed);

}  // namespace keelbar
