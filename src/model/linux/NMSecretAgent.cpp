/*
 * Answers NetworkManager's requests for VPN secrets over D-Bus by asking the person through a
 * prompt. A GetSecrets call is parsed without its secret values, kept unanswered in open_ under a
 * new id, and its prompt is posted to the main loop. The answer comes back through the relay and
 * the worker's inbox to answered, which sends the delayed reply; fail ends a call with an error
 * instead. serveOn has to come before ownerAppeared for the agent to register, and calls are
 * accepted only from the owner recorded there.
 */
#include "model/linux/NMSecretAgent.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "model/linux/NMMessages.h"
#include "model/linux/NMNames.h"
#include "model/linux/NMSecretRequest.h"
#include "model/posix/SecretWipe.h"

namespace keelbar {

namespace {

using namespace NMNames;
constexpr const char* accessDenied = "org.freedesktop.DBus.Error.AccessDenied";
// The agent passes on what a VPN's plugin asks for while it connects (its hints and message):
// only when every agent says so does NetworkManager let the plugin ask again, after a password
// the server refused, instead of failing the VPN at once.
constexpr std::uint32_t vpnHintsCapability = 0x1;

// Keys whose values are secrets: NetworkManager sends them to an agent that may modify the
// profile. They are never read, so that no secret of the profile is copied here.
bool holdsSecret(std::string_view key) {
    return key == "secrets" || key == "password" || key == "private-key" || key == "preshared-key";
}

std::string signatureOf(sd_bus_message* message) {
    char type = 0;
    const char* contents = nullptr;
    // Peeking does not advance the message, so the caller can still read or skip the value. For a
    // variant, the contents are the signature of the value inside, such as "u" or "a{ss}".
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0 || contents == nullptr) return {};
    return contents;
}

// A peer of WireGuard's "peers": its public key and its secrets' flags, as text.
int readPeer(sd_bus_message* message, NMTextMap& peer) {
    return NMMessages::readDictionary(message, "sv", [&](std::string_view key) {
        // A preshared key fails both tests and is skipped unread, while "preshared-key-flags"
        // passes because of its ending.
        if (key != "public-key" && !key.ends_with("-flags"))
            return sd_bus_message_skip(message, "v");
        const std::string signature = signatureOf(message);
        if (signature == "u") {
            std::uint32_t number = 0;
            const int r = NMMessages::readNumber(message, number);
            // Flags arrive as numbers but a peer's map holds text, so a flag of 1 is stored as
            // "1".
            peer[std::string(key)] = std::to_string(number);
            return r;
        }
        return NMMessages::readText(message, peer[std::string(key)]);
    });
}

int readValue(sd_bus_message* message, std::string_view key, NMSetting& setting) {
    const std::string signature = signatureOf(message);
    // This comes before the choice by type: otherwise a "private-key" would be copied as a string
    // and a VPN's "secrets" as an "a{ss}" map. The skip still consumes the variant, which
    // readDictionary needs before it can leave the entry.
    if (holdsSecret(key)) return sd_bus_message_skip(message, "v");
    int r = 0;
    if (signature == "s" || signature == "o") {
        std::string text;
        r = NMMessages::readText(message, text);
        setting[std::string(key)] = std::move(text);
    } else if (signature == "u") {
        std::uint32_t number = 0;
        r = NMMessages::readNumber(message, number);
        setting[std::string(key)] = number;
    } else if (signature == "a{ss}") {
        NMTextMap map;
        // The variant and the array inside it are entered one after the other, so two exits are
        // needed after the loop, the array first. Without both, the next key would be read from
        // the wrong place.
        if ((r = sd_bus_message_enter_container(message, 'v', "a{ss}")) < 0) return r;
        if ((r = sd_bus_message_enter_container(message, 'a', "{ss}")) < 0) return r;
        const char* name = nullptr;
        const char* value = nullptr;
        while ((r = sd_bus_message_read(message, "{ss}", &name, &value)) > 0) map[name] = value;
        if (r < 0 || (r = sd_bus_message_exit_container(message)) < 0) return r;
        r = sd_bus_message_exit_container(message);
        setting[std::string(key)] = std::move(map);
    } else if (signature == "aa{sv}") {
        std::vector<NMTextMap> list;
        if ((r = sd_bus_message_enter_container(message, 'v', "aa{sv}")) < 0) return r;
        if ((r = sd_bus_message_enter_container(message, 'a', "a{sv}")) < 0) return r;
        // Holds one peer at a time. Moving it out with std::exchange leaves an empty map, so no
        // key of one peer carries over into the next.
        NMTextMap peer;
        while ((r = readPeer(message, peer)) > 0) list.push_back(std::exchange(peer, {}));
        if (r < 0 || (r = sd_bus_message_exit_container(message)) < 0) return r;
        r = sd_bus_message_exit_container(message);
        setting[std::string(key)] = std::move(list);
    } else {
        r = sd_bus_message_skip(message, "v");
    }
    return r;
}

// GetSecrets's connection, a{sa{sv}}, without its secrets.
int readConnection(sd_bus_message* message, NMSettings& settings) {
    return NMMessages::readDictionary(message, "sa{sv}", [&](std::string_view group) {
        // Creates the setting even if its dictionary is empty, so a later lookup can tell an empty
        // setting from an absent one.
        NMSetting& setting = settings[std::string(group)];
        return NMMessages::readDictionary(
            message, "sv", [&](std::string_view key) { return readValue(message, key, setting); });
    });
}

int readHints(sd_bus_message* message, std::vector<std::string>& hints) {
    int r = sd_bus_message_enter_container(message, 'a', "s");
    if (r < 0) return r;
    // The pointer refers to memory of the message, so each hint is copied into the vector.
    const char* hint = nullptr;
    while ((r = sd_bus_message_read_basic(message, 's', &hint)) > 0) hints.emplace_back(hint);
    if (r < 0) return r;
    return sd_bus_message_exit_container(message);
}

// The reply's a{sa{sv}}: a VPN's values as its setting's "secrets", WireGuard's as its keys
// and its peers' preshared keys.
int appendSecrets(sd_bus_message* reply, const std::string& setting, const SecretValues& values) {
    // An error return leaves containers open in the reply. The caller must then drop the whole
    // message and not send it.
    int r = 0;
    if ((r = sd_bus_message_open_container(reply, 'a', "{sa{sv}}")) < 0) return r;
    if ((r = sd_bus_message_open_container(reply, 'e', "sa{sv}")) < 0) return r;
    if ((r = sd_bus_message_append(reply, "s", setting.c_str())) < 0) return r;
    if ((r = sd_bus_message_open_container(reply, 'a', "{sv}")) < 0) return r;
    if (setting == "vpn") {
        if ((r = sd_bus_message_open_container(reply, 'e', "sv")) < 0) return r;
        if ((r = sd_bus_message_append(reply, "s", "secrets")) < 0) return r;
        if ((r = sd_bus_message_open_container(reply, 'v', "a{ss}")) < 0) return r;
        if ((r = sd_bus_message_open_container(reply, 'a', "{ss}")) < 0) return r;
        for (const auto& [key, value] : values) {
            if ((r = sd_bus_message_append(reply, "{ss}", key.c_str(), value.c_str())) < 0) {
                return r;
            }
        }
        // Closes the "{ss}" array, the variant and the "secrets" entry, innermost first. The three
        // outer containers are closed at the end for both kinds of setting.
        for (int i = 0; i < 3; ++i) {
            if ((r = sd_bus_message_close_container(reply)) < 0) return r;
        }
    } else {
        const std::string prefix = "peers.";
        const std::string suffix = ".preshared-key";
        // Peers' keys are gathered first because they all belong in one "peers" entry, while other
        // keys are appended at once as entries of their own. The pointers refer to strings in
        // `values`, so no further copy of a secret is made here.
        std::vector<std::pair<std::string, const std::string*>> peers;
        for (const auto& [key, value] : values) {
            // The size test demands at least one character between prefix and suffix. For
            // "peers.abc=.preshared-key", 24 characters long, the prefix takes 6 and the suffix
            // 14, which leaves "abc=" as the public key.
            if (key.size() > prefix.size() + suffix.size() && key.starts_with(prefix) &&
                key.ends_with(suffix)) {
                peers.emplace_back(
                    key.substr(prefix.size(), key.size() - prefix.size() - suffix.size()), &value);
            } else if ((r = sd_bus_message_append(reply, "{sv}", key.c_str(), "s", value.c_str())) <
                       0) {
                return r;
            }
        }
        if (!peers.empty()) {
            if ((r = sd_bus_message_open_container(reply, 'e', "sv")) < 0) return r;
            if ((r = sd_bus_message_append(reply, "s", "peers")) < 0) return r;
            if ((r = sd_bus_message_open_container(reply, 'v', "aa{sv}")) < 0) return r;
            if ((r = sd_bus_message_open_container(reply, 'a', "a{sv}")) < 0) return r;
            for (const auto& [publicKey, value] : peers) {
                // The 2 is the number of dictionary entries that follow, and each "s" is the type
                // inside that entry's variant.
                if ((r = sd_bus_message_append(reply, "a{sv}", 2, "public-key", "s",
                                               publicKey.c_str(), "preshared-key", "s",
                                               value->c_str())) < 0) {
                    return r;
                }
            }
            for (int i = 0; i < 3; ++i) {
                if ((r = sd_bus_message_close_container(reply)) < 0) return r;
            }
        }
    }
    // Closes the setting's dictionary, its entry and the outer array, in that order.
    for (int i = 0; i < 3; ++i) {
        if ((r = sd_bus_message_close_container(reply)) < 0) return r;
    }
    return 0;
}

std::string keysOf(const SecretValues& values) {
    std::string keys;
    // Joins the names alone with ", " for the debug log and leaves the values out, since those are
    // the secrets.
    for (const auto& [key, value] : values) keys += (keys.empty() ? "" : ", ") + key;
    return keys;
}

}  // namespace

// Carries the person's answers from the main loop to the worker's inbox while the agent
// lives; the main loop may answer after the back end is gone.
struct NMSecretAgent::Relay {
    // Guards `inbox`. answer holds it while posting, so close waits for a post under way, and once
    // close has returned the inbox is not touched again through this relay.
    std::mutex mutex;
    NMWorkerInbox* inbox;

    void answer(std::uint64_t id, std::optional<SecretValues> values) {
        const std::lock_guard lock(mutex);
        if (inbox == nullptr) {
            // Nobody will take these values any more, so they are erased here and not merely
            // freed.
            if (values) wipe(*values);
            return;
        }
        inbox->post(NMSecretAnswer{id, std::move(values)});
    }
    // A true result can be outdated as soon as the lock is released. It only spares a needless
    // prompt; answer checks the inbox again under the lock.
    bool open() {
        const std::lock_guard lock(mutex);
        return inbox != nullptr;
    }
    void close() {
        const std::lock_guard lock(mutex);
        inbox = nullptr;
    }
};

NMSecretAgent::NMSecretAgent(Settings settings, NMWorkerInbox& inbox, const Translator& translator,
                             DebugLog& log)
    : settings_(std::move(settings)),
      relay_(std::make_shared<Relay>()),
      translator_(translator),
      log_(log) {
    // Only a pointer is kept, so the inbox must live at least until the destructor has closed the
    // relay.
    relay_->inbox = &inbox;
}

NMSecretAgent::~NMSecretAgent() {
    // Closing the relay first stops answers from reaching the inbox. closeAll then ends the calls
    // still open, while the members it uses are still alive.
    relay_->close();
    closeAll();
}

// Starts over on a new connection: registration does not carry over from an earlier one. The
// connection keeps `this` for its callbacks, so the agent must outlive its dispatching.
int NMSecretAgent::serveOn(sd_bus* bus) {
    bus_ = bus;
    registered_ = false;
    // A floating slot: the object is served as long as this connection lives.
    return sd_bus_add_object(bus, nullptr, secretAgentPath, &NMSecretAgent::onMessage, this);
}

void NMSecretAgent::ownerAppeared(const std::string& owner) {
    // Calls still open came from the previous owner, and the new one does not wait for them.
    closeAll();
    // handle compares this with a message's sender, which the bus gives as a unique name such as
    // ":1.5". A well-known name here would make it refuse NetworkManager's own calls.
    owner_ = owner;
    registered_ = false;
    if (bus_ == nullptr) return;
    // Not a call of the load: its answer is only logged, and the agent is served meanwhile.
    const int r = sd_bus_call_method_async(
        bus_, nullptr, owner.c_str(), agentManagerPath, agentManagerInterface,
        "RegisterWithCapabilities",
        [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
            auto* agent = static_cast<NMSecretAgent*>(userdata);
            const sd_bus_error* error = sd_bus_message_get_error(reply);
            if (error != nullptr) agent->registered_ = false;
            agent->log_.note(DebugTopic::networkManager, [&] {
                return error == nullptr
                           ? std::string("secret agent registered")
                           : "secret agent not registered: " +
                                 std::string(error->name != nullptr ? error->name : "");
            });
            return 0;
        },
        this, "su", settings_.identifier.c_str(), vpnHintsCapability);
    // Counted as registered once asked: an agent that leaves before NetworkManager answered
    // still says so.
    registered_ = r >= 0;
    if (r < 0) {
        log_.note(DebugTopic::networkManager,
                  [&] { return "secret agent not registered: " + std::string(std::strerror(-r)); });
    }
}

void NMSecretAgent::ownerGone() {
    // Runs before the owner is cleared. With an empty owner, handle refuses calls to the agent's
    // interface and unregister does nothing.
    closeAll();
    owner_.clear();
    registered_ = false;
}

void NMSecretAgent::busDropped() {
    // The open calls are ended while bus_ is still set, because fail replies only when there is a
    // bus. After this, nothing is sent until serveOn gets a new connection.
    ownerGone();
    bus_ = nullptr;
}

void NMSecretAgent::unregister() {
    if (bus_ == nullptr || owner_.empty() || !registered_) return;
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus_, &raw, owner_.c_str(), agentManagerPath,
                                       agentManagerInterface, "Unregister") < 0) {
        return;
    }
    sd_bus_message_set_expect_reply(raw, 0);
    const int sent = sd_bus_send(bus_, raw, nullptr);
    sd_bus_message_unref(raw);
    // Cleared whether or not the send worked, so a second call returns early.
    registered_ = false;
    if (sent < 0) return;
    // A message sent just before the connection closes may be dropped with it. The bus
    // daemon handles a client's messages in order and answers this one itself, so once it
    // answered, it passed the Unregister on, whatever NetworkManager does meanwhile.
    sd_bus_message* reply = nullptr;
    // The answer's content does not matter, only that it came, so the result is ignored. The call
    // blocks until the daemon answers or sd-bus gives up; reply then stays null, which the unref
    // accepts.
    sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                       "org.freedesktop.DBus", "GetId", nullptr, &reply, "");
    sd_bus_message_unref(reply);
}

void NMSecretAgent::started(const std::string& uuid) {
    // getSecrets looks the UUID up here, so this must run before NetworkManager asks, or the
    // request does not count as started by Keelbar.
    startedHere_.insert(uuid);
}

void NMSecretAgent::stopped(const std::string& uuid) {
    startedHere_.erase(uuid);
}

int NMSecretAgent::onMessage(sd_bus_message* message, void* userdata, sd_bus_error*) {
    return static_cast<NMSecretAgent*>(userdata)->handle(message);
}

int NMSecretAgent::handle(sd_bus_message* message) {
    // Returning 0 tells sd-bus that the message was not handled, so it goes on to its other
    // handlers. Returning 1 ends the processing, including for calls refused with an error.
    if (sd_bus_message_is_method_call(message, nullptr, nullptr) <= 0) return 0;
    const char* interface = sd_bus_message_get_interface(message);
    if (interface == nullptr || std::strcmp(interface, secretAgentInterface) != 0) return 0;
    // Only NetworkManager may ask for secrets or cancel a request: anyone on the system bus
    // can call this object.
    const char* sender = sd_bus_message_get_sender(message);
    if (sender == nullptr || owner_.empty() || owner_ != sender) {
        log_.note(DebugTopic::networkManager, [&] {
            return "secret agent call from " + std::string(sender != nullptr ? sender : "?") +
                   " refused: not NetworkManager";
        });
        sd_bus_reply_method_errorf(message, accessDenied, "Only NetworkManager may call this");
        return 1;
    }
    if (sd_bus_message_is_method_call(message, secretAgentInterface, "GetSecrets") > 0) {
        return getSecrets(message);
    }
    if (sd_bus_message_is_method_call(message, secretAgentInterface, "CancelGetSecrets") > 0) {
        return cancelGetSecrets(message);
    }
    // Keelbar keeps no secret: NetworkManager or the person's keyring does.
    if (sd_bus_message_is_method_call(message, secretAgentInterface, "SaveSecrets") > 0 ||
        sd_bus_message_is_method_call(message, secretAgentInterface, "DeleteSecrets") > 0) {
        sd_bus_reply_method_return(message, "");
        return 1;
    }
    return 0;
}

int NMSecretAgent::getSecrets(sd_bus_message* message) {
    // NetworkManager includes the profile's saved secrets for an agent that may modify it:
    // the call is erased when it is freed.
    sd_bus_message_sensitive(message);
    NMSecretCall call;
    const char* path = nullptr;
    const char* setting = nullptr;
    // The reads follow the order of the call's arguments: connection, path, setting name, hints,
    // flags. The || runs them left to right and stops at the first failure, as a message can only
    // be read forwards.
    if (readConnection(message, call.connection) < 0 ||
        sd_bus_message_read(message, "os", &path, &setting) < 0 ||
        readHints(message, call.hints) < 0 || sd_bus_message_read(message, "u", &call.flags) < 0) {
        sd_bus_reply_method_errorf(message, SD_BUS_ERROR_INVALID_ARGS, "Malformed request");
        return 1;
    }
    call.settingName = setting;
    if (const auto connection = call.connection.find("connection");
        connection != call.connection.end()) {
        const auto uuid = connection->second.find("uuid");
        // A UUID that is missing or is not text gives a null pointer, so the profile counts as not
        // started here and the request still goes on.
        const auto* text =
            uuid != connection->second.end() ? std::get_if<std::string>(&uuid->second) : nullptr;
        call.startedHere = text != nullptr && startedHere_.contains(*text);
    }
    NMSecretReading reading = NMSecretRequest::read(call, translator_);
    if (!reading.request) {
        log_.note(DebugTopic::networkManager, [&] {
            return "secrets for " + std::string(path) + " (" + call.settingName +
                   ") left to other agents: " + reading.declined;
        });
        sd_bus_reply_method_errorf(message, noSecretsError, "No secrets asked here");
        return 1;
    }
    SecretRequest& request = *reading.request;
    // Each prompt gets a new number, so a late answer to a replaced or cancelled request finds no
    // entry in open_ and cannot be sent for another one.
    request.id = ++lastID_;
    if (!settings_.prompt->asks()) {
        // A command without a terminal: another agent (the tray's) may ask; the prompt only
        // notes that the profile needed something, for the command's message.
        log_.note(DebugTopic::networkManager, [&] {
            return "secrets for " + request.profileName + " left to other agents: nobody to ask";
        });
        // The task runs after this call has returned, so it captures copies. Its callback ignores
        // the answer, because the call is refused right below and is not entered in open_.
        settings_.post([prompt = settings_.prompt, request] { prompt->ask(request, [](auto) {}); });
        sd_bus_reply_method_errorf(message, noSecretsError, "Nobody can be asked here");
        return 1;
    }
    // The prompt replaces an open request of the same profile; NetworkManager's call for it
    // is answered at once.
    for (auto it = open_.begin(); it != open_.end();) {
        // Taken before fail, which erases the current entry and so invalidates `it`.
        const auto next = std::next(it);
        if (it->second.profileID == request.profileID) {
            fail(it->first, agentCanceledError, "Replaced by a newer request", false);
        }
        it = next;
    }
    // The extra reference keeps the call alive after this handler returns, since the reply is
    // built from it later. fail or answered releases it. The entry is made before the prompt is
    // posted, so an answer can find it.
    open_.emplace(request.id, Open{sd_bus_message_ref(message), request.profileID,
                                   request.profileName, path, call.settingName});
    log_.note(DebugTopic::networkManager, [&] {
        std::string keys;
        for (const SecretField& field : request.fields) {
            keys += (keys.empty() ? "" : ", ") + field.key;
        }
        return "asking for " + keys + " of " + request.profileName + " (" + request.profileID + ")";
    });
    // Captures the relay and not `this`, because the task and the answer may run after the agent
    // is destroyed. In that case the first line of the task shows no prompt.
    settings_.post([prompt = settings_.prompt, relay = relay_, request] {
        if (!relay->open()) return;
        prompt->ask(request, [relay, id = request.id](std::optional<SecretValues> values) {
            relay->answer(id, std::move(values));
        });
    });
    // Handled, though no reply was sent: NetworkManager's call stays pending until answered or
    // fail replies to it.
    return 1;
}

int NMSecretAgent::cancelGetSecrets(sd_bus_message* message) {
    const char* path = nullptr;
    const char* setting = nullptr;
    if (sd_bus_message_read(message, "os", &path, &setting) < 0) {
        sd_bus_reply_method_errorf(message, SD_BUS_ERROR_INVALID_ARGS, "Malformed request");
        return 1;
    }
    for (auto it = open_.begin(); it != open_.end();) {
        const auto next = std::next(it);
        // Both must match, since a request is for one setting of one profile. If nothing matches,
        // the cancel still gets its empty reply.
        if (it->second.connectionPath == path && it->second.setting == setting) {
            log_.note(DebugTopic::networkManager, [&] {
                return "NetworkManager cancelled the request for " + it->second.profileName;
            });
            // This removes the entry, so the log line above has to read the profile's name first.
            fail(it->first, agentCanceledError, "NetworkManager cancelled the request", true);
        }
        it = next;
    }
    sd_bus_reply_method_return(message, "");
    return 1;
}

// Ends one open call: replies with the error, releases the reference from getSecrets and forgets
// the entry. An id that is no longer open is ignored. closePrompt is for callers whose prompt may
// still be showing.
void NMSecretAgent::fail(std::uint64_t id, const char* name, const char* text, bool closePrompt) {
    const auto found = open_.find(id);
    if (found == open_.end()) return;
    // The "%s" keeps a percent sign in the text from being taken as a format.
    if (bus_ != nullptr) sd_bus_reply_method_errorf(found->second.call, name, "%s", text);
    sd_bus_message_unref(found->second.call);
    open_.erase(found);
    if (closePrompt) {
        settings_.post([prompt = settings_.prompt, id] { prompt->cancel(id); });
    }
}

void NMSecretAgent::closeAll() {
    while (!open_.empty()) {
        // Each pass removes the first entry, which ends the loop. fail takes the id by value, so
        // it stays valid after the entry is erased.
        fail(open_.begin()->first, agentCanceledError, "The agent is leaving", true);
    }
}

void NMSecretAgent::answered(std::vector<NMSecretAnswer> answers) {
    for (NMSecretAnswer& answer : answers) {
        const auto found = open_.find(answer.id);
        // No values and an empty set both count as cancelling. If the request is no longer open,
        // nothing is sent, but values that came with the answer are still wiped below.
        if (found == open_.end() || !answer.values || answer.values->empty()) {
            if (found != open_.end()) {
                log_.note(DebugTopic::networkManager, [&] {
                    return "the person gave nothing for " + found->second.profileName;
                });
                fail(answer.id, userCanceledError, "The person cancelled", false);
            }
            if (answer.values) wipe(*answer.values);
            continue;
        }
        Open& open = found->second;
        log_.note(DebugTopic::networkManager, [&] {
            return "answering with " + keysOf(*answer.values) + " for " + open.profileName;
        });
        sd_bus_message* reply = nullptr;
        // The first failing step skips the later ones, yet the unref and the wipe below run in
        // either case. A half-built reply is therefore freed without being sent.
        int r = sd_bus_message_new_method_return(open.call, &reply);
        // sd-bus erases a message marked sensitive when it frees it.
        if (r >= 0) r = sd_bus_message_sensitive(reply);
        if (r >= 0) r = appendSecrets(reply, open.setting, *answer.values);
        if (r >= 0) r = sd_bus_send(bus_, reply, nullptr);
        if (reply != nullptr) sd_bus_message_unref(reply);
        wipe(*answer.values);
        if (r < 0) {
            log_.note(DebugTopic::networkManager, [&] {
                return "the answer for " + open.profileName +
                       " could not be sent: " + std::strerror(-r);
            });
            // Replies with an error instead, so NetworkManager is not left waiting. It also
            // releases the call and erases the entry, so the steps below must be skipped; `open`
            // is invalid afterwards.
            fail(answer.id, "org.freedesktop.NetworkManager.SecretAgent.InternalError",
                 "The answer could not be sent", false);
            continue;
        }
        // The reply is sent, so the reference taken in getSecrets is released before the entry
        // that holds its pointer goes.
        sd_bus_message_unref(open.call);
        open_.erase(found);
    }
}

}  // namespace keelbar
