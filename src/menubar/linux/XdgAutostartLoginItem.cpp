#include "menubar/linux/XdgAutostartLoginItem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "menubar/linux/DesktopEntry.h"
#include "model/posix/SmallFile.h"

namespace keelbar {

namespace {

// Far more than any entry Keelbar writes; a longer file in its place is none of Keelbar's.
constexpr std::size_t maxEntrySize = std::size_t{64} << 10;

// Creates the missing folders of `folder`, private to the user as the base-directory rules
// ask.
int makeFolders(const std::filesystem::path& folder) {
    // Goes from the outermost folder inwards: for /home/u/.config/autostart it tries /, /home,
    // /home/u and so on, and passes over those that exist.
    std::filesystem::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so the end result is checked.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write may take only part of the text; the next round goes on from there.
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

// Writes `text` to a new file beside `path` and renames it over `path`, so that a reader sees
// the old entry or the whole new one, never a part.
int replaceAtomically(const std::filesystem::path& path, const std::string& text) {
    // In the same folder, and so on the same filesystem, as rename needs to replace the entry in
    // one step.
    std::string temporary = (path.parent_path() / ".keelbar.desktop.XXXXXX").string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return errno;
    int error = writeAll(fd, text);
    // mkstemp creates the file readable by its owner only.
    if (error == 0 && fchmod(fd, 0644) != 0) error = errno;
    // The text reaches the disk before the name points to it.
    if (error == 0 && fsync(fd) != 0) error = errno;
    // Closed even after a failure, whose error is kept over one from close.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) unlink(temporary.c_str());
    return error;
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::filesystem::path entryFile,
                                             AutostartProgram program, std::string iconName,
                                             const Translator& translator)
    : entryFile_(std::move(entryFile)),
      program_(std::move(program)),
      iconName_(std::move(iconName)),
      translator_(translator) {}

LoginItem::Status XdgAutostartLoginItem::status() {
    // Opened without waiting and read up to a small cap, the entry is read at once, here on
    // the main loop; a folder, pipe or device in its place is no entry.
    if (entryFile_.empty()) return Status::notRegistered;
    const SmallFile entry = readSmallFile(entryFile_, maxEntrySize);
    if (entry.found != SmallFile::Found::regular) return Status::notRegistered;
    return DesktopEntry::isDisabled(entry.text) ? Status::notRegistered : Status::enabled;
}

std::optional<std::string> XdgAutostartLoginItem::inTheWay() const {
    // The entry's own place first: a link there is replaced, whatever it names, unless that
    // is something other than a file.
    struct stat place {};
    if (lstat(entryFile_.c_str(), &place) != 0) return std::nullopt;
    if (S_ISLNK(place.st_mode) && stat(entryFile_.c_str(), &place) != 0) return std::nullopt;
    const std::string path = entryFile_.string();
    switch (place.st_mode & S_IFMT) {
        case S_IFREG:
            return std::nullopt;
        case S_IFDIR:
            return translator_.translate(
                // TRANSLATORS: %1 is the path of the login item's file.
                "The login item could not be written to \u201C%1\u201D: a folder is in its "
                "place. Remove it to turn the login item on.",
                {path});
        case S_IFIFO:
            return translator_.translate(
                // TRANSLATORS: %1 is the path of the login item's file.
                "The login item could not be written to \u201C%1\u201D: a named pipe is in its "
                "place. Remove it to turn the login item on.",
                {path});
        case S_IFCHR:
        case S_IFBLK:
            return translator_.translate(
                // TRANSLATORS: %1 is the path of the login item's file.
                "The login item could not be written to \u201C%1\u201D: a device is in its "
                "place. Remove it to turn the login item on.",
                {path});
        default:
            return translator_.translate(
                // TRANSLATORS: %1 is the path of the login item's file.
                "The login item could not be written to \u201C%1\u201D: a special file is in "
                "its place. Remove it to turn the login item on.",
                {path});
    }
}

std::optional<std::string> XdgAutostartLoginItem::registerApp() {
    if (entryFile_.empty()) {
        return translator_.translate("There is no folder for login items: HOME is not set.");
    }
    if (program_.program.empty())
        return translator_.translate("The path of the running program is unknown.");
    if (auto blocked = inTheWay()) return blocked;
    if (const int error = makeFolders(entryFile_.parent_path()); error != 0) {
        return translator_.translate(
            // TRANSLATORS: %1 is the folder, %2 the system's reason.
            "The folder for login items could not be created at \u201C%1\u201D: %2.",
            {entryFile_.parent_path().string(), std::strerror(error)});
    }
    if (const int error =
            replaceAtomically(entryFile_, DesktopEntry::autostartEntry(program_, iconName_));
        error != 0) {
        return translator_.translate(
            // TRANSLATORS: %1 is the path of the login item's file, %2 the system's reason.
            "The login item could not be written to \u201C%1\u201D: %2.",
            {entryFile_.string(), std::strerror(error)});
    }
    return std::nullopt;
}

std::optional<std::string> XdgAutostartLoginItem::unregisterApp() {
    if (entryFile_.empty()) return std::nullopt;
    if (unlink(entryFile_.c_str()) != 0) {
        // Copied before the translation can change errno. An entry that is already gone counts as
        // removed.
        const int error = errno;
        if (error != ENOENT) {
            return translator_.translate(
                // TRANSLATORS: %1 is the path of the login item's file, %2 the system's reason.
                "The login item could not be removed from \u201C%1\u201D: %2.",
                {entryFile_.string(), std::strerror(error)});
        }
    }
    return std::nullopt;
}

}  // namespace keelbar
