#pragma once
// A back end that answers in values a test sets, reports changes, and records every switch.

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
    VPNDetails details(const std::string& id) override {
        const auto found = detailsOf.find(id);
        return found == detailsOf.end() ? VPNDetails{} : found->second;
    }
    SwitchOutcome start(const std::string& id) override {
        started.push_back(id);
        return startOutcome;
    }
    SwitchOutcome stop(const std::string& id) override {
        stopped.push_back(id);
        return stopOutcome;
    }
    bool reportsChanges() const override { return true; }
    // Stands for the time until the next news: the test's hook changes the reading.
    void waitForChange(Seconds atMost) override {
        waits.push_back(atMost.count());
        if (onWait) onWait();
    }
    void setChangeHandler(std::function<void()> changed) override { handler = std::move(changed); }

    // Sets the status (and failure) of the configuration `id`.
    void set(const std::string& id, VPNStatus status,
             std::optional<std::string> failure = std::nullopt) {
        for (VPNConfiguration& configuration : reading.configurations) {
            if (configuration.id != id) continue;
            configuration.status = status;
            configuration.failure = std::move(failure);
        }
    }

    VPNReading reading;
    std::map<std::string, VPNDetails> detailsOf;
    SwitchOutcome startOutcome;
    SwitchOutcome stopOutcome;
    std::function<void()> onWait;
    std::function<void()> handler;

    int reads = 0;
    std::vector<std::string> started;
    std::vector<std::string> stopped;
    std::vector<double> waits;
};

}  // namespace keelbar::testing
