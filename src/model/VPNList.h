#pragma once
// Reads the network tool's configuration list and the status output of one configuration.

#include <cstddef>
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
// The matching lines of `--nc list` output one at a time, in order, each entry viewing
// `output`: what reads a long list without holding an entry for each of its lines.
class Entries {
  public:
    explicit Entries(std::string_view output) : output_(output) {}
    // The next matching line's entry; none after the last. Only a line feed ends a line.
    std::optional<Entry> next() {
        while (at_ < output_.size()) {
            std::size_t stop = output_.find('\n', at_);
            if (stop == std::string_view::npos) stop = output_.size();
            const std::string_view line = output_.substr(at_, stop - at_);
            at_ = stop + 1;
            if (line.empty()) continue;
            if (auto entry = parseLine(line)) return entry;
        }
        return std::nullopt;
    }

  private:
    std::string_view output_;
    std::size_t at_ = 0;
};

// Every matching line of `--nc list` output, in order; the entries view `output`.
std::vector<Entry> parseList(std::string_view output);
// The first IPv4 address of `--nc status` output.
std::optional<std::string> parseAddress(std::string_view output);
// The ConnectTime of `--nc status` output, in seconds of the uptime clock.
std::optional<double> parseConnectTime(std::string_view output);

}  // namespace keelbar::VPNList
