#pragma once
// The name of the program a process runs, as the kernel tells it: the first word of its
// command line, else the short name the kernel keeps. It tells which host calls the item.

#include <sys/types.h>

#include <string>

namespace keelbar {

// The program of process `pid` (a path or a bare name, as it was started); empty when the
// process is gone or its files cannot be read.
std::string programOfProcess(pid_t pid);

}  // namespace keelbar
