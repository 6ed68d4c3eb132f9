/*
 * Keeps an event flag and an announcement's deadline side by side; either one makes the menu count
 * as open, and closed() clears both.
 */
#include "menubar/core/NativeMenuPresence.h"

namespace keelbar {

void NativeMenuPresence::announced(double now) {
    announcedUntil_ = now + announcedSeconds;
}

void NativeMenuPresence::opened() {
    openedByEvent_ = true;
}

void NativeMenuPresence::closed() {
    openedByEvent_ = false;
    announcedUntil_.reset();
}

// Announced at 100, it is open until just before 130.
bool NativeMenuPresence::isOpen(double now) const {
    return openedByEvent_ || (announcedUntil_ && now < *announcedUntil_);
}

std::optional<double> NativeMenuPresence::closesAt(double now) const {
    if (openedByEvent_ || !isOpen(now)) return std::nullopt;
    return announcedUntil_;
}

}  // namespace keelbar
