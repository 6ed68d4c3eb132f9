/*
 * Runs startInstance against a scripted channel to check when a start goes on to run and when it
 * ends with a message instead. A refused claim leads to asking the running instance; if that
 * fails, the claim is tried once more before giving up.
 */
#include "menubar/core/SingleInstance.h"

#include <gtest/gtest.h>

#include "tests/support/FakeInstanceChannel.h"

namespace keelbar {
namespace {

using testing::FakeInstanceChannel;

const Untranslated english;

struct Case {
    const char* what;
    // Answers to successive claims. The size is also the expected number of claims: {false, true}
    // is refused, asks in vain, then claims again and runs.
    std::vector<bool> claims;
    // With nullopt the request got through; otherwise this is the reason, quoted in the message if
    // the second claim is refused too.
    std::optional<std::string> askFailure;
    InstanceStart expected;
    int asks;
};

TEST(SingleInstance, TheFirstRunsALaterOneHandsOverAndEnds) {
    const std::vector<Case> cases{
        {"first start", {true}, std::nullopt, {true, 0, ""}, 0},
        {"second start",
         {false},
         std::nullopt,
         {false, 0, "Keelbar is already running; it was asked to show its menu."},
         1},
        {"the running one ended meanwhile", {false, true}, "no answer", {true, 0, ""}, 1},
        {"the running one does not answer",
         {false, false},
         "no answer",
         {false, 1, "keelbar: Keelbar is already running, but it did not answer: no answer"},
         1},
        // What another process replied reaches standard error as data, on one line.
        {"the running one answers with controls",
         {false, false},
         "\x1b]0;owned\x07\r\nok",
         {false, 1,
          "keelbar: Keelbar is already running, but it did not answer: "
          "\\x1b]0;owned\\x07\\r\\nok"},
         1},
    };
    for (const auto& c : cases) {
        FakeInstanceChannel channel;
        channel.claimAnswers = c.claims;
        channel.askFailure = c.askFailure;
        EXPECT_EQ(startInstance(channel, english), c.expected) << c.what;
        EXPECT_EQ(channel.asks, c.asks) << c.what;
        EXPECT_EQ(channel.claims, static_cast<int>(c.claims.size())) << c.what;
    }
}

}  // namespace
}  // namespace keelbar
