/*
 * Reads a stored boolean through Settings and supplies the default when storedBoolean() yields
 * none, so callers cannot tell an unset key from one that holds its default.
 */
#include "menubar/core/Preferences.h"

namespace keelbar::Preferences {

bool showsName(Settings& settings) {
    return settings.storedBoolean(showsNameKey).value_or(true);
}

bool notifiesDrops(Settings& settings) {
    return settings.storedBoolean(notifiesDropsKey).value_or(true);
}

bool flag(Settings& settings, const char* key) {
    return settings.storedBoolean(key).value_or(false);
}

}  // namespace keelbar::Preferences
