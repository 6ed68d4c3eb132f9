/*
 * Asks NetworkManager over the system bus and turns its replies into plain structs. An operation
 * such as connections() opens a Session, which fixes a deadline from the budget, obtains the
 * shared connection through bus() and sends the operation's calls. The read helpers then walk each
 * reply in place, so every one must consume exactly its own value for the next read to land right.
 * A Session that found the connection broken closes it when destroyed, and the next operation
 * connects again. Nothing locks bus_, so operations on one client must not overlap.
 */
#include "SDBusNMClient.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace keelbar {

namespace {

constexpr const char* nmService = "org.freedesktop.NetworkManager";
constexpr const char* managerPath = "/org/freedesktop/NetworkManager";
constexpr const char* managerInterface = "org.freedesktop.NetworkManager";
constexpr const char* settingsPath = "/org/freedesktop/NetworkManager/Settings";
constexpr const char* settingsInterface = "org.freedesktop.NetworkManager.Settings";
constexpr const char* profileInterface = "org.freedesktop.NetworkManager.Settings.Connection";
constexpr const char* activeInterface = "org.freedesktop.NetworkManager.Connection.Active";
constexpr const char* ip4Interface = "org.freedesktop.NetworkManager.IP4Config";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

using SteadyClock = std::chrono::steady_clock;

struct MessageRelease {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageRelease>;

// Microseconds left until `deadline`, at least one: sd-bus reads zero as "its default".
std::uint64_t remainingMicroseconds(SteadyClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - SteadyClock::now());
    // The cast cuts fractions off: 400 nanoseconds left count as 0 and, like a deadline already
    // passed, give 1.
    return left.count() > 0 ? static_cast<std::uint64_t>(left.count()) : 1;
}

// Reads a variant that holds a string or an object path into `out`; skips any other variant.
int readText(sd_bus_message* message, std::string& out) {
    char type = 0;
    const char* contents = nullptr;
    int r = sd_bus_message_peek_type(message, &type, &contents);
    // Zero means the container ended where a value was due, so it is reported as a malformed
    // message.
    if (r <= 0) return r < 0 ? r : -EBADMSG;
    // For a variant, contents is the signature of the value inside. Another type is no error: it
    // is skipped and `out` keeps what it held.
    if (contents == nullptr ||
        (std::strcmp(contents, "s") != 0 && std::strcmp(contents, "o") != 0)) {
        return sd_bus_message_skip(message, "v");
    }
    if ((r = sd_bus_message_enter_container(message, 'v', contents)) < 0) return r;
    const char* value = nullptr;
    if ((r = sd_bus_message_read_basic(message, contents[0], &value)) < 0) return r;
    // value points into the message's own memory, so the text is copied before the message can be
    // released.
    out = value;
    return sd_bus_message_exit_container(message);
}

// Reads a variant that holds an unsigned 32-bit number into `out`; skips any other variant.
int readNumber(sd_bus_message* message, std::uint32_t& out) {
    char type = 0;
    const char* contents = nullptr;
    int r = sd_bus_message_peek_type(message, &type, &contents);
    if (r <= 0) return r < 0 ? r : -EBADMSG;
    // Entering a variant with the wrong signature would fail the whole reply, so the type is
    // checked first and a mismatch leaves `out` untouched.
    if (contents == nullptr || std::strcmp(contents, "u") != 0) {
        return sd_bus_message_skip(message, "v");
    }
    if ((r = sd_bus_message_enter_container(message, 'v', "u")) < 0) return r;
    if ((r = sd_bus_message_read_basic(message, 'u', &out)) < 0) return r;
    return sd_bus_message_exit_container(message);
}

// Walks one dictionary whose entries have the signature `entry` ("sv", "sa{sv}"), calling
// `value(key)`, which must read or skip the entry's value. Returns 1 after a dictionary, 0 at
// the end of the enclosing array, and a negative error when the message is malformed.
template <typename Value>
int readDictionary(sd_bus_message* message, const char* entry, Value&& value) {
    // For the entry "sv" this gives "{sv}", the element signature that entering the array expects.
    const std::string array = std::string("{") + entry + "}";
    int r = sd_bus_message_enter_container(message, 'a', array.c_str());
    if (r <= 0) return r;
    while ((r = sd_bus_message_enter_container(message, 'e', entry)) > 0) {
        const char* key = nullptr;
        if ((r = sd_bus_message_read_basic(message, 's', &key)) < 0) return r;
        // The callback has to consume the value completely, since leaving an entry with unread
        // data is an error. A positive result, such as the 1 of a nested readDictionary, counts as
        // success.
        if ((r = value(std::string_view(key))) < 0) return r;
        if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    }
    // The loop ends with 0 once the entries run out; only a negative value is a failure.
    if (r < 0) return r;
    if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    return 1;
}

// Reads the object paths of an array "ao", or of a variant holding one.
int readPaths(sd_bus_message* message, bool inVariant, std::vector<std::string>& out) {
    int r = 0;
    // A reply from Properties.Get wraps its value in a variant, while a method such as
    // ListConnections returns the array bare.
    if (inVariant && (r = sd_bus_message_enter_container(message, 'v', "ao")) < 0) return r;
    if ((r = sd_bus_message_enter_container(message, 'a', "o")) < 0) return r;
    const char* path = nullptr;
    while ((r = sd_bus_message_read_basic(message, 'o', &path)) > 0) out.emplace_back(path);
    // Paths read before the failure stay in `out`, so callers must discard it on a negative
    // result.
    if (r < 0) return r;
    if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    return inVariant ? sd_bus_message_exit_container(message) : 0;
}

// Reads the two-level dictionary of GetSettings, setting groups outside and their keys inside.
// Groups and keys may come in any order, and a field whose key is absent keeps its default. A
// malformed reply gives no connection at all, never a half-filled one.
std::optional<NMConnection> readSettings(sd_bus_message* reply, std::string path) {
    NMConnection connection;
    connection.path = std::move(path);
    const int r = readDictionary(reply, "sa{sv}", [&](std::string_view group) {
        if (group == "connection") {
            return readDictionary(reply, "sv", [&](std::string_view key) {
                if (key == "id") return readText(reply, connection.id);
                if (key == "uuid") return readText(reply, connection.uuid);
                if (key == "type") return readText(reply, connection.type);
                return sd_bus_message_skip(reply, "v");
            });
        }
        if (group == "vpn") {
            return readDictionary(reply, "sv", [&](std::string_view key) {
                if (key == "service-type") return readText(reply, connection.vpnServiceType);
                return sd_bus_message_skip(reply, "v");
            });
        }
        // An unwanted group is skipped whole, with its inner dictionary, to stay aligned on the
        // next entry.
        return sd_bus_message_skip(reply, "a{sv}");
    });
    if (r < 0) return std::nullopt;
    return connection;
}

// Reads the flat property dictionary of one active connection. The state is collected as a raw
// number first, because it may only become an enum value after the range check below; without a
// State property it stays 0.
std::optional<NMActiveConnection> readActive(sd_bus_message* reply, std::string path) {
    NMActiveConnection active;
    active.path = std::move(path);
    std::uint32_t state = 0;
    const int r = readDictionary(reply, "sv", [&](std::string_view key) {
        if (key == "Uuid") return readText(reply, active.uuid);
        if (key == "Type") return readText(reply, active.type);
        if (key == "State") return readNumber(reply, state);
        if (key == "Ip4Config") return readText(reply, active.ip4Config);
        return sd_bus_message_skip(reply, "v");
    });
    if (r < 0) return std::nullopt;
    // A number above `deactivated` becomes `unknown`, so the cast never produces a value past the
    // last state handled here.
    active.state = state <= static_cast<std::uint32_t>(NMActiveState::deactivated)
                       ? static_cast<NMActiveState>(state)
                       : NMActiveState::unknown;
    return active;
}

}  // namespace

// The calls of one operation: they share its deadline, and once the bus failed or the time
// ran out the remaining calls fail at once and the connection is dropped.
class SDBusNMClient::Session {
  public:
    // Members are initialized in the order they are declared, so deadline_ must stay declared
    // before bus_, whose initializer uses it. Connecting therefore already spends from the
    // operation's budget.
    explicit Session(SDBusNMClient& client)
        : client_(client),
          deadline_(SteadyClock::now() + client.budget_),
          bus_(client.bus(deadline_)) {}
    // The connection is closed only here, at the end of the operation, so bus_ stays a valid
    // pointer for the whole life of the Session.
    ~Session() {
        if (broken_) client_.closeBus();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // After a call returned null, this tells an error answer, where further calls make sense, from
    // a lost connection or spent deadline, where they do not.
    bool usable() const { return bus_ != nullptr && !broken_; }

    // The reply of the method, or null when NetworkManager answered with an error, could not
    // be reached or did not answer in time.
    template <typename... Arguments>
    Message call(const char* path, const char* interface, const char* member, const char* types,
                 Arguments... arguments) {
        if (!usable()) return nullptr;
        sd_bus_message* raw = nullptr;
        if (sd_bus_message_new_method_call(bus_, &raw, nmService, path, interface, member) < 0) {
            broken_ = true;
            return nullptr;
        }
        // Takes over the reference, so each return below releases the request; raw stays usable as
        // long as request lives.
        const Message request(raw);
        // Asking must never start NetworkManager.
        sd_bus_message_set_auto_start(raw, 0);
        if constexpr (sizeof...(arguments) > 0) {
            if (sd_bus_message_append(raw, types, arguments...) < 0) return nullptr;
        }
        // The error's details are not used, but the call may allocate them, so they are freed on
        // success and failure alike.
        sd_bus_error error{};
        sd_bus_message* reply = nullptr;
        const int r = sd_bus_call(bus_, raw, remainingMicroseconds(deadline_), &error, &reply);
        sd_bus_error_free(&error);
        if (r < 0) {
            // An error reply on an open bus within the deadline concerns this call only, for
            // example an object that has gone. A timeout, a closed bus or a passed deadline ends
            // the whole Session.
            if (r == -ETIMEDOUT || sd_bus_is_open(bus_) <= 0 || SteadyClock::now() >= deadline_) {
                broken_ = true;
            }
            return nullptr;
        }
        return Message(reply);
    }

    // The value of one property, positioned at its variant.
    Message property(const char* path, const char* interface, const char* name) {
        // The interface and property name travel as the two string arguments of Get; the object is
        // chosen by the path.
        return call(path, propertiesInterface, "Get", "ss", interface, name);
    }

    // Null covers both a failed call and an unreadable reply; callers that care use usable() to
    // tell a lost connection apart.
    std::optional<NMConnection> settings(const std::string& path) {
        const Message reply = call(path.c_str(), profileInterface, "GetSettings", "");
        if (!reply) return std::nullopt;
        return readSettings(reply.get(), path);
    }

  private:
    SDBusNMClient& client_;
    SteadyClock::time_point deadline_;
    sd_bus* bus_;
    bool broken_ = false;
};

// An empty variable counts as unset.
std::string SDBusNMClient::systemBusAddress() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address != nullptr && *address != '\0' ? address
                                                  : "unix:path=/run/dbus/system_bus_socket";
}

SDBusNMClient::SDBusNMClient(std::string busAddress, std::chrono::milliseconds budget)
    : address_(std::move(busAddress)), budget_(budget) {}

SDBusNMClient::~SDBusNMClient() {
    closeBus();
}

// Resetting the pointer makes a repeated call harmless and lets bus() know that it must connect
// anew.
void SDBusNMClient::closeBus() {
    // Closing without flushing: a hung peer must not hold us here.
    if (bus_ != nullptr) sd_bus_close_unref(bus_);
    bus_ = nullptr;
}

sd_bus* SDBusNMClient::bus(SteadyClock::time_point deadline) {
    if (bus_ != nullptr) {
        // Drops what arrived unasked (the bus's greeting signals); we install no handlers.
        int r = 0;
        while ((r = sd_bus_process(bus_, nullptr)) > 0) {
        }
        // Processing is also what notices that the peer hung up, so the open check comes after it.
        // A stale connection is closed and replaced below within the same operation.
        if (r >= 0 && sd_bus_is_open(bus_) > 0) return bus_;
        closeBus();
    }
    sd_bus* opened = nullptr;
    if (sd_bus_new(&opened) < 0) return nullptr;
    // Stored before the setup is finished so that closeBus() can release it on each failure path.
    bus_ = opened;
    if (sd_bus_set_address(opened, address_.c_str()) < 0 || sd_bus_set_bus_client(opened, 1) < 0 ||
        sd_bus_set_method_call_timeout(opened, remainingMicroseconds(deadline)) < 0 ||
        sd_bus_start(opened) < 0) {
        closeBus();
        return nullptr;
    }
    // sd-bus authenticates and greets the bus in the background, with timeouts of its own
    // far longer than ours; wait for it here within our deadline.
    int r = 0;
    // Each round does one step of the handshake: a positive result from processing means progress
    // and another try at once, zero means nothing is pending and the loop sleeps until the socket
    // stirs or the deadline comes.
    while ((r = sd_bus_is_ready(opened)) == 0) {
        if (SteadyClock::now() >= deadline) break;
        r = sd_bus_process(opened, nullptr);
        if (r < 0) break;
        if (r > 0) continue;
        if ((r = sd_bus_wait(opened, remainingMicroseconds(deadline))) < 0) break;
    }
    // Zero means the deadline passed before the bus was ready, negative that connecting failed.
    // Neither leaves a half-open connection for the next operation to pick up.
    if (r <= 0) {
        closeBus();
        return nullptr;
    }
    return bus_;
}

// Makes one call for the list and one per profile, all under a single deadline: 10 profiles mean
// 11 calls within one budget. An empty vector means there are no readable profiles; null means the
// question could not be answered.
std::optional<std::vector<NMConnection>> SDBusNMClient::connections() {
    Session session(*this);
    const Message list = session.call(settingsPath, settingsInterface, "ListConnections", "");
    if (!list) return std::nullopt;
    std::vector<std::string> paths;
    if (readPaths(list.get(), false, paths) < 0) return std::nullopt;

    std::vector<NMConnection> connections;
    for (const std::string& path : paths) {
        // A profile removed since the list was read answers with an error and is left out.
        if (auto connection = session.settings(path)) {
            connections.push_back(std::move(*connection));
        } else if (!session.usable()) {
            // Returning what was gathered so far would make the profiles not yet read look
            // deleted.
            return std::nullopt;
        }
    }
    return connections;
}

// Works like connections(), except that the list is a property and each entry is read with one
// GetAll instead of one Get per field.
std::optional<std::vector<NMActiveConnection>> SDBusNMClient::activeConnections() {
    Session session(*this);
    const Message list = session.property(managerPath, managerInterface, "ActiveConnections");
    if (!list) return std::nullopt;
    std::vector<std::string> paths;
    if (readPaths(list.get(), true, paths) < 0) return std::nullopt;

    std::vector<NMActiveConnection> active;
    for (const std::string& path : paths) {
        const Message reply =
            session.call(path.c_str(), propertiesInterface, "GetAll", "s", activeInterface);
        if (!reply) {
            // An active connection can vanish between the two calls; that one is passed over,
            // while a lost connection fails the whole answer.
            if (!session.usable()) return std::nullopt;
            continue;
        }
        if (auto connection = readActive(reply.get(), path)) {
            active.push_back(std::move(*connection));
        }
    }
    return active;
}

// Null means that the query failed or its reply was malformed; an empty vector means that the
// configuration lists no address.
std::optional<std::vector<std::string>> SDBusNMClient::ipv4Addresses(
    const std::string& configPath) {
    Session session(*this);
    const Message reply = session.property(configPath.c_str(), ip4Interface, "AddressData");
    if (!reply) return std::nullopt;
    sd_bus_message* message = reply.get();
    if (sd_bus_message_enter_container(message, 'v', "aa{sv}") < 0 ||
        sd_bus_message_enter_container(message, 'a', "a{sv}") < 0) {
        return std::nullopt;
    }
    std::vector<std::string> addresses;
    int r = 0;
    // The work happens in the condition: each round reads one address dictionary and returns 1,
    // and 0 marks the end of the outer array. With two dictionaries the callback runs for their
    // keys, and the third call ends the loop.
    while ((r = readDictionary(message, "sv", [&](std::string_view key) {
                if (key != "address") return sd_bus_message_skip(message, "v");
                std::string address;
                const int read = readText(message, address);
                // The text stays empty when the variant held another type, and such an entry is
                // not added.
                if (read >= 0 && !address.empty()) addresses.push_back(std::move(address));
                return read;
            })) > 0) {
    }
    if (r < 0) return std::nullopt;
    return addresses;
}

// Takes two calls, as the lookup returns only the profile's object path. An unknown uuid gives
// null, just as a failed call does.
std::optional<NMConnection> SDBusNMClient::connection(const std::string& uuid) {
    Session session(*this);
    const Message found =
        session.call(settingsPath, settingsInterface, "GetConnectionByUuid", "s", uuid.c_str());
    if (!found) return std::nullopt;
    const char* path = nullptr;
    // path points into `found`, which therefore has to outlive the settings call below.
    if (sd_bus_message_read_basic(found.get(), 'o', &path) < 0) return std::nullopt;
    return session.settings(path);
}

// True means that NetworkManager accepted the request, not that the connection is up; its progress
// shows in the state from activeConnections().
bool SDBusNMClient::activate(const std::string& connectionPath) {
    Session session(*this);
    // The two "/" paths name no device and no specific object, which leaves both choices to
    // NetworkManager.
    return session.call(managerPath, managerInterface, "ActivateConnection", "ooo",
                        connectionPath.c_str(), "/", "/") != nullptr;
}

// Expects the path of an active connection, as found in NMActiveConnection, not the path of a
// profile.
bool SDBusNMClient::deactivate(const std::string& activePath) {
    Session session(*this);
    return session.call(managerPath, managerInterface, "DeactivateConnection", "o",
                        activePath.c_str()) != nullptr;
}

}  // namespace keelbar
