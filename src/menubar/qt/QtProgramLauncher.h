#pragma once
// Finds programs on the PATH and starts them detached, with their arguments passed as they
// are (no shell).

#include "menubar/core/DesktopServices.h"

namespace keelbar {

class QtProgramLauncher : public ProgramLauncher {
  public:
    bool isInstalled(const std::string& program) override;
    bool startDetached(const ProgramInvocation& invocation) override;
};

}  // namespace keelbar
