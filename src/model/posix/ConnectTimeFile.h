#pragma once
// The moments Keelbar saw NetworkManager's active connections reach "activated", shared by
// every Keelbar process of the user through one small file that is replaced atomically.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/Clock.h"

namespace keelbar {

class ConnectTimeFile {
  public:
    explicit ConnectTimeFile(std::filesystem::path file);
    // An empty path finds nothing and records nothing.

    // When the active connection at `activePath`, activating the profile `uuid`, was seen
    // reaching "activated"; none when nobody recorded it (or the file cannot be read).
    std::optional<TimePoint> find(const std::string& activePath, const std::string& uuid) const;

    // Records `at` for the pair unless a moment is already recorded for it, and drops every
    // entry whose active path is not in `live` and any other profile's entry at `activePath`.
    // False when the pair is not a profile UUID and an object path, or the file could not be
    // written.
    bool record(const std::string& activePath, const std::string& uuid, TimePoint at,
                const std::vector<std::string>& live);
    // Drops every entry whose active path is not in `live`; writes only when that changes
    // the file. False when it had to write and could not.
    bool prune(const std::vector<std::string>& live);

  private:
    std::filesystem::path file_;
};

}  // namespace keelbar
