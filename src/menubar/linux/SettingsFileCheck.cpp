#include "menubar/linux/SettingsFileCheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "menubar/core/IniSyntax.h"
#include "model/posix/SmallFile.h"

namespace keelbar {

namespace {

// Far more than the few keys the settings hold.
constexpr std::size_t maxSettingsSize = std::size_t{64} << 10;
// Names tried for what is moved aside; past them the file is left where it is.
constexpr int setAsideNames = 100;

// Renames `from` to `to` unless `to` exists; where the file system cannot promise that, a
// file is linked to its new name, which fails as well when the name is taken.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    return unlink(from.c_str()) == 0 ? 0 : errno;
}

}  // namespace

SettingsFileCheck checkSettingsFile(const std::filesystem::path& file) {
    const SmallFile found = readSmallFile(file, maxSettingsSize);
    using Found = SmallFile::Found;
    if (found.found == Found::absent || found.found == Found::unreadable) return {};
    if (found.found == Found::regular && IniSyntax::isWellFormed(found.text)) return {};

    SettingsFileCheck check;
    check.outcome = SettingsFileCheck::Outcome::stuck;
    check.error = EEXIST;
    for (int attempt = 0; attempt < setAsideNames; ++attempt) {
        std::filesystem::path name = file;
        name += attempt == 0 ? std::string(".bad") : ".bad." + std::to_string(attempt);
        const int error = renameWithoutReplacing(file, name);
        if (error == EEXIST) continue;
        check.error = error;
        if (error == 0) {
            check.outcome = SettingsFileCheck::Outcome::movedAside;
            check.movedTo = std::move(name);
        }
        break;
    }
    return check;
}

}  // namespace keelbar
