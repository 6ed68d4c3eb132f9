// Reading NetworkManager's GetSecrets calls: which fields a VPN or WireGuard profile is asked
// for, with which labels, and when the request is left to another agent.

#include "model/linux/NMSecretRequest.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/CaseNames.h"
#include "tests/support/FakeTranslator.h"

namespace keelbar {
namespace {

using Kind = SecretField::Kind;
using namespace NMSecretFlags;

const std::string openvpnService = "org.freedesktop.NetworkManager.openvpn";
const std::string peerA = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";
const std::string peerB = "HIgo9xNzJMWLKASShiTqIybxZ0U3wGLiUeJ1PKf8ykw=";

NMSecretCall vpnCall(NMTextMap data, std::vector<std::string> hints = {},
                     std::uint32_t flags = allowInteraction | userRequested) {
    return {
        "vpn",
        {{"connection", {{"uuid", std::string("office-uuid")}, {"id", std::string("Office")}}},
         {"vpn",
          {{"service-type", openvpnService}, {"data", std::move(data)}, {"secrets", NMTextMap{}}}}},
        std::move(hints),
        flags,
        false};
}

NMSecretCall wireGuardCall(std::uint32_t keyFlags, std::vector<NMTextMap> peers,
                           std::vector<std::string> hints = {}) {
    return {"wireguard",
            {{"connection", {{"uuid", std::string("home-uuid")}, {"id", std::string("Home")}}},
             {"wireguard", {{"private-key-flags", keyFlags}, {"peers", std::move(peers)}}}},
            std::move(hints),
            allowInteraction,
            true};
}

struct Shown {
    std::string key;
    Kind kind;
    bool masked;
    std::string initial;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> shown(const NMSecretReading& reading) {
    std::vector<Shown> fields;
    if (!reading.request) return fields;
    for (const SecretField& field : reading.request->fields) {
        fields.push_back({field.key, field.kind, field.masked, field.initial});
    }
    return fields;
}

struct Case {
    const char* what;
    NMSecretCall call;
    std::vector<Shown> fields;
};

void PrintTo(const Case& row, std::ostream* out) {
    *out << row.what;
}

class NMSecretRequestFields : public ::testing::TestWithParam<Case> {};

TEST_P(NMSecretRequestFields, AsksForWhatTheProfileLeavesUnsaved) {
    const Untranslated english;
    const NMSecretReading reading = NMSecretRequest::read(GetParam().call, english);
    EXPECT_EQ(shown(reading), GetParam().fields) << reading.declined;
    EXPECT_EQ(reading.request.has_value(), !GetParam().fields.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NMSecretRequestFields,
    ::testing::Values(
        Case{"password_profile_with_its_user_asks_the_password",
             vpnCall(
                 {{"connection-type", "password"}, {"username", "ann"}, {"password-flags", "2"}}),
             {{"password", Kind::password, true, ""}}},
        Case{"password_profile_without_a_user_asks_user_and_password",
             vpnCall({{"connection-type", "password"}, {"password-flags", "2"}}),
             {{"username", Kind::username, false, ""}, {"password", Kind::password, true, ""}}},
        Case{"tls_profile_asks_only_the_key_password",
             vpnCall({{"connection-type", "tls"}, {"cert-pass-flags", "2"}}),
             {{"cert-pass", Kind::password, true, ""}}},
        Case{"every_unsaved_secret_password_first",
             vpnCall({{"connection-type", "password-tls"},
                      {"cert-pass-flags", "2"},
                      {"http-proxy-password-flags", "2"},
                      {"password-flags", "2"}}),
             {{"username", Kind::username, false, ""},
              {"password", Kind::password, true, ""},
              {"cert-pass", Kind::password, true, ""},
              {"http-proxy-password", Kind::password, true, ""}}},
        Case{"saved_and_not_required_secrets_are_not_asked",
             vpnCall({{"connection-type", "password"},
                      {"password-flags", "0"},
                      {"cert-pass-flags", "6"}}),
             {}},
        Case{"agent_owned_secrets_are_left_to_their_agent",
             vpnCall({{"connection-type", "password"}, {"password-flags", "1"}}),
             {}},
        Case{"agent_owned_and_unsaved_is_still_another_agents",
             vpnCall({{"connection-type", "password"}, {"password-flags", "3"}}),
             {}},
        Case{"malformed_flags_read_as_saved",
             vpnCall({{"connection-type", "password"}, {"password-flags", "2x"}}),
             {}},
        Case{"hinted_challenge_asks_a_one_time_code_only",
             vpnCall({{"connection-type", "password"}, {"password-flags", "2"}},
                     {"x-vpn-message:Enter the code from your token", "challenge-response"}),
             {{"challenge-response", Kind::oneTimeCode, false, ""}}},
        Case{
            "hinted_key_agent_owned_is_left", vpnCall({{"password-flags", "1"}}, {"password"}), {}},
        Case{"no_interaction_allowed",
             vpnCall({{"connection-type", "password"}, {"password-flags", "2"}}, {}, userRequested),
             {}},
        Case{"request_new_implies_interaction",
             vpnCall({{"connection-type", "tls"}, {"cert-pass-flags", "2"}}, {},
                     requestNew | userRequested),
             {{"cert-pass", Kind::password, true, ""}}},
        Case{"automatic_activation_from_elsewhere_is_left",
             vpnCall({{"connection-type", "password"}, {"password-flags", "2"}}, {},
                     allowInteraction),
             {}},
        Case{"wireguard_unsaved_private_key_and_one_peer",
             wireGuardCall(2, {{{"public-key", peerA}, {"preshared-key-flags", "2"}},
                               {{"public-key", peerB}, {"preshared-key-flags", "0"}}}),
             {{"private-key", Kind::password, true, ""},
              {NMSecretRequest::peerKey(peerA), Kind::password, true, ""}}},
        Case{"wireguard_hinted_peer_only",
             wireGuardCall(0, {{{"public-key", peerB}}}, {NMSecretRequest::peerKey(peerB)}),
             {{NMSecretRequest::peerKey(peerB), Kind::password, true, ""}}},
        Case{"wireguard_all_saved", wireGuardCall(0, {{{"public-key", peerA}}}), {}},
        Case{"other_setting_is_not_ours",
             NMSecretCall{"802-11-wireless-security", {}, {}, allowInteraction, true},
             {}}),
    testing::NamedByWhat());

TEST(NMSecretRequest, NamesTheProfileAndCarriesThePluginsMessage) {
    const Untranslated english;
    const auto reading = NMSecretRequest::read(
        vpnCall({{"connection-type", "password"}, {"password-flags", "2"}},
                {"x-vpn-message:Second factor", "x-vpn-message:required", "password"}),
        english);
    ASSERT_TRUE(reading.request);
    EXPECT_EQ(reading.request->profileID, "office-uuid");
    EXPECT_EQ(reading.request->profileName, "Office");
    EXPECT_EQ(reading.request->setting, "vpn");
    EXPECT_EQ(reading.request->message, "Second factor\nrequired");
}

TEST(NMSecretRequest, LabelsAreInThePersonsLanguage) {
    testing::FakeTranslator german;
    german.catalogue = {{"User name", "Benutzername"},
                        {"Password", "Passwort"},
                        {"Preshared key for the peer %1", "Vorab geteilter Schlüssel für %1"}};
    const auto vpn = NMSecretRequest::read(
        vpnCall({{"connection-type", "password"}, {"password-flags", "2"}}), german);
    ASSERT_TRUE(vpn.request);
    ASSERT_EQ(vpn.request->fields.size(), 2u);
    EXPECT_EQ(vpn.request->fields[0].label, "Benutzername");
    EXPECT_EQ(vpn.request->fields[1].label, "Passwort");
    const auto wireguard = NMSecretRequest::read(
        wireGuardCall(0, {{{"public-key", peerA}, {"preshared-key-flags", "2"}}}), german);
    ASSERT_TRUE(wireguard.request);
    EXPECT_EQ(wireguard.request->fields.at(0).label, "Vorab geteilter Schlüssel für " + peerA);
}

TEST(NMSecretRequest, AgentIdentifierKeepsToNetworkManagersRules) {
    EXPECT_EQ(NMSecretRequest::agentIdentifier("app.keelbar.keelbar"), "app.keelbar.keelbar");
    EXPECT_EQ(NMSecretRequest::agentIdentifier(":1.5 x"), "_1.5_x");
    EXPECT_EQ(NMSecretRequest::agentIdentifier("a"), "a__");
    EXPECT_EQ(NMSecretRequest::agentIdentifier(std::string(300, 'k')).size(), 255u);
}

}  // namespace
}  // namespace keelbar
