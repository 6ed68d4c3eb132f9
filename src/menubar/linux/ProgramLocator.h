#pragma once
// Finds where the running program is, from its arguments, its environment and the
// filesystem: the path it was started by and the file that PATH finds under its name.

#include <string>
#include <string_view>

#include "menubar/linux/AutostartProgram.h"

namespace keelbar {

// `argv0` is the program's first argument, `running` the running executable (symlinks
// resolved), `pathVariable` the value of PATH (null when unset), `name` the name the program
// is installed under.
ProgramLocation locateProgram(const char* argv0, const std::string& running,
                              const char* pathVariable, std::string_view name);

// The same for this process: its first argument from /proc/self/cmdline, and its PATH.
ProgramLocation locateRunningProgram(const std::string& running, std::string_view name);

// The build tree's folder of executables, symlinks resolved, when `running` is in one: the
// build tree holds a marker at `markerFromBinDir`, relative to that folder, which no
// installation has. Empty otherwise.
std::string buildTreeBinDir(const std::string& running, std::string_view markerFromBinDir);

}  // namespace keelbar
