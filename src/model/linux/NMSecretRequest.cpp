#include "model/linux/NMSecretRequest.h"

#include <algorithm>
#include <charconv>

namespace keelbar::NMSecretRequest {

namespace {

constexpr std::string_view messageHint = "x-vpn-message:";
constexpr std::string_view flagsSuffix = "-flags";
constexpr std::string_view openvpn = "org.freedesktop.NetworkManager.openvpn";

template <typename Value>
const Value* find(const NMSetting& setting, const std::string& key) {
    const auto found = setting.find(key);
    return found == setting.end() ? nullptr : std::get_if<Value>(&found->second);
}

const NMSetting* settingOf(const NMSecretCall& call, const std::string& name) {
    const auto found = call.connection.find(name);
    return found == call.connection.end() ? nullptr : &found->second;
}

std::string textOf(const NMTextMap& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second;
}

std::uint32_t numberOf(const std::string& text) {
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

struct Hints {
    std::vector<std::string> keys;
    std::string message;
};

Hints readHints(const std::vector<std::string>& hints) {
    Hints read;
    for (const std::string& hint : hints) {
        if (hint.starts_with(messageHint)) {
            if (!read.message.empty()) read.message += '\n';
            read.message += hint.substr(messageHint.size());
        } else if (!hint.empty()) {
            read.keys.push_back(hint);
        }
    }
    return read;
}

bool has(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Whether a secret with these flags is this agent's to ask for: one another agent keeps
// (AGENT_OWNED) is left to it, one not required is not asked unless the plugin asks for it.
bool ours(std::uint32_t flags, bool hinted) {
    if ((flags & NMSecretFlags::agentOwned) != 0) return false;
    if (hinted) return true;
    return (flags & NMSecretFlags::notSaved) != 0 && (flags & NMSecretFlags::notRequired) == 0;
}

bool isOneTimeCode(const std::string& key) {
    return key == "challenge-response" || key.find("otp") != std::string::npos ||
           key.find("token") != std::string::npos;
}

SecretField vpnField(const std::string& key, const Translator& translator) {
    SecretField field{key, SecretField::Kind::password, {}, true, {}};
    if (key == "password") {
        field.label = translator.translate("Password");
    } else if (key == "cert-pass") {
        field.label = translator.translate("Password of the private key");
    } else if (key == "http-proxy-password") {
        field.label = translator.translate("Password for the proxy");
    } else if (isOneTimeCode(key)) {
        // A code that holds for one login only is shown while it is typed.
        field.kind = SecretField::Kind::oneTimeCode;
        field.label = translator.translate("One-time code");
        field.masked = false;
    } else {
        field.label = translator.translate(
            // TRANSLATORS: %1 is the name a VPN plugin gives one of its secrets.
            "Secret “%1”", {key});
    }
    return field;
}

std::vector<SecretField> vpnFields(const NMSetting& vpn, const Hints& hints,
                                   const Translator& translator) {
    const NMTextMap* found = find<NMTextMap>(vpn, "data");
    const NMTextMap data = found != nullptr ? *found : NMTextMap{};
    const auto flagsOf = [&](const std::string& key) {
        return numberOf(textOf(data, key + std::string(flagsSuffix)));
    };
    std::vector<std::string> keys;
    if (!hints.keys.empty()) {
        // A plugin that names what it needs is asked for exactly that.
        for (const std::string& key : hints.keys) {
            if (key != "username" && ours(flagsOf(key), true)) keys.push_back(key);
        }
    } else {
        for (const auto& [key, value] : data) {
            if (!key.ends_with(flagsSuffix)) continue;
            const std::string secret = key.substr(0, key.size() - flagsSuffix.size());
            if (ours(numberOf(value), false)) keys.push_back(secret);
        }
    }
    std::vector<SecretField> fields;
    const std::string* service = find<std::string>(vpn, "service-type");
    const std::string type = textOf(data, "connection-type");
    // OpenVPN's password profiles name their user in the profile; only one that names none
    // needs it asked with the password.
    const bool asksUser =
        has(hints.keys, "username") ||
        (service != nullptr && *service == openvpn && has(keys, "password") &&
         (type == "password" || type == "password-tls") && textOf(data, "username").empty());
    if (asksUser) {
        fields.push_back({"username", SecretField::Kind::username,
                          translator.translate("User name"), false, textOf(data, "username")});
    }
    // The password first, then the other secrets in the order of their keys.
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        return a == "password" && b != "password";
    });
    for (const std::string& key : keys) fields.push_back(vpnField(key, translator));
    return fields;
}

std::vector<SecretField> wireGuardFields(const NMSetting& wireguard, const Hints& hints,
                                         const Translator& translator) {
    std::vector<SecretField> fields;
    const std::uint32_t* keyFlags = find<std::uint32_t>(wireguard, "private-key-flags");
    if (ours(keyFlags != nullptr ? *keyFlags : 0, has(hints.keys, "private-key"))) {
        fields.push_back({"private-key",
                          SecretField::Kind::password,
                          translator.translate("Private key"),
                          true,
                          {}});
    }
    if (const auto* peers = find<std::vector<NMTextMap>>(wireguard, "peers")) {
        for (const NMTextMap& peer : *peers) {
            const std::string publicKey = textOf(peer, "public-key");
            if (publicKey.empty()) continue;
            const std::string key = peerKey(publicKey);
            if (!ours(numberOf(textOf(peer, "preshared-key-flags")), has(hints.keys, key))) {
                continue;
            }
            fields.push_back({key,
                              SecretField::Kind::password,
                              translator.translate(
                                  // TRANSLATORS: %1 is the peer's public key.
                                  "Preshared key for the peer %1", {publicKey}),
                              true,
                              {}});
        }
    }
    return fields;
}

}  // namespace

NMSecretReading read(const NMSecretCall& call, const Translator& translator) {
    if ((call.flags & (NMSecretFlags::allowInteraction | NMSecretFlags::requestNew)) == 0) {
        return {std::nullopt, "the person may not be asked"};
    }
    // NetworkManager asks the agent of the process that activated the profile first, then
    // those of active sessions, the latest started first. A request that reaches this agent
    // although another process activated the profile, and that no person asked for (an
    // automatic activation or a reconnection), is left to the desktop's own agent, which
    // keeps such secrets; one a person asked for in another program comes here only after
    // that program's agent declined, so it is answered.
    if (!call.startedHere && (call.flags & NMSecretFlags::userRequested) == 0) {
        return {std::nullopt, "neither activated here nor asked for by a person"};
    }
    SecretRequest request;
    if (const NMSetting* connection = settingOf(call, "connection")) {
        if (const auto* uuid = find<std::string>(*connection, "uuid")) request.profileID = *uuid;
        if (const auto* id = find<std::string>(*connection, "id")) request.profileName = *id;
    }
    request.setting = call.settingName;
    const Hints hints = readHints(call.hints);
    request.message = hints.message;
    const NMSetting* setting = settingOf(call, call.settingName);
    const NMSetting none;
    if (call.settingName == "vpn") {
        request.fields = vpnFields(setting != nullptr ? *setting : none, hints, translator);
    } else if (call.settingName == "wireguard") {
        request.fields = wireGuardFields(setting != nullptr ? *setting : none, hints, translator);
    } else {
        return {std::nullopt, "the setting " + call.settingName + " is not one asked for here"};
    }
    const bool onlyUser = std::all_of(
        request.fields.begin(), request.fields.end(),
        [](const SecretField& field) { return field.kind == SecretField::Kind::username; });
    if (onlyUser) {
        return {std::nullopt,
                "no secret of its own to ask for (saved, not required or kept by "
                "another agent)"};
    }
    return {std::move(request), {}};
}

std::string peerKey(std::string_view publicKey) {
    return "peers." + std::string(publicKey) + ".preshared-key";
}

std::string agentIdentifier(std::string_view applicationId) {
    std::string identifier;
    for (const char c : applicationId.substr(0, 255)) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        identifier += allowed ? c : '_';
    }
    while (identifier.size() < 3) identifier += '_';
    return identifier;
}

}  // namespace keelbar::NMSecretRequest
