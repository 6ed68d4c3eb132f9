#pragma once
// A private message bus for the tests: a dbus-daemon of its own on a socket in a folder,
// stopped by its process id when the test ends, whatever its outcome.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace keelbar::testing {

class PrivateBus {
  public:
    // Whether dbus-daemon can be started here at all.
    static bool available();
    // The address the bus in `folder` listens at, also before it runs.
    static std::string addressIn(const std::filesystem::path& folder);

    // With `matchRulesPerConnection`, the daemon refuses a connection more signal
    // subscriptions than that.
    explicit PrivateBus(const std::filesystem::path& folder,
                        std::optional<int> matchRulesPerConnection = std::nullopt);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The bus's address once it listens; empty when it did not come up.
    const std::string& address() const { return address_; }

  private:
    pid_t pid_ = -1;
    std::string address_;
};

}  // namespace keelbar::testing
