/*
 * Reads a whole file into memory if it is regular and no longer than a cap. The path is examined
 * by stat, opened, and examined again through the descriptor, and each outcome is returned as a
 * SmallFile whose found field says which other fields matter.
 */
#include "model/posix/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/posix/ReadAtMost.h"

namespace keelbar {

namespace {

SmallFile unreadable(int error) {
    SmallFile file;
    file.found = SmallFile::Found::unreadable;
    file.error = error;
    return file;
}

SmallFile notRegular(mode_t mode) {
    SmallFile file;
    file.found = SmallFile::Found::notRegular;
    file.type = mode & S_IFMT;
    return file;
}

}  // namespace

SmallFile readSmallFile(const std::filesystem::path& path, std::size_t cap) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? SmallFile{} : unreadable(errno);
    }
    if (!S_ISREG(status.st_mode)) return notRegular(status.st_mode);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // The file can vanish between stat and open, which counts as absent too.
    if (fd < 0) return errno == ENOENT ? SmallFile{} : unreadable(errno);
    // What was opened may not be what was looked at.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno;
        ::close(fd);
        // A failed fstat leaves the regular type from stat in place, so that case returns the
        // error.
        return S_ISREG(status.st_mode) ? unreadable(error) : notRegular(status.st_mode);
    }
    SmallFile file;
    file.type = S_IFREG;
    // A byte past the cap tells a file of the cap's size from a longer one.
    file.text.resize(cap + 1);
    errno = 0;
    file.text.resize(readAtMost(fd, file.text.data(), file.text.size()));
    const int error = errno;
    ::close(fd);
    // With a cap of 100, 100 bytes pass and 101 are too many; the partial text is dropped.
    if (file.text.size() > cap) {
        file.found = SmallFile::Found::tooLarge;
        file.text.clear();
    } else if (error != 0) {
        return unreadable(error);
    } else {
        file.found = SmallFile::Found::regular;
    }
    return file;
}

}  // namespace keelbar
