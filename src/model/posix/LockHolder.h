#pragma once
// Who holds a lock file: the process the kernel's lock table (/proc/locks) names as holding a
// flock on it, and that process's command line made fit to show on a terminal. Where /proc is
// missing, nobody is found.

#include <sys/types.h>

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace keelbar {

// The first process that the lock table `locks` (in the format of /proc/locks) names as
// holding a flock, shared or exclusive, on the file `inode` of the file system `device`.
// Processes waiting for one, and POSIX or open-file-description locks, are not holders.
std::optional<pid_t> flockHolder(std::istream& locks, dev_t device, ino_t inode);

// The same, read from /proc/locks.
std::optional<pid_t> flockHolder(dev_t device, ino_t inode);

// A command line as /proc/PID/cmdline gives it (each argument ended by a NUL) as one line that
// a terminal shows as it is: the arguments joined by spaces; every control character, every
// invisible character that reorders or hides text and every ill-formed UTF-8 byte as "?"; cut
// after `limit` characters with "…". It is another process's text, so it is never trusted.
std::string printableCommandLine(std::string_view raw, std::size_t limit = 160);

// The command line of process `pid`, printable; empty when it cannot be read.
std::string commandLineOf(pid_t pid);

}  // namespace keelbar
