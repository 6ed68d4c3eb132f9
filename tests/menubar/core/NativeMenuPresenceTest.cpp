/*
 * Checks how a native menu is judged open or closed when some hosts report both events and others
 * just announce that they are about to show it. An announcement counts as open for a fixed time,
 * an opening event lifts that limit, and a close ends either state. Each case plays a list of
 * timed steps on one object and checks its answers after every step.
 */
#include "menubar/core/NativeMenuPresence.h"

#include <gtest/gtest.h>

#include <functional>

namespace keelbar {
namespace {

// Expected times are written in terms of this constant, so the cases follow it if it changes.
constexpr double held = NativeMenuPresence::announcedSeconds;

// The event is applied first and the state then read at the given time. No closing time means that
// the menu is closed or that it stays open until the host says otherwise.
struct Step {
    std::function<void(NativeMenuPresence&)> event;
    double now;
    bool open;
    std::optional<double> closesAt;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

TEST(NativeMenuPresence, FollowsTheHostsEventsOrItsAnnouncements) {
    const auto announce = [](double t) { return [t](NativeMenuPresence& p) { p.announced(t); }; };
    const auto opened = [](NativeMenuPresence& p) { p.opened(); };
    const auto closed = [](NativeMenuPresence& p) { p.closed(); };
    const auto nothing = [](NativeMenuPresence&) {};
    const std::vector<Case> cases{
        {"never shown", {{nothing, 0, false, std::nullopt}}},
        {"a host with events",
         {{announce(10), 10, true, 10 + held},
          {opened, 10.1, true, std::nullopt},
          // Open for as long as the host says, however long that is.
          {nothing, 10 + 10 * held, true, std::nullopt},
          {closed, 10 + 10 * held, false, std::nullopt}}},
        {"a host that only announces",
         {{announce(10), 10, true, 10 + held},
          {nothing, 10 + held - 0.01, true, 10 + held},
          {nothing, 10 + held, false, std::nullopt}}},
        {"announced again",
         {{announce(10), 10, true, 10 + held},
          {announce(25), 25, true, 25 + held},
          {nothing, 10 + held, true, 25 + held}}},
        {"an item chosen closes the announced menu",
         {{announce(10), 10, true, 10 + held}, {closed, 12, false, std::nullopt}}},
        {"a close without an opening", {{closed, 5, false, std::nullopt}}},
    };
    for (const auto& c : cases) {
        // One object lasts through the steps of a case, since a later step depends on earlier
        // events.
        NativeMenuPresence presence;
        for (const auto& step : c.steps) {
            step.event(presence);
            // The end of the held time is exclusive: announced at 10, the menu is open at 10 +
            // held - 0.01 and closed at 10 + held. A second announcement at 25 moves the end to 25
            // + held.
            EXPECT_EQ(presence.isOpen(step.now), step.open) << c.what << " at " << step.now;
            EXPECT_EQ(presence.closesAt(step.now), step.closesAt) << c.what << " at " << step.now;
        }
    }
}

}  // namespace
}  // namespace keelbar
