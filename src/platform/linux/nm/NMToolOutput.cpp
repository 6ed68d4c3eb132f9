/*
 * Builds the list and status texts from values already fetched, without asking NetworkManager
 * anything. For the list, profiles are filtered and sorted, then each is matched to at most one
 * active connection, whose state becomes the status word. The status text words a connection its
 * caller has already chosen. Names and plugin types are cleaned on the way in, so that each
 * profile stays one line with its delimiters in place.
 */
#include "NMToolOutput.h"

#include <algorithm>
#include <tuple>

#include "VPNStatus.h"

namespace keelbar::NMToolOutput {

namespace {

bool isHexDigitOrHyphen(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '-';
}

// How far along an active connection is, for choosing among several of one profile.
int progress(NMActiveState state) {
    switch (state) {
        case NMActiveState::activated:
            return 4;
        case NMActiveState::activating:
            return 3;
        case NMActiveState::deactivating:
            return 2;
        case NMActiveState::unknown:
            return 1;
        case NMActiveState::deactivated:
            return 0;
    }
    // Reached only by a number outside the enumeration, which its fixed underlying type can hold;
    // it ranks with deactivated.
    return 0;
}

// The plugin name shown in the list's type columns. It stands between the identifier and
// the quoted name and inside the closing brackets, so it keeps only characters that cannot
// end either early.
std::string kindLabel(const NMConnection& connection) {
    // A "vpn" profile names its plugin in a separate field; for other types the type itself is the
    // label.
    std::string kind = connection.type == "vpn" ? connection.vpnServiceType : connection.type;
    for (char& c : kind) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':';
        // Works byte by byte: "a b]" becomes "a_b_", and a two-byte UTF-8 character becomes two
        // underscores.
        if (!plain) c = '_';
    }
    return kind;
}

// Characters, not bytes, of UTF-8 text: the columns are padded for the eye.
std::size_t displayLength(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9
        // count as one character.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// `text` followed by spaces up to `width` characters, and always at least one.
void appendPadded(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    const std::size_t length = displayLength(text);
    // At width 17, a text of 11 characters gets 6 spaces; one of 17 or more gets a single space,
    // so that the next column stays separate.
    out.append(length < width ? width - length : 1, ' ');
}

}  // namespace

bool isServiceID(std::string_view text) {
    // Only length and alphabet are checked, not where the hyphens stand.
    return text.size() == 36 && std::all_of(text.begin(), text.end(), isHexDigitOrHyphen);
}

bool isVPNType(std::string_view type) {
    return type == "vpn" || type == "wireguard";
}

bool isListed(const NMConnection& connection) {
    return isVPNType(connection.type) && isServiceID(connection.uuid);
}

std::optional<NMActiveConnection> activeFor(std::string_view uuid,
                                            const std::vector<NMActiveConnection>& active) {
    std::optional<NMActiveConnection> best;
    for (const NMActiveConnection& candidate : active) {
        if (candidate.uuid != uuid) continue;
        // Strictly greater, so among equally advanced connections the first in the input wins.
        if (!best || progress(candidate.state) > progress(best->state)) best = candidate;
    }
    return best;
}

std::string_view statusWord(const std::optional<NMActiveConnection>& active) {
    if (!active) return rawValue(VPNStatus::disconnected);
    switch (active->state) {
        case NMActiveState::activating:
            return rawValue(VPNStatus::connecting);
        case NMActiveState::activated:
            return rawValue(VPNStatus::connected);
        case NMActiveState::deactivating:
            return rawValue(VPNStatus::disconnecting);
        case NMActiveState::deactivated:
            return rawValue(VPNStatus::disconnected);
        case NMActiveState::unknown:
            break;
    }
    // An unknown state, or a number outside the enumeration, is reported as invalid, unlike a
    // missing connection, which counts as disconnected.
    return rawValue(VPNStatus::invalid);
}

std::string singleLine(std::string_view name) {
    std::string line;
    line.reserve(name.size());
    for (std::size_t at = 0; at < name.size(); ++at) {
        const char c = name[at];
        // The CR of a CR LF pair is dropped and its LF then becomes the space, so the pair yields
        // one space, while two LFs yield two.
        if (c == '\r' && at + 1 < name.size() && name[at + 1] == '\n') continue;
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return line;
}

std::string renderList(const std::vector<NMConnection>& connections,
                       const std::vector<NMActiveConnection>& active) {
    std::vector<const NMConnection*> listed;
    for (const NMConnection& connection : connections) {
        // The pointers refer into the caller's vector, which stays unchanged during the call, so
        // no profile is copied for sorting.
        if (isListed(connection)) listed.push_back(&connection);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const NMConnection* a, const NMConnection* b) {
                         // Names compare byte by byte, so upper-case ASCII sorts before
                         // lower-case; the UUID settles equal names.
                         return std::tie(a->id, a->uuid) < std::tie(b->id, b->uuid);
                     });

    std::string out{listHeading};
    out += '\n';
    for (const NMConnection* connection : listed) {
        const std::string kind = kindLabel(*connection);
        std::string status{"("};
        status += statusWord(activeFor(connection->uuid, active));
        status += ')';
        std::string name{"\""};
        name += singleLine(connection->id);
        name += '"';

        out += "* ";
        // The width includes the parentheses, as the 27 for the name below includes its quotes.
        appendPadded(out, status, 17);
        out += connection->uuid;
        out += " VPN (";
        out += kind;
        out += ") ";
        appendPadded(out, name, 27);
        out += "[VPN:";
        out += kind;
        out += "]\n";
    }
    return out;
}

std::string renderStatus(const std::optional<NMActiveConnection>& active,
                         const std::vector<std::string>& ipv4Addresses) {
    std::string out{statusWord(active)};
    out += "\nExtended Status <dictionary> {\n";
    if (active && active->state == NMActiveState::activated && !ipv4Addresses.empty()) {
        out += "  IPv4 : <dictionary> {\n    Addresses : <array> {\n";
        for (std::size_t index = 0; index < ipv4Addresses.size(); ++index) {
            out += "      ";
            out += std::to_string(index);
            out += " : ";
            out += ipv4Addresses[index];
            out += '\n';
        }
        out += "    }\n  }\n";
    }
    out += "}\n";
    return out;
}

}  // namespace keelbar::NMToolOutput
