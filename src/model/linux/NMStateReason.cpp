#include "model/linux/NMStateReason.h"

#include <array>
#include <string_view>

namespace keelbar::NMStateReason {

namespace {

// Indexed by NetworkManager's active-connection state reason.
constexpr std::array<std::string_view, 15> sentences{
    "The connection failed for a reason NetworkManager did not know.",
    "The connection failed without NetworkManager giving a reason.",
    "The connection was disconnected by the user.",
    "The device the connection used was disconnected.",
    "The VPN service stopped.",
    "The VPN's IP configuration was not valid.",
    "The connection attempt to the VPN server timed out.",
    "The VPN service took too long to start.",
    "The VPN service could not be started.",
    "The secrets the connection needs (such as a password) were not given.",
    "The VPN server refused the login.",
    "The connection's profile was deleted.",
    "A connection this one depends on failed to activate.",
    "The connection's virtual device could not be created.",
    "The device the connection depended on disappeared.",
};

}  // namespace

std::string describe(std::uint32_t reason) {
    if (reason < sentences.size()) return std::string(sentences[reason]);
    return "The connection failed (NetworkManager gave reason " + std::to_string(reason) + ").";
}

}  // namespace keelbar::NMStateReason
