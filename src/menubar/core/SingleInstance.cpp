/*
 * Claims the place first, and contacts the running instance only when that claim fails.
 */
#include "menubar/core/SingleInstance.h"

namespace keelbar {

InstanceStart startInstance(InstanceChannel& channel, const Translator& translator) {
    if (channel.claim()) return {true, 0, {}};
    const auto failure = channel.askToShowMenu();
    if (!failure) {
        return {false, 0,
                translator.translate("Keelbar is already running; it was asked to show its menu.")};
    }
    // Exit status 1 is reached only when the request failed and the place is still held at this
    // second claim.
    if (channel.claim()) return {true, 0, {}};
    return {false, 1,
            translator.translate(
                // TRANSLATORS: %1 is why the running Keelbar could not be reached.
                "keelbar: Keelbar is already running, but it did not answer: %1", {*failure})};
}

}  // namespace keelbar
