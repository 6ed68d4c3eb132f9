/*
 * Holds the strings as inline constants, so that the files including them share one definition of
 * each.
 */
#pragma once
// NetworkManager's D-Bus names: its service, the objects and interfaces Keelbar talks to.

namespace keelbar::NMNames {

inline constexpr const char* service = "org.freedesktop.NetworkManager";
inline constexpr const char* managerPath = "/org/freedesktop/NetworkManager";
// Same text as `service`, but in another role: this one names an interface, the other a bus name.
inline constexpr const char* managerInterface = "org.freedesktop.NetworkManager";
inline constexpr const char* settingsPath = "/org/freedesktop/NetworkManager/Settings";
inline constexpr const char* settingsInterface = "org.freedesktop.NetworkManager.Settings";
inline constexpr const char* profileInterface =
    "org.freedesktop.NetworkManager.Settings.Connection";
inline constexpr const char* activeInterface = "org.freedesktop.NetworkManager.Connection.Active";
inline constexpr const char* ip4Interface = "org.freedesktop.NetworkManager.IP4Config";
// Defined by D-Bus itself, not by NetworkManager.
inline constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";

}  // namespace keelbar::NMNames
