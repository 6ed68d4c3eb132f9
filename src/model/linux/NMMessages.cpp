/*
 * Decodes messages by moving sd-bus's read position through them. On success a reader consumes
 * exactly the value it was called for, which lets readDictionary() close each entry after its
 * callback. readSettings() and readActive() start from an empty record and fill it from such
 * callbacks, so keys that are absent leave their fields as they were. After an error the position
 * may be inside an open container, so reading must not go on.
 */
#include "model/linux/NMMessages.h"

#include <cerrno>
#include <cstring>

namespace keelbar::NMMessages {

int readText(sd_bus_message* message, std::string& out) {
    char type = 0;
    const char* contents = nullptr;
    int r = sd_bus_message_peek_type(message, &type, &contents);
    // Zero means that there is nothing left to read here; as a value was expected, that becomes an
    // error too.
    if (r <= 0) return r < 0 ? r : -EBADMSG;
    if (contents == nullptr ||
        (std::strcmp(contents, "s") != 0 && std::strcmp(contents, "o") != 0)) {
        // Skipping counts as success and leaves `out` untouched, so callers see a value of another
        // type as they would a missing one.
        return sd_bus_message_skip(message, "v");
    }
    if ((r = sd_bus_message_enter_container(message, 'v', contents)) < 0) return r;
    const char* value = nullptr;
    if ((r = sd_bus_message_read_basic(message, contents[0], &value)) < 0) return r;
    // The text belongs to the message, so it is copied to outlive it.
    out = value;
    return sd_bus_message_exit_container(message);
}

int readNumber(sd_bus_message* message, std::uint32_t& out) {
    char type = 0;
    const char* contents = nullptr;
    int r = sd_bus_message_peek_type(message, &type, &contents);
    if (r <= 0) return r < 0 ? r : -EBADMSG;
    if (contents == nullptr || std::strcmp(contents, "u") != 0) {
        return sd_bus_message_skip(message, "v");
    }
    if ((r = sd_bus_message_enter_container(message, 'v', "u")) < 0) return r;
    if ((r = sd_bus_message_read_basic(message, 'u', &out)) < 0) return r;
    return sd_bus_message_exit_container(message);
}

int readPaths(sd_bus_message* message, bool inVariant, std::vector<std::string>& out) {
    int r = 0;
    if (inVariant && (r = sd_bus_message_enter_container(message, 'v', "ao")) < 0) return r;
    if ((r = sd_bus_message_enter_container(message, 'a', "o")) < 0) return r;
    // Paths are appended to what `out` already holds, and those read before an error stay in it.
    const char* path = nullptr;
    while ((r = sd_bus_message_read_basic(message, 'o', &path)) > 0) out.emplace_back(path);
    if (r < 0) return r;
    if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    return inVariant ? sd_bus_message_exit_container(message) : 0;
}

int readAddresses(sd_bus_message* message, std::vector<std::string>& out) {
    int r = 0;
    if ((r = sd_bus_message_enter_container(message, 'v', "aa{sv}")) < 0) return r;
    if ((r = sd_bus_message_enter_container(message, 'a', "a{sv}")) < 0) return r;
    // One call consumes one dictionary of the array: for two addresses it returns 1, 1 and then 0,
    // which ends the loop. The loop needs no body because the callback stores the results.
    while ((r = readDictionary(message, "sv", [&](std::string_view key) {
                if (key != "address") return sd_bus_message_skip(message, "v");
                std::string address;
                const int read = readText(message, address);
                // The address is still empty when the variant held something other than text, and
                // is then left out.
                if (read >= 0 && !address.empty()) out.push_back(std::move(address));
                return read;
            })) > 0) {
    }
    if (r < 0) return r;
    if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    return sd_bus_message_exit_container(message);
}

std::optional<NMConnection> readSettings(sd_bus_message* reply, std::string path) {
    NMConnection connection;
    connection.path = std::move(path);
    // The inner dictionaries return 1 on success, which the outer walk accepts because it stops
    // only on negative results.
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
        return sd_bus_message_skip(reply, "a{sv}");
    });
    // A record filled only in part is dropped rather than returned.
    if (r < 0) return std::nullopt;
    return connection;
}

std::optional<NMActiveConnection> readActive(sd_bus_message* reply, std::string path) {
    NMActiveConnection active;
    active.path = std::move(path);
    // The state is read as a plain number and converted after the walk; without a usable "State"
    // the conversion gets 0.
    std::uint32_t state = 0;
    const int r = readDictionary(reply, "sv", [&](std::string_view key) {
        if (key == "Uuid") return readText(reply, active.uuid);
        if (key == "Type") return readText(reply, active.type);
        if (key == "State") return readNumber(reply, state);
        if (key == "Ip4Config") return readText(reply, active.ip4Config);
        return sd_bus_message_skip(reply, "v");
    });
    if (r < 0) return std::nullopt;
    active.state = activeStateFrom(state);
    return active;
}

}  // namespace keelbar::NMMessages
