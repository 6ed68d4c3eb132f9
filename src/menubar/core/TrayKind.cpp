/*
 * Two pure decisions: which tray to use, and from that choice whether the icon counts as visible,
 * hidden or without a tray.
 */
#include "menubar/core/TrayKind.h"

namespace keelbar {

TrayKind chooseTray(bool watcherOnSessionBus, bool xembedTrayAvailable) {
    if (watcherOnSessionBus) return TrayKind::statusNotifier;
    return xembedTrayAvailable ? TrayKind::xembed : TrayKind::none;
}

IconShown iconShown(TrayKind kind, bool iconIsVisible) {
    if (kind == TrayKind::none) return IconShown::noTray;
    return iconIsVisible ? IconShown::visible : IconShown::hidden;
}

}  // namespace keelbar
