/*
 * Answers a command from the state file's text and returns the new text when one must be written.
 * A list is built while the lines are read, a status looks up a single configuration, and a start
 * or stop replaces just the lines it affects. Everything else, and every command when there is no
 * file, goes through wholeState, which parses, executes and serialises. A reading error ends in
 * `damaged`, which never carries text to write.
 */
#include "tools/scutil-standin/Invocation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "tools/scutil-standin/StateFormat.h"
#include "tools/scutil-standin/StateLines.h"
#include "tools/scutil-standin/ToolOutput.h"
#include "tools/scutil-standin/Transition.h"

namespace keelbar::standin::Invocation {

namespace {

using Kind = Command::Kind;
using StateLines::ConfigurationText;

// A list line is about 1.4 times as long as its line in the file.
constexpr std::size_t listGrowth = 3;
constexpr std::size_t listGrowthOver = 2;

Result damaged(std::string_view path, const std::string& error) {
    return {
        Execution::failed,
        {},
        "scutil-standin: " + std::string(path) + ": " + error + " (the file was left as it is)\n",
        std::nullopt};
}

Result answered(Execution::Outcome outcome) {
    return {outcome.exitCode, std::move(outcome.out), std::move(outcome.err), std::nullopt};
}

Result list(std::string_view text, std::string_view path, double now) {
    std::string out(ToolOutput::listHeading);
    // This is an estimate: 1000 bytes of text reserve 1500, and a longer list merely costs another
    // allocation.
    out.reserve(text.size() / listGrowthOver * listGrowth);
    // Both strings live outside the visitor and are cleared for each line, so their memory is used
    // again.
    std::string id;
    std::string name;
    const auto reading = StateLines::read(text, [&](const ConfigurationText& c, double delay) {
        id.clear();
        name.clear();
        StateLines::appendServiceID(id, c.id);
        StateLines::appendName(name, c.name);
        const auto status = Transition::read(c.phase, c.since, delay, c.behaviour, now).status;
        ToolOutput::appendListLine(out, status, id, name);
    });
    // The visitor has already run for the lines before the error. Returning here drops that
    // output, so a damaged file never yields part of a list.
    if (!reading.error.empty()) return damaged(path, reading.error);
    return {Execution::succeeded, std::move(out), {}, std::nullopt};
}

// A line of the file and what takes its place.
struct Replacement {
    // Must be a view into the file's text, since its address gives the position to replace.
    std::string_view line;
    std::string with;
};

// The text with each replaced line's bytes, line feed excluded, put in its place.
std::string replaced(std::string_view text, const std::vector<Replacement>& replacements) {
    std::string out;
    out.reserve(text.size() + 64 * replacements.size());
    std::size_t copied = 0;
    // The replacements must be in file order and must not overlap, or `at - copied` would wrap
    // around.
    for (const auto& [line, with] : replacements) {
        const auto at = static_cast<std::size_t>(line.data() - text.data());
        out.append(text.substr(copied, at - copied));
        // `with` ends in a line feed, which is left out here because the original one is copied
        // with the text that follows.
        out.append(with, 0, with.size() - 1);
        copied = at + line.size();
    }
    out.append(text.substr(copied));
    return out;
}

// A start or a stop: the whole file is checked, since a damaged file must not be changed, and
// the lines whose transitions have ended are settled with the one switched, as a whole-state
// write would; every other line keeps its bytes.
Result startOrStop(const Command& command, std::string_view text, std::string_view path,
                   double now) {
    std::vector<Replacement> replacements;
    std::optional<ConfigurationText> target;
    std::size_t index = 0;
    std::size_t targetIndex = 0;
    double delay = 0;
    const auto reading = StateLines::read(text, [&](const ConfigurationText& c, double d) {
        delay = d;
        if (!target && StateLines::sameID(c.id, command.target)) {
            // The copy's views point into `text`, so they stay valid after the visitor returns.
            // The target is left unsettled here because executeOn settles it.
            target = c;
            targetIndex = index++;
            return;
        }
        ++index;
        const auto settled = Transition::settle(c.phase, c.since, d, c.behaviour, now);
        if (settled == Transition::Settled{c.phase, c.since}) return;
        std::string line;
        StateLines::appendLine(line, c, settled.phase, settled.since);
        replacements.push_back({c.line, std::move(line)});
    });
    if (!reading.error.empty()) return damaged(path, reading.error);
    if (!target) return {Execution::failed, {}, "No service\n", std::nullopt};
    auto configuration = StateLines::configurationOf(*target);
    auto outcome = Execution::executeOn(command, configuration, targetIndex, delay, now);
    const bool changed = outcome.changed;
    Result result = answered(std::move(outcome));
    // When the command changes nothing, the settled lines gathered above are dropped as well and
    // the file stays as it is.
    if (changed) {
        std::string line;
        StateLines::appendLine(line, *target, configuration.phase, configuration.since);
        // The other replacements were gathered in file order. Putting the target before the first
        // one that lies behind it keeps the order that `replaced` relies on.
        const auto place =
            std::find_if(replacements.begin(), replacements.end(),
                         [&](const Replacement& r) { return r.line.data() > target->line.data(); });
        replacements.insert(place, {target->line, std::move(line)});
        result.written = replaced(text, replacements);
    }
    return result;
}

Result wholeState(const Command& command, std::optional<std::string_view> text,
                  std::string_view path, double now, const Execution::IdentifierSource& newID) {
    StandinState state = StandinState::demo();
    if (text) {
        auto parsed = StateFormat::parse(*text);
        if (!parsed.state) return damaged(path, parsed.error);
        state = std::move(*parsed.state);
    }
    auto outcome = Execution::execute(command, state, now, newID);
    const bool changed = outcome.changed;
    Result result = answered(std::move(outcome));
    // Without a file the demo state is written even after a command that changes nothing, so a
    // first list also creates the file's text.
    if (changed || !text) result.written = StateFormat::serialise(state);
    return result;
}

}  // namespace

Result perform(const Command& command, std::optional<std::string_view> text, std::string_view path,
               double now, const Execution::IdentifierSource& newID) {
    if (text) {
        switch (command.kind) {
            case Kind::list:
                return list(*text, path, now);
            case Kind::status:
                if (auto found = StateLines::find(*text, command.target)) {
                    auto configuration = StateLines::configurationOf(found->configuration);
                    return answered(Execution::executeOn(command, configuration, found->index,
                                                         found->delay, now));
                }
                // No result can mean an unknown identifier or a file that find would not vouch
                // for. The full read below tells them apart and gives the matching message.
                break;
            case Kind::start:
            case Kind::stop:
                return startOrStop(command, *text, path, now);
            default:
                break;
        }
    }
    return wholeState(command, text, path, now, newID);
}

}  // namespace keelbar::standin::Invocation
