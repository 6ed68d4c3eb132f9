#pragma once
// This process's host paths on Linux: the executable from /proc/self/exe, the folders from
// the environment, the home folder from the password database when HOME is not set, and the
// private folder chosen on what lstat tells of the runtime folder (the state folder, when
// chosen, is made if missing).

#include "main/HostPaths.h"

namespace keelbar {

HostPaths currentHostPaths();

}  // namespace keelbar
