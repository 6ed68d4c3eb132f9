#pragma once
// The settings file looked at before the settings read it: one that is not a regular file, is
// longer than 64 KiB or is not well-formed INI (`IniSyntax`) is moved aside, whole, under a
// name of its own, so that the settings neither hang on it nor rewrite it without what they
// could not read.

#include <filesystem>

namespace keelbar {

struct SettingsFileCheck {
    enum class Outcome {
        usable,      // nothing there, or a file the settings can read (or be refused by)
        movedAside,  // moved to `movedTo`
        stuck,       // it cannot be read and could not be moved: `error` says why
    };

    Outcome outcome = Outcome::usable;
    std::filesystem::path movedTo;
    int error = 0;
};

// Moves an unreadable `file` to the first free one of "<file>.bad", "<file>.bad.1", …
// "<file>.bad.99", never replacing one of them.
SettingsFileCheck checkSettingsFile(const std::filesystem::path& file);

}  // namespace keelbar
