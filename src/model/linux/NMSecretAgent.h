#pragma once
// The secret agent on the worker's bus connection: it serves NetworkManager's SecretAgent
// calls at the agent's object, registers with the AgentManager whenever NetworkManager's
// name gets an owner, hands each request for us to the prompt on the main loop, and replies
// with what the person answered once that comes back through the inbox. It runs on the
// worker thread; nothing here waits.

#include <systemd/sd-bus.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <functional>
#include "model/DebugLog.h"
#include "model/SecretPrompt.h"
#include "model/Translator.h"
#include "model/linux/NMWorkerInbox.h"

namespace keelbar {

class NMSecretAgent {
  public:
    struct Settings {
        // Asks the person through what `post` runs work on (the tray's main loop, or at once
        // for a command, whose prompt reads its terminal); the prompt outlives the agent.
        SecretPrompt* prompt = nullptr;
        std::function<void(std::function<void()>)> post = {};
        // The name NetworkManager knows the agent by.
        std::string identifier = {};
    };

    NMSecretAgent(Settings settings, NMWorkerInbox& inbox, const Translator& translator,
                  DebugLog& log);
    // Closes the prompt's open requests; answers that come later are dropped.
    ~NMSecretAgent();
    NMSecretAgent(const NMSecretAgent&) = delete;
    NMSecretAgent& operator=(const NMSecretAgent&) = delete;

    // Serves the agent's object on a new connection; negative errno when it cannot.
    int serveOn(sd_bus* bus);
    // NetworkManager is on the bus as `owner`: the agent registers with it. Requests of an
    // earlier owner are closed.
    void ownerAppeared(const std::string& owner);
    // NetworkManager left or the connection is gone: the open requests are closed.
    void ownerGone();
    void busDropped();
    // Before the connection closes at the end: NetworkManager is told the agent leaves.
    void unregister();
    // Replies to the requests the person answered.
    void answered(std::vector<NMSecretAnswer> answers);
    // This process asked NetworkManager to activate the profile; it asked to deactivate it, or
    // the profile's last VPN connection ended.
    void started(const std::string& uuid);
    void stopped(const std::string& uuid);

  private:
    struct Relay;
    struct Open {
        // The GetSecrets call, kept for its reply.
        sd_bus_message* call;
        std::string profileID;
        std::string profileName;
        std::string connectionPath;
        std::string setting;
    };

    static int onMessage(sd_bus_message* message, void* userdata, sd_bus_error* error);
    int handle(sd_bus_message* message);
    int getSecrets(sd_bus_message* message);
    int cancelGetSecrets(sd_bus_message* message);
    // Replies to the open request `id` with the error `name` and closes it; the prompt is
    // told when `closePrompt`.
    void fail(std::uint64_t id, const char* name, const char* text, bool closePrompt);
    void closeAll();
    void reply(sd_bus_message* message);

    Settings settings_;
    std::shared_ptr<Relay> relay_;
    const Translator& translator_;
    DebugLog& log_;
    sd_bus* bus_ = nullptr;
    std::string owner_;
    std::uint64_t lastID_ = 0;
    std::map<std::uint64_t, Open> open_;
    std::set<std::string> startedHere_;
    // Registration was asked of the current owner and not refused.
    bool registered_ = false;
};

}  // namespace keelbar
