#pragma once
// The state file on disk. One run holds an exclusive lock on the lock file beside it for its
// whole read-modify-write, and replaces the file atomically, so concurrent runs lose nothing.

#include <optional>
#include <string>

#include "tools/scutil-standin/StandinState.h"

namespace keelbar::standin {

class StateStore {
  public:
    struct Loaded {
        std::optional<StandinState> state;
        bool absent = false;  // no file yet: the caller starts from the demo state
        std::string error;    // naming the file and what is wrong with it
    };

    explicit StateStore(std::string path);
    ~StateStore();
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    // Creates the missing parent folders (mode 0700) and waits for the lock on "<path>.lock".
    // Returns what went wrong, if anything.
    std::optional<std::string> lock();
    // Reads and checks the file; a damaged file is reported and never changed.
    Loaded load() const;
    // Writes a temporary file in the same folder, flushes it to disk and renames it over the
    // state file. Returns what went wrong, if anything.
    std::optional<std::string> save(const StandinState& state) const;

  private:
    std::string path_;
    int lockDescriptor_ = -1;
};

}  // namespace keelbar::standin
