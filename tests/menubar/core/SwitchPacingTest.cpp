/*
 * Plays scripted clicks and planned calls against a SwitchPacing and compares what switches, and
 * when the next call is asked for, with a table. Each case gets a fresh object, and its steps run
 * in order because every answer depends on the clicks and switches before it. Times are passed in
 * as plain numbers, so nothing here waits for a clock.
 */
#include "menubar/core/SwitchPacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keelbar {
namespace {

// One step of a scenario: a click on `service` at `at`, or the planned call when `service` is
// empty, and what it should give.
struct Step {
    const char* service;
    double at;
    // What switches now; empty for nothing.
    const char* switches;
    // The call asked for; negative for none.
    double wakeAt = -1;
};

TEST(SwitchPacing, SwitchesAtOnceThenOncePerWindowTheLastClickWinning) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The window is 0.3 long here: after a switch at 10.0, a click at 10.1 asks for a call at
    // 10.3. Only the first waiting click asks; a later one just takes its place, so c at 10.2 is
    // what the call at 10.3 gives.
    const std::vector<Case> cases = {
        {"clicks further apart than the window switch at once",
         {{"a", 10.0, "a"}, {"a", 10.3, "a"}, {"b", 12.0, "b"}}},
        {"a flood switches at once, then once when the window ends",
         {{"a", 10.0, "a"},
          {"a", 10.0, "", 10.3},
          {"a", 10.1, ""},
          {"a", 10.2, ""},
          {"", 10.3, "a"},
          {"", 10.3, ""}}},
        {"the last click of the window wins",
         {{"a", 10.0, "a"}, {"b", 10.1, "", 10.3}, {"c", 10.2, ""}, {"", 10.3, "c"}}},
        {"a switch at the window's end opens the next window",
         {{"a", 10.0, "a"},
          {"a", 10.1, "", 10.3},
          {"", 10.3, "a"},
          {"a", 10.4, "", 10.6},
          {"", 10.6, "a"},
          {"a", 11.0, "a"}}},
        {"a call with nothing waiting switches nothing and keeps the window",
         {{"a", 10.0, "a"}, {"", 10.05, ""}, {"b", 10.1, "", 10.3}, {"", 10.3, "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchPacing pacing;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at);
            const std::string service = step.service;
            std::optional<std::string> switched;
            std::optional<double> wakeAt;
            if (service.empty()) {
                switched = pacing.due(step.at);
            } else {
                const SwitchPacing::Decision decision = pacing.clicked(service, step.at);
                switched = decision.now;
                wakeAt = decision.wakeAt;
            }
            EXPECT_EQ(switched.value_or(""), step.switches);
            // A planned call leaves wakeAt unset, so its row has to keep the default of -1.
            if (step.wakeAt < 0) {
                EXPECT_FALSE(wakeAt.has_value());
            } else {
                ASSERT_TRUE(wakeAt.has_value());
                EXPECT_DOUBLE_EQ(*wakeAt, step.wakeAt);
            }
        }
    }
}

}  // namespace
}  // namespace keelbar
