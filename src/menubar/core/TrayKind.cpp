/*
 * Chooses the tray and sums up its icon's state; chooseTray never returns none, and for that kind
 * iconShown ignores iconIsVisible.
 */
#include "menubar/core/TrayKind.h"

namespace keelbar {

TrayKind chooseTray(bool hostShowsItems, bool x11Display) {
    if (hostShowsItems || !x11Display) return TrayKind::statusNotifier;
    return TrayKind::xembed;
}

IconShown iconShown(TrayKind kind, bool iconIsVisible) {
    if (kind == TrayKind::none) return IconShown::noTray;
    return iconIsVisible ? IconShown::visible : IconShown::hidden;
}

}  // namespace keelbar
