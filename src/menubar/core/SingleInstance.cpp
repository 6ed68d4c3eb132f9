#include "menubar/core/SingleInstance.h"

namespace keelbar {

InstanceStart startInstance(InstanceChannel& channel) {
    if (channel.claim()) return {true, 0, {}};
    const auto failure = channel.askToShowMenu();
    if (!failure) return {false, 0, "Keelbar is already running; it was asked to show its menu."};
    if (channel.claim()) return {true, 0, {}};
    return {false, 1, "keelbar: Keelbar is already running, but it did not answer: " + *failure};
}

}  // namespace keelbar
