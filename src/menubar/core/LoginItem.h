#pragma once
// Registration of the program to open when the user logs in.

#include <optional>
#include <string>

namespace keelbar {

class LoginItem {
  public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItem() = default;
    virtual Status status() = 0;
    // Each returns the failure's description, or none on success.
    virtual std::optional<std::string> registerApp() = 0;
    virtual std::optional<std::string> unregisterApp() = 0;
};

}  // namespace keelbar
