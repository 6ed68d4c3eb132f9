#pragma once
// Runs the self-installation's tools, with POSIX calls.

#include <string>
#include <vector>

namespace keelbar::MoverTools {

// Starts the tool at `path` with `arguments`, sharing our standard streams and environment,
// and waits for it: its exit status, the signal that ended it, or -1 when it cannot start.
int run(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace keelbar::MoverTools
