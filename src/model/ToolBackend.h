#pragma once
// The back end that runs the network-configuration tool and parses its text: `--nc list` for
// the configurations, `--nc status ID` for a connected one's address and connect time, `--nc
// stop ID` to switch off; switching on goes through the connection-start seam.
//
// The tool does not confirm a switch, so what was asked for is believed over its list for
// three seconds; a start the list then still shows undone is reported as failed. A list run
// that exits with a status other than 0 and lists nothing is a failed read, not an empty list.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/Clock.h"
#include "model/ToolRunner.h"
#include "model/Translator.h"
#include "model/VPNBackend.h"
#include "model/VPNList.h"

namespace keelbar {

class ToolBackend : public VPNBackend {
  public:
    // `translator` words the refusals.
    ToolBackend(ToolRunner& tool, ConnectionStarter& starter, Clock& clock,
                const Translator& translator);

    void readInto(VPNReading& reading) override;
    // Parses the list line by line, handing each configuration on as it is read.
    std::optional<std::string> readEach(
        const std::function<void(const VPNConfiguration&)>& take) override;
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
    // Reads the list's `entry` into `configuration`: the status as believed, the failure
    // known, a connected one's details. `now` is the list's time, read from the clock the
    // first time it is needed.
    void fill(VPNConfiguration& configuration, const VPNList::Entry& entry,
              std::optional<TimePoint>& now);
    // Lets go of the details of every connection the list just read did not show connected:
    // `connected` configurations it did, and `wasConnected` says whether an identifier's was one.
    void keepDetailsOf(std::size_t connected,
                       const std::function<bool(std::string_view)>& wasConnected);

    ToolRunner& tool_;
    ConnectionStarter& starter_;
    Clock& clock_;
    const Translator& translator_;
    std::map<std::string, Request> requests_;
    std::map<std::string, std::string> failures_;
    std::map<std::string, Details> details_;
};

}  // namespace keelbar
