#pragma once
// Reads the network tool's configuration list and the status output of one configuration.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/VPNStatus.h"

namespace keelbar::VPNList {

// One configuration of the list, its identifier and name viewing the text it was read from.
struct Entry {
    std::string_view id;
    std::string_view name;
    VPNStatus status;

    bool operator==(const Entry&) const = default;
};

// One line of `--nc list` output, matched as a whole against the list pattern.
std::optional<Entry> parseLine(std::string_view line);
// Every matching line of `--nc list` output, in order; the entries view `output`.
std::vector<Entry> parseList(std::string_view output);
// The first IPv4 address of `--nc status` output.
std::optional<std::string> parseAddress(std::string_view output);
// The ConnectTime of `--nc status` output, in seconds of the uptime clock.
std::optional<double> parseConnectTime(std::string_view output);

}  // namespace keelbar::VPNList
