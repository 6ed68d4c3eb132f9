#pragma once
// One VPN configuration as the program knows it. Shared by identity between the manager's
// list, the menu rows and the manager's pending entry; it shows what the back end last read,
// and, between a switch and the next reading, the switch it asked for.

#include <optional>
#include <string>

#include "model/Clock.h"
#include "model/ServiceContext.h"
#include "model/Translator.h"
#include "model/VPNBackend.h"
#include "model/VPNStatus.h"

namespace keelbar {

class VPNService {
  public:
    VPNService(ServiceContext context, std::string id, std::string initialName);
    VPNService(const VPNService&) = delete;
    VPNService& operator=(const VPNService&) = delete;

    const std::string& id() const { return id_; }

    std::string name;
    // What kind of VPN it is, in the back end's words; empty where the back end does not say.
    std::string kind;
    VPNStatus status = VPNStatus::invalid;
    std::optional<TimePoint> connectedSince;
    std::optional<std::string> address;
    // The last start did not take: refused, or reported failed or undone.
    bool lastAttemptFailed = false;
    // Switched on, and waiting for the switch lock or for the others to go down.
    bool isWaiting = false;
    // Why the last switch failed, when the back end said so. Cleared by the next switch.
    std::optional<std::string> failure;

    // Connected or connecting, or waiting to be switched on: what the row's switch shows.
    bool isActive() const;
    // Connecting or disconnecting, or waiting.
    bool isBusy() const;
    // The one-line status shown by the menu row and the command line, as of now, in the
    // language of `translator`.
    std::string statusText(const Translator& translator) const;

    // Asks the back end to start the connection; a refusal shows as "Couldn’t connect".
    void connect();
    // Asks the back end to stop the connection, and returns its answer.
    SwitchOutcome disconnect();
    // The switch asked for was not even asked of the back end, for the reason `why` (the
    // switch lock could not be taken): shown as its failure until the next switch.
    void refuse(bool wasStart, std::string why);
    // Takes in what the back end just read of this configuration.
    void apply(const VPNConfiguration& read);
    // The back end cannot be read: nothing about the connection is known.
    void forget();

  private:
    ServiceContext context_;
    std::string id_;
    // A refusal of the last switch that no reading reports: the back end refused to take it,
    // or it was never asked.
    std::optional<std::string> refusal_;
};

}  // namespace keelbar
