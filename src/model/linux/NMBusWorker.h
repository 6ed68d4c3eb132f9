#pragma once
// The thread that talks to NetworkManager. It owns its own connection to the system bus,
// loads the profiles and active connections once, then keeps the shared cache current from
// NetworkManager's signals, makes the switches the callers post, and records when it saw VPN
// connections come up. Nothing here blocks: every call is asynchronous and bounded in time.

#include <systemd/sd-bus.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/Clock.h"
#include "model/DebugLog.h"
#include "model/linux/NMSecretAgent.h"
#include "model/linux/NMSharedCache.h"
#include "model/linux/NMWorkerInbox.h"
#include "model/posix/ConnectTimeFile.h"

namespace keelbar {

class NMBusWorker {
  public:
    struct Settings {
        std::string busAddress;
        // For each call that reads, for reaching the bus, and for the load as a whole.
        Seconds callTimeout;
        // For activations and deactivations, which may wait for a person to authorize them.
        Seconds switchTimeout;
        // Between attempts to reach the bus, or to load again after NetworkManager did not
        // answer. A failed read of one profile, active connection or address, and a
        // connection that the bus closed before it answered who owns NetworkManager's name,
        // are tried again after a quarter of it, then after twice the last wait, waiting at
        // most eight of it.
        Seconds retryInterval;
        std::function<TimePoint()> now;
        // Where the connect times are shared; empty when none are recorded.
        std::filesystem::path connectTimes;
        // How often a loaded NetworkManager is asked whether it still answers, and how long
        // it may take; zero: never. One that does not answer in time is reported as not
        // answering until it answers again, since what it said last may no longer hold.
        Seconds probeInterval{};
        Seconds probeTimeout{};
        // The secret agent served on the bus; none without a prompt and its loop.
        NMSecretAgent::Settings agent{};
    };

    // Starts the thread.
    // `translator` words the reasons the cache is given.
    NMBusWorker(Settings settings, NMSharedCache& cache, NMWorkerInbox& inbox,
                const Translator& translator, DebugLog& log);
    // Asks the thread to stop, wherever it waits, and joins it.
    ~NMBusWorker();
    NMBusWorker(const NMBusWorker&) = delete;
    NMBusWorker& operator=(const NMBusWorker&) = delete;

  private:
    using SteadyClock = std::chrono::steady_clock;
    using Reply = std::function<void(sd_bus_message*)>;
    using Append = std::function<int(sd_bus_message*)>;

    enum class Phase { disconnected, connecting, askingOwner, absent, loading, loaded, stalled };
    struct Call;
    // A read asked again after it failed: of a profile's settings, of an active connection's
    // properties or of an IPv4 configuration's addresses, by object path.
    enum class ReadKind { profile, active, addresses };
    using ReadKey = std::pair<ReadKind, std::string>;
    struct ReadRetry {
        // The last wait before asking again.
        Seconds wait{};
        // When it is asked again; none while that read is out.
        std::optional<SteadyClock::time_point> due;
    };
    // One signal subscription's handler, as sd-bus hands it back.
    struct Subscription {
        NMBusWorker* worker;
        void (NMBusWorker::*handle)(sd_bus_message*);
    };

    void run();
    void connect();
    void busFailed(int error);
    void dropBus();
    bool pump();
    void waitForActivity();
    void checkDeadlines();
    // Asks NetworkManager whether it still answers, when that is due: a second after the last
    // answer, while a VPN is up or switching.
    void probeIfDue();
    // Whether the reply to a call that asked only whether NetworkManager answers was an
    // answer, or the call ran out of time: the cache is told which.
    void noteAnswer(sd_bus_message* reply, Seconds timeout);
    // The wait that follows `last` (zero: none yet), as the retry interval sets it out.
    Seconds backoff(Seconds last) const;

    // Why NetworkManager's reply to a call is no answer, on one line.
    std::string callFailure(sd_bus_message* reply, Seconds timeout) const;
    std::string didNotAnswer(Seconds within) const;

    void busReady();
    void ownerAppeared(std::string owner);
    void ownerGone();
    void beginLoad();
    void failLoad(std::string why);
    void finishLoadIfDone();

    void handle(const std::vector<NMSwitchRequest>& requests);
    void activate(const std::string& uuid, std::shared_ptr<NMAnswer> answer);
    void deactivate(const std::string& uuid, std::shared_ptr<NMAnswer> answer);
    void synchronise(std::shared_ptr<NMAnswer> answer);
    // Earlier answers no longer apply: every call still out is forgotten.
    void newGeneration();
    // Answers the synchronisations whose round trip came back once no read is out.
    void answerSettledSyncs();

    // Sends one method call; `reply` gets the answer, an error or the timeout, unless the
    // bus was dropped or NetworkManager's owner changed in the meantime.
    void call(const char* destination, const char* path, const char* interface, const char* member,
              const Append& append, Reply reply, Seconds timeout, bool interactive = false,
              bool isRead = false);
    void callNM(const char* path, const char* interface, const char* member, const Append& append,
                Reply reply);
    void replied(Call& call, sd_bus_message* reply);
    static int onReply(sd_bus_message* reply, void* userdata, sd_bus_error* error);

    // Queues the profile's settings to be read; at most `profileReadsAtOnce` are asked at a
    // time, since the bus refuses a connection more waiting replies than its limit.
    void readProfile(const std::string& path);
    void readQueuedProfiles();
    void readActive(const std::string& path);
    void readAddresses(const std::string& configPath);
    void listActives(const std::vector<std::string>& paths);
    // A read that NetworkManager answered is not asked again.
    void readAnswered(const ReadKey& key);
    // A read that failed with the error `reply` is asked again after a wait, longer for each
    // failure, unless its object is gone.
    void readFailed(const ReadKey& key, sd_bus_message* reply);
    // Asks again the failed reads whose wait is over and whose objects are still listed and
    // still unread.
    void retryDueReads();
    std::optional<SteadyClock::time_point> nextRetry() const;
    // Records the activations the cache saw and prunes the connect times when the list of
    // active connections changed.
    void afterChange();

    bool fromNetworkManager(sd_bus_message* message) const;
    void onSettingsSignal(sd_bus_message* message);
    void onProfileSignal(sd_bus_message* message);
    void onManagerProperties(sd_bus_message* message);
    void onActiveState(sd_bus_message* message);
    void onActiveProperties(sd_bus_message* message);
    void onAddressProperties(sd_bus_message* message);
    void onNameOwnerChanged(sd_bus_message* message);

    Settings settings_;
    NMSharedCache& cache_;
    NMWorkerInbox& inbox_;
    const Translator& translator_;
    DebugLog& log_;
    std::optional<ConnectTimeFile> connectTimes_;

    sd_bus* bus_ = nullptr;
    // Set by a handler that found the bus unusable; the bus is dropped after processing.
    int broken_ = 0;
    Phase phase_ = Phase::disconnected;
    std::string owner_;
    // Moves whenever answers to earlier calls no longer apply.
    std::uint64_t generation_ = 0;
    // The calls of the load still unanswered.
    std::size_t outstanding_ = 0;
    // The reads of this generation still unanswered, and the synchronisations waiting for
    // them to come back.
    std::size_t readsOut_ = 0;
    std::vector<std::shared_ptr<NMAnswer>> settling_;
    // The profiles whose activation NetworkManager has not answered yet, each with the stop
    // asked for meanwhile, if any: it is made once the activation exists.
    std::map<std::string, std::optional<std::shared_ptr<NMAnswer>>> starting_;
    std::deque<std::string> profilesToRead_;
    std::size_t profileReadsOut_ = 0;
    static constexpr std::size_t profileReadsAtOnce = 32;
    // The failed reads of this generation still to be asked again.
    std::map<ReadKey, ReadRetry> retries_;
    // The last wait before connecting again after a bus closed the connection before it
    // answered who owns NetworkManager's name; zero once a connection got that far.
    Seconds reconnectWait_{};
    SteadyClock::time_point deadline_{};
    // When NetworkManager is next asked whether it answers, while a VPN is up or switching.
    std::optional<SteadyClock::time_point> nextProbe_;
    bool probeOut_ = false;
    std::array<Subscription, 7> subscriptions_{};
    std::unique_ptr<NMSecretAgent> agent_;

    std::thread thread_;
};

}  // namespace keelbar
