#pragma once
// One VPN configuration as the program knows it. Shared by identity between the manager's
// list, the menu rows and the manager's pending entry; it reconciles each status read from
// the back end with the switch the program last asked for.

#include <optional>
#include <string>

#include "model/Clock.h"
#include "model/ServiceContext.h"
#include "model/Translator.h"
#include "model/VPNStatus.h"

namespace keelbar {

class VPNService {
  public:
    VPNService(ServiceContext context, std::string id, std::string initialName);
    VPNService(const VPNService&) = delete;
    VPNService& operator=(const VPNService&) = delete;

    const std::string& id() const { return id_; }

    std::string name;
    VPNStatus status = VPNStatus::invalid;
    std::optional<TimePoint> connectedSince;
    std::optional<std::string> address;
    bool lastAttemptFailed = false;
    bool isWaiting = false;
    // Why the last switch this program asked for failed, when the back end said so: a start
    // or stop it refused, or an attempt it reported failed. Cleared by the next switch.
    std::optional<std::string> failure;

    // Connected or connecting, or waiting to be switched on: what the row's switch shows.
    bool isActive() const;
    // Connecting or disconnecting, or waiting.
    bool isBusy() const;
    // The one-line status shown by the menu row and the command line, as of now, in the
    // language of `translator`.
    std::string statusText(const Translator& translator) const;

    // Starts the connection and returns at once; refusal shows as "Couldn’t connect".
    void connect();
    // Asks the back end to stop the connection.
    void disconnect();
    // Takes in the status just read, and the back end's word that the last switch failed.
    void apply(VPNStatus read, const std::optional<std::string>& failed = std::nullopt);

    // The target of the switch the program last asked for, while it is still remembered.
    std::optional<VPNStatus> requestedTarget() const;

  private:
    struct Request {
        VPNStatus target;
        TimePoint at;
    };

    ServiceContext context_;
    std::string id_;
    std::optional<Request> request_;
};

}  // namespace keelbar
