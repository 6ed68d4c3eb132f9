/*
 * Translates between statuses and the tool's words in both directions by searching one table, so
 * that each word reads back as the status it was written for.
 */
#include "model/VPNStatus.h"

#include <array>
#include <utility>

namespace keelbar {

namespace {

constexpr std::array<std::pair<VPNStatus, std::string_view>, 5> words{{
    {VPNStatus::connected, "Connected"},
    {VPNStatus::connecting, "Connecting"},
    {VPNStatus::disconnecting, "Disconnecting"},
    {VPNStatus::disconnected, "Disconnected"},
    {VPNStatus::invalid, "Invalid"},
}};

}  // namespace

std::string_view toolWord(VPNStatus status) {
    for (const auto& [candidate, word] : words) {
        if (candidate == status) return word;
    }
    // Reached only by a value outside the enumeration, since the table has a row for each status.
    return "Invalid";
}

std::optional<VPNStatus> vpnStatusFromToolWord(std::string_view word) {
    for (const auto& [status, candidate] : words) {
        if (candidate == word) return status;
    }
    return std::nullopt;
}

}  // namespace keelbar
