#pragma once
// The launch's self-installation seam answered by `Mover` over the given platform.

#include "install/Installer.h"
#include "install/MoverPlatform.h"

namespace keelbar {

class MoverInstaller : public Installer {
  public:
    // All must outlive the installer and the background eject it may start.
    explicit MoverInstaller(MoverPlatform platform) : platform_(platform) {}

    bool isInstalled() override;
    void ejectDiskImageIfAsked() override;
    void askToMove() override;

  private:
    MoverPlatform platform_;
};

}  // namespace keelbar
