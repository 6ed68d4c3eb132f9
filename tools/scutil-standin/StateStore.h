#pragma once
// The state file on disk. One run holds an exclusive lock on the lock file beside it for its
// whole read-modify-write, and replaces the file atomically, so concurrent runs lose nothing.

#include <optional>
#include <string>
#include <string_view>

namespace keelbar::standin {

class StateStore {
  public:
    struct Read {
        std::optional<std::string> text;
        bool absent = false;  // no file yet: the caller starts from the demo state
        std::string error;    // naming the file and why it cannot be read
    };

    explicit StateStore(std::string path);
    ~StateStore();
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    // Creates the missing parent folders (mode 0700) and waits for the lock on "<path>.lock".
    // Returns what went wrong, if anything.
    std::optional<std::string> lock();
    // Reads the whole file, which must be a regular file of at most 16 MiB; what it says is
    // checked by its reader (StateLines), and a damaged file is reported and never changed.
    Read read() const;
    // Writes a temporary file in the same folder, flushes it to disk and renames it over the
    // state file. Returns what went wrong, if anything.
    std::optional<std::string> write(std::string_view text) const;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int lockDescriptor_ = -1;
};

}  // namespace keelbar::standin
