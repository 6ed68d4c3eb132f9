#pragma once
// The running program and its other instances on Linux, read from /proc: an instance is a
// process whose executable is the same file as ours.

#include <string>
#include <vector>

namespace keelbar::MoverProcesses {

std::vector<std::string> arguments();
std::vector<int> otherInstances();
// Asks the process to end (SIGTERM).
void askToQuit(int processID);

}  // namespace keelbar::MoverProcesses
