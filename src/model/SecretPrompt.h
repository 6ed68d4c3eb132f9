#pragma once
// Asking the person for what a VPN needs at connect time (a password, a one-time code, a user
// name): NetworkManager's request as plain values, and the seam that asks. The tray asks in a
// dialog, a command on its terminal; neither keeps what it was given once it is answered.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace keelbar {

// One value the request needs.
struct SecretField {
    enum class Kind { password, oneTimeCode, username, text };

    // The key NetworkManager knows it by in the setting, such as "password".
    std::string key;
    Kind kind = Kind::password;
    // What the person reads beside the field, in their language.
    std::string label;
    // Typed without showing what is typed.
    bool masked = true;
    // What the field holds at first (a user name the profile already has); never a secret.
    std::string initial;

    bool operator==(const SecretField&) const = default;
};

struct SecretRequest {
    // Tells this request apart from the others for as long as it is open.
    std::uint64_t id = 0;
    // The profile's identifier (NetworkManager's UUID) and its name.
    std::string profileID;
    std::string profileName;
    // The setting the values belong to: "vpn" or "wireguard".
    std::string setting;
    // A message of the VPN's own for the person, or empty.
    std::string message;
    std::vector<SecretField> fields;

    bool operator==(const SecretRequest&) const = default;
};

// The values given, by field key; none when the person cancelled or could not be asked.
using SecretValues = std::map<std::string, std::string>;

class SecretPrompt {
  public:
    virtual ~SecretPrompt() = default;
    // Asks for `request` without waiting; `answer` is called once, on the main loop, with the
    // values or none. A request for a profile that has one open replaces it: the open one is
    // answered with none first.
    virtual void ask(const SecretRequest& request,
                     std::function<void(std::optional<SecretValues>)> answer) = 0;
    // The request is no longer wanted: its question closes, and its answer is never called.
    virtual void cancel(std::uint64_t id) = 0;
    // Whether anybody can be asked here: not by a command without a terminal. Requests are
    // then left to other agents (the tray's), and `ask` only notes that one came.
    virtual bool asks() const = 0;
};

}  // namespace keelbar
