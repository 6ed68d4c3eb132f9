#pragma once
// Where the VPN configurations come from and how they are switched, answered in values: the
// network tool's parsed text on one host, NetworkManager's D-Bus objects on another.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Clock.h"
#include "model/VPNStatus.h"

namespace keelbar {

// Whether `text` can be a service identifier: 36 hexadecimal digits (either case) or hyphens.
inline bool isServiceID(std::string_view text) {
    return text.size() == 36 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ||
                      c == '-';
           });
}

// One configuration as the back end reads it.
struct VPNConfiguration {
    // The service identifier: 36 hexadecimal digits and hyphens.
    std::string id;
    std::string name;
    // What kind of VPN it is, in the back end's words ("openvpn", "wireguard", "IPSec", …).
    std::string kind;
    // As the back end reports it. A switch the back end has taken but not yet answered reads
    // as connecting or disconnecting.
    VPNStatus status = VPNStatus::invalid;
    // While connected: the first IPv4 address, dotted.
    std::optional<std::string> address;
    // While connected: when the connection began, if the back end knows.
    std::optional<TimePoint> connectedSince;
    // Why the last switch of this configuration failed, when the back end knows for certain
    // that it did (a refused or failed activation, a refused stop, a start that the tool
    // reported undone); cleared by the next switch.
    std::optional<std::string> failure;

    bool operator==(const VPNConfiguration&) const = default;
};

// A read of every configuration, or why the back end could not be read.
struct VPNReading {
    std::vector<VPNConfiguration> configurations;
    // Set when the back end cannot be reached: what is missing, in one line (for example
    // "NetworkManager is not running (…)"). The configurations are then empty.
    std::optional<std::string> unreachable;
    // With `unreachable`: the back end is there but has not answered in time, and may yet.
    bool stalled = false;
    // The text the back end last read the configurations from, where it reads one (the tool's
    // list); nothing views it. It is kept only so that the next read into this reading reads
    // into its memory rather than into new memory.
    std::string text = {};
};

// The answer to a switch: taken, or refused with the back end's reason.
struct SwitchOutcome {
    std::optional<std::string> refusal;
    // The system answered that it carried the switch out, rather than the back end only
    // passing it on.
    bool confirmed = false;

    bool accepted() const { return !refusal; }
    static SwitchOutcome acceptedOutcome() { return {}; }
    static SwitchOutcome confirmedOutcome() { return {std::nullopt, true}; }
    static SwitchOutcome refused(std::string reason) { return {std::move(reason)}; }
};

// Every reading is the back end's report, and the model shows it as it is. A back end that
// cannot confirm a switch (the network tool) keeps the switch it was asked for in its own
// readings for a few seconds, and says when a start did not take.
class VPNBackend {
  public:
    virtual ~VPNBackend() = default;

    // Reads every configuration into `reading`, replacing what it held. The strings and the
    // list it holds are reused where they can be, so that reading the same configurations
    // again, as the open menu does every second, allocates next to nothing.
    virtual void readInto(VPNReading& reading) = 0;
    // The same into a new reading.
    VPNReading read() {
        VPNReading reading;
        readInto(reading);
        return reading;
    }
    // Reads every configuration and hands each to `take`, in order, as a value that lasts only
    // for the call; returns why the back end could not be read, having handed none. What reads
    // once and keeps nothing (the command line's listing) reads through this, so that a back
    // end able to read one configuration at a time never holds them all. This one reads them
    // all into a reading and hands them on.
    virtual std::optional<std::string> readEach(
        const std::function<void(const VPNConfiguration&)>& take) {
        const VPNReading reading = read();
        if (reading.unreachable) return reading.unreachable;
        for (const VPNConfiguration& configuration : reading.configurations) take(configuration);
        return std::nullopt;
    }
    // Both return once the back end has taken or refused the request, not when it is done.
    virtual SwitchOutcome start(const std::string& id) = 0;
    virtual SwitchOutcome stop(const std::string& id) = 0;

    // Blocks the calling thread until the back end has news or `atMost` has passed; a back
    // end that does not report changes simply waits.
    virtual void waitForChange(Seconds atMost) = 0;
    // `changed` is called, on any thread, whenever the back end learns of a change; it must
    // only hand the news to its own thread. Back ends that do not report changes never call it.
    virtual void setChangeHandler(std::function<void()> changed) = 0;
};

}  // namespace keelbar
