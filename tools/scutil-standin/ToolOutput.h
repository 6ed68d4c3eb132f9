#pragma once
// The texts the network-configuration tool prints for `--nc list` and `--nc status`, in its
// own layout, computed from the state at a given uptime second.

#include <string>
#include <string_view>

#include "tools/scutil-standin/StandinState.h"
#include "tools/scutil-standin/ToolStatus.h"

namespace keelbar::standin::ToolOutput {

// The heading line of the list, its line feed included.
inline constexpr std::string_view listHeading =
    "Available network connection services in the current set (*=enabled):\n";

// The heading line, then one line per configuration in the state's order.
std::string list(const StandinState& state, double now);
// Appends one configuration's line of the list; `id` is in upper case.
void appendListLine(std::string& out, ToolStatus status, std::string_view id,
                    std::string_view name);
// The status word, then the Extended Status dictionary; addresses and ConnectTime only while
// connected. `index` is the configuration's place in the list, which names its interface.
std::string status(const Configuration& configuration, std::size_t index, double delay, double now);

}  // namespace keelbar::standin::ToolOutput
