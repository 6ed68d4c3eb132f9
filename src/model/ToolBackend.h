#pragma once
// The back end that runs the network-configuration tool and parses its text: `--nc list` for
// the configurations, `--nc status ID` for one's address and connect time, `--nc stop ID` to
// switch off; switching on goes through the connection-start seam.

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
    VPNDetails details(const std::string& id) override;
    SwitchOutcome start(const std::string& id) override;
    SwitchOutcome stop(const std::string& id) override;

    // The tool tells of nothing by itself: it is polled.
    bool reportsChanges() const override { return false; }
    void waitForChange(Seconds atMost) override;
    void setChangeHandler(std::function<void()>) override {}

  private:
    ToolRunner& tool_;
    ConnectionStarter& starter_;
    Clock& clock_;
    const Translator& translator_;
};

}  // namespace keelbar
