/*
 * Answers NetworkManager's D-Bus calls from in-memory profiles, active connections and addresses,
 * so that a client can be tested without the real service. One thread owns the bus connection and
 * nearly all the state: it answers incoming calls and runs the tasks that the public methods hand
 * it through perform(), which waits for each to finish. A call goes from onMessage() to answer(),
 * which records it, applies a planned fault if one matches, and otherwise replies from the stored
 * state. The agent call counter has a mutex of its own, because test threads wait on it.
 * ForeignSender is a separate connection that owns no service name, for messages coming from
 * another sender.
 */
#include "tests/support/FakeNetworkManager.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "model/linux/NMNames.h"

namespace keelbar::testing {

namespace {

using namespace NMNames;
constexpr const char* nmService = NMNames::service;
constexpr const char* unknownObject = "org.freedesktop.DBus.Error.UnknownObject";
constexpr const char* failedError = "org.freedesktop.DBus.Error.Failed";

// Drops one reference when the holder goes out of scope. Sending doesn't use up the caller's
// reference, so a built message still needs this after sd_bus_send.
struct MessageRelease {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageRelease>;

// Opens a private connection to the bus at `address` and returns it owned by the caller, or null
// if a step fails. The setup calls must come before sd_bus_start, which begins the connection.
sd_bus* connectTo(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    // Being a bus client makes sd-bus say Hello to the daemon, which gives the connection its
    // unique name. Without one it could neither own a name nor be addressed.
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_close_unref(bus);
        return nullptr;
    }
    return bus;
}

// Emits org.freedesktop.DBus.Properties.PropertiesChanged for one property of `interface`,
// whose value `append` adds inside its variant.
template <typename Append>
void emitPropertyChanged(sd_bus* bus, const std::string& path, const char* interface,
                         const char* property, const char* type, Append&& append) {
    // The body has the signature sa{sv}as. `append` must add exactly one value of the signature
    // `type`, or the variant can't be closed properly. If the message can't be created, nothing is
    // sent.
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_signal(bus, &raw, path.c_str(), propertiesInterface,
                                  "PropertiesChanged") < 0) {
        return;
    }
    const Message signal(raw);
    sd_bus_message_append(raw, "s", interface);
    sd_bus_message_open_container(raw, 'a', "{sv}");
    sd_bus_message_open_container(raw, 'e', "sv");
    sd_bus_message_append(raw, "s", property);
    sd_bus_message_open_container(raw, 'v', type);
    append(raw);
    // Containers close from the inside out: the variant, then the dictionary entry, then the
    // dictionary.
    sd_bus_message_close_container(raw);
    sd_bus_message_close_container(raw);
    sd_bus_message_close_container(raw);
    // The count 0 writes an empty list of invalidated properties, since the new value is already
    // in the signal.
    sd_bus_message_append(raw, "as", 0);
    sd_bus_send(bus, raw, nullptr);
}

// Writes one aa{sv} value, used both for the change signal and for the reply to Get, so that the
// two have the same shape. Each address gets the prefix 24, and an empty list gives a valid empty
// array.
void appendAddresses(sd_bus_message* message, const std::vector<std::string>& addresses) {
    sd_bus_message_open_container(message, 'a', "a{sv}");
    for (const std::string& address : addresses) {
        sd_bus_message_open_container(message, 'a', "{sv}");
        sd_bus_message_append(message, "{sv}", "address", "s", address.c_str());
        sd_bus_message_append(message, "{sv}", "prefix", "u", 24u);
        sd_bus_message_close_container(message);
    }
    sd_bus_message_close_container(message);
}

// Builds a GetSecrets call with the signature a{sa{sv}}osasu: the connection's settings, its path,
// the setting asked for, the hints and the flags. The caller owns the returned message. Null means
// that it could not be created, for instance because `destination` isn't a valid bus name.
sd_bus_message* newSecretsCall(sd_bus* bus, const std::string& destination,
                               const SecretsCall& call) {
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus, &raw, destination.c_str(), secretAgentPath,
                                       secretAgentInterface, "GetSecrets") < 0) {
        return nullptr;
    }
    sd_bus_message_open_container(raw, 'a', "{sa{sv}}");
    sd_bus_message_open_container(raw, 'e', "sa{sv}");
    sd_bus_message_append(raw, "s", "connection");
    sd_bus_message_open_container(raw, 'a', "{sv}");
    sd_bus_message_append(raw, "{sv}", "id", "s", call.name.c_str());
    sd_bus_message_append(raw, "{sv}", "uuid", "s", call.uuid.c_str());
    sd_bus_message_append(raw, "{sv}", "type", "s", call.setting.c_str());
    sd_bus_message_close_container(raw);
    sd_bus_message_close_container(raw);
    sd_bus_message_open_container(raw, 'e', "sa{sv}");
    sd_bus_message_append(raw, "s", call.setting.c_str());
    sd_bus_message_open_container(raw, 'a', "{sv}");
    // The second section is named after the setting and its content depends on it: "vpn" carries
    // the plugin and its data as a nested a{ss}, while another setting carries only its private
    // key flags.
    if (call.setting == "vpn") {
        sd_bus_message_append(raw, "{sv}", "service-type", "s", call.plugin.c_str());
        sd_bus_message_open_container(raw, 'e', "sv");
        sd_bus_message_append(raw, "s", "data");
        sd_bus_message_open_container(raw, 'v', "a{ss}");
        sd_bus_message_open_container(raw, 'a', "{ss}");
        for (const auto& [key, value] : call.vpnData) {
            sd_bus_message_append(raw, "{ss}", key.c_str(), value.c_str());
        }
        sd_bus_message_close_container(raw);
        sd_bus_message_close_container(raw);
        sd_bus_message_close_container(raw);
    } else {
        sd_bus_message_append(raw, "{sv}", "private-key-flags", "u", call.privateKeyFlags);
    }
    sd_bus_message_close_container(raw);
    sd_bus_message_close_container(raw);
    sd_bus_message_close_container(raw);
    sd_bus_message_append(raw, "os", call.path.c_str(), call.setting.c_str());
    sd_bus_message_open_container(raw, 'a', "s");
    for (const std::string& hint : call.hints) sd_bus_message_append(raw, "s", hint.c_str());
    sd_bus_message_close_container(raw);
    sd_bus_message_append(raw, "u", call.flags);
    return raw;
}

// Reads a variant's text, dictionary of texts or list of dictionaries into `out` under
// `name`; other types are skipped.
void readSecretValue(sd_bus_message* reply, const std::string& name,
                     std::map<std::string, std::string>& out) {
    // Peeking gives the signature inside the variant without moving the read position, so that the
    // matching branch can still read it from the start. Each branch has to consume the whole
    // variant, because the caller's sd_bus_message_exit_container fails while unread data remains.
    char type = 0;
    const char* contents = nullptr;
    sd_bus_message_peek_type(reply, &type, &contents);
    const std::string signature = contents != nullptr ? contents : "";
    const char* key = nullptr;
    const char* value = nullptr;
    if (signature == "s") {
        sd_bus_message_read(reply, "v", "s", &value);
        out[name] = value;
    } else if (signature == "a{ss}") {
        sd_bus_message_enter_container(reply, 'v', "a{ss}");
        sd_bus_message_enter_container(reply, 'a', "{ss}");
        while (sd_bus_message_read(reply, "{ss}", &key, &value) > 0) {
            // Nested keys are flattened with a slash: the entry "password" in a dictionary named
            // "secrets" is stored as "secrets/password".
            out[name + "/" + key] = value;
        }
        sd_bus_message_exit_container(reply);
        sd_bus_message_exit_container(reply);
    } else if (signature == "aa{sv}") {
        sd_bus_message_enter_container(reply, 'v', "aa{sv}");
        sd_bus_message_enter_container(reply, 'a', "a{sv}");
        while (sd_bus_message_enter_container(reply, 'a', "{sv}") > 0) {
            // Each dictionary is collected before it is stored, because its "public-key" names the
            // result and may come after the other entries.
            std::map<std::string, std::string> entry;
            while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
                sd_bus_message_read(reply, "s", &key);
                readSecretValue(reply, key, entry);
                sd_bus_message_exit_container(reply);
            }
            sd_bus_message_exit_container(reply);
            for (const auto& [entryKey, entryValue] : entry) {
                if (entryKey != "public-key") {
                    // A list named "peers" holding {public-key: K1, preshared-key: P} gives
                    // "peers/K1/preshared-key" = P. Without a public key the middle part is empty:
                    // the lookup then inserts an empty entry, which leaves the map's iterators
                    // valid and is filtered out by the test above.
                    out[name + "/" + entry["public-key"] + "/" + entryKey] = entryValue;
                }
            }
        }
        sd_bus_message_exit_container(reply);
        sd_bus_message_exit_container(reply);
    } else {
        // An unexpected type leaves a trace that a test can see: a number of type u named "flags"
        // becomes the key "flags:u" with an empty value. The skip moves past the variant so that
        // reading can go on.
        out[name + ":" + signature] = "";
        sd_bus_message_skip(reply, "v");
    }
}

// Turns a reply into plain data: either the error name, or the values by setting. It reads from
// the message's current position, so it works once per reply.
SecretsReply readSecretsReply(sd_bus_message* reply) {
    SecretsReply read;
    if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
        read.error = error->name != nullptr ? error->name : "?";
        return read;
    }
    const char* setting = nullptr;
    const char* key = nullptr;
    sd_bus_message_enter_container(reply, 'a', "{sa{sv}}");
    while (sd_bus_message_enter_container(reply, 'e', "sa{sv}") > 0) {
        sd_bus_message_read(reply, "s", &setting);
        // The entry is created before any value is read, so a setting that was returned empty
        // still shows up, with an empty map.
        auto& values = read.values[setting];
        sd_bus_message_enter_container(reply, 'a', "{sv}");
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
            sd_bus_message_read(reply, "s", &key);
            readSecretValue(reply, key, values);
            sd_bus_message_exit_container(reply);
        }
        sd_bus_message_exit_container(reply);
        sd_bus_message_exit_container(reply);
    }
    return read;
}

}  // namespace

// Each step needs the one before, and `ready_` stays false if any fails. The thread starts last,
// so that the filter and the name are set up while nothing else uses the connection. Without
// `takingTheName` the service name stays unowned until takeName().
FakeNetworkManager::FakeNetworkManager(const std::string& address, bool takingTheName)
    : bus_(connectTo(address)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (bus_ == nullptr || wakeFd_ < 0) return;
    // With no slot requested, the filter lives as long as the connection.
    if (sd_bus_add_filter(bus_, nullptr, &FakeNetworkManager::onMessage, this) < 0) return;
    if (takingTheName && sd_bus_request_name(bus_, nmService, 0) < 0) return;
    ready_ = true;
    thread_ = std::thread([this] { run(); });
}

FakeNetworkManager::~FakeNetworkManager() {
    if (thread_.joinable()) {
        // The flag is set on the loop's own thread, so it needs no lock, and posting the task also
        // wakes the poll. The join must come before the releases below, since the loop uses both
        // the connection and the descriptor.
        perform([this] { stopping_ = true; });
        thread_.join();
    }
    // Activations still held at this point are dropped without an answer, but their references
    // have to be given back.
    for (auto& held : heldActivations_) sd_bus_message_unref(held.first);
    if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Alternates between bus messages and posted tasks. As both run on this thread, a task is never
// interleaved with an answer: a client sees the state either before or after the whole task.
void FakeNetworkManager::run() {
    while (!stopping_) {
        // sd_bus_process does one piece of work per call and returns a positive number while there
        // was something to do, so it is repeated until the connection is idle.
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        // Drained before the tasks are taken, so that a task posted meanwhile wakes the poll.
        std::uint64_t count = 0;
        // The descriptor is non-blocking, so this returns at once when nothing was posted. The
        // counter adds up: two tasks posted before the read leave 2, one read resets it to 0, and
        // the swap below takes both tasks.
        [[maybe_unused]] const ssize_t drained = ::read(wakeFd_, &count, sizeof count);
        std::vector<std::packaged_task<void()>> tasks;
        {
            // The lock covers only the swap. Tasks run without it, so other threads can post more
            // in the meantime.
            const std::lock_guard lock(tasksMutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) task();
        // Polling right after a task could oversleep: the task may have set `stopping_`, or made a
        // blocking bus call that left other incoming messages queued inside sd-bus, where the
        // socket no longer signals them.
        if (!tasks.empty()) continue;
        // The events are asked for anew each round, because sd-bus wants to write only while
        // output is pending. The limit of one second also bounds how late a timed-out asynchronous
        // call is noticed, as sd_bus_process is what handles it.
        std::array<pollfd, 2> fds{
            {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
             {wakeFd_, POLLIN, 0}}};
        ::poll(fds.data(), fds.size(), 1000);
    }
}

// Runs `task` on the loop thread and returns once it has finished, which is why callers can
// capture locals by reference. It needs the loop to be running, and must not be called from a task
// or an answer: the loop thread would wait for itself.
void FakeNetworkManager::perform(std::function<void()> task) {
    std::packaged_task<void()> packaged(std::move(task));
    auto done = packaged.get_future();
    {
        const std::lock_guard lock(tasksMutex_);
        tasks_.push_back(std::move(packaged));
    }
    // Written after the task is queued, so that a loop woken by it finds the task.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    // Only waits: an exception thrown by the task stays in the future and isn't passed on.
    done.wait();
}

std::string FakeNetworkManager::addProfile(const Profile& profile, bool announce) {
    std::string path;
    perform([&] {
        // Profiles and active connections draw on the same counter, which only rises, so a number
        // isn't given out again after a removal. If a profile gets 5, an activation right after it
        // gets 6.
        path = std::string(settingsPath) + "/" + std::to_string(nextNumber_++);
        profiles_.push_back({path, profile});
        // Without the announcement the profile is already listed and readable, but clients get no
        // signal about it.
        if (announce) {
            sd_bus_emit_signal(bus_, settingsPath, settingsInterface, "NewConnection", "o",
                               path.c_str());
        }
    });
    return path;
}

void FakeNetworkManager::renameProfile(const std::string& path, const std::string& name) {
    perform([&] {
        if (StoredProfile* stored = profileAt(path)) stored->profile.name = name;
        // Sent even if no profile is stored at `path`, so a test can signal an update for an
        // unknown one.
        sd_bus_emit_signal(bus_, path.c_str(), profileInterface, "Updated", "");
    });
}

void FakeNetworkManager::removeProfile(const std::string& path) {
    perform([&] {
        std::erase_if(profiles_, [&](const StoredProfile& stored) { return stored.path == path; });
        // The profile's own signal goes out before the one from the settings object, and both are
        // sent even if nothing was removed.
        sd_bus_emit_signal(bus_, path.c_str(), profileInterface, "Removed", "");
        sd_bus_emit_signal(bus_, settingsPath, settingsInterface, "ConnectionRemoved", "o",
                           path.c_str());
    });
}

std::string FakeNetworkManager::addActive(const Active& active, bool announce) {
    std::string path;
    perform([&] {
        path = std::string(managerPath) + "/ActiveConnection/" + std::to_string(nextNumber_++);
        actives_.push_back({path, active});
        if (announce) announceActiveConnections();
    });
    return path;
}

void FakeNetworkManager::removeActive(const std::string& activePath) {
    perform([&] {
        std::erase_if(actives_,
                      [&](const StoredActive& stored) { return stored.path == activePath; });
        announceActiveConnections();
    });
}

// Sends the current list again without a change, for instance after addActive() without an
// announcement.
void FakeNetworkManager::announceActives() {
    perform([&] { announceActiveConnections(); });
}

void FakeNetworkManager::setState(const std::string& activePath, std::uint32_t state,
                                  std::uint32_t reason) {
    perform([&] {
        // Only a known connection's stored state changes, but the signal is sent for any path. The
        // reason isn't stored and appears only in the signal.
        if (StoredActive* stored = activeAt(activePath)) stored->active.state = state;
        emitState(activePath, state, reason);
    });
}

void FakeNetworkManager::setIp4Config(const std::string& activePath,
                                      const std::string& configPath) {
    perform([&] {
        // The stored path is what a later GetAll returns, so it is kept in step with the signal.
        if (StoredActive* stored = activeAt(activePath)) stored->active.ip4 = configPath;
        emitPropertyChanged(bus_, activePath, activeInterface, "Ip4Config", "o",
                            [&](sd_bus_message* message) {
                                sd_bus_message_append(message, "o", configPath.c_str());
                            });
    });
}

void FakeNetworkManager::setAddresses(const std::string& configPath,
                                      const std::vector<std::string>& addresses) {
    perform([&] {
        // Replaces the whole list, or makes the config object known if it wasn't: until then a Get
        // on this path is answered with an error.
        addresses_[configPath] = addresses;
        emitPropertyChanged(bus_, configPath, ip4Interface, "AddressData", "aa{sv}",
                            [&](sd_bus_message* message) { appendAddresses(message, addresses); });
    });
}

void FakeNetworkManager::refuseActivations(const std::string& errorName,
                                           const std::string& message) {
    // Stays in force for all later activations, including those already held, since
    // finishActivation() checks it when it answers.
    perform([&] { refusal_.emplace(errorName, message); });
}

void FakeNetworkManager::failNext(const std::string& member, Fault fault, int times,
                                  const std::string& path) {
    perform([&] {
        // One entry is queued per planned failure, and each is used up by one call. With `times`
        // at 2, the first two matching calls fail and the third is answered normally. An empty
        // `path` matches any object.
        for (int planned = 0; planned < times; ++planned) faults_.push_back({member, path, fault});
    });
}

void FakeNetworkManager::stopAnswering() {
    // Calls that arrive while this is off are still recorded, but get no reply, not even after
    // resumeAnswering().
    perform([&] { answering_ = false; });
}

void FakeNetworkManager::resumeAnswering() {
    perform([&] { answering_ = true; });
}

void FakeNetworkManager::holdActivations() {
    perform([&] { holdingActivations_ = true; });
}

void FakeNetworkManager::answerHeldActivations() {
    perform([&] {
        // Cleared first, so that later activations are answered directly. The exchange empties the
        // member while the loop owns the old list, and each reference taken in activate() is
        // released after its answer.
        holdingActivations_ = false;
        for (auto& [call, profile] : std::exchange(heldActivations_, {})) {
            finishActivation(call, profile);
            sd_bus_message_unref(call);
        }
    });
}

void FakeNetworkManager::releaseName() {
    // Only the well-known name goes away. The connection keeps its unique name and goes on
    // answering calls sent to that.
    perform([&] { sd_bus_release_name(bus_, nmService); });
}

void FakeNetworkManager::takeName() {
    perform([&] { sd_bus_request_name(bus_, nmService, 0); });
}

FakeNetworkManager::Record FakeNetworkManager::record() {
    Record copy;
    // The copy is made on the loop thread, so it can't catch a record half updated.
    perform([&] { copy = record_; });
    return copy;
}

// Waits up to five seconds until `count` registrations and unregistrations together have been
// handled since construction, and returns false if they weren't. One registration followed by one
// unregistration satisfies a count of 2. The count is never reset.
bool FakeNetworkManager::awaitAgentCalls(std::size_t count) {
    std::unique_lock lock(agentMutex_);
    return agentCalled_.wait_for(lock, std::chrono::seconds(5),
                                 [&] { return agentCalls_ >= count; });
}

std::future<SecretsReply> FakeNetworkManager::askSecrets(const SecretsCall& call) {
    // Shared because two sides need it: the failure path below, and the reply callback, which runs
    // after this method has returned.
    auto promise = std::make_shared<std::promise<SecretsReply>>();
    auto future = promise->get_future();
    perform([&] {
        // The agent that registered last is asked. Unregistering doesn't remove the entry, so it
        // can still be asked afterwards.
        const std::string agent =
            record_.registrations.empty() ? std::string() : record_.registrations.back().caller;
        const Message message(newSecretsCall(bus_, agent, call));
        // The callback takes only a raw pointer, so it gets a heap copy of the shared pointer,
        // which keeps the promise alive until the slot is destroyed.
        auto* waiting = new std::shared_ptr<std::promise<SecretsReply>>(promise);
        sd_bus_slot* slot = nullptr;
        if (!message ||
            sd_bus_call_async(
                bus_, &slot, message.get(),
                [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
                    auto* told =
                        static_cast<std::shared_ptr<std::promise<SecretsReply>>*>(userdata);
                    (*told)->set_value(readSecretsReply(reply));
                    return 0;
                },
                waiting, 30'000'000) < 0) {
            // No slot exists on this path, so no destroy callback will free the copy. The future
            // is still fulfilled, with the error "not sent".
            delete waiting;
            promise->set_value({"not sent", {}});
            return;
        }
        // Frees the copy when the slot goes, whether after the reply or when the connection
        // closes. In the second case the promise is destroyed unfulfilled and the future reports a
        // broken promise.
        sd_bus_slot_set_destroy_callback(slot, [](void* userdata) {
            delete static_cast<std::shared_ptr<std::promise<SecretsReply>>*>(userdata);
        });
        // A floating slot is kept by the connection, so dropping our own reference doesn't cancel
        // the pending call.
        sd_bus_slot_set_floating(slot, 1);
        sd_bus_slot_unref(slot);
    });
    return future;
}

SecretsReply FakeNetworkManager::cancelSecrets(const std::string& path,
                                               const std::string& setting) {
    // Can live on the stack, unlike in askSecrets(), because the method doesn't return before the
    // callback has set it. The wait has to be outside perform(): the loop thread must be free to
    // receive the reply.
    std::promise<SecretsReply> promise;
    auto future = promise.get_future();
    perform([&] {
        const std::string agent =
            record_.registrations.empty() ? std::string() : record_.registrations.back().caller;
        sd_bus_call_method_async(
            bus_, nullptr, agent.c_str(), secretAgentPath, secretAgentInterface, "CancelGetSecrets",
            [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
                static_cast<std::promise<SecretsReply>*>(userdata)->set_value(
                    readSecretsReply(reply));
                return 0;
            },
            &promise, "os", path.c_str(), setting.c_str());
    });
    future.wait();
    return future.get();
}

int FakeNetworkManager::onMessage(sd_bus_message* message, void* userdata, sd_bus_error*) {
    std::uint8_t type = 0;
    // Signals and replies are left for sd-bus to process further.
    if (sd_bus_message_get_type(message, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL) {
        return 0;
    }
    // Answered here, whatever the outcome: sd-bus must not answer it once more.
    static_cast<FakeNetworkManager*>(userdata)->answer(message);
    return 1;
}

// Matches a call by interface and member, and for Get also by object and property. Counting comes
// before anything that can end the call early, so faults and unanswered calls are in the record
// too.
int FakeNetworkManager::answer(sd_bus_message* call) {
    const std::string path = sd_bus_message_get_path(call);
    const std::string member = sd_bus_message_get_member(call);
    // Counted by member name alone, so methods of the same name on different interfaces share a
    // count.
    ++record_.calls[member];
    ++record_.callsTo[path];
    ++record_.totalCalls;
    if (const char* sender = sd_bus_message_get_sender(call)) record_.caller = sender;
    if (!answering_) return 0;
    // Looked up only while answering, so calls ignored after stopAnswering() don't use up planned
    // faults.
    if (const auto fault = plannedFault(member, path)) {
        switch (*fault) {
            case Fault::refused:
                return sd_bus_reply_method_errorf(call, failedError, "Failed as planned");
            case Fault::gone:
                return sd_bus_reply_method_errorf(call, unknownObject, "Gone as planned");
            case Fault::silent:
                return 0;
        }
    }

    if (sd_bus_message_is_method_call(call, agentManagerInterface, "RegisterWithCapabilities") >
        0) {
        const char* identifier = nullptr;
        std::uint32_t capabilities = 0;
        if (sd_bus_message_read(call, "su", &identifier, &capabilities) < 0) return -EINVAL;
        // Recorded before the counter rises below, so that once awaitAgentCalls() returns,
        // record() and askSecrets() find this registration.
        record_.registrations.push_back({record_.caller, identifier, capabilities});
        const int r = sd_bus_reply_method_return(call, "");
        {
            // Changing the counter under the lock keeps the wakeup from falling between a waiter's
            // check and its sleep.
            const std::lock_guard lock(agentMutex_);
            ++agentCalls_;
        }
        agentCalled_.notify_all();
        return r;
    }
    if (sd_bus_message_is_method_call(call, agentManagerInterface, "Unregister") > 0) {
        ++record_.unregistrations;
        const int r = sd_bus_reply_method_return(call, "");
        {
            const std::lock_guard lock(agentMutex_);
            ++agentCalls_;
        }
        agentCalled_.notify_all();
        return r;
    }
    if (sd_bus_message_is_method_call(call, settingsInterface, "ListConnections") > 0) {
        sd_bus_message* raw = nullptr;
        sd_bus_message_new_method_return(call, &raw);
        const Message reply(raw);
        sd_bus_message_open_container(raw, 'a', "o");
        for (const StoredProfile& stored : profiles_) {
            sd_bus_message_append(raw, "o", stored.path.c_str());
        }
        sd_bus_message_close_container(raw);
        return sd_bus_send(bus_, raw, nullptr);
    }
    if (sd_bus_message_is_method_call(call, profileInterface, "GetSettings") > 0) {
        return answerSettings(call, path);
    }
    if (sd_bus_message_is_method_call(call, managerInterface, "ActivateConnection") > 0) {
        return activate(call);
    }
    if (sd_bus_message_is_method_call(call, managerInterface, "DeactivateConnection") > 0) {
        return deactivate(call);
    }
    if (sd_bus_message_is_method_call(call, propertiesInterface, "Get") > 0) {
        const char* interface = nullptr;
        const char* property = nullptr;
        sd_bus_message_read(call, "ss", &interface, &property);
        // A Get that matches neither this nor the address interface falls through to the error at
        // the end.
        if (path == managerPath && std::strcmp(property, "ActiveConnections") == 0) {
            sd_bus_message* raw = nullptr;
            sd_bus_message_new_method_return(call, &raw);
            const Message reply(raw);
            sd_bus_message_open_container(raw, 'v', "ao");
            sd_bus_message_open_container(raw, 'a', "o");
            for (const StoredActive& stored : actives_) {
                sd_bus_message_append(raw, "o", stored.path.c_str());
            }
            sd_bus_message_close_container(raw);
            sd_bus_message_close_container(raw);
            return sd_bus_send(bus_, raw, nullptr);
        }
        if (std::strcmp(interface, ip4Interface) == 0) return answerAddresses(call, path);
    }
    if (sd_bus_message_is_method_call(call, propertiesInterface, "GetAll") > 0) {
        return answerActive(call, path);
    }
    return sd_bus_reply_method_errorf(call, unknownObject, "No such object or method");
}

std::optional<FakeNetworkManager::Fault> FakeNetworkManager::plannedFault(const std::string& member,
                                                                          const std::string& path) {
    const auto planned = std::find_if(faults_.begin(), faults_.end(), [&](const PlannedFault& one) {
        // The oldest matching entry wins. A fault planned for one object is passed over by calls
        // to others and stays queued.
        return one.member == member && (one.path.empty() || one.path == path);
    });
    if (planned == faults_.end()) return std::nullopt;
    const Fault fault = planned->fault;
    faults_.erase(planned);
    return fault;
}

int FakeNetworkManager::answerSettings(sd_bus_message* call, const std::string& path) {
    const StoredProfile* stored = profileAt(path);
    // A removed profile gives the same error as one that never existed.
    if (stored == nullptr) return sd_bus_reply_method_errorf(call, unknownObject, "No profile");
    const Profile& profile = stored->profile;
    sd_bus_message* raw = nullptr;
    sd_bus_message_new_method_return(call, &raw);
    const Message reply(raw);
    sd_bus_message_open_container(raw, 'a', "{sa{sv}}");
    sd_bus_message_open_container(raw, 'e', "sa{sv}");
    sd_bus_message_append(raw, "s", "connection");
    sd_bus_message_open_container(raw, 'a', "{sv}");
    sd_bus_message_append(raw, "{sv}", "id", "s", profile.name.c_str());
    sd_bus_message_append(raw, "{sv}", "uuid", "s", profile.uuid.c_str());
    sd_bus_message_append(raw, "{sv}", "type", "s", profile.type.c_str());
    sd_bus_message_append(raw, "{sv}", "autoconnect", "b", 0);
    sd_bus_message_close_container(raw);
    sd_bus_message_close_container(raw);
    // Only VPN profiles have this second section, which names their plugin.
    if (profile.type == "vpn") {
        sd_bus_message_open_container(raw, 'e', "sa{sv}");
        sd_bus_message_append(raw, "s", "vpn");
        sd_bus_message_open_container(raw, 'a', "{sv}");
        sd_bus_message_append(raw, "{sv}", "service-type", "s", profile.plugin.c_str());
        sd_bus_message_close_container(raw);
        sd_bus_message_close_container(raw);
    }
    sd_bus_message_close_container(raw);
    return sd_bus_send(bus_, raw, nullptr);
}

// Answers GetAll with the stored values for the active connection at `path`. The interface
// argument isn't read.
int FakeNetworkManager::answerActive(sd_bus_message* call, const std::string& path) {
    const StoredActive* stored = activeAt(path);
    if (stored == nullptr) return sd_bus_reply_method_errorf(call, unknownObject, "Gone");
    const Active& active = stored->active;
    sd_bus_message* raw = nullptr;
    sd_bus_message_new_method_return(call, &raw);
    const Message reply(raw);
    sd_bus_message_open_container(raw, 'a', "{sv}");
    sd_bus_message_append(raw, "{sv}", "Uuid", "s", active.uuid.c_str());
    sd_bus_message_append(raw, "{sv}", "Type", "s", active.type.c_str());
    sd_bus_message_append(raw, "{sv}", "State", "u", active.state);
    sd_bus_message_append(raw, "{sv}", "Ip4Config", "o", active.ip4.c_str());
    sd_bus_message_append(raw, "{sv}", "Default", "b", 0);
    sd_bus_message_close_container(raw);
    return sd_bus_send(bus_, raw, nullptr);
}

int FakeNetworkManager::answerAddresses(sd_bus_message* call, const std::string& path) {
    const auto known = addresses_.find(path);
    if (known == addresses_.end()) return sd_bus_reply_method_errorf(call, unknownObject, "Gone");
    sd_bus_message* raw = nullptr;
    sd_bus_message_new_method_return(call, &raw);
    const Message reply(raw);
    sd_bus_message_open_container(raw, 'v', "aa{sv}");
    appendAddresses(raw, known->second);
    sd_bus_message_close_container(raw);
    return sd_bus_send(bus_, raw, nullptr);
}

int FakeNetworkManager::activate(sd_bus_message* call) {
    const char* profilePath = nullptr;
    const char* device = nullptr;
    const char* specific = nullptr;
    if (sd_bus_message_read(call, "ooo", &profilePath, &device, &specific) < 0) return -EINVAL;
    record_.activated.emplace_back(profilePath);
    // Kept parallel to `activated`: the entries at the same index belong to the same call.
    record_.interactive.push_back(sd_bus_message_get_allow_interactive_authorization(call) > 0);
    if (holdingActivations_) {
        // The message is normally released once it has been handled, so a reference is taken to
        // reply to it later. The profile path is kept alongside, because the arguments have
        // already been read.
        heldActivations_.push_back({sd_bus_message_ref(call), profilePath});
        return 0;
    }
    return finishActivation(call, profilePath);
}

// Used both for direct and for held activations. The refusal and the profile are checked now and
// not on arrival, so a profile removed while its call was held gives an error.
int FakeNetworkManager::finishActivation(sd_bus_message* call, const std::string& profilePath) {
    if (refusal_) {
        // Passing the text through "%s" keeps percent signs in it from being taken as format
        // directives.
        return sd_bus_reply_method_errorf(call, refusal_->first.c_str(), "%s",
                                          refusal_->second.c_str());
    }
    const StoredProfile* stored = profileAt(profilePath);
    if (stored == nullptr) return sd_bus_reply_method_errorf(call, unknownObject, "No profile");
    const std::string path =
        std::string(managerPath) + "/ActiveConnection/" + std::to_string(nextNumber_++);
    // Stored before the announcement, which lists `actives_`. `stored` points into `profiles_`, so
    // this insertion doesn't invalidate it.
    actives_.push_back({path, {stored->profile.uuid, stored->profile.type, 1, "/"}});
    record_.activeCreated.push_back(path);
    // Queued before the signals, so the caller learns the new path before it hears of changes to
    // it.
    const int r = sd_bus_reply_method_return(call, "o", path.c_str());
    announceActiveConnections();
    emitState(path, 1, 0);
    return r;
}

int FakeNetworkManager::deactivate(sd_bus_message* call) {
    const char* path = nullptr;
    if (sd_bus_message_read(call, "o", &path) < 0) return -EINVAL;
    const std::string active = path;
    record_.deactivated.push_back(active);
    // The attempt is recorded above even when it ends in this error.
    if (activeAt(active) == nullptr) {
        return sd_bus_reply_method_errorf(call,
                                          "org.freedesktop.NetworkManager.ConnectionNotActive",
                                          "The connection was not active.");
    }
    const int r = sd_bus_reply_method_return(call, "");
    // After the reply, clients see state 3, then 4, and then a list without the connection. Both
    // signals come before the removal is announced, so they concern an object that clients still
    // know.
    emitState(active, 3, 2);
    emitState(active, 4, 2);
    std::erase_if(actives_, [&](const StoredActive& stored) { return stored.path == active; });
    announceActiveConnections();
    return r;
}

// Sends the complete list and not just the difference, so `actives_` must be up to date before the
// call.
void FakeNetworkManager::announceActiveConnections() {
    emitPropertyChanged(bus_, managerPath, managerInterface, "ActiveConnections", "ao",
                        [&](sd_bus_message* message) {
                            sd_bus_message_open_container(message, 'a', "o");
                            for (const StoredActive& stored : actives_) {
                                sd_bus_message_append(message, "o", stored.path.c_str());
                            }
                            sd_bus_message_close_container(message);
                        });
}

void FakeNetworkManager::emitState(const std::string& path, std::uint32_t state,
                                   std::uint32_t reason) {
    sd_bus_emit_signal(bus_, path.c_str(), activeInterface, "StateChanged", "uu", state, reason);
}

// The pointer leads into the vector and holds only until a profile is added or removed, so use it
// at once. Null means that no profile has this path.
FakeNetworkManager::StoredProfile* FakeNetworkManager::profileAt(const std::string& path) {
    const auto found =
        std::find_if(profiles_.begin(), profiles_.end(),
                     [&](const StoredProfile& stored) { return stored.path == path; });
    return found != profiles_.end() ? &*found : nullptr;
}

// Like profileAt(), the result is null for an unknown path and becomes invalid when `actives_`
// changes.
FakeNetworkManager::StoredActive* FakeNetworkManager::activeAt(const std::string& path) {
    const auto found =
        std::find_if(actives_.begin(), actives_.end(),
                     [&](const StoredActive& stored) { return stored.path == path; });
    return found != actives_.end() ? &*found : nullptr;
}

// The connection may be null here; the methods check for that and report it as a failure.
ForeignSender::ForeignSender(const std::string& address) : bus_(connectTo(address)) {}

ForeignSender::~ForeignSender() {
    if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

bool ForeignSender::sendStateChanged(const std::string& destination, const std::string& path,
                                     std::uint32_t state, std::uint32_t reason) {
    if (bus_ == nullptr) return false;
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_signal(bus_, &raw, path.c_str(), activeInterface, "StateChanged") < 0) {
        return false;
    }
    const Message signal(raw);
    // With a destination set, the daemon delivers the signal to that client directly instead of
    // broadcasting it to those with a matching subscription.
    if (sd_bus_message_set_destination(raw, destination.c_str()) < 0 ||
        sd_bus_message_append(raw, "uu", state, reason) < 0 ||
        sd_bus_send(bus_, raw, nullptr) < 0) {
        return false;
    }
    // The daemon handles one client's messages in order: once it answered this call, it has
    // passed the signal on.
    sd_bus_error error{};
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetId", &error, &reply, "");
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return r >= 0;
}

// Makes the same call as the fake's askSecrets(), but blocks the calling thread for at most five
// seconds, as no loop thread serves this connection.
SecretsReply ForeignSender::askSecrets(const std::string& destination, const SecretsCall& call) {
    if (bus_ == nullptr) return {"not connected", {}};
    const Message message(newSecretsCall(bus_, destination, call));
    if (!message) return {"not made", {}};
    sd_bus_error error{};
    sd_bus_message* raw = nullptr;
    const int r = sd_bus_call(bus_, message.get(), 5'000'000, &error, &raw);
    SecretsReply reply;
    // sd_bus_call reports an error reply as a negative result with `error` filled in, so refusals
    // by the agent end up here and not in readSecretsReply().
    if (r < 0) {
        reply.error = error.name != nullptr ? error.name : "?";
    } else {
        reply = readSecretsReply(raw);
    }
    // Freed only after the name was copied, since `error.name` belongs to it.
    sd_bus_error_free(&error);
    sd_bus_message_unref(raw);
    return reply;
}

}  // namespace keelbar::testing
