/*
 * Holds an exclusive flock between lock() and unlock(), opening the file at the first lock() and
 * keeping the descriptor until destruction.
 */
#include "model/posix/FlockSwitchLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace keelbar {

FlockSwitchLock::FlockSwitchLock(std::filesystem::path file) : file_(std::move(file)) {}

FlockSwitchLock::~FlockSwitchLock() {
    if (fd_ >= 0) ::close(fd_);
}

void FlockSwitchLock::lock() {
    if (file_.empty()) return;
    // A failed open leaves fd_ at -1, so the next lock() tries again.
    if (fd_ < 0) {
        std::error_code ignored;
        std::filesystem::create_directories(file_.parent_path(), ignored);
        ::chmod(file_.parent_path().c_str(), 0700);
        // Never through a link: the lock must be the user's own file.
        fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
    }
    // A signal can interrupt the blocking wait with EINTR, which calls for another try.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

void FlockSwitchLock::unlock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

}  // namespace keelbar
