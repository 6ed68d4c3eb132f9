/*
 * Finds the volume of a path in two independent steps: statvfs gives the read-only flag, and the
 * text of mountinfo is searched for the mount point. The search works on text alone, comparing the
 * path with each line's unescaped mount point and keeping the longest that fits. It therefore
 * needs a path already resolved, which volumeOf provides.
 */
#include "install/linux/MoverMounts.h"

#include <sys/statvfs.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace keelbar::MoverMounts {

namespace {

// mountinfo writes blanks, tabs, line breaks and backslashes in paths as octal escapes.
std::string unescaped(std::string_view field) {
    // The first digit stops at 3 so that the value fits in a byte: \377 is 3*64 + 7*8 + 7 = 255.
    const auto octal = [](char c, char highest) { return c >= '0' && c <= highest; };
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1], '3') &&
            octal(field[i + 2], '7') && octal(field[i + 3], '7')) {
            // For example, \040 gives 0*64 + 4*8 + 0 = 32, a blank. A backslash without three such
            // digits after it is copied unchanged.
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The fifth field of one mountinfo line: the mount point.
std::optional<std::string> mountPointField(std::string_view line) {
    std::size_t start = 0;
    // Skips four fields by their closing blanks; a line with fewer, such as an empty one, has no
    // mount point. Splitting comes before unescaping, or a blank inside a path would end its field
    // early.
    for (int field = 0; field < 4; ++field) {
        start = line.find(' ', start);
        if (start == std::string_view::npos) return std::nullopt;
        ++start;
    }
    const auto end = line.find(' ', start);
    return unescaped(line.substr(start, end == std::string_view::npos ? end : end - start));
}

bool holds(std::string_view mountPoint, std::string_view path) {
    // The root needs its own case: the test below would look for a slash at index 1, which "/home"
    // doesn't have.
    if (mountPoint == "/") return path.starts_with('/');
    // The match must end at a path component: "/mnt/a" holds "/mnt/a" and "/mnt/a/b", but not
    // "/mnt/ab".
    return path.starts_with(mountPoint) &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

std::optional<std::string> mountPointOf(std::string_view path, std::string_view mountinfo) {
    std::optional<std::string> best;
    while (!mountinfo.empty()) {
        const auto end = mountinfo.find('\n');
        const auto line = mountinfo.substr(0, end);
        // A last line without a line break uses up the rest; npos + 1 would wrap to 0 and the loop
        // would never end.
        mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
        const auto point = mountPointField(line);
        if (point && holds(*point, path) && (!best || point->size() >= best->size())) {
            best = point;
        }
    }
    return best;
}

std::optional<MountedVolume> volumeOf(const std::string& path) {
    char resolved[PATH_MAX];
    struct statvfs info {};
    // Symbolic links must be resolved first, since mount points are matched by their text.
    if (::realpath(path.c_str(), resolved) == nullptr || ::statvfs(resolved, &info) != 0) {
        return std::nullopt;
    }
    std::ifstream file("/proc/self/mountinfo");
    const std::string mountinfo{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
    // If mountinfo can't be read, its text is empty: the volume then has no root but still its
    // flag.
    return MountedVolume{mountPointOf(resolved, mountinfo), (info.f_flag & ST_RDONLY) != 0};
}

}  // namespace keelbar::MoverMounts
