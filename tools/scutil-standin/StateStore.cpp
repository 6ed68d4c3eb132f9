/*
 * Loads and replaces one file of text under a lock that belongs to the StateStore object. A caller
 * takes the lock first, since that step also makes the folder that the temporary file of a write
 * needs, then reads, then writes. The lock lasts until the destructor closes its descriptor, so
 * the object must outlive the whole sequence. Neither reading nor writing checks that the lock is
 * held. Failures come back as text built from errno, not as exceptions.
 */
#include "tools/scutil-standin/StateStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keelbar::standin {

namespace {

constexpr off_t largestFile = 16 * 1024 * 1024;

// Reads errno, so it must be called before any other system call can overwrite the value.
std::string failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes each prefix in turn, parents first: "/a/b" tries "/a", then "/a/b". The search starts at 1
// to skip a leading slash. A failed mkdir is accepted when the prefix is already a folder, which
// also covers another run creating it in between.
std::optional<std::string> createFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        struct stat info {};
        if (::mkdir(prefix.c_str(), 0700) != 0 &&
            (::stat(prefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
            return failure("cannot create the folder", prefix);
        }
        if (slash == std::string::npos) return std::nullopt;
    }
}

std::string tooLarge(const std::string& path) {
    return path + ": larger than any state file (16 MiB)";
}

bool writeAll(int descriptor, std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        // A write may take only part of the text, so the loop goes on from `written`; a count of
        // zero is treated as failure because repeating it could spin forever.
        if (count <= 0) return false;
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

StateStore::StateStore(std::string path) : path_(std::move(path)) {}

StateStore::~StateStore() {
    if (lockDescriptor_ >= 0) ::close(lockDescriptor_);
}

std::optional<std::string> StateStore::lock() {
    if (auto problem = createFolders(folderOf(path_))) return problem;
    // The lock needs a file of its own: `write` renames a new file over the state file, so a lock
    // on the state file would stay with the replaced one and later runs would not see it.
    const std::string lockPath = path_ + ".lock";
    lockDescriptor_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockDescriptor_ < 0) return failure("cannot open the lock file", lockPath);
    while (::flock(lockDescriptor_, LOCK_EX) != 0) {
        if (errno != EINTR) return failure("cannot lock", lockPath);
    }
    return std::nullopt;
}

StateStore::Read StateStore::read() const {
    const int descriptor = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) return {std::nullopt, true, {}};
        return {std::nullopt, false, failure("cannot read", path_)};
    }
    std::string text;
    std::string problem;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        problem = failure("cannot read", path_);
    } else if (!S_ISREG(info.st_mode)) {
        problem = path_ + ": not a regular file";
    } else if (info.st_size > largestFile) {
        problem = tooLarge(path_);
    } else {
        // One byte more than the size, so that a file that grew is read to its end.
        text.resize(static_cast<std::size_t>(info.st_size) + 1);
    }
    std::size_t filled = 0;
    while (problem.empty()) {
        // The size is at least 1 here, so doubling always makes room, and `read` is never asked
        // for zero bytes, which would look like the end of the file.
        if (filled == text.size()) text.resize(text.size() * 2);
        const ssize_t count = ::read(descriptor, text.data() + filled, text.size() - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) problem = failure("cannot read", path_);
        if (count <= 0) break;
        filled += static_cast<std::size_t>(count);
        // The size from fstat may be out of date by now, so the limit is checked again on the
        // bytes actually read.
        if (filled > static_cast<std::size_t>(largestFile)) problem = tooLarge(path_);
    }
    ::close(descriptor);
    if (!problem.empty()) return {std::nullopt, false, problem};
    text.resize(filled);
    return {std::move(text), false, {}};
}

std::optional<std::string> StateStore::write(std::string_view text) const {
    const std::string folder = folderOf(path_);
    const auto slash = path_.rfind('/');
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    // mkstemp fills in the X's in place, so `temporary` then holds the real name for the rename,
    // the unlink and the messages. Staying in the same folder keeps the rename within one file
    // system.
    std::string temporary = folder + "/." + base + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) return failure("cannot create a file in", folder);
    std::optional<std::string> problem;
    // The flush comes before the rename, so that after a crash the state file's name cannot lead
    // to content that never reached the disk.
    if (!writeAll(descriptor, text) || ::fsync(descriptor) != 0) {
        problem = failure("cannot write", temporary);
    }
    if (::close(descriptor) != 0 && !problem) problem = failure("cannot write", temporary);
    if (!problem && ::rename(temporary.c_str(), path_.c_str()) != 0) {
        problem = failure("cannot replace", path_);
    }
    if (problem) {
        ::unlink(temporary.c_str());
        return problem;
    }
    // Makes the rename itself durable; a folder that cannot be flushed loses nothing of the
    // file's content, so its failure is not reported.
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return std::nullopt;
}

}  // namespace keelbar::standin
