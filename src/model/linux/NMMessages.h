#pragma once
// Reads NetworkManager's values out of sd-bus messages: profiles' settings, active
// connections' properties, object-path lists and IPv4 addresses. Every reader returns a
// negative errno for a malformed message and skips values of types it does not expect.

#include <systemd/sd-bus.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/linux/NMActiveConnection.h"
#include "model/linux/NMConnection.h"

namespace keelbar::NMMessages {

// A variant that holds a string or an object path, into `out`.
int readText(sd_bus_message* message, std::string& out);
// A variant that holds an unsigned 32-bit number, into `out`.
int readNumber(sd_bus_message* message, std::uint32_t& out);
// An array of object paths "ao", or a variant holding one.
int readPaths(sd_bus_message* message, bool inVariant, std::vector<std::string>& out);
// The addresses of an IPv4 configuration's "AddressData" (a variant holding "aa{sv}").
int readAddresses(sd_bus_message* message, std::vector<std::string>& out);

// Walks one dictionary whose entries have the signature `entry` ("sv", "sa{sv}"), calling
// `value(key)`, which must read or skip the entry's value. Returns 1 after a dictionary, 0 at
// the end of the enclosing array, and a negative error when the message is malformed.
template <typename Value>
int readDictionary(sd_bus_message* message, const char* entry, Value&& value) {
    const std::string array = std::string("{") + entry + "}";
    int r = sd_bus_message_enter_container(message, 'a', array.c_str());
    if (r <= 0) return r;
    while ((r = sd_bus_message_enter_container(message, 'e', entry)) > 0) {
        const char* key = nullptr;
        if ((r = sd_bus_message_read_basic(message, 's', &key)) < 0) return r;
        if ((r = value(std::string_view(key))) < 0) return r;
        if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    }
    if (r < 0) return r;
    if ((r = sd_bus_message_exit_container(message)) < 0) return r;
    return 1;
}

// The reply of a profile's GetSettings.
std::optional<NMConnection> readSettings(sd_bus_message* reply, std::string path);
// The properties "a{sv}" of an active connection, as GetAll answers them.
std::optional<NMActiveConnection> readActive(sd_bus_message* reply, std::string path);

}  // namespace keelbar::NMMessages
