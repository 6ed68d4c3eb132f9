#pragma once
// The program's three settings, read and written through the user defaults.

#include "menubar/core/DesktopServices.h"

namespace keelbar::Preferences {

inline constexpr const char* showsNameKey = "showsName";
inline constexpr const char* didSetUpLoginItemKey = "didSetUpLoginItem";
inline constexpr const char* welcomedKey = "welcomed";

// Names beside the shield: true unless a boolean false is stored.
bool showsName(UserDefaults& defaults);
// The plain boolean read: false unless a boolean true is stored.
bool flag(UserDefaults& defaults, const char* key);

}  // namespace keelbar::Preferences
