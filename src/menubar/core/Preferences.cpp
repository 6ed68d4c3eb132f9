#include "menubar/core/Preferences.h"

namespace keelbar::Preferences {

bool showsName(UserDefaults& defaults) {
    return defaults.storedBoolean(showsNameKey).value_or(true);
}

bool flag(UserDefaults& defaults, const char* key) {
    return defaults.storedBoolean(key).value_or(false);
}

}  // namespace keelbar::Preferences
