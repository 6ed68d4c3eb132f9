#pragma once
// The self-installation as it is for a program already in its install location: nothing to
// eject, nothing to offer.

#include "install/Installer.h"

namespace keelbar::bench {

class InstalledInstaller : public Installer {
  public:
    bool isInstalled() override { return true; }
    void ejectDiskImageIfAsked() override {}
    void askToMove() override {}
};

}  // namespace keelbar::bench
