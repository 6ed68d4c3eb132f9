#include "model/posix/FlockSwitchLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/FolderTrust.h"
#include "model/posix/LockHolder.h"
#include "model/posix/PrivateFolder.h"

namespace keelbar {

namespace {

namespace fs = std::filesystem;

// Whether the file or folder is this user's: what the lock is made from must be.
bool ownedByUser(const struct stat& status) {
    return status.st_uid == ::geteuid();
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
            "the switch lock has no folder: XDG_RUNTIME_DIR cannot be used and no home folder "
            "is known");
    }
    const fs::path path = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    const PrivateFolder folder(path);
    if (std::optional<std::string> problem = checkFolder(folder, path)) return problem;
    // Relative to the folder checked, so that the file is in that folder even if its path
    // has changed since; never through a link, and no waiting for the other end of a FIFO.
    const int fd =
        ::openat(folder.fd(), file_.filename().c_str(),
                 O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    const int error = errno;
    const std::string name = file_.string();
    if (fd < 0 && error == ELOOP) {
        return translator_.translate(
            // TRANSLATORS: %1 is the lock file's path.
            "the switch lock %1 is a symbolic link, not a file of your own", {name});
    }
    struct stat status {};
    std::optional<std::string> problem;
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        translator_.prepareSystemTexts();
        problem = translator_.translate(
            // TRANSLATORS: %1 is the lock file's path, %2 the system's reason.
            "the switch lock %1 cannot be opened: %2",
            {name, std::strerror(fd < 0 ? error : errno)});
    } else if (!S_ISREG(status.st_mode)) {
        problem = translator_.translate(
            // TRANSLATORS: %1 is the lock file's path.
            "the switch lock %1 is not a regular file", {name});
    } else if (!ownedByUser(status)) {
        problem = translator_.translate(
            // TRANSLATORS: %1 is the lock file's path.
            "the switch lock %1 belongs to another user", {name});
    }
    if (problem) {
        if (fd >= 0) ::close(fd);
        return problem;
    }
    fd_ = fd;
    return std::nullopt;
}

std::optional<std::string> FlockSwitchLock::checkFolder(const PrivateFolder& folder,
                                                        const fs::path& path) const {
    const std::string name = path.string();
    // The system's reasons below are in the user's language too.
    if (folder.failure() != PrivateFolder::Failure::none) translator_.prepareSystemTexts();
    switch (folder.failure()) {
        case PrivateFolder::Failure::none:
            return std::nullopt;
        case PrivateFolder::Failure::cannotMake:
            return translator_.translate(
                // TRANSLATORS: %1 is a folder's path, %2 the system's reason.
                "the switch lock's folder %1 cannot be made: %2",
                {name, std::strerror(folder.error())});
        case PrivateFolder::Failure::cannotOpen:
            return translator_.translate(
                // TRANSLATORS: %1 is a folder's path, %2 the system's reason.
                "the switch lock's folder %1 cannot be opened: %2",
                {name, std::strerror(folder.error())});
        case PrivateFolder::Failure::symbolicLink:
            return translator_.translate(
                // TRANSLATORS: %1 is a folder's path.
                "the switch lock's folder %1 is a symbolic link, not a folder of your own", {name});
        case PrivateFolder::Failure::notAFolder:
            return translator_.translate(
                // TRANSLATORS: %1 is a path that should be a folder.
                "the switch lock's folder %1 is not a folder", {name});
        case PrivateFolder::Failure::foreignOwner:
            return translator_.translate(
                // TRANSLATORS: %1 is a folder's path.
                "the switch lock's folder %1 belongs to another user", {name});
        case PrivateFolder::Failure::openToOthers:
            return translator_.translate(
                // TRANSLATORS: %1 is a folder's path, %2 its permissions in octal, such as 0755;
                // it must be 0700.
                "the switch lock's folder %1 is open to other users (mode %2)",
                {name, octalMode(folder.mode())});
    }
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
