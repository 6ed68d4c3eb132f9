#pragma once
// The desktop services the menu bar works through: settings, the login item, alerts and
// panels, other programs and the clipboard.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace keelbar {

// The user's persistent settings: boolean values under text keys.
class Settings {
  public:
    virtual ~Settings() = default;
    // The value stored under `key` if it is a boolean; none when absent or of another type.
    virtual std::optional<bool> storedBoolean(const std::string& key) = 0;
    virtual void setBoolean(const std::string& key, bool value) = 0;
};

// Registration of the program to open when the user logs in.
class LoginItem {
  public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItem() = default;
    virtual Status status() = 0;
    // Each returns the failure's description, or none on success.
    virtual std::optional<std::string> registerApp() = 0;
    virtual std::optional<std::string> unregisterApp() = 0;
};

// What a modal alert shows: a message, an informative text and its buttons in order (the
// first is the default).
struct AlertContent {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;

    bool operator==(const AlertContent&) const = default;
};

// The modal panels the menu bar interface shows: an alert with buttons, the standard alert
// for an error, and the About box. Each brings the program to the front first.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Returns the index of the chosen button.
    virtual std::size_t runAlert(const AlertContent& alert) = 0;
    virtual void showError(const std::string& description) = 0;
    virtual void showAbout() = 0;
};

// A program to start by name, with fixed arguments.
struct ProgramInvocation {
    std::string program;
    std::vector<std::string> arguments;

    bool operator==(const ProgramInvocation&) const = default;
};

// Finds installed programs and starts them detached from this process.
class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;
    virtual bool isInstalled(const std::string& program) = 0;
    // False when the program could not be started.
    virtual bool startDetached(const ProgramInvocation& invocation) = 0;
};

// Where the desktop's paste takes text from.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts the text on the clipboard; none when it did, else why not, in the user's words.
    virtual std::optional<std::string> copy(const std::string& text) = 0;
};

}  // namespace keelbar
