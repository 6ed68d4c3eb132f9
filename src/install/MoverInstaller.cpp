/*
 * Passes each call to the `Mover` function of the same name, with the held platform or its system.
 */
#include "install/MoverInstaller.h"

#include "install/Mover.h"

namespace keelbar {

bool MoverInstaller::isInstalled() {
    return Mover::isInstalled(platform_.system);
}

void MoverInstaller::ejectDiskImageIfAsked() {
    Mover::ejectDiskImageIfAsked(platform_);
}

void MoverInstaller::askToMove() {
    Mover::askToMove(platform_);
}

}  // namespace keelbar
