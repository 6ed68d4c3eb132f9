#pragma once
// NetworkManager's D-Bus names: its service, the objects and interfaces Keelbar talks to or
// serves, and the secret agent's errors.

namespace keelbar::NMNames {

inline constexpr const char* service = "org.freedesktop.NetworkManager";
inline constexpr const char* managerPath = "/org/freedesktop/NetworkManager";
inline constexpr const char* managerInterface = "org.freedesktop.NetworkManager";
inline constexpr const char* settingsPath = "/org/freedesktop/NetworkManager/Settings";
inline constexpr const char* settingsInterface = "org.freedesktop.NetworkManager.Settings";
inline constexpr const char* profileInterface =
    "org.freedesktop.NetworkManager.Settings.Connection";
inline constexpr const char* activeInterface = "org.freedesktop.NetworkManager.Connection.Active";
inline constexpr const char* ip4Interface = "org.freedesktop.NetworkManager.IP4Config";
inline constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
inline constexpr const char* agentManagerPath = "/org/freedesktop/NetworkManager/AgentManager";
inline constexpr const char* agentManagerInterface = "org.freedesktop.NetworkManager.AgentManager";
// Where NetworkManager calls a secret agent it knows by its connection's unique name.
inline constexpr const char* secretAgentPath = "/org/freedesktop/NetworkManager/SecretAgent";
inline constexpr const char* secretAgentInterface = "org.freedesktop.NetworkManager.SecretAgent";
inline constexpr const char* noSecretsError =
    "org.freedesktop.NetworkManager.SecretAgent.NoSecrets";
inline constexpr const char* userCanceledError =
    "org.freedesktop.NetworkManager.SecretAgent.UserCanceled";
inline constexpr const char* agentCanceledError =
    "org.freedesktop.NetworkManager.SecretAgent.AgentCanceled";

}  // namespace keelbar::NMNames
