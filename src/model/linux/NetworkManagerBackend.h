#pragma once
// The VPN back end over NetworkManager's D-Bus API: a worker thread keeps a cache of the VPN
// profiles and their active connections from NetworkManager's signals, reads answer from that
// cache without asking NetworkManager, and switches are handed to the worker.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <functional>
#include "model/Clock.h"
#include "model/DebugLog.h"
#include "model/SecretPrompt.h"
#include "model/Translator.h"
#include "model/VPNBackend.h"
#include "model/linux/NMSharedCache.h"
#include "model/linux/NMWorkerInbox.h"
#include "model/posix/ConnectTimeFile.h"

namespace keelbar {

class NMBusWorker;

class NetworkManagerBackend : public VPNBackend {
  public:
    struct Options {
        // The system bus's D-Bus address.
        std::string busAddress;
        // Where the moments VPN connections came up are shared; empty: none are kept.
        std::filesystem::path connectTimes;
        // How long the first read may wait for the first load: a command line wants a right
        // answer at once, a tray rather answers "not answered yet" and hears of the load.
        Seconds firstReadWait;
        // The wall clock, for the connect times.
        std::function<TimePoint()> now;
        // How long each call that reads may take, and the first load as a whole.
        Seconds callTimeout = std::chrono::seconds(2);
        // How long an activation or deactivation may take: long enough for a person to
        // answer the authorization prompt that NetworkManager may ask polkit for, and as
        // long as a command waits for a switch, so that no failure is told of a switch that
        // NetworkManager may still carry out within that time.
        Seconds switchTimeout = std::chrono::seconds(60);
        // How soon to try again when the bus cannot be reached or NetworkManager did not
        // answer the load; failed reads of single objects are tried again sooner at first,
        // then less and less often.
        Seconds retryInterval = std::chrono::seconds(1);
        // How often a tray asks NetworkManager whether it still answers, and how long it may
        // take, so that a NetworkManager that hangs is shown as not answering within
        // seconds; zero: never (a command asks at every read anyway).
        Seconds probeInterval = std::chrono::seconds(1);
        Seconds probeTimeout = std::chrono::milliseconds(1500);
        // For one command rather than a tray: every read first makes a round trip to
        // NetworkManager, so that it holds what NetworkManager said before it, and a switch
        // returns NetworkManager's answer. Both are bounded by the timeouts above.
        bool synchronous = false;
        // Asks the person for what a VPN needs at connect time, through what `post` runs work
        // on (the tray's main loop; a command's prompt at once, on the worker): with both, the
        // back end registers a secret agent with NetworkManager under `agentIdentifier` (the
        // application id). The prompt outlives the back end.
        SecretPrompt* prompt = nullptr;
        std::function<void(std::function<void()>)> post = {};
        std::string agentIdentifier = {};
    };

    // The production values: the system bus, the given connect-time file, the system clock.
    static Options defaults(Seconds firstReadWait, std::filesystem::path connectTimes);
    // `fromEnvironment` (DBUS_SYSTEM_BUS_ADDRESS) when set and not empty, else the standard
    // socket.
    static std::string systemBusAddress(const char* fromEnvironment);

    // `translator` words every reason the back end gives; `log` hears what it did and why.
    NetworkManagerBackend(Options options, const Translator& translator, DebugLog& log);
    // Stops and joins the worker, also while NetworkManager hangs.
    ~NetworkManagerBackend() override;
    NetworkManagerBackend(const NetworkManagerBackend&) = delete;
    NetworkManagerBackend& operator=(const NetworkManagerBackend&) = delete;

    void readInto(VPNReading& reading) override;
    SwitchOutcome start(const std::string& id) override;
    SwitchOutcome stop(const std::string& id) override;
    void waitForChange(Seconds atMost) override;
    void setChangeHandler(std::function<void()> changed) override;

  private:
    // The first caller waits, up to firstReadWait, for the first load or a reason why not.
    void awaitFirstLoad();
    SwitchOutcome request(NMSwitchRequest request);
    // Where the reading does not know when a connection began, another Keelbar process of the
    // user may have seen it come up; each active connection is looked up once.
    void addSharedConnectTimes(VPNReading& reading);
    // Posts the request and waits up to `atMost` for the worker's answer; none when it did
    // not come.
    std::optional<std::optional<std::string>> ask(NMSwitchRequest request, Seconds atMost);

    Seconds firstReadWait_;
    bool synchronous_;
    Seconds callTimeout_;
    Seconds switchTimeout_;
    const Translator& translator_;
    std::atomic<bool> waited_{false};
    std::optional<ConnectTimeFile> connectTimes_;
    // The connect times found for active connections, or that none was.
    std::map<std::string, std::optional<TimePoint>> sharedConnectTimes_;
    NMSharedCache cache_;
    NMWorkerInbox inbox_;
    // Last: it goes first, before what its thread uses.
    std::unique_ptr<NMBusWorker> worker_;
};

}  // namespace keelbar
