#include "model/posix/FlockSwitchLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/posix/LockHolder.h"

namespace keelbar {

namespace {

namespace fs = std::filesystem;

// Whether the file or folder is this user's: what the lock is made from must be.
bool ownedByUser(const struct stat& status) {
    return status.st_uid == ::geteuid();
}

std::string octalMode(const struct stat& status) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return text;
}

}  // namespace

FlockSwitchLock::FlockSwitchLock(fs::path file, const Translator& translator, Clock& clock)
    : file_(std::move(file)), translator_(translator), clock_(clock) {}

FlockSwitchLock::~FlockSwitchLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> FlockSwitchLock::lock(Seconds atMost) {
    if (fd_ < 0) {
        if (std::optional<std::string> problem = open()) return problem;
    }
    const double deadline = clock_.uptime() + atMost.count();
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return std::nullopt;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) {
            translator_.prepareSystemTexts();
            return translator_.translate(
                // TRANSLATORS: %1 is the lock file's path, %2 the system's reason.
                "the switch lock %1 cannot be taken: %2", {file_.string(), std::strerror(error)});
        }
        const double left = deadline - clock_.uptime();
        if (!(left > 0)) return heldBySomeoneElse();
        clock_.sleep(Seconds(std::min(left, retryInterval.count())));
    }
}

void FlockSwitchLock::unlock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

std::optional<std::string> FlockSwitchLock::open() {
    if (file_.empty()) {
        return translator_.translate(
            // TRANSLATORS: XDG_RUNTIME_DIR is the name of an environment variable.
            "the switch lock has no folder: XDG_RUNTIME_DIR is not set to an absolute path");
    }
    const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    int folderFd = -1;
    if (std::optional<std::string> problem = checkFolder(folder, folderFd)) return problem;
    // Relative to the folder checked, so that the file is in that folder even if its path
    // has changed since; never through a link, and no waiting for the other end of a FIFO.
    const int fd =
        ::openat(folderFd, file_.filename().c_str(),
                 O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    const int error = errno;
    ::close(folderFd);
    const std::string path = file_.string();
    if (fd < 0 && error == ELOOP) {
        return translator_.translate(
            // TRANSLATORS: %1 is the lock file's path.
            "the switch lock %1 is a symbolic link, not a file of your own", {path});
    }
    struct stat status {};
    std::optional<std::string> problem;
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        translator_.prepareSystemTexts();
        problem = translator_.translate(
            // TRANSLATORS: %1 is the lock file's path, %2 the system's reason.
            "the switch lock %1 cannot be opened: %2",
            {path, std::strerror(fd < 0 ? error : errno)});
    } else if (!S_ISREG(status.st_mode)) {
        problem = translator_.translate(
            // TRANSLATORS: %1 is the lock file's path.
            "the switch lock %1 is not a regular file", {path});
    } else if (!ownedByUser(status)) {
        problem = translator_.translate(
            // TRANSLATORS: %1 is the lock file's path.
            "the switch lock %1 belongs to another user", {path});
    }
    if (problem) {
        if (fd >= 0) ::close(fd);
        return problem;
    }
    fd_ = fd;
    return std::nullopt;
}

std::optional<std::string> FlockSwitchLock::checkFolder(const fs::path& folder, int& folderFd) {
    const std::string path = folder.string();
    const auto unopened = [&](int error) {
        translator_.prepareSystemTexts();
        return translator_.translate(
            // TRANSLATORS: %1 is a folder's path, %2 the system's reason.
            "the switch lock's folder %1 cannot be opened: %2", {path, std::strerror(error)});
    };
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        if (errno != ENOENT) return unopened(errno);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            translator_.prepareSystemTexts();
            return translator_.translate(
                // TRANSLATORS: %1 is a folder's path, %2 the system's reason.
                "the switch lock's folder %1 cannot be made: %2", {path, std::strerror(errno)});
        }
        if (::lstat(folder.c_str(), &status) != 0) return unopened(errno);
    }
    if (S_ISLNK(status.st_mode)) {
        return translator_.translate(
            // TRANSLATORS: %1 is a folder's path.
            "the switch lock's folder %1 is a symbolic link, not a folder of your own", {path});
    }
    if (!S_ISDIR(status.st_mode)) {
        return translator_.translate(
            // TRANSLATORS: %1 is a path that should be a folder.
            "the switch lock's folder %1 is not a folder", {path});
    }
    // What was looked at may have been replaced since: the checks that count are on the
    // folder opened.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return unopened(errno);
    std::optional<std::string> problem;
    if (::fstat(fd, &status) != 0) {
        problem = unopened(errno);
    } else if (!ownedByUser(status)) {
        problem = translator_.translate(
            // TRANSLATORS: %1 is a folder's path.
            "the switch lock's folder %1 belongs to another user", {path});
    } else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem = translator_.translate(
            // TRANSLATORS: %1 is a folder's path, %2 its permissions in octal, such as 0777.
            "the switch lock's folder %1 can be written by other users (mode %2)",
            {path, octalMode(status)});
    }
    if (problem) {
        ::close(fd);
        return problem;
    }
    folderFd = fd;
    return std::nullopt;
}

std::string FlockSwitchLock::heldBySomeoneElse() const {
    struct stat status {};
    const std::optional<pid_t> holder =
        ::fstat(fd_, &status) == 0 ? flockHolder(status.st_dev, status.st_ino) : std::nullopt;
    if (!holder) {
        return translator_.translate(
            // TRANSLATORS: %1 is the lock file's path.
            "the switch lock %1 is held by another process", {file_.string()});
    }
    const std::string pid = std::to_string(*holder);
    const std::string command = commandLineOf(*holder);
    if (command.empty()) {
        return translator_.translate(
            // TRANSLATORS: %1 is a process number.
            "another process holds the switch lock: PID %1", {pid});
    }
    return translator_.translate(
        // TRANSLATORS: %1 is a process number, %2 that process's command line.
        "another process holds the switch lock: PID %1 (%2)", {pid, command});
}

}  // namespace keelbar
