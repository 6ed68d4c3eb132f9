#pragma once
// The back end that runs the network-configuration tool and parses its text: `--nc list` for
// the configurations, `--nc status ID` for a connected one's address and connect time, `--nc
// stop ID` to switch off; switching on goes through the connection-start seam.
//
// The tool does not confirm a switch, so what was asked for is believed over its list for
// three seconds; a start the list then still shows undone is reported as failed. A list run
// that exits with a status other than 0 and lists nothing is a failed read, not an empty list.

#include <map>
#include <optional>
#include <string>

#include "model/Clock.h"
#include "model/ToolRunner.h"
#include "model/Translator.h"
#include "model/VPNBackend.h"

namespace keelbar {

class ToolBackend : public VPNBackend {
  public:
    // `translator` words the refusals.
    ToolBackend(ToolRunner& tool, ConnectionStarter& starter, Clock& clock,
                const Translator& translator);

    void readInto(VPNReading& reading) override;
    SwitchOutcome start(const std::string& id) override;
    SwitchOutcome stop(const std::string& id) override;

    // The tool tells of nothing by itself: it is polled.
    void waitForChange(Seconds atMost) override;
    void setChangeHandler(std::function<void()>) override {}

  private:
    struct Request {
        VPNStatus target;
        TimePoint at;
    };
    // What one connected configuration's status output adds, read once per connection.
    struct Details {
        std::optional<std::string> address;
        std::optional<TimePoint> connectedSince;
    };

    // The status `read` as shown while the switch asked for is believed; records a start
    // the tool still shows undone once it no longer is.
    VPNStatus believed(const std::string& id, const std::string& name, VPNStatus read,
                       TimePoint now);
    void addDetails(VPNConfiguration& configuration, TimePoint now);

    ToolRunner& tool_;
    ConnectionStarter& starter_;
    Clock& clock_;
    const Translator& translator_;
    std::map<std::string, Request> requests_;
    std::map<std::string, std::string> failures_;
    std::map<std::string, Details> details_;
};

}  // namespace keelbar
