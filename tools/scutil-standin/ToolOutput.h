#pragma once
// The texts the network-configuration tool prints for `--nc list` and `--nc status`, in its
// own layout, computed from the state at a given uptime second.

#include <string>

#include "tools/scutil-standin/StandinState.h"

namespace keelbar::standin::ToolOutput {

// The heading line, then one line per configuration in the state's order.
std::string list(const StandinState& state, double now);
// The status word, then the Extended Status dictionary; addresses and ConnectTime only while
// connected. `index` is the configuration's place in the list, which names its interface.
std::string status(const Configuration& configuration, std::size_t index, double delay, double now);

}  // namespace keelbar::standin::ToolOutput
