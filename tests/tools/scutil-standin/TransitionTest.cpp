/*
 * Checks the time arithmetic that turns a stored phase and its start time into the status to
 * report. Nothing here waits: the current time is passed in as a number of seconds, so a table can
 * place it just before, at or long after the end of a delay. One test covers reading, one covers
 * settling, which replaces a finished phase by the one that followed it, and the last ties the two
 * together: settling must not change a later reading.
 */
#include "tools/scutil-standin/Transition.h"

#include <gtest/gtest.h>

namespace keelbar::standin {
namespace {

using Transition::Reading;
using Transition::Settled;

// The second part of `reading` is the connect time in whole seconds, filled in only when the
// status is connected.
struct Case {
    const char* what;
    Phase phase;
    double since;
    double delay;
    Behaviour behaviour;
    double now;
    Reading reading;
};

constexpr auto connected = ToolStatus::connected;
constexpr auto connecting = ToolStatus::connecting;
constexpr auto disconnecting = ToolStatus::disconnecting;
constexpr auto disconnected = ToolStatus::disconnected;
constexpr auto invalid = ToolStatus::invalid;

TEST(StandinTransition, ReadsThePhaseAtAnyMoment) {
    // A phase lasts up to, but not including, `since` plus `delay`: from 100 with 1.5 it is still
    // connecting at 101.499 and connected at 101.5. The connect time is that end rounded down, so
    // 100.7 + 1.5 = 102.2 gives 102. A start time later than now, such as 5000 against 30, stems
    // from an earlier boot and reads as disconnected.
    const Case cases[] = {
        {"disconnected stays so",
         Phase::disconnected,
         0,
         1.5,
         Behaviour::normal,
         5000,
         {disconnected, {}}},
        {"connecting just before the delay ends",
         Phase::connecting,
         100,
         1.5,
         Behaviour::normal,
         101.499,
         {connecting, {}}},
        {"connected from the moment the delay ends",
         Phase::connecting,
         100,
         1.5,
         Behaviour::normal,
         101.5,
         {connected, 101}},
        {"connect time is the whole second it came up",
         Phase::connecting,
         100.7,
         1.5,
         Behaviour::normal,
         900,
         {connected, 102}},
        {"no delay connects at once",
         Phase::connecting,
         42.9,
         0,
         Behaviour::normal,
         42.9,
         {connected, 42}},
        {"failing one connects for the delay",
         Phase::connecting,
         100,
         1.5,
         Behaviour::fail,
         101,
         {connecting, {}}},
        {"failing one gives up after the delay",
         Phase::connecting,
         100,
         1.5,
         Behaviour::fail,
         101.5,
         {disconnected, {}}},
        {"refusal is checked at start only",
         Phase::connecting,
         100,
         1.5,
         Behaviour::refuse,
         102,
         {connected, 101}},
        {"connected keeps its connect time",
         Phase::connected,
         50.9,
         1.5,
         Behaviour::normal,
         1e6,
         {connected, 50}},
        {"connected is not timed by the delay",
         Phase::connected,
         50,
         1000,
         Behaviour::normal,
         51,
         {connected, 50}},
        {"disconnecting for the delay",
         Phase::disconnecting,
         100,
         1.5,
         Behaviour::normal,
         101.4,
         {disconnecting, {}}},
        {"disconnected after the delay",
         Phase::disconnecting,
         100,
         1.5,
         Behaviour::normal,
         101.5,
         {disconnected, {}}},
        {"invalid whatever the phase",
         Phase::connected,
         10,
         1.5,
         Behaviour::invalid,
         20,
         {invalid, {}}},
        {"invalid also when disconnected",
         Phase::disconnected,
         0,
         1.5,
         Behaviour::invalid,
         20,
         {invalid, {}}},
        {"connected in an earlier boot",
         Phase::connected,
         5000,
         1.5,
         Behaviour::normal,
         30,
         {disconnected, {}}},
        {"connecting in an earlier boot",
         Phase::connecting,
         5000,
         1.5,
         Behaviour::normal,
         30,
         {disconnected, {}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Transition::read(c.phase, c.since, c.delay, c.behaviour, c.now), c.reading)
            << c.what;
    }
}

TEST(StandinTransition, SettlesFinishedPhasesAtTheirEnd) {
    // There is no delay field: the loop below passes 1.5 for each case.
    struct SettleCase {
        const char* what;
        Phase phase;
        double since;
        Behaviour behaviour;
        double now;
        Settled settled;
    };
    // A finished connect is stamped with the moment it ended, 100 + 1.5 = 101.5, and not with the
    // current time, 200; otherwise the connect time would depend on when the state was last
    // settled. A phase that ends in disconnected gets the start time 0.
    const SettleCase cases[] = {
        {"connecting in progress",
         Phase::connecting,
         100,
         Behaviour::normal,
         101,
         {Phase::connecting, 100}},
        {"connecting done",
         Phase::connecting,
         100,
         Behaviour::normal,
         200,
         {Phase::connected, 101.5}},
        {"failing done", Phase::connecting, 100, Behaviour::fail, 200, {Phase::disconnected, 0}},
        {"disconnecting in progress",
         Phase::disconnecting,
         100,
         Behaviour::normal,
         100,
         {Phase::disconnecting, 100}},
        {"disconnecting done",
         Phase::disconnecting,
         100,
         Behaviour::normal,
         101.5,
         {Phase::disconnected, 0}},
        {"connected stays", Phase::connected, 100, Behaviour::normal, 200, {Phase::connected, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Transition::settle(c.phase, c.since, 1.5, c.behaviour, c.now), c.settled)
            << c.what;
    }
}

TEST(StandinTransition, ASettledPhaseReadsAsBefore) {
    // The delay ends at 100.25 + 1.25 = 101.5, so the first two moments leave the phase connecting
    // and the last two settle it to connected since 101.5. These fractions are exact in binary, so
    // rounding cannot blur the case on the boundary.
    for (const double now : {100.25, 100.5, 101.5, 150.0}) {
        const auto settled =
            Transition::settle(Phase::connecting, 100.25, 1.25, Behaviour::normal, now);
        // Read at 200, both forms should give connected with the connect time 101.
        EXPECT_EQ(Transition::read(settled.phase, settled.since, 1.25, Behaviour::normal, 200),
                  Transition::read(Phase::connecting, 100.25, 1.25, Behaviour::normal, 200));
    }
}

}  // namespace
}  // namespace keelbar::standin
