#pragma once
// Finds installed programs and starts them detached from this process.

#include <string>

#include "menubar/core/ProgramInvocation.h"

namespace keelbar {

class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;
    virtual bool isInstalled(const std::string& program) = 0;
    // False when the program could not be started.
    virtual bool startDetached(const ProgramInvocation& invocation) = 0;
};

}  // namespace keelbar
