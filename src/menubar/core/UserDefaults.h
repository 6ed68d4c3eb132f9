#pragma once
// The user's persistent settings: boolean values under text keys.

#include <optional>
#include <string>

namespace keelbar {

class UserDefaults {
  public:
    virtual ~UserDefaults() = default;
    // The value stored under `key` if it is a boolean; none when absent or of another type.
    virtual std::optional<bool> storedBoolean(const std::string& key) = 0;
    virtual void setBoolean(const std::string& key, bool value) = 0;
};

}  // namespace keelbar
