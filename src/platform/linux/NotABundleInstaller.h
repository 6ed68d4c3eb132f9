#pragma once
// Self-installation on a host whose programs are not application bundles: wherever the
// program runs from counts as installed, so there is no disk image to eject and no move to
// offer.

#include "Installer.h"

namespace keelbar {

class NotABundleInstaller : public Installer {
  public:
    bool isInstalled() override { return true; }
    void ejectDiskImageIfAsked() override {}
    void askToMove() override {}
};

}  // namespace keelbar
