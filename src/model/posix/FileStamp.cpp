/*
 * Reduces one `stat` call to a value that can be compared member by member.
 */
#include "model/posix/FileStamp.h"

#include <sys/stat.h>

namespace keelbar {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    // Widened before multiplying, so a 32-bit `time_t` cannot overflow: 2 s and 5 ns give
    // 2'000'000'005.
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::filesystem::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileStamp{status.st_dev,
                     status.st_ino,
                     status.st_mode,
                     status.st_size,
                     nanoseconds(status.st_mtim),
                     nanoseconds(status.st_ctim)};
}

}  // namespace keelbar
