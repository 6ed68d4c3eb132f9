/*
 * Runs a command against configurations held in memory and hands back the text and exit status
 * instead of printing them. Both entry points first settle timed transitions up to `now`, so the
 * helpers behind them work on current phases. A status, start or stop goes from execute to
 * executeOn once its identifier is found, and the scenario commands go to their own helpers. The
 * flag that asks for the state to be written back is set in the helper `changed` alone. Settling
 * by itself does not set it, so a status or a list never asks for a write.
 */
#include "tools/scutil-standin/Execution.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "tools/scutil-standin/ToolOutput.h"
#include "tools/scutil-standin/Transition.h"

namespace keelbar::standin::Execution {

namespace {

constexpr std::string_view prefix = "scutil-standin: ";

Outcome failure(std::string message) {
    return {failed, {}, std::string(prefix) + message + "\n", false};
}

Outcome noService() {
    return {failed, {}, "No service\n", false};
}

Outcome changed(std::string out = {}) {
    return {succeeded, std::move(out), {}, true};
}

// A configuration named by its identifier, or else by its exact name when only one has it.
struct Selection {
    // Points into the state's vector, so it is good only until a configuration is added or
    // removed. Null means that nothing was chosen and `error` says why.
    Configuration* configuration = nullptr;
    std::string error;
};

Selection select(StandinState& state, const std::string& target) {
    // An identifier wins over a name: a configuration that is named like another one's identifier
    // cannot be reached by that name.
    if (auto* found = state.withID(target)) return {found, {}};
    std::vector<Configuration*> named;
    for (auto& c : state.configurations) {
        if (c.name == target) named.push_back(&c);
    }
    if (named.size() == 1) return {named.front(), {}};
    if (named.empty())
        return {nullptr, "no configuration has the identifier or name \"" + target + "\""};
    return {nullptr, std::to_string(named.size()) + " configurations are named \"" + target +
                         "\"; give the identifier"};
}

// 10.N.0.2 with the lowest N from 8 up that no configuration uses yet.
std::string freeAddress(const StandinState& state) {
    for (int network = 8; network < 256; ++network) {
        const std::string address = "10." + std::to_string(network) + ".0.2";
        const bool used = std::any_of(state.configurations.begin(), state.configurations.end(),
                                      [&](const Configuration& c) { return c.address == address; });
        if (!used) return address;
    }
    // With all 248 candidates taken the first is given out again, so callers must not count on a
    // unique address.
    return "10.8.0.2";
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

void settle(Configuration& c, double delay, double now) {
    const auto settled = Transition::settle(c.phase, c.since, delay, c.behaviour, now);
    c.phase = settled.phase;
    c.since = settled.since;
}

Outcome start(Configuration& c, double now) {
    // The behaviour is looked at before the phase, so a refusing configuration fails here even
    // while it is connecting or connected.
    if (c.behaviour == Behaviour::refuse) return failure(quoted(c.name) + " refused to start");
    if (c.behaviour == Behaviour::invalid) return failure(quoted(c.name) + " is invalid");
    // Starting what is already up or on its way up succeeds silently and leaves `since` alone, so
    // a running transition is not begun again. A start while disconnecting goes on below and
    // connects at once.
    if (c.phase == Phase::connecting || c.phase == Phase::connected) return {};
    c.phase = Phase::connecting;
    c.since = now;
    return changed();
}

Outcome stop(Configuration& c, double now) {
    // A stop cuts a connecting phase short just as it ends a connected one. In the other two
    // phases it succeeds and changes nothing.
    if (c.phase != Phase::connecting && c.phase != Phase::connected) return {};
    c.phase = Phase::disconnecting;
    c.since = now;
    return changed();
}

Outcome add(StandinState& state, const Command& command, const IdentifierSource& newID) {
    Configuration c;
    c.id = command.id ? *command.id : newID();
    // The check comes before the configuration is stored, so a taken identifier leaves the state
    // untouched. A generated one is checked too, and is not drawn again.
    if (state.withID(c.id)) return failure("the identifier " + c.id + " is taken");
    c.name = command.name;
    c.address = command.address ? *command.address : freeAddress(state);
    state.configurations.push_back(c);
    return changed(c.id + "\n");
}

Outcome show(const StandinState& state, double now) {
    std::array<char, 32> delay{};
    // The format gives six significant digits, enough for reading; the state file keeps the exact
    // value.
    std::snprintf(delay.data(), delay.size(), "%g", state.delay);
    std::string out = "delay " + std::string(delay.data()) + "\n";
    for (const auto& c : state.configurations) {
        const auto reading = Transition::read(c.phase, c.since, state.delay, c.behaviour, now);
        out += c.id + "\t" + std::string(statusWord(reading.status)) + "\t" +
               std::string(behaviourName(c.behaviour)) + "\t" + c.address + "\t" + quoted(c.name) +
               "\n";
    }
    return {succeeded, out, {}, false};
}

// The scenario commands that change one configuration chosen by identifier or name.
Outcome edit(StandinState& state, const Command& command) {
    const auto selection = select(state, command.target);
    if (!selection.configuration) return failure(selection.error);
    Configuration& c = *selection.configuration;
    if (command.kind == Command::Kind::remove) {
        // The pointer's distance from the start of the vector gives the position to erase. After
        // this `c` no longer refers to the chosen configuration and must not be used.
        state.configurations.erase(state.configurations.begin() +
                                   (&c - state.configurations.data()));
    } else if (command.kind == Command::Kind::rename) {
        c.name = command.name;
    } else if (command.kind == Command::Kind::setBehaviour) {
        c.behaviour = command.behaviour;
        // An invalid configuration cannot be up.
        if (c.behaviour == Behaviour::invalid) {
            c.phase = Phase::disconnected;
            c.since = 0;
        }
    } else if (command.address) {
        c.address = *command.address;
    }
    return changed();
}

}  // namespace

Outcome executeOn(const Command& command, Configuration& configuration, std::size_t index,
                  double delay, double now) {
    settle(configuration, delay, now);
    using Kind = Command::Kind;
    switch (command.kind) {
        case Kind::status:
            return {succeeded, ToolOutput::status(configuration, index, delay, now), {}, false};
        case Kind::start:
            return start(configuration, now);
        case Kind::stop:
            return stop(configuration, now);
        default:
            break;
    }
    return {};
}

Outcome execute(const Command& command, StandinState& state, double now,
                const IdentifierSource& newID) {
    for (auto& c : state.configurations) settle(c, state.delay, now);
    using Kind = Command::Kind;
    switch (command.kind) {
        case Kind::list:
            return {succeeded, ToolOutput::list(state, now), {}, false};
        case Kind::status:
        case Kind::start:
        case Kind::stop: {
            auto* found = state.withID(command.target);
            if (!found) return noService();
            // The pointer came from this vector, so the subtraction gives the configuration's
            // place in the list.
            const auto index = static_cast<std::size_t>(found - state.configurations.data());
            return executeOn(command, *found, index, state.delay, now);
        }
        case Kind::add:
            return add(state, command, newID);
        case Kind::delay:
            state.delay = command.delay;
            return changed();
        case Kind::reset:
            state = StandinState::demo();
            return changed();
        case Kind::show:
            return show(state, now);
        case Kind::remove:
        case Kind::rename:
        case Kind::setBehaviour:
        case Kind::setAddress:
            return edit(state, command);
    }
    return {};
}

}  // namespace keelbar::standin::Execution
