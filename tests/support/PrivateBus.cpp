/*
 * Runs a dbus-daemon for a test. The constructor writes its configuration into the folder, forks
 * it and blocks until it has printed its address on a pipe; the destructor ends and reaps it. A
 * failed fork or exec throws nothing and leaves the address empty.
 */
#include "tests/support/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace keelbar::testing {

namespace {

// The daemon prints its address once it listens; it gets ten seconds for that.
std::string readAddress(int fd) {
    std::string text;
    char buffer[256];
    // The address may arrive in pieces, so this reads up to a newline, and the ten seconds start
    // afresh with each piece. End of file, as when the daemon could not be executed, gives an
    // empty address at once.
    while (text.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10'000) <= 0) return {};
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return {};
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

}  // namespace

bool PrivateBus::available() {
    return std::system("command -v dbus-daemon >/dev/null 2>&1") == 0;
}

std::string PrivateBus::addressIn(const std::filesystem::path& folder) {
    return "unix:path=" + (folder / "bus").string();
}

PrivateBus::PrivateBus(const std::filesystem::path& folder,
                       std::optional<int> matchRulesPerConnection) {
    const std::filesystem::path config = folder / "bus.conf";
    std::ofstream file(config);
    file << "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>"
         << addressIn(folder)
         << "</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "  <policy context=\"default\">\n"
            "    <allow user=\"*\"/>\n"
            "    <allow own=\"*\"/>\n"
            "    <allow send_destination=\"*\"/>\n"
            "    <allow receive_sender=\"*\"/>\n"
            "  </policy>\n";
    if (matchRulesPerConnection) {
        file << "  <limit name=\"max_match_rules_per_connection\">" << *matchRulesPerConnection
             << "</limit>\n";
    }
    file << "</busconfig>\n";
    // Flushes the configuration, so that the daemon finds it whole.
    file.close();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    const std::string configArgument = "--config-file=" + config.string();
    // Names the pipe's write end by its number, which the child keeps across the fork.
    const std::string printArgument = "--print-address=" + std::to_string(pipeFds[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
        // Also a test that crashes takes its bus with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::fcntl(pipeFds[1], F_SETFD, 0);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execlp("dbus-daemon", "dbus-daemon", "--nofork", configArgument.c_str(),
                 printArgument.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent's own write end has to be closed by now, or a daemon that dies would never bring
    // end of file.
    address_ = readAddress(pipeFds[0]);
    ::close(pipeFds[0]);
}

PrivateBus::~PrivateBus() {
    // After a failed fork pid_ is -1, and kill() with -1 would signal every process it may.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace keelbar::testing
