#pragma once
// What a start asks for, from its arguments: one of the command words with the name words
// after it, the usage text, the version, the tray, or a usage error that names the argument
// at fault. The first argument decides; what follows it is checked by the rules of what it
// asked for, so that no mistyped option starts a tray or becomes part of a VPN's name.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace keelbar {

enum class StartupRequest { command, help, version, menuBar, usageError };

// The tray's own options, each followed by its value: the program gives itself
// --eject-disk-image VOLUME when it relaunches an installed copy, and the toolkit takes
// -platform NAME, and -session ID from a session manager that restores a saved tray.
inline constexpr std::array<std::string_view, 3> trayOptions{"--eject-disk-image", "-platform",
                                                             "-session"};

// What is wrong with a command line that asks for nothing this program does.
struct UsageError {
    enum class Kind {
        // It starts with "-" and is none of the options.
        unknownOption,
        // One of the options, where it cannot stand: a command word, --help or --version
        // after a command or after the tray's options.
        misplacedOption,
        // One of the tray's options, with no value after it.
        missingValue,
        // A word that is no option, where only options can stand.
        extraOperand,
    };

    Kind kind = Kind::unknownOption;
    std::string argument;

    bool operator==(const UsageError&) const = default;
};

struct Startup {
    StartupRequest request = StartupRequest::menuBar;
    // For a command: its word, and the name words after it with "--" taken out.
    std::string command;
    std::vector<std::string> names;
    // For a usage error.
    UsageError error;

    bool operator==(const Startup&) const = default;
};

// `arguments` are those after the program's path. A command's name words are every word
// after it; one that starts with "-" is an option, refused, unless it comes after "--" or is
// "-" alone. The words after --list and --list-json are ignored, but for unknown options.
Startup startup(const std::vector<std::string_view>& arguments);

}  // namespace keelbar
