/*
 * Answers a test's calls from public fields the test sets beforehand, and records what was asked
 * in other public fields it reads afterwards. Settings and the login item also carry state, so an
 * earlier write or registration changes what a later query returns. A test scripts the members of
 * the bundle, builds a context from them, runs the code under test and then inspects the same
 * members. Nothing is locked, so calls and the test's own reads must not overlap across threads.
 */
#pragma once
// Fakes of the desktop seams the menu-bar application is given, on top of the model's shared
// fakes, bundled into one context.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "menubar/core/MenuBarContext.h"
#include "tests/support/FakeNotifier.h"
#include "tests/support/FakePlatform.h"

namespace keelbar::testing {

class FakeSettings : public Settings {
  public:
    std::optional<bool> storedBoolean(const std::string& key) override {
        const auto found = values.find(key);
        // A key that was never stored and a key holding none both read as none.
        return found == values.end() ? std::nullopt : found->second;
    }
    void setBoolean(const std::string& key, bool value) override {
        values[key] = value;
        // Setting a key to true and then to false leaves it here twice, while `values` keeps only
        // false. Entries a test puts straight into `values` are not recorded.
        writes.push_back(key);
    }
    // A key holding none stands for a stored value that is not a boolean.
    std::map<std::string, std::optional<bool>> values;
    std::vector<std::string> writes;
};

class FakeLoginItem : public LoginItem {
  public:
    Status status() override { return current; }
    std::optional<std::string> registerApp() override {
        ++registrations;
        // The attempt is already counted, but the status stays as it was: two failing calls from
        // the start give two registrations and still `notRegistered`.
        if (error) return error;
        current = Status::enabled;
        return std::nullopt;
    }
    std::optional<std::string> unregisterApp() override {
        ++unregistrations;
        if (error) return error;
        current = Status::notRegistered;
        return std::nullopt;
    }
    Status current = Status::notRegistered;
    // Fails registering and unregistering alike until the test clears it.
    std::optional<std::string> error;
    int registrations = 0;
    int unregistrations = 0;
};

class FakeInstaller : public Installer {
  public:
    bool isInstalled() override { return installed; }
    void ejectDiskImageIfAsked() override { ++ejects; }
    // Only counted; `installed` keeps its value.
    void askToMove() override { ++moveOffers; }
    bool installed = true;
    int ejects = 0;
    int moveOffers = 0;
};

class FakeDialogs : public Dialogs {
  public:
    std::size_t runAlert(const AlertContent& alert) override {
        alerts.push_back(alert);
        return answer;
    }
    void showError(const std::string& description) override { errors.push_back(description); }
    void showAbout() override { ++abouts; }
    std::vector<AlertContent> alerts;
    // Given to every alert until the test changes it.
    std::size_t answer = 0;
    std::vector<std::string> errors;
    int abouts = 0;
};

class FakeProgramLauncher : public ProgramLauncher {
  public:
    bool isInstalled(const std::string& program) override { return installed.count(program) > 0; }
    bool startDetached(const ProgramInvocation& invocation) override {
        // Recorded before the outcome is known, so a start that fails is listed too.
        started.push_back(invocation);
        return starts;
    }
    // Whether started programs come up.
    bool starts = true;
    std::map<std::string, bool> installed;
    std::vector<ProgramInvocation> started;
};

class FakeClipboard : public Clipboard {
  public:
    std::optional<std::string> copy(const std::string& text) override {
        // Kept even when `failure` is set, so this lists attempts, not successes.
        copied.push_back(text);
        return failure;
    }
    std::vector<std::string> copied;
    // What every copy answers: none, or why nothing was copied.
    std::optional<std::string> failure;
};

struct FakeMenuBarPlatform {
    FakePlatform model;
    FakeSettings settings;
    FakeLoginItem loginItem;
    FakeInstaller installer;
    FakeDialogs dialogs;
    FakeProgramLauncher programs;
    FakeClipboard clipboard;
    FakeNotifier notifier;

    MenuBarContext context() {
        // The values are matched by position, and the two neighbouring flags share a type, so
        // swapping them would still compile.
        return {model.services(),
                model.monitor(),
                settings,
                loginItem,
                installer,
                dialogs,
                programs,
                clipboard,
                notifier,
                model.translator,
                false,
                false,
                DesktopHost::linuxDesktop};
    }
};

}  // namespace keelbar::testing
