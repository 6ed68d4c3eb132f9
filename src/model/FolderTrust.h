#pragma once
// Whether a folder is the user's alone, told from what the system reports of it in plain
// values. What Keelbar keeps its locks and its socket in must be a folder itself (no symbolic
// link to one), the user's own, and closed to everyone else (mode 0700): another user who
// could write there could hold the lock or answer on the socket in the user's place.

#include <optional>
#include <string>

namespace keelbar {

struct FolderFacts {
    enum class Kind { missing, folder, symbolicLink, other };
    Kind kind = Kind::missing;
    unsigned owner = 0;
    // The permission bits (st_mode & 07777).
    unsigned mode = 0;
};

enum class FolderFault { missing, symbolicLink, notAFolder, foreignOwner, openToOthers };

// What keeps the folder from being `user`'s alone; none when it is.
std::optional<FolderFault> folderFault(const FolderFacts& facts, unsigned user);

// Permission bits as messages name them: "0755".
std::string octalMode(unsigned mode);

}  // namespace keelbar
