/*
 * Sorts the arguments by their first word: --nc goes to tool and --standin to scenario, which
 * hands add, set and delay on to functions of their own. Each of these gets the full list, so a[0]
 * is the first word, a[1] the command and a[2] its first operand. Counts are checked before an
 * element is read, and the first problem found ends the work. Every path returns a Parsed with a
 * command, the help flag or an error text; nothing is printed or run here.
 */
#include "tools/scutil-standin/CommandLine.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "tools/scutil-standin/StandinState.h"
#include "tools/scutil-standin/Validation.h"

namespace keelbar::standin::CommandLine {

namespace {

using Arguments = std::vector<std::string>;

Parsed failure(std::string error) {
    return {std::nullopt, false, std::move(error)};
}

Parsed success(Command command) {
    return {std::move(command), false, {}};
}

Command of(Command::Kind kind, std::string target = {}) {
    Command command;
    command.kind = kind;
    command.target = std::move(target);
    return command;
}

// Gives the text of the problem, or none for a good name, so callers fail when the optional has a
// value. An empty name passes. A line feed is refused because the state file keeps one
// configuration to a line.
std::optional<std::string> nameProblem(const std::string& name) {
    if (hasLineFeed(name)) return "a name cannot hold a line feed";
    return std::nullopt;
}

std::optional<std::string> addressProblem(const std::string& address) {
    if (!isIPv4Address(address)) {
        return "\"" + address + "\" is not a dotted IPv4 address such as 10.8.0.2";
    }
    return std::nullopt;
}

Parsed tool(const Arguments& a) {
    if (a.size() == 2 && a[1] == "list") return success(of(Command::Kind::list));
    const std::pair<std::string_view, Command::Kind> withIdentifier[] = {
        {"status", Command::Kind::status},
        {"start", Command::Kind::start},
        {"stop", Command::Kind::stop},
    };
    // The identifier goes into target as typed, without a check of its form. A wrong count, such
    // as status with no identifier, matches no row and ends in the same failure as an unknown
    // word.
    for (const auto& [word, kind] : withIdentifier) {
        if (a.size() == 3 && a[1] == word) return success(of(kind, a[2]));
    }
    return failure("--nc takes list, or status, start or stop with one identifier");
}

Parsed add(const Arguments& a) {
    if (a.size() < 3) return failure("add needs a name");
    Command command = of(Command::Kind::add);
    command.name = a[2];
    if (auto problem = nameProblem(command.name)) return failure(*problem);
    // Options come in pairs from a[3] on. For --standin add Office --id X the size is 5, and i is
    // 3 and then 5, which ends the loop. Without the X the size is 4 and i + 1 is 4 too, so the
    // check below returns before a[4] is read.
    for (std::size_t i = 3; i < a.size(); i += 2) {
        if (i + 1 >= a.size()) return failure(a[i] + " needs a value");
        const std::string& value = a[i + 1];
        // An option that already has its value matches neither condition, so a repeat ends in the
        // else branch together with unknown words.
        if (a[i] == "--address" && !command.address) {
            if (auto problem = addressProblem(value)) return failure(*problem);
            command.address = value;
        } else if (a[i] == "--id" && !command.id) {
            if (!isServiceID(value)) {
                return failure(
                    "\"" + value +
                    "\" is not an identifier such as 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D");
            }
            // The state file reader keeps identifiers in upper case, so one typed in lower case
            // must be changed to compare equal to a stored one.
            command.id = uppercased(value);
        } else {
            return failure("add takes --address and --id once each, not \"" + a[i] + "\"");
        }
    }
    return success(std::move(command));
}

Parsed set(const Arguments& a) {
    if (a.size() != 5) return failure("set takes a configuration, a field and a value");
    // kind stays at its default, list, until a known field sets it. The other ways out are
    // failures, which carry no command, so that default does not reach the caller.
    Command command;
    command.target = a[2];
    if (a[3] == "behaviour") {
        const auto behaviour = behaviourNamed(a[4]);
        if (!behaviour) return failure("behaviour is one of normal, refuse, fail, invalid");
        command.kind = Command::Kind::setBehaviour;
        command.behaviour = *behaviour;
        return success(std::move(command));
    }
    if (a[3] == "address") {
        if (auto problem = addressProblem(a[4])) return failure(*problem);
        command.kind = Command::Kind::setAddress;
        command.address = a[4];
        return success(std::move(command));
    }
    return failure("set changes behaviour or address, not \"" + a[3] + "\"");
}

Parsed delay(const Arguments& a) {
    if (a.size() != 3) return failure("delay takes one number of seconds");
    const std::string& text = a[2];
    Command command = of(Command::Kind::delay);
    // from_chars ignores the locale, takes no leading space or plus sign, and stops at the first
    // character that does not fit. For 1.5s it gives 1.5 and points at the s, so the pointer has
    // to be compared with the end of the text. Empty text gives an error code.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), command.delay);
    // from_chars also reads inf and nan, and nan would pass both range comparisons, hence
    // isfinite. The 86400 in the message is written out, so it must change together with
    // maximumDelay.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(command.delay) || command.delay < 0 ||
        command.delay > StandinState::maximumDelay) {
        return failure("the delay is a number of seconds from 0 to 86400, not \"" + text + "\"");
    }
    return success(std::move(command));
}

Parsed scenario(const Arguments& a) {
    if (a.size() < 2) return failure("--standin needs a command");
    const std::string& word = a[1];
    if (word == "help" && a.size() == 2) return {std::nullopt, true, {}};
    // add, set and delay check their own argument count and say what they need. The words below
    // are matched together with their count, so remove without a target falls through to the last
    // line, whose message covers both cases.
    if (word == "add") return add(a);
    if (word == "set") return set(a);
    if (word == "delay") return delay(a);
    if (word == "remove" && a.size() == 3) {
        return success(of(Command::Kind::remove, a[2]));
    }
    if (word == "rename" && a.size() == 4) {
        Command command = of(Command::Kind::rename, a[2]);
        command.name = a[3];
        if (auto problem = nameProblem(command.name)) return failure(*problem);
        return success(std::move(command));
    }
    if (word == "reset" && a.size() == 2) return success(of(Command::Kind::reset));
    if (word == "show" && a.size() == 2) return success(of(Command::Kind::show));
    return failure("unknown or incomplete --standin command \"" + word + "\"");
}

}  // namespace

Parsed parse(const Arguments& arguments) {
    if (arguments.empty()) return failure("no command given");
    const std::string& first = arguments[0];
    // Help must be the sole argument: --help with anything after it is reported as an unknown
    // argument.
    if ((first == "--help" || first == "-h") && arguments.size() == 1) {
        return {std::nullopt, true, {}};
    }
    if (first == "--nc") return tool(arguments);
    if (first == "--standin") return scenario(arguments);
    return failure("unknown argument \"" + first + "\"");
}

// The command forms, behaviour names and first delay are spelled out here and not taken from the
// code, so a change to any of them has to be repeated in this text.
std::string usage() {
    return "usage: scutil-standin --nc list\n"
           "       scutil-standin --nc status ID\n"
           "       scutil-standin --nc start ID\n"
           "       scutil-standin --nc stop ID\n"
           "       scutil-standin --standin add NAME [--address A] [--id ID]\n"
           "       scutil-standin --standin remove ID|NAME\n"
           "       scutil-standin --standin rename ID|NAME NEWNAME\n"
           "       scutil-standin --standin set ID|NAME behaviour normal|refuse|fail|invalid\n"
           "       scutil-standin --standin set ID|NAME address A\n"
           "       scutil-standin --standin delay SECONDS\n"
           "       scutil-standin --standin reset\n"
           "       scutil-standin --standin show\n"
           "       scutil-standin --help\n"
           "\n"
           "Answers the network-configuration tool's --nc commands from a state file, and\n"
           "shapes that state with the --standin commands. A started configuration is\n"
           "Connecting for the delay (1.5 s at first), then Connected; a stopped one is\n"
           "Disconnecting for the delay, then Disconnected. Behaviours: normal connects,\n"
           "refuse rejects the start, fail gives up after the delay, invalid is Invalid.\n"
           "add prints the new identifier. A name may hold any characters but line feeds.\n"
           "\n"
           "State file: $KEELBAR_STANDIN_STATE, else\n"
           "$XDG_STATE_HOME/keelbar/scutil-standin.state (XDG_STATE_HOME defaults to\n"
           "~/.local/state). A missing file starts as Office, Home Lab and Travel.\n"
           "\n"
           "Exit status: 0 done, 1 refused or failed, 2 bad arguments.\n";
}

}  // namespace keelbar::standin::CommandLine
