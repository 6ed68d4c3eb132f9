#include "menubar/linux/ProcessProgram.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "model/posix/ReadAtMost.h"

namespace keelbar {

namespace {

// Enough for any program's path; what is past it is the arguments.
constexpr std::size_t kProgramBytes = 4096;

std::string readStart(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    std::string text(kProgramBytes, '\0');
    text.resize(readAtMost(fd, text.data(), text.size()));
    ::close(fd);
    return text;
}

}  // namespace

std::string programOfProcess(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    // The command line's arguments end with NULs; the first is the program.
    std::string program = readStart(folder + "/cmdline");
    program.resize(std::strlen(program.c_str()));
    if (!program.empty()) return program;
    // Kernel threads and zombies have no command line; comm ends with a newline.
    program = readStart(folder + "/comm");
    if (!program.empty() && program.back() == '\n') program.pop_back();
    return program;
}

}  // namespace keelbar
