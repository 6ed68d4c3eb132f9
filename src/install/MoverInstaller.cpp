#include "install/MoverInstaller.h"

#include "install/Mover.h"

namespace keelbar {

MoverInstaller::MoverInstaller(MoverSystem& system, MoverDesktop& desktop, Clock& clock)
    : platform_{system, desktop, clock} {}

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
