#pragma once
// The launch's self-installation seam, answered by `Mover` over the given platform.

#include "install/MoverPlatform.h"
#include "menubar/core/DesktopServices.h"

namespace keelbar {

class MoverInstaller : public Installer {
  public:
    // All must outlive the installer and the background eject it may start.
    MoverInstaller(MoverSystem& system, MoverDesktop& desktop, Clock& clock);

    bool isInstalled() override;
    void ejectDiskImageIfAsked() override;
    void askToMove() override;

  private:
    MoverPlatform platform_;
};

}  // namespace keelbar
