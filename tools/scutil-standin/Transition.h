#pragma once
// The timed phases as pure functions of plain values: a phase that began at `since` ends
// `delay` seconds later, so no process has to stay behind to finish it.

#include <optional>

#include "tools/scutil-standin/Behaviour.h"
#include "tools/scutil-standin/Phase.h"
#include "tools/scutil-standin/ToolStatus.h"

namespace keelbar::standin::Transition {

struct Settled {
    Phase phase;
    double since;

    bool operator==(const Settled&) const = default;
};

struct Reading {
    ToolStatus status;
    std::optional<long long> connectTime;  // whole uptime seconds, only while connected

    bool operator==(const Reading&) const = default;
};

// The phase at `now` and when it began. Connecting ends in connected at since + delay (in
// disconnected for a failing configuration); disconnecting ends in disconnected. A phase that
// begins after `now` was left by an earlier boot, when the uptime clock restarted, and counts
// as disconnected.
Settled settle(Phase phase, double since, double delay, Behaviour behaviour, double now);

// What the tool reports at `now`: the settled phase, or invalid for an invalid configuration.
Reading read(Phase phase, double since, double delay, Behaviour behaviour, double now);

}  // namespace keelbar::standin::Transition
