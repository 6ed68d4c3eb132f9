/*
 * Moves, copies and trashes files and folder trees through system calls, refusing to replace what
 * already exists. The inner helpers report a `Failure`, which the public functions turn into one
 * translated sentence. `move` falls back to `copy` plus removal between file systems, and `trash`
 * writes its record first and then uses `move`. Copying recurses through `copyEntry`, and
 * `createdTo` tells `copy` whether the target is its own to clean up.
 */
#include "install/linux/MoverFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace keelbar::MoverFiles {

namespace {

// Keeps the error number by value, so later calls that change `errno` cannot alter the reason
// reported.
struct Failure {
    int error;
    std::string path;
};
using Result = std::optional<Failure>;

// Call this directly after the failing call, before anything else can overwrite `errno`.
Result failureAt(const std::string& path) {
    return Failure{errno, path};
}

std::string describe(const std::string& what, const Failure& failure,
                     const Translator& translator) {
    return translator.translate(
        // TRANSLATORS: %1 is what failed, %2 the system's reason, %3 the path it concerns.
        "%1: %2 (%3)", {what, std::system_category().message(failure.error), failure.path});
}

// Trailing slashes are skipped without changing the path: in "/a/b/" the last other character is
// at 3 and the slash before it at 2, giving "b". An empty path gives "/" like the root.
std::string lastComponent(const std::string& path) {
    auto end = path.find_last_not_of('/');
    if (end == std::string::npos) return "/";
    const auto slash = path.rfind('/', end);
    return path.substr(slash == std::string::npos ? 0 : slash + 1,
                       slash == std::string::npos ? end + 1 : end - slash);
}

Result keepTimes(const std::string& path, const struct stat& info) {
    const timespec times[2] = {info.st_atim, info.st_mtim};
    // The flag sets the times of a symbolic link itself; without it the file it points to would be
    // changed.
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        return failureAt(path);
    }
    return std::nullopt;
}

Result writeAll(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        // One call may take only part of the data, so the loop advances by what was written. An
        // interrupted call is simply repeated.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return failureAt(path);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

Result copyFile(const std::string& from, const std::string& to, const struct stat& info,
                bool& createdTo) {
    // The entry was a regular file when examined; should a link have taken its place since, the
    // open fails instead of following it.
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return failureAt(from);
    // `O_EXCL` makes an existing target an error, and 0600 keeps the contents private until the
    // final mode is set.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // The reason is saved before the close, which could change `errno`.
        Result failure = failureAt(to);
        ::close(in);
        return failure;
    }
    // Set only after this call made the file, so that cleaning up cannot remove someone else's.
    createdTo = true;
    Result failure;
    char buffer[1 << 16];
    while (!failure) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failure = failureAt(from);
        if (got <= 0) break;
        failure = writeAll(out, buffer, static_cast<std::size_t>(got), to);
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    // This follows the last write because writing would change the modification time again.
    // `fchmod` is not subject to the umask, so the source's mode arrives in full.
    if (!failure && (::fchmod(out, info.st_mode & 07777) != 0 || ::futimens(out, times) != 0)) {
        failure = failureAt(to);
    }
    ::close(in);
    // Closing can reveal a delayed write error, so it counts as a failure unless an earlier one is
    // already held.
    if (::close(out) != 0 && !failure) failure = failureAt(to);
    return failure;
}

// Copies the link's text and not what it points to, so a relative link inside a bundle refers to
// the copied neighbour.
Result copyLink(const std::string& from, const std::string& to, const struct stat& info,
                bool& createdTo) {
    std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
    if (length < 0) return failureAt(from);
    // `readlink` adds no terminator; its return value alone tells where the text ends.
    target.resize(static_cast<std::size_t>(length));
    if (::symlink(target.c_str(), to.c_str()) != 0) return failureAt(to);
    createdTo = true;
    return keepTimes(to, info);
}

Result copyEntry(const std::string& from, const std::string& to, bool& createdTo);

Result copyDirectory(const std::string& from, const std::string& to, const struct stat& info,
                     bool& createdTo) {
    // The owner needs full access while the folder fills, whatever the source's mode. An existing
    // folder is a failure, so trees are not merged.
    if (::mkdir(to.c_str(), 0700) != 0) return failureAt(to);
    createdTo = true;
    DIR* directory = ::opendir(from.c_str());
    if (directory == nullptr) return failureAt(from);
    Result failure;
    while (!failure) {
        // `readdir` gives null both at the end and on an error; clearing `errno` beforehand tells
        // the two apart.
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) {
            if (errno != 0) failure = failureAt(from);
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The flag for a child is dropped, since removing the topmost target takes everything
        // below it along.
        bool created = false;
        failure = copyEntry(from + "/" + name, to + "/" + name, created);
    }
    ::closedir(directory);
    if (failure) return failure;
    // The mode and times go on last: a read-only folder must stay writable while it fills,
    // and every entry made inside it changes its times.
    if (::chmod(to.c_str(), info.st_mode & 07777) != 0) return failureAt(to);
    return keepTimes(to, info);
}

Result copyEntry(const std::string& from, const std::string& to, bool& createdTo) {
    struct stat info {};
    // `lstat` does not follow links, so a link to a folder is copied as a link and the recursion
    // stays within the tree.
    if (::lstat(from.c_str(), &info) != 0) return failureAt(from);
    switch (info.st_mode & S_IFMT) {
        case S_IFDIR:
            return copyDirectory(from, to, info, createdTo);
        case S_IFREG:
            return copyFile(from, to, info, createdTo);
        case S_IFLNK:
            return copyLink(from, to, info, createdTo);
        default:
            // Sockets, pipes and devices have no contents to copy; meeting one fails the whole
            // copy.
            return Failure{ENOTSUP, from};
    }
}

// Errors are dropped because the caller already has the failure that led here to report.
void removeTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

Result makeFolders(const std::string& path) {
    // Starting at 1 skips the leading slash. "/a/b" makes "/a" and then, with no slash left, the
    // whole path; folders already there are accepted.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return failureAt(prefix);
        if (slash == std::string::npos) return std::nullopt;
    }
}

std::string percentEncoded(const std::string& path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        // Where `char` is signed, bytes above 127 would be negative and index the digits wrongly.
        // A space becomes "%20", while slashes stay as separators.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '_' ||
                           c == '.' || c == '~';
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xF];
        }
    }
    return encoded;
}

std::string absolute(const std::string& path) {
    if (path.starts_with('/')) return path;
    std::error_code ignored;
    return std::filesystem::current_path(ignored).string() + "/" + path;
}

// The name `name` takes in the trash at its `attempt`th try: "Keelbar.app", "Keelbar 2.app", …
std::string trashName(const std::string& name, int attempt) {
    if (attempt == 1) return name;
    const auto dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".profile" becomes ".profile 2" at the
    // second try, and "a.tar.gz" becomes "a.tar 2.gz".
    const auto split = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, split) + " " + std::to_string(attempt) + name.substr(split);
}

}  // namespace

// Looks at the entry itself, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isWritable(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0;
}

std::optional<std::string> move(const std::string& from, const std::string& to,
                                const Translator& translator) {
    const std::string what =
        translator.translate("Couldn\u2019t move \u201C%1\u201D to \u201C%2\u201D", {from, to});
    // Checks and renames in one step, so nothing created at `to` in between can be overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return std::nullopt;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        // The file system cannot rename without replacing: check first, then rename.
        if (exists(to)) return describe(what, Failure{EEXIST, to}, translator);
        if (::rename(from.c_str(), to.c_str()) == 0) return std::nullopt;
    }
    // `errno` comes from whichever rename failed last. Only a crossing between file systems is
    // worth a copy.
    if (errno != EXDEV) return describe(what, *failureAt(from), translator);
    // The source is untouched until the copy is complete, so a failure here loses nothing.
    if (auto error = copy(from, to, translator)) return error;
    std::error_code removal;
    std::filesystem::remove_all(from, removal);
    if (removal) return describe(what, Failure{removal.value(), from}, translator);
    return std::nullopt;
}

std::optional<std::string> copy(const std::string& from, const std::string& to,
                                const Translator& translator) {
    bool created = false;
    // For an existing target `created` stays false, which keeps the removal below away from it.
    Result failure = exists(to) ? Failure{EEXIST, to} : copyEntry(from, to, created);
    if (!failure) return std::nullopt;
    if (created) removeTree(to);
    return describe(
        translator.translate("Couldn\u2019t copy \u201C%1\u201D to \u201C%2\u201D", {from, to}),
        *failure, translator);
}

std::optional<std::string> trash(const std::string& path, const std::string& trashRoot,
                                 std::time_t now, const Translator& translator) {
    const std::string what =
        translator.translate("Couldn\u2019t move \u201C%1\u201D to the Trash", {path});
    const std::string files = trashRoot + "/files";
    const std::string infos = trashRoot + "/info";
    if (!exists(path)) return describe(what, Failure{ENOENT, path}, translator);
    for (const auto& folder : {files, infos}) {
        if (Result failure = makeFolders(folder)) return describe(what, *failure, translator);
    }

    std::tm local{};
    char date[32];
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    // The path is encoded so that a line break in a name cannot split the record's line. The date
    // is local time without a zone.
    const std::string record =
        "[Trash Info]\nPath=" + percentEncoded(absolute(path)) + "\nDeletionDate=" + date + "\n";

    const std::string name = lastComponent(path);
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string entry = trashName(name, attempt);
        const std::string info = infos + "/" + entry + ".trashinfo";
        // Creating the record exclusively reserves the name: another process trashing the same
        // name finds it taken and tries the next.
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return describe(what, *failureAt(info), translator);
        Result failure = writeAll(fd, record.data(), record.size(), info);
        if (::close(fd) != 0 && !failure) failure = failureAt(info);
        // An item can lie in the trash without a record. Its name is taken too, so the reservation
        // is given back.
        if (!failure && exists(files + "/" + entry)) {
            ::unlink(info.c_str());
            continue;
        }
        if (failure) {
            ::unlink(info.c_str());
            return describe(what, *failure, translator);
        }
        // The trash may be on another file system, which `move` handles. On failure the record is
        // withdrawn so that it does not announce an item that never arrived.
        if (auto error = move(path, files + "/" + entry, translator)) {
            ::unlink(info.c_str());
            return error;
        }
        return std::nullopt;
    }
    // Reached only when all 9999 names were taken.
    return describe(what, Failure{EEXIST, files}, translator);
}

}  // namespace keelbar::MoverFiles
