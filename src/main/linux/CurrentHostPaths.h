#pragma once
// This process's host paths on Linux: the executable from /proc/self/exe, the folders from
// the environment, the home folder from the password database when HOME is not set.

#include "main/HostPaths.h"

namespace keelbar {

HostPaths currentHostPaths();

}  // namespace keelbar
