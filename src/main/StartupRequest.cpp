#include "main/StartupRequest.h"

#include <algorithm>

#include "main/CLI.h"

namespace keelbar {

namespace {

bool isHelp(std::string_view word) {
    return word == "--help" || word == "-h";
}

bool isVersion(std::string_view word) {
    return word == "--version" || word == "-V";
}

// One of the words the program knows as the first argument.
bool isProgramOption(std::string_view word) {
    return CLI::isCommand(word) || isHelp(word) || isVersion(word);
}

bool isTrayOption(std::string_view word) {
    return std::find(trayOptions.begin(), trayOptions.end(), word) != trayOptions.end();
}

// A word in an option's place that reads as one: "-" alone is a word, as everywhere.
bool looksLikeOption(std::string_view word) {
    return word.size() > 1 && word.front() == '-';
}

Startup usageError(UsageError::Kind kind, std::string_view argument) {
    return {StartupRequest::usageError, {}, {}, {kind, std::string(argument)}};
}

Startup command(const std::vector<std::string_view>& arguments) {
    const std::string_view word = arguments.front();
    const bool listing = word == "--list" || word == "--list-json";
    Startup result{StartupRequest::command, std::string(word), {}, {}};
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && looksLikeOption(argument)) {
            // The listings have always ignored what follows them, the program's own words
            // included; only a word that is no option of the program is an error there.
            if (listing && isProgramOption(argument)) continue;
            return usageError(isProgramOption(argument) ? UsageError::Kind::misplacedOption
                                                        : UsageError::Kind::unknownOption,
                              argument);
        }
        if (!listing) result.names.emplace_back(argument);
    }
    return result;
}

// Nothing but the tray's options, each with its value, or "--" and nothing after it.
Startup tray(const std::vector<std::string_view>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") {
            if (i + 1 < arguments.size()) {
                return usageError(UsageError::Kind::extraOperand, arguments[i + 1]);
            }
            break;
        }
        if (isTrayOption(argument)) {
            if (i + 1 == arguments.size()) {
                return usageError(UsageError::Kind::missingValue, argument);
            }
            ++i;
            continue;
        }
        if (isProgramOption(argument))
            return usageError(UsageError::Kind::misplacedOption, argument);
        return usageError(looksLikeOption(argument) ? UsageError::Kind::unknownOption
                                                    : UsageError::Kind::extraOperand,
                          argument);
    }
    return {};
}

}  // namespace

Startup startup(const std::vector<std::string_view>& arguments) {
    if (arguments.empty()) return {};
    const std::string_view first = arguments.front();
    // The first of these wins, whatever follows, as with the host's own tools.
    if (isHelp(first)) return {StartupRequest::help, {}, {}, {}};
    if (isVersion(first)) return {StartupRequest::version, {}, {}, {}};
    if (CLI::isCommand(first)) return command(arguments);
    return tray(arguments);
}

}  // namespace keelbar
