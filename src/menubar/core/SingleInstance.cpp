#include "menubar/core/SingleInstance.h"

#include "model/Escaping.h"

namespace keelbar {

InstanceStart startInstance(InstanceChannel& channel, const Translator& translator) {
    if (channel.claim()) return {true, 0, {}};
    const auto failure = channel.askToShowMenu();
    if (!failure) {
        return {false, 0,
                translator.translate("Keelbar is already running; it was asked to show its menu.")};
    }
    if (channel.claim()) return {true, 0, {}};
    // The failure may be what the other process replied: escaped for standard error.
    return {false, 1,
            Escaping::escaped(translator.translate(
                // TRANSLATORS: %1 is why the running Keelbar could not be reached.
                "keelbar: Keelbar is already running, but it did not answer: %1", {*failure}))};
}

}  // namespace keelbar
