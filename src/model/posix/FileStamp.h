#pragma once
// What a file's metadata says of its content: the same stamp twice means the file was not
// replaced, written or truncated in between, as far as the file system's timestamps can tell
// (a write within the same clock tick that keeps the size escapes it, as it escapes any reader
// that watches timestamps). A symbolic link is followed to what it names.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace keelbar {

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// None when nothing is there or it cannot be looked at.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

}  // namespace keelbar
