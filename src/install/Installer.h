#pragma once
// The launch's view of self-installation: whether the program runs from its install location,
// the eject a relaunched copy may have been asked for, and the offer to move.

namespace keelbar {

class Installer {
  public:
    virtual ~Installer() = default;
    virtual bool isInstalled() = 0;
    virtual void ejectDiskImageIfAsked() = 0;
    virtual void askToMove() = 0;
};

}  // namespace keelbar
