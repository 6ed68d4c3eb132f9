/*
 * Turns NetworkManager's reason number into a translated sentence, using the number itself as the
 * index into a fixed table of untranslated texts and a numbered fallback beyond its end.
 */
#include "model/linux/NMStateReason.h"

#include <array>

namespace keelbar::NMStateReason {

namespace {

// Indexed by NetworkManager's active-connection state reason.
constexpr std::array<const char*, 15> sentences{
    translatable("The connection failed for a reason NetworkManager did not know."),
    translatable("The connection failed without NetworkManager giving a reason."),
    translatable("The connection was disconnected by the user."),
    translatable("The device the connection used was disconnected."),
    translatable("The VPN service stopped."),
    translatable("The VPN's IP configuration was not valid."),
    translatable("The connection attempt to the VPN server timed out."),
    translatable("The VPN service took too long to start."),
    translatable("The VPN service could not be started."),
    translatable("The secrets the connection needs (such as a password) were not given."),
    translatable("The VPN server refused the login."),
    translatable("The connection's profile was deleted."),
    translatable("A connection this one depends on failed to activate."),
    translatable("The connection's virtual device could not be created."),
    translatable("The device the connection depended on disappeared."),
};

}  // namespace

// A sentence's position is its meaning, so one inserted or moved would shift every later reason;
// userDisconnected, 2, has to stay the third entry.
std::string describe(std::uint32_t reason, const Translator& translator) {
    // The number is unsigned, so the upper bound is the only check: with 15 sentences, 10 gives
    // the refused login, while 15 goes to the fallback with "15" in place of %1.
    if (reason < sentences.size()) return translator.translate(sentences[reason]);
    return translator.translate(
        // TRANSLATORS: %1 is NetworkManager's number for the reason.
        "The connection failed (NetworkManager gave reason %1).", {std::to_string(reason)});
}

}  // namespace keelbar::NMStateReason
