#pragma once
// A NetworkManager played on a private bus with sd-bus, on a thread of its own: it owns
// NetworkManager's name, answers the few calls the back end makes (profiles and their
// settings, active connections and their properties, IPv4 addresses, activation and
// deactivation, secret agents' registrations), emits the signals NetworkManager emits, fails
// the calls it is told to fail, records what it was asked, and asks the registered secret
// agent for secrets as NetworkManager does.

#include <systemd/sd-bus.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace keelbar::testing {

// A GetSecrets call as NetworkManager makes it, for a VPN profile or a WireGuard one.
struct SecretsCall {
    std::string uuid;
    std::string name;
    std::string setting = "vpn";
    std::string path = "/org/freedesktop/NetworkManager/Settings/1";
    // The "vpn" setting's plugin and data, or WireGuard's private key's flags.
    std::string plugin = "org.freedesktop.NetworkManager.openvpn";
    std::map<std::string, std::string> vpnData;
    std::uint32_t privateKeyFlags = 0;
    std::vector<std::string> hints;
    std::uint32_t flags = 0;
};
// The agent's reply: the D-Bus error's name, or empty and the values, by setting, each by
// its key; a dictionary's entries are named "key/entry" (the VPN's "secrets/password"), a
// list's "key/public-key/entry" (WireGuard's "peers/<key>/preshared-key").
struct SecretsReply {
    std::string error;
    std::map<std::string, std::map<std::string, std::string>> values;
};

class FakeNetworkManager {
  public:
    struct Profile {
        std::string uuid;
        std::string name;
        std::string type;
        // The plugin of a "vpn" profile.
        std::string plugin;
    };
    struct Active {
        std::string uuid;
        std::string type;
        std::uint32_t state;
        std::string ip4 = "/";
    };
    // How a call is failed: answered with an error, answered as of an object that is not
    // there, or never answered.
    enum class Fault { refused, gone, silent };
    // What the back end asked for so far.
    struct Record {
        // By method name.
        std::map<std::string, int> calls;
        // By object path.
        std::map<std::string, int> callsTo;
        int totalCalls = 0;
        // The profiles asked to be activated, and whether each call allowed the person to be
        // asked for authorization.
        std::vector<std::string> activated;
        std::vector<bool> interactive;
        std::vector<std::string> deactivated;
        // The active connections the activations made.
        std::vector<std::string> activeCreated;
        // The unique name of the last caller.
        std::string caller;
        // The secret agents' registrations: who, under which identifier, with which
        // capabilities; and how many left.
        struct Registration {
            std::string caller;
            std::string identifier;
            std::uint32_t capabilities;
            bool operator==(const Registration&) const = default;
        };
        std::vector<Registration> registrations;
        int unregistrations = 0;
    };

    // Takes NetworkManager's name at once unless told to wait for takeName(), as one that
    // has its profiles ready before it appears on the bus.
    explicit FakeNetworkManager(const std::string& address, bool takingTheName = true);
    ~FakeNetworkManager();
    FakeNetworkManager(const FakeNetworkManager&) = delete;
    FakeNetworkManager& operator=(const FakeNetworkManager&) = delete;

    // Connected and serving.
    bool ready() const { return ready_; }

    // Each of these runs on the fake's own thread and returns once it is done; a change is
    // announced with NetworkManager's signals.
    std::string addProfile(const Profile& profile, bool announce = true);
    void renameProfile(const std::string& path, const std::string& name);
    void removeProfile(const std::string& path);
    std::string addActive(const Active& active, bool announce = true);
    void removeActive(const std::string& activePath);
    // Emits the list of active connections as it is.
    void announceActives();
    void setState(const std::string& activePath, std::uint32_t state, std::uint32_t reason);
    void setIp4Config(const std::string& activePath, const std::string& configPath);
    void setAddresses(const std::string& configPath, const std::vector<std::string>& addresses);
    // Activations are answered with this D-Bus error from now on.
    void refuseActivations(const std::string& errorName, const std::string& message);
    // The next `times` calls of `member` on the object `path`, or on any object when `path` is
    // empty, fail so; later ones are answered again.
    void failNext(const std::string& member, Fault fault, int times = 1,
                  const std::string& path = {});
    // From now on no call is answered, as from a NetworkManager that hangs.
    void stopAnswering();
    void resumeAnswering();
    // Activations wait unanswered, as while a person is asked to authorize them, until
    // answerHeldActivations() answers them.
    void holdActivations();
    void answerHeldActivations();
    void releaseName();
    void takeName();
    Record record();
    // Waits until this many agents registered and unregistered in all, up to five seconds;
    // whether they did.
    bool awaitAgentCalls(std::size_t count);
    // Calls the last registered agent's GetSecrets; the future holds its reply.
    std::future<SecretsReply> askSecrets(const SecretsCall& call);
    // Calls the agent's CancelGetSecrets and returns its reply.
    SecretsReply cancelSecrets(const std::string& path, const std::string& setting);

  private:
    struct StoredProfile {
        std::string path;
        Profile profile;
    };
    struct StoredActive {
        std::string path;
        Active active;
    };
    struct PlannedFault {
        std::string member;
        std::string path;
        Fault fault;
    };

    void run();
    // Runs `task` on the fake's thread and waits for it.
    void perform(std::function<void()> task);
    static int onMessage(sd_bus_message* message, void* userdata, sd_bus_error* error);
    int answer(sd_bus_message* call);
    // Takes the first fault planned for this call, if any.
    std::optional<Fault> plannedFault(const std::string& member, const std::string& path);
    int answerSettings(sd_bus_message* call, const std::string& path);
    int answerActive(sd_bus_message* call, const std::string& path);
    int answerAddresses(sd_bus_message* call, const std::string& path);
    int activate(sd_bus_message* call);
    int finishActivation(sd_bus_message* call, const std::string& profilePath);
    int deactivate(sd_bus_message* call);
    void announceActiveConnections();
    void emitState(const std::string& path, std::uint32_t state, std::uint32_t reason);
    StoredProfile* profileAt(const std::string& path);
    StoredActive* activeAt(const std::string& path);

    sd_bus* bus_ = nullptr;
    int wakeFd_ = -1;
    bool ready_ = false;
    bool stopping_ = false;
    std::mutex tasksMutex_;
    std::vector<std::packaged_task<void()>> tasks_;

    // Used on the fake's thread only.
    std::vector<StoredProfile> profiles_;
    std::vector<StoredActive> actives_;
    std::map<std::string, std::vector<std::string>> addresses_;
    std::optional<std::pair<std::string, std::string>> refusal_;
    std::vector<PlannedFault> faults_;
    bool answering_ = true;
    bool holdingActivations_ = false;
    std::vector<std::pair<sd_bus_message*, std::string>> heldActivations_;
    int nextNumber_ = 1;
    Record record_;
    std::mutex agentMutex_;
    std::condition_variable agentCalled_;
    std::size_t agentCalls_ = 0;

    std::thread thread_;
};

// Another client of the bus that sends NetworkManager's signals and calls under its own name.
class ForeignSender {
  public:
    explicit ForeignSender(const std::string& address);
    ~ForeignSender();
    ForeignSender(const ForeignSender&) = delete;
    ForeignSender& operator=(const ForeignSender&) = delete;

    // Sends a StateChanged of the active connection `path` to `destination` alone, and
    // returns once the bus daemon has passed it on.
    bool sendStateChanged(const std::string& destination, const std::string& path,
                          std::uint32_t state, std::uint32_t reason);

    // Calls GetSecrets of the agent at `destination` as though it were NetworkManager.
    SecretsReply askSecrets(const std::string& destination, const SecretsCall& call);

  private:
    sd_bus* bus_ = nullptr;
};

}  // namespace keelbar::testing
