#include "main/JSONListing.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "model/UTF8.h"

namespace keelbar::JSONListing {

namespace {

void appendEscaped(std::string& out, char32_t point) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
    out += escape;
}

void appendNullable(std::string& out, const std::optional<std::string>& text) {
    out += text ? quoted(*text) : std::string("null");
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const UTF8::CodePoint point = UTF8::decode(text, at);
            const char32_t value = point.value;
            if (!point.wellFormed) {
                out += UTF8::replacementBytes;
            } else if ((value >= 0x80 && value <= 0x9F) || value == 0x2028 || value == 0x2029) {
                appendEscaped(out, value);
            } else {
                out.append(text.substr(at, point.length));
            }
            at += point.length;
            continue;
        }
        ++at;
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    appendEscaped(out, byte);
                } else {
                    out += static_cast<char>(byte);
                }
        }
    }
    out += '"';
    return out;
}

std::string_view stateWord(VPNStatus status, bool waiting, bool lastAttemptFailed) {
    if (waiting) return "waiting";
    switch (status) {
        case VPNStatus::connected:
            return "connected";
        case VPNStatus::connecting:
            return "connecting";
        case VPNStatus::disconnecting:
            return "disconnecting";
        case VPNStatus::disconnected:
            return lastAttemptFailed ? "failed" : "disconnected";
        case VPNStatus::invalid:
            break;
    }
    return "unavailable";
}

std::optional<std::string> utcTime(TimePoint point) {
    const double seconds = std::floor(point.time_since_epoch().count());
    // From the epoch to the last year of four digits: no connection began before, and
    // ISO 8601 writes later years only by agreement.
    constexpr double pastLast = 253402300800.0;  // 10000-01-01T00:00:00Z
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= pastLast) {
        return std::nullopt;
    }
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (::gmtime_r(&whole, &parts) == nullptr) return std::nullopt;
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) return std::nullopt;
    return std::string(text);
}

std::string line(const VPNService& service) {
    const bool connected = service.status == VPNStatus::connected;
    std::string out = "{\"id\":";
    out += quoted(service.id());
    out += ",\"name\":";
    out += quoted(service.name);
    out += ",\"kind\":";
    appendNullable(out, service.kind.empty() ? std::nullopt : std::optional(service.kind));
    out += ",\"state\":\"";
    out += stateWord(service.status, service.isWaiting, service.lastAttemptFailed);
    out += "\",\"connected_since\":";
    appendNullable(
        out, connected && service.connectedSince ? utcTime(*service.connectedSince) : std::nullopt);
    out += ",\"address\":";
    appendNullable(out, service.address);
    out += "}\n";
    return out;
}

}  // namespace keelbar::JSONListing
