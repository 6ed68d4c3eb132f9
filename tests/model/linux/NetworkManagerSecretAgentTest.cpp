// The back end's secret agent against a NetworkManager played on a private bus: registering
// whenever NetworkManager appears, asking the prompt on the main loop and replying with its
// answer in NetworkManager's shape, cancelling, and refusing callers that are not
// NetworkManager.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/linux/NMNames.h"
#include "model/linux/NMSecretRequest.h"
#include "model/linux/NetworkManagerBackend.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeDebugLog.h"
#include "tests/support/FakeNetworkManager.h"
#include "tests/support/FakeSecretPrompt.h"
#include "tests/support/FakeThreadedEventLoop.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

using testing::FakeNetworkManager;
using testing::FakeSecretPrompt;
using testing::ForeignSender;
using testing::PrivateBus;
using testing::SecretsCall;
using testing::SecretsReply;
using namespace std::chrono_literals;
using namespace NMSecretFlags;

const Untranslated english;
// The same UUID goes into the secrets call, the fake's profile and start(). An automatic request
// can only be tied to a profile started here because they agree.
const std::string office = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string identifier = "app.keelbar.keelbar";
const std::string secret = "correct horse battery staple";

// The default flags describe a request a person caused, which is put to the prompt. Tests that
// pass allowInteraction alone or 0 rely on the missing flags to have the request turned down,
// unless the profile was started here.
SecretsCall officeCall(std::uint32_t flags = allowInteraction | userRequested) {
    SecretsCall call;
    call.uuid = office;
    call.name = "Office";
    call.vpnData = {{"connection-type", "password"}, {"username", "ann"}, {"password-flags", "2"}};
    call.flags = flags;
    return call;
}

// The back end works on its own thread against the fake on the bus, while the test thread plays
// the main loop by hand. A request therefore stays open until the test runs the loop and answers
// the prompt, and the order of those steps in a test matters.
class NetworkManagerSecretAgentTest : public ::testing::Test {
  protected:
    // The bus has to be up before the fake can connect to it and take its name. Without
    // dbus-daemon the test is skipped rather than failed.
    void SetUp() override {
        if (!PrivateBus::available()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<PrivateBus>(folder.path());
        ASSERT_FALSE(bus->address().empty()) << "the private bus did not come up";
        nm = std::make_unique<FakeNetworkManager>(bus->address());
        ASSERT_TRUE(nm->ready());
    }
    // The back end goes first, while the bus and the fake it talks to still exist. Resetting an
    // empty pointer does nothing, so this also suits a skipped test and the one that has already
    // destroyed its back end.
    void TearDown() override {
        backend.reset();
        nm.reset();
        bus.reset();
    }

    // A null prompt gives a back end without a secret agent. The read at the end lets the first
    // load finish, or its wait of 5 s run out, before the test goes on.
    void start(SecretPrompt* withPrompt) {
        NetworkManagerBackend::Options options{
            bus->address(), {}, Seconds(5), [] { return TimePoint{}; }};
        options.retryInterval = 100ms;
        options.prompt = withPrompt;
        // Work for the main loop is only queued here. It runs on the test thread when
        // runLoopAfter() calls runAll(), so the prompt is not called behind the test's back.
        options.post = [this](std::function<void()> work) { loop.post(std::move(work)); };
        options.agentIdentifier = identifier;
        backend = std::make_unique<NetworkManagerBackend>(options, english, log);
        backend->read();
    }
    // The first agent call is the registration. Later counts go on from it: a second registration
    // makes 2 and leaving makes 3.
    void startRegistered() {
        start(&prompt);
        ASSERT_TRUE(nm->awaitAgentCalls(1));
    }

    // Runs the main loop's work once the worker posted `count` pieces in all.
    bool runLoopAfter(std::size_t count) {
        // The count runs from the start of the test, not from the last run of the loop. A test
        // that has already run the first piece waits for 2 to get the next one.
        if (!loop.waitUntilPosted(count)) return false;
        loop.runAll();
        return true;
    }

    // A reply that does not come within 10 s becomes the error "no reply", which matches neither
    // success nor one of the expected error names, so the test fails instead of hanging. A future
    // gives its value once, so call this once for each request.
    static SecretsReply replyOf(std::future<SecretsReply>& reply) {
        if (reply.wait_for(10s) != std::future_status::ready) return {"no reply", {}};
        return reply.get();
    }

    TemporaryFolder folder;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FakeNetworkManager> nm;
    testing::FakeThreadedEventLoop loop;
    testing::FakeDebugLog log;
    FakeSecretPrompt prompt;
    // Declared last and so destroyed first: it holds on to the loop, the log and the prompt above,
    // which must outlive its worker.
    std::unique_ptr<NetworkManagerBackend> backend;
};

TEST_F(NetworkManagerSecretAgentTest, RegistersWhenNetworkManagerAppearsAndLeavesAtTheEnd) {
    startRegistered();
    auto record = nm->record();
    ASSERT_EQ(record.registrations.size(), 1u);
    EXPECT_EQ(record.registrations[0].identifier, identifier);
    // It passes on the VPN's hints, so that its plugin may ask again for a refused password.
    EXPECT_EQ(record.registrations[0].capabilities, 1u);

    // Giving the name up and taking it again looks like a restart of NetworkManager, which no
    // longer knows the agent. One more registration must follow, the second in all.
    nm->releaseName();
    nm->takeName();
    ASSERT_TRUE(nm->awaitAgentCalls(2)) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(nm->record().registrations.size(), 2u);

    // Destroying the back end takes the agent back. That is the third agent call, after two
    // registrations.
    backend.reset();
    ASSERT_TRUE(nm->awaitAgentCalls(3)) << ::testing::PrintToString(log.lines);
    EXPECT_EQ(nm->record().unregistrations, 1);
}

TEST_F(NetworkManagerSecretAgentTest, WithoutAPromptNoAgentRegisters) {
    start(nullptr);
    // The load's round trips come after a registration would have.
    backend->read();
    EXPECT_TRUE(nm->record().registrations.empty());
    ForeignSender caller(bus->address());
    // With no registration to take the agent's bus name from, it comes from the calls the back end
    // made while loading.
    const std::string backendName = nm->record().caller;
    // Which error comes back does not matter here, only that nobody answers the call with secrets.
    EXPECT_NE(caller.askSecrets(backendName, officeCall()).error, "");
}

TEST_F(NetworkManagerSecretAgentTest, RepliesWithWhatThePersonGaveInNetworkManagersShape) {
    startRegistered();
    // The call returns a future because the reply cannot come before the prompt has answered, and
    // the prompt is only asked once this thread runs the loop.
    auto reply = nm->askSecrets(officeCall());
    ASSERT_TRUE(runLoopAfter(1));
    ASSERT_EQ(prompt.asked.size(), 1u);
    const SecretRequest& request = prompt.asked[0].request;
    EXPECT_EQ(request.profileID, office);
    EXPECT_EQ(request.setting, "vpn");
    // The profile names its user: only the password is asked.
    ASSERT_EQ(request.fields.size(), 1u);
    EXPECT_EQ(request.fields[0].key, "password");

    prompt.asked[0].answer(SecretValues{{"password", secret}});
    const SecretsReply answered = replyOf(reply);
    EXPECT_EQ(answered.error, "");
    // The prompt answers with the bare field key "password". In the reply a VPN's secrets sit one
    // level deeper, so the value is expected under vpn, then secrets/password.
    EXPECT_EQ(answered.values, (std::map<std::string, std::map<std::string, std::string>>{
                                   {"vpn", {{"secrets/password", secret}}}}));
    // The log may name the field that was asked for, but must not hold its value.
    EXPECT_TRUE(log.told("password"));
    EXPECT_FALSE(log.told(secret));
}

TEST_F(NetworkManagerSecretAgentTest, WireGuardKeysAreRepliedAsTheSettingsOwnKeys) {
    startRegistered();
    SecretsCall call;
    call.uuid = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    call.name = "Home";
    call.setting = "wireguard";
    call.privateKeyFlags = notSaved;
    call.flags = allowInteraction | userRequested;
    auto reply = nm->askSecrets(call);
    ASSERT_TRUE(runLoopAfter(1));
    ASSERT_EQ(prompt.asked.size(), 1u);
    prompt.asked[0].answer(SecretValues{{"private-key", secret}});
    const SecretsReply answered = replyOf(reply);
    EXPECT_EQ(answered.error, "");
    // Unlike a VPN's password, the key stands directly in the setting, without the "secrets" level
    // between.
    EXPECT_EQ(answered.values, (std::map<std::string, std::map<std::string, std::string>>{
                                   {"wireguard", {{"private-key", secret}}}}));
    EXPECT_FALSE(log.told(secret));
}

TEST_F(NetworkManagerSecretAgentTest, APersonWhoCancelsEndsTheRequest) {
    startRegistered();
    auto reply = nm->askSecrets(officeCall());
    ASSERT_TRUE(runLoopAfter(1));
    ASSERT_EQ(prompt.asked.size(), 1u);
    prompt.asked[0].answer(std::nullopt);
    EXPECT_EQ(replyOf(reply).error, NMNames::userCanceledError);
}

TEST_F(NetworkManagerSecretAgentTest, NetworkManagersCancelClosesThePrompt) {
    startRegistered();
    // The call is kept because its path, together with the setting's name, is what the cancel
    // below has to match.
    const SecretsCall call = officeCall();
    auto reply = nm->askSecrets(call);
    ASSERT_TRUE(runLoopAfter(1));
    ASSERT_EQ(prompt.asked.size(), 1u);

    // Two replies are due: the cancel itself succeeds, and the request still open ends with an
    // error.
    EXPECT_EQ(nm->cancelSecrets(call.path, "vpn").error, "");
    EXPECT_EQ(replyOf(reply).error, NMNames::agentCanceledError);
    // Asking was the first piece posted and closing the prompt is the second, hence 2.
    ASSERT_TRUE(runLoopAfter(2));
    EXPECT_EQ(prompt.cancelled, std::vector<std::uint64_t>{prompt.asked[0].request.id});
    // An answer the prompt gives after all goes nowhere.
    prompt.asked[0].answer(SecretValues{{"password", secret}});
    EXPECT_FALSE(log.told(secret));
}

TEST_F(NetworkManagerSecretAgentTest, ASecondRequestForTheProfileEndsTheFirst) {
    startRegistered();
    auto first = nm->askSecrets(officeCall());
    auto second = nm->askSecrets(officeCall(allowInteraction | requestNew | userRequested));
    // The first request ends before the loop has run at all, so replacing a request does not
    // depend on the main loop.
    EXPECT_EQ(replyOf(first).error, NMNames::agentCanceledError);
    ASSERT_TRUE(runLoopAfter(2));
    ASSERT_EQ(prompt.asked.size(), 2u);
    prompt.asked[1].answer(SecretValues{{"password", secret}});
    EXPECT_EQ(replyOf(second).error, "");
}

TEST_F(NetworkManagerSecretAgentTest, OnlyNetworkManagerMayAsk) {
    startRegistered();
    ForeignSender impostor(bus->address());
    // The impostor needs the agent's own bus name to call it directly, without going through
    // NetworkManager.
    const std::string agent = nm->record().registrations.at(0).caller;
    EXPECT_EQ(impostor.askSecrets(agent, officeCall()).error,
              "org.freedesktop.DBus.Error.AccessDenied");
    // NetworkManager's own call, sent after, is the first the prompt hears of.
    auto reply = nm->askSecrets(officeCall());
    ASSERT_TRUE(runLoopAfter(1));
    EXPECT_EQ(loop.posted(), 1u);
    EXPECT_EQ(prompt.asked.size(), 1u);
}

TEST_F(NetworkManagerSecretAgentTest, WhatIsNotForUsIsPassedOnAtOnce) {
    startRegistered();
    // No interaction allowed; an automatic activation another process made.
    for (const std::uint32_t flags : {0u, allowInteraction}) {
        auto reply = nm->askSecrets(officeCall(flags));
        EXPECT_EQ(replyOf(reply).error, NMNames::noSecretsError) << flags;
    }
    // Nothing was posted, so both refusals came from the worker without troubling the main loop.
    EXPECT_EQ(loop.posted(), 0u);
}

TEST_F(NetworkManagerSecretAgentTest, WithNobodyToAskTheRequestGoesOnToOtherAgents) {
    // A command without a terminal: NetworkManager asks the next agent, the tray's, and the
    // prompt hears only that the profile needed something.
    prompt.asking = false;
    startRegistered();
    auto reply = nm->askSecrets(officeCall());
    // The reply arrives before the loop runs: NetworkManager is not kept waiting for a prompt that
    // cannot ask.
    EXPECT_EQ(replyOf(reply).error, NMNames::noSecretsError);
    ASSERT_TRUE(runLoopAfter(1));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].request.profileName, "Office");
}

TEST_F(NetworkManagerSecretAgentTest, AnAutomaticRequestIsAnsweredForAProfileStartedHere) {
    nm->addProfile({office, "Office", "vpn", "org.freedesktop.NetworkManager.openvpn"});
    startRegistered();
    ASSERT_TRUE(backend->start(office).accepted());
    // The request must come after the activation has reached NetworkManager, as it would in life.
    ASSERT_TRUE(testing::eventually(*backend, [&] { return !nm->record().activated.empty(); }));
    // These are the flags that are turned down when the profile was not started here. The start
    // above makes the difference.
    auto reply = nm->askSecrets(officeCall(allowInteraction));
    ASSERT_TRUE(runLoopAfter(1));
    ASSERT_EQ(prompt.asked.size(), 1u);
    prompt.asked[0].answer(SecretValues{{"password", secret}});
    EXPECT_EQ(replyOf(reply).error, "");
}

TEST_F(NetworkManagerSecretAgentTest, AProfileStartedHereIsLeftToOthersOnceItsConnectionEnded) {
    // The activation this process started failed; NetworkManager's later automatic try is the
    // desktop's agent's to answer.
    nm->addProfile({office, "Office", "vpn", "org.freedesktop.NetworkManager.openvpn"});
    startRegistered();
    ASSERT_TRUE(backend->start(office).accepted());
    ASSERT_TRUE(testing::eventually(*backend, [&] { return !nm->record().activeCreated.empty(); }));
    const std::string active = nm->record().activeCreated[0];
    // The back end must have seen the connection come up first. Otherwise the wait for "not
    // connecting" below could be over before the activation was even noticed.
    ASSERT_TRUE(testing::eventually(*backend, [&] {
        return backend->read().configurations.at(0).status == VPNStatus::connecting;
    }));
    nm->setState(active, 4, 1);
    // The request may only be sent once the back end itself knows of the end, since until then the
    // profile still counts as started here.
    ASSERT_TRUE(testing::eventually(*backend, [&] {
        return backend->read().configurations.at(0).status != VPNStatus::connecting;
    }));
    auto reply = nm->askSecrets(officeCall(allowInteraction));
    EXPECT_EQ(replyOf(reply).error, NMNames::noSecretsError);
    EXPECT_TRUE(prompt.asked.empty());
}

}  // namespace
}  // namespace keelbar
