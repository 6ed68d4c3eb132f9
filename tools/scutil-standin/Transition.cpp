/*
 * Works out the current phase from its start time and the delay instead of relying on a stored
 * end. read() answers for the invalid behaviour first, then lets settle() resolve the phase and
 * maps the result to a status.
 */
#include "tools/scutil-standin/Transition.h"

#include <cmath>

namespace keelbar::standin::Transition {

Settled settle(Phase phase, double since, double delay, Behaviour behaviour, double now) {
    if (phase == Phase::disconnected || since > now) return {Phase::disconnected, 0};
    // The end is exclusive: with since 100 and delay 3, 102.9 is still connecting and 103 is
    // connected.
    if (phase == Phase::connected || now < since + delay) return {phase, since};
    if (phase == Phase::connecting && behaviour != Behaviour::fail) {
        // Dated from the transition's end, not `now`, so later reads agree.
        return {Phase::connected, since + delay};
    }
    return {Phase::disconnected, 0};
}

Reading read(Phase phase, double since, double delay, Behaviour behaviour, double now) {
    if (behaviour == Behaviour::invalid) return {ToolStatus::invalid, std::nullopt};
    const Settled settled = settle(phase, since, delay, behaviour, now);
    switch (settled.phase) {
        case Phase::connected:
            return {ToolStatus::connected, static_cast<long long>(std::floor(settled.since))};
        case Phase::connecting:
            return {ToolStatus::connecting, std::nullopt};
        case Phase::disconnecting:
            return {ToolStatus::disconnecting, std::nullopt};
        case Phase::disconnected:
            break;
    }
    return {ToolStatus::disconnected, std::nullopt};
}

}  // namespace keelbar::standin::Transition
