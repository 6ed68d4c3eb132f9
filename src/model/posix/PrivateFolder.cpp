/*
 * Opens a folder, making it first when it is missing, and keeps the descriptor only if owner and
 * mode pass folderFault. The constructor does all of this and reports a failed step through fail()
 * instead of throwing, so callers ask isOpen() before they use fd(). The object owns the
 * descriptor: moving hands it over, and the destructor closes it.
 */
#include "model/posix/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "model/FolderTrust.h"

namespace keelbar {

namespace {

int openFolder(const std::filesystem::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

PrivateFolder::PrivateFolder(const std::filesystem::path& folder) {
    int fd = openFolder(folder);
    int error = errno;
    if (fd < 0 && error == ENOENT) {
        // EEXIST means something took the name since the open above; it is opened and checked like
        // a folder that was there before.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            fail(Failure::cannotMake, errno);
            return;
        }
        fd = openFolder(folder);
        error = errno;
    }
    if (fd < 0) {
        // Opened without following it, a link or a file fails with ELOOP or ENOTDIR: which
        // it is, the path itself tells.
        struct stat status {};
        if (::lstat(folder.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            fail(Failure::symbolicLink);
        } else if (error == ENOTDIR && ::lstat(folder.c_str(), &status) == 0 &&
                   !S_ISDIR(status.st_mode)) {
            fail(Failure::notAFolder);
        } else {
            fail(Failure::cannotOpen, error);
        }
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = errno;
        ::close(fd);
        fail(Failure::cannotOpen, error);
        return;
    }
    // Drops the file-type bits and keeps the permissions with set-user-ID, set-group-ID and
    // sticky: 040755 becomes 0755.
    mode_ = status.st_mode & 07777;
    const std::optional<FolderFault> fault =
        folderFault({FolderFacts::Kind::folder, status.st_uid, mode_}, ::geteuid());
    if (fault) {
        ::close(fd);
        fail(*fault == FolderFault::foreignOwner ? Failure::foreignOwner : Failure::openToOthers);
        return;
    }
    // Set only here, after the checks, so an open descriptor implies a folder that passed them.
    fd_ = fd;
}

PrivateFolder::~PrivateFolder() {
    if (fd_ >= 0) ::close(fd_);
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      failure_(other.failure_),
      error_(other.error_),
      mode_(other.mode_) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        // The source is left with -1, so its destructor does not close the descriptor now held
        // here.
        fd_ = std::exchange(other.fd_, -1);
        failure_ = other.failure_;
        error_ = other.error_;
        mode_ = other.mode_;
    }
    return *this;
}

void PrivateFolder::fail(Failure failure, int error) {
    failure_ = failure;
    error_ = error;
}

}  // namespace keelbar
