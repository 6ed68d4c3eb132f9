#include "model/posix/ConnectTimeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "model/posix/ReadAtMost.h"

namespace keelbar {

namespace fs = std::filesystem;

namespace {

// The reader looks at no more than this, so a huge file costs nothing; the writer stays below.
constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
constexpr std::string_view kHeader = "keelbar-connect-times 1";

struct Entry {
    double seconds = 0;
    std::string uuid;
    std::string activePath;
};

struct Contents {
    // False when there is no regular file to read.
    bool present = false;
    // What was read, up to one byte past the cap.
    std::string text;
    std::vector<Entry> entries;
};

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (const char c : text) {
        if (!isHexDigit(c) && c != '-') return false;
    }
    return true;
}

// A D-Bus object path: "/" alone, or elements of [A-Za-z0-9_] each led by one "/".
bool isObjectPath(std::string_view text) {
    if (text.empty() || text.front() != '/') return false;
    if (text.size() == 1) return true;
    if (text.back() == '/') return false;
    char previous = '\0';
    for (const char c : text) {
        const bool element =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!element && (c != '/' || previous == '/')) return false;
        previous = c;
    }
    return true;
}

bool isMoment(double seconds) {
    return std::isfinite(seconds) && seconds >= 0;
}

std::optional<Entry> parseLine(std::string_view line) {
    const auto firstTab = line.find('\t');
    if (firstTab == std::string_view::npos) return std::nullopt;
    const auto secondTab = line.find('\t', firstTab + 1);
    if (secondTab == std::string_view::npos) return std::nullopt;
    const std::string_view time = line.substr(0, firstTab);
    const std::string_view uuid = line.substr(firstTab + 1, secondTab - firstTab - 1);
    const std::string_view path = line.substr(secondTab + 1);

    Entry entry;
    const char* end = time.data() + time.size();
    const auto parsed = std::from_chars(time.data(), end, entry.seconds, std::chars_format::fixed);
    if (time.empty() || parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
    if (!isMoment(entry.seconds) || !isUuid(uuid) || !isObjectPath(path)) return std::nullopt;
    entry.uuid = uuid;
    entry.activePath = path;
    return entry;
}

// The entries of `text`, which must open with the header; lines that do not parse are dropped.
std::vector<Entry> parse(std::string_view text) {
    if (text.size() > kMaxBytes) {
        // The line the cap cuts through is not whole, so it goes with the rest.
        text = text.substr(0, kMaxBytes);
        const auto lastNewline = text.rfind('\n');
        text = text.substr(0, lastNewline == std::string_view::npos ? 0 : lastNewline + 1);
    }
    std::vector<Entry> entries;
    bool first = true;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        if (first) {
            if (line != kHeader) return {};
            first = false;
        } else if (auto entry = parseLine(line)) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

Contents load(const fs::path& file) {
    Contents contents;
    // Non-blocking, so a FIFO put in the file's place cannot hang the reader.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return contents;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        contents.present = true;
        std::string& text = contents.text;
        text.resize(kMaxBytes + 1);
        text.resize(readAtMost(fd, text.data(), text.size()));
        contents.entries = parse(text);
    }
    ::close(fd);
    return contents;
}

std::string lineOf(const Entry& entry) {
    char number[64];
    const auto written =
        std::to_chars(number, number + sizeof number, entry.seconds, std::chars_format::fixed);
    std::string line(number, written.ptr);
    line += '\t';
    line += entry.uuid;
    line += '\t';
    line += entry.activePath;
    line += '\n';
    return line;
}

// The file's text; when the entries would pass the cap, the oldest are left out.
std::string serialize(const std::vector<Entry>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const auto& entry : entries) lines.push_back(lineOf(entry));
    std::size_t size = kHeader.size() + 1;
    auto first = lines.end();
    while (first != lines.begin() && size + (first - 1)->size() <= kMaxBytes) {
        --first;
        size += first->size();
    }
    std::string text;
    text.reserve(size);
    text += kHeader;
    text += '\n';
    for (; first != lines.end(); ++first) text += *first;
    return text;
}

// Whether `next` differs from what the file holds now.
bool needsWrite(const Contents& now, const std::vector<Entry>& next) {
    return now.present ? serialize(next) != now.text : !next.empty();
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Makes the missing folders of `folder`, each readable by the user alone.
bool makeFolders(const fs::path& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !makeFolders(parent)) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 ||
           (errno == EEXIST && fs::is_directory(folder, error));
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count > 0) {
            text.remove_prefix(static_cast<std::size_t>(count));
        } else if (count < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Replaces `file` with `text` in one step: readers see the old file or the new, never part.
bool replace(const fs::path& file, const std::string& text) {
    const fs::path folder = folderOf(file);
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself survives a crash only once the folder is on disk too.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

// An exclusive lock on the file beside the entries, held until destroyed.
class FileLock {
  public:
    explicit FileLock(const fs::path& file) {
        const fs::path lock = folderOf(file) / (file.filename().string() + ".lock");
        fd_ = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Applies `change` to the entries and writes the result when it differs. A first look without
// the lock spares the lock and the write when nothing would change; otherwise the change is
// made again on what the file holds under the lock, so no other process's write is lost.
template <typename Change>
bool rewrite(const fs::path& file, const Change& change) {
    if (file.empty()) return false;
    if (const Contents peek = load(file); !needsWrite(peek, change(peek.entries))) return true;
    if (!makeFolders(folderOf(file))) return false;
    const FileLock lock(file);
    if (!lock.held()) return false;
    const Contents now = load(file);
    const std::vector<Entry> next = change(now.entries);
    return !needsWrite(now, next) || replace(file, serialize(next));
}

std::unordered_set<std::string_view> setOf(const std::vector<std::string>& live) {
    return {live.begin(), live.end()};
}

}  // namespace

ConnectTimeFile::ConnectTimeFile(fs::path file) : file_(std::move(file)) {}

std::optional<TimePoint> ConnectTimeFile::find(const std::string& activePath,
                                               const std::string& uuid) const {
    if (file_.empty()) return std::nullopt;
    for (const auto& entry : load(file_).entries) {
        if (entry.activePath == activePath && entry.uuid == uuid) {
            return TimePoint(Seconds(entry.seconds));
        }
    }
    return std::nullopt;
}

bool ConnectTimeFile::record(const std::string& activePath, const std::string& uuid, TimePoint at,
                             const std::vector<std::string>& live) {
    const double seconds = at.time_since_epoch().count();
    if (!isObjectPath(activePath) || !isUuid(uuid) || !isMoment(seconds)) return false;
    const auto liveSet = setOf(live);
    return rewrite(file_, [&](const std::vector<Entry>& entries) {
        std::vector<Entry> next;
        bool recorded = false;
        for (const auto& entry : entries) {
            if (entry.activePath == activePath) {
                // One active connection activates one profile: an entry for another profile
                // at this path is from an earlier run of NetworkManager and goes.
                if (entry.uuid == uuid && !recorded) next.push_back(entry);
                recorded = recorded || entry.uuid == uuid;
            } else if (liveSet.count(entry.activePath) != 0) {
                next.push_back(entry);
            }
        }
        if (!recorded) next.push_back({seconds, uuid, activePath});
        return next;
    });
}

bool ConnectTimeFile::prune(const std::vector<std::string>& live) {
    if (file_.empty()) return true;
    const auto liveSet = setOf(live);
    return rewrite(file_, [&](const std::vector<Entry>& entries) {
        std::vector<Entry> next;
        for (const auto& entry : entries) {
            if (liveSet.count(entry.activePath) != 0) next.push_back(entry);
        }
        return next;
    });
}

}  // namespace keelbar
