#pragma once
// A back end that answers in values a test sets, reports changes, and records every switch.
// What a switch does to the readings is the test's to say.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/VPNBackend.h"

namespace keelbar::testing {

class FakeVPNBackend : public VPNBackend {
  public:
    void readInto(VPNReading& into) override {
        ++reads;
        into = reading;
    }
    SwitchOutcome start(const std::string& id) override {
        started.push_back(id);
        if (onStart) onStart(id);
        return startOutcome;
    }
    SwitchOutcome stop(const std::string& id) override {
        stopped.push_back(id);
        if (onStop) onStop(id);
        return stopOutcome;
    }
    // Stands for the time until the next news: the test's hook changes the reading.
    void waitForChange(Seconds atMost) override {
        waits.push_back(atMost.count());
        if (onWait) onWait();
    }
    void setChangeHandler(std::function<void()> changed) override { handler = std::move(changed); }

    // Sets the status (and failure) of the configuration `id`; it then has no address and no
    // start time.
    void set(const std::string& id, VPNStatus status,
             std::optional<std::string> failure = std::nullopt) {
        for (VPNConfiguration& configuration : reading.configurations) {
            if (configuration.id != id) continue;
            configuration.status = status;
            configuration.failure = std::move(failure);
            configuration.address.reset();
            configuration.connectedSince.reset();
        }
    }

    VPNReading reading;
    SwitchOutcome startOutcome;
    SwitchOutcome stopOutcome;
    std::function<void()> onWait;
    // What the back end does when asked, like marking the switch under way in the reading.
    std::function<void(const std::string&)> onStart;
    std::function<void(const std::string&)> onStop;
    std::function<void()> handler;

    int reads = 0;
    std::vector<std::string> started;
    std::vector<std::string> stopped;
    std::vector<double> waits;
};

}  // namespace keelbar::testing
