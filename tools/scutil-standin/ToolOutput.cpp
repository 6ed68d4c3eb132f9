/*
 * Turns configurations into the text of the list and of a single status. Both start from the
 * stored phase and its start time, which Transition::read settles for the given moment, so the
 * state itself is never changed here. The list pads its columns by length, while the status
 * decides from the presence of a connect time whether to print the network details.
 */
#include "tools/scutil-standin/ToolOutput.h"

#include <algorithm>

#include "tools/scutil-standin/Transition.h"

namespace keelbar::standin::ToolOutput {

namespace {

// Widths before the single space that always follows. "* (Connected)" is 13 long and gets 5 spaces
// of padding; a quoted name longer than 26 gets none and pushes the rest of its line to the right.
constexpr std::size_t statusColumn = 18;
constexpr std::size_t nameColumn = 26;

// Characters of UTF-8 text, so that names with accents line up like plain ones.
std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Counts every byte except UTF-8 continuation bytes, whose top bits are 10: "é" takes two
        // bytes but counts as one.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Spaces up to `width` after a text of `length` characters.
void pad(std::string& out, std::size_t length, std::size_t width) {
    if (length < width) out.append(width - length, ' ');
}

Transition::Reading reading(const Configuration& c, double delay, double now) {
    return Transition::read(c.phase, c.since, delay, c.behaviour, now);
}

// The gateway of the address's /24 network.
std::string router(const std::string& address) {
    return address.substr(0, address.rfind('.')) + ".1";
}

}  // namespace

std::string list(const StandinState& state, double now) {
    std::string out(listHeading);
    for (const auto& c : state.configurations) {
        appendListLine(out, reading(c, state.delay, now).status, c.id, c.name);
    }
    return out;
}

void appendListLine(std::string& out, ToolStatus status, std::string_view id,
                    std::string_view name) {
    const std::string_view word = statusWord(status);
    out += "* (";
    out += word;
    out += ')';
    // The 4 stands for "* (" and the closing bracket.
    pad(out, word.size() + 4, statusColumn);
    out += ' ';
    out += id;
    out += " VPN (com.example.vpn) \"";
    out += name;
    out += '"';
    pad(out, characters(name) + 2, nameColumn);
    out += " [VPN:com.example.vpn]\n";
}

std::string status(const Configuration& configuration, std::size_t index, double delay,
                   double now) {
    const auto read = reading(configuration, delay, now);
    const std::string code = std::to_string(statusCode(read.status));
    std::string out = std::string(statusWord(read.status)) + "\n";
    out += "Extended Status <dictionary> {\n";
    if (read.connectTime) {
        const std::string gateway = router(configuration.address);
        out += "  IPv4 : <dictionary> {\n";
        out += "    Addresses : <array> {\n";
        out += "      0 : " + configuration.address + "\n";
        out += "    }\n";
        out += "    DestAddresses : <array> {\n";
        out += "      0 : " + gateway + "\n";
        out += "    }\n";
        // Numbering starts at 4, so the first configuration in the list gets utun4.
        out += "    InterfaceName : utun" + std::to_string(index + 4) + "\n";
        out += "    Router : " + gateway + "\n";
        out += "  }\n";
        out += "  Status : " + code + "\n";
        out += "  VPN : <dictionary> {\n";
        out += "    ConnectTime : " + std::to_string(*read.connectTime) + "\n";
        out += "    Status : " + code + "\n";
        out += "  }\n";
    } else {
        out += "  Status : " + code + "\n";
    }
    out += "}\n";
    return out;
}

}  // namespace keelbar::standin::ToolOutput
