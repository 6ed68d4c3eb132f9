#pragma once
// What NetworkManager asks a secret agent for, read from the plain values of a GetSecrets
// call: the fields the person is asked to fill in, or why this agent leaves the request to
// the next one. NetworkManager asks the agents one after the other; an agent that answers
// "no secrets" passes the request on, so declining is always safe.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/SecretPrompt.h"
#include "model/Translator.h"

namespace keelbar {

namespace NMSecretFlags {
// The GetSecrets call's flags.
inline constexpr std::uint32_t allowInteraction = 0x1;
inline constexpr std::uint32_t requestNew = 0x2;
inline constexpr std::uint32_t userRequested = 0x4;
// A secret's own flags, in its setting's "<key>-flags".
inline constexpr std::uint32_t agentOwned = 0x1;
inline constexpr std::uint32_t notSaved = 0x2;
inline constexpr std::uint32_t notRequired = 0x4;
}  // namespace NMSecretFlags

// A setting's value as far as the agent needs it: text (strings, object paths), a number
// (unsigned), a dictionary of texts ("a{ss}", as the "vpn" setting's data and secrets), or
// a list of dictionaries whose texts and numbers are given as text ("aa{sv}", as WireGuard's
// peers). Values of other types are left out.
using NMTextMap = std::map<std::string, std::string>;
using NMSettingValue = std::variant<std::string, std::uint32_t, NMTextMap, std::vector<NMTextMap>>;
using NMSetting = std::map<std::string, NMSettingValue>;
using NMSettings = std::map<std::string, NMSetting>;

struct NMSecretCall {
    std::string settingName;
    NMSettings connection;
    std::vector<std::string> hints;
    std::uint32_t flags = 0;
    // This process asked NetworkManager to activate the profile.
    bool startedHere = false;
};

struct NMSecretReading {
    // Set when the person is to be asked; its id is left for the caller to give.
    std::optional<SecretRequest> request;
    // Why not, in English for the maintainers' log.
    std::string declined;
};

namespace NMSecretRequest {

NMSecretReading read(const NMSecretCall& call, const Translator& translator);

// The key by which a WireGuard peer's preshared key is asked and answered.
std::string peerKey(std::string_view publicKey);

// `applicationId` as NetworkManager takes an agent's identifier: 3 to 255 of the characters
// [A-Za-z0-9_.-], no ':'; others become '_'.
std::string agentIdentifier(std::string_view applicationId);

}  // namespace NMSecretRequest

}  // namespace keelbar
