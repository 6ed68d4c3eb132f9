#pragma once
// This process's host paths on Linux: the executable from /proc/self/exe, the folders from
// the environment, the home folder from the password database when HOME is not set, and the
// private folder chosen on what lstat tells of the runtime folder.

#include "main/HostPaths.h"

namespace keelbar {

HostPaths currentHostPaths();

// Makes the folder the private folder is made in when it is missing (the state folder, mode
// 0700), before the locks or the socket are first used; the private folder itself is made and
// checked where it is used.
void makePrivateFolderParent(const HostPaths& paths);

}  // namespace keelbar
