#pragma once
// The program's settings, with the value each has when nothing is stored.

#include "menubar/core/DesktopServices.h"

namespace keelbar::Preferences {

inline constexpr const char* showsNameKey = "showsName";
inline constexpr const char* didSetUpLoginItemKey = "didSetUpLoginItem";
inline constexpr const char* welcomedKey = "welcomed";
inline constexpr const char* notifiesDropsKey = "notifiesDrops";

// Names beside the shield: true unless a boolean false is stored.
bool showsName(Settings& settings);
// Notifications of VPNs that went down and of the back end lost: true unless a boolean false
// is stored.
bool notifiesDrops(Settings& settings);
// The plain boolean read: false unless a boolean true is stored.
bool flag(Settings& settings, const char* key);

}  // namespace keelbar::Preferences
