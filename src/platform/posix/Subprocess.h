#pragma once
// Runs a program as a child process with posix_spawn and waits for it: exactly the given
// arguments, standard input inherited, standard error to /dev/null, standard output read
// through a close-on-exec pipe to end of file (or to /dev/null when not wanted).

#include <string>
#include <vector>

namespace keelbar::Subprocess {

struct Result {
    bool started = false;
    int exitStatus = -1;  // the exit code, or -1 when the child did not exit normally
    std::string output;
};

Result run(const std::string& path, const std::vector<std::string>& arguments, bool captureOutput);

}  // namespace keelbar::Subprocess
