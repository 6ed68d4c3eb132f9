#pragma once
// Reading a small file of the user's that anything may have taken the place of: looked at
// before it is opened (a device is never opened), opened without waiting (a named pipe put in
// its place meanwhile cannot block the open), read only when it is a regular file, and then
// no further than a cap. A symbolic link is followed to what it names.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace keelbar {

struct SmallFile {
    enum class Found {
        absent,      // nothing there, or a link that names nothing
        regular,     // a regular file within the cap: `text` holds it
        tooLarge,    // a regular file longer than the cap
        notRegular,  // a folder, named pipe, device or socket: `type` says which
        unreadable,  // there, but it could not be looked at or read: `error` says why
    };

    Found found = Found::absent;
    std::string text;
    // The file-type bits (S_IFMT) of what was found.
    mode_t type = 0;
    // The system's error number, when unreadable.
    int error = 0;
};

SmallFile readSmallFile(const std::filesystem::path& path, std::size_t cap);

}  // namespace keelbar
