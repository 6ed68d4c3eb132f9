#pragma once
// Reads the tool's configuration list and the details of one connected configuration.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ServiceContext.h"
#include "TimePoint.h"
#include "VPNStatus.h"

namespace keelbar::VPNList {

struct Entry {
    std::string id;
    std::string name;
    VPNStatus status;

    bool operator==(const Entry&) const = default;
};

struct Details {
    std::optional<std::string> address;
    std::optional<TimePoint> connectedSince;
};

// One line of `--nc list` output, matched as a whole against the list pattern.
std::optional<Entry> parseLine(std::string_view line);
// Every matching line of `--nc list` output, in order.
std::vector<Entry> parseList(std::string_view output);
// The first IPv4 address of `--nc status` output.
std::optional<std::string> parseAddress(std::string_view output);
// The ConnectTime of `--nc status` output, in seconds of the uptime clock.
std::optional<double> parseConnectTime(std::string_view output);

// Runs `--nc list` and parses it.
std::vector<Entry> load(ServiceContext context);
// Runs `--nc status <id>` and reads its address and the wall-clock time the connection began.
Details details(ServiceContext context, const std::string& serviceID);

}  // namespace keelbar::VPNList
