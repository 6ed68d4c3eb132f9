#include "model/posix/LockHolder.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

#include "model/UTF8.h"
#include "model/posix/ReadAtMost.h"

namespace keelbar {

namespace {

// As much of a command line as is read: far more than a shown line keeps.
constexpr std::size_t kCommandLineBytes = 4096;

template <typename Number>
bool parse(std::string_view text, Number& value, int base) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && stop == end && !text.empty();
}

// The "major:minor:inode" field of a lock, the device numbers in hexadecimal.
bool isFile(std::string_view field, dev_t device, ino_t inode) {
    const std::size_t first = field.find(':');
    const std::size_t second = field.find(':', first == field.npos ? first : first + 1);
    if (second == field.npos) return false;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long long number = 0;
    return parse(field.substr(0, first), major, 16) &&
           parse(field.substr(first + 1, second - first - 1), minor, 16) &&
           parse(field.substr(second + 1), number, 10) && makedev(major, minor) == device &&
           number == inode;
}

// Whether a terminal shows `point` as a visible character of its own. Control characters
// move the cursor or start escape sequences; the others here are invisible, or change the
// order or the lines in which the text around them is shown.
bool printable(char32_t point) {
    if (point < 0x20 || (point >= 0x7F && point < 0xA0)) return false;
    if (point == 0x061C || point == 0xFEFF) return false;
    if (point >= 0x200B && point <= 0x200F) return false;
    if (point >= 0x2028 && point <= 0x202E) return false;
    if (point >= 0x2060 && point <= 0x206F) return false;
    if (point >= 0xFFF9 && point <= 0xFFFB) return false;
    return true;
}

}  // namespace

std::optional<pid_t> flockHolder(std::istream& locks, dev_t device, ino_t inode) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952811 0 EOF"; a waiter's line has "->"
    // where the kind is.
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, strength, access, pid, file;
        if (!(fields >> number >> kind >> strength >> access >> pid >> file)) continue;
        pid_t holder = 0;
        if (kind != "FLOCK" || !parse(std::string_view(pid), holder, 10) || holder <= 0) continue;
        if (isFile(file, device, inode)) return holder;
    }
    return std::nullopt;
}

std::optional<pid_t> flockHolder(dev_t device, ino_t inode) {
    std::ifstream locks("/proc/locks");
    return flockHolder(locks, device, inode);
}

std::string printableCommandLine(std::string_view raw, std::size_t limit) {
    while (!raw.empty() && raw.back() == '\0') raw.remove_suffix(1);
    std::string line;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < raw.size();) {
        if (shown == limit) {
            line += "…";
            break;
        }
        const UTF8::CodePoint point = UTF8::decode(raw, at);
        if (point.value == 0) {
            line += ' ';
        } else if (!point.wellFormed || !printable(point.value)) {
            line += '?';
        } else {
            line.append(raw, at, point.length);
        }
        at += point.length;
        ++shown;
    }
    return line;
}

std::string commandLineOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    std::string raw(kCommandLineBytes, '\0');
    raw.resize(readAtMost(fd, raw.data(), raw.size()));
    ::close(fd);
    return printableCommandLine(raw);
}

}  // namespace keelbar
