#include "menubar/core/SenderBudgets.h"

#include <gtest/gtest.h>

#include <string>

namespace keelbar {
namespace {

int takenOf(SenderBudgets& budgets, const std::string& sender, double now, int tries) {
    int taken = 0;
    for (int i = 0; i < tries; ++i) taken += budgets.take(sender, now) ? 1 : 0;
    return taken;
}

TEST(SenderBudgets, OneCallersFloodLeavesEveryOtherItsOwnBudget) {
    SenderBudgets budgets(10, 5, 8);
    EXPECT_EQ(takenOf(budgets, ":1.7", 100.0, 1000), 10);
    EXPECT_EQ(takenOf(budgets, ":1.2", 100.0, 1000), 10);
    // Each refills at its own rate.
    EXPECT_EQ(takenOf(budgets, ":1.7", 101.0, 1000), 5);
    EXPECT_EQ(takenOf(budgets, ":1.2", 101.0, 2), 2);
    EXPECT_EQ(takenOf(budgets, ":1.2", 101.0, 1000), 3);
}

TEST(SenderBudgets, TheTableStaysWithinItsSizeWhateverTheNumberOfCallers) {
    SenderBudgets budgets(10, 5, 4);
    for (int i = 0; i < 1000; ++i) {
        budgets.take(":1." + std::to_string(i), 100.0 + i * 0.001, 10);
        ASSERT_LE(budgets.tracked(), 4u);
    }
}

TEST(SenderBudgets, MakingRoomForgetsTheIdleThenTheCallerWithTheMostLeft) {
    struct Case {
        const char* what;
        // When a fourth caller comes; at 0 ":1.1" was left 2, ":1.2" 6 and ":1.3" nothing.
        double newcomerAt;
        std::size_t tracked;
        // What the first and the third have left then.
        int firstLeft;
        int flooderLeft;
    };
    for (const Case& c : {
             // All busy: ":1.2", with the most left, starts afresh; the others are remembered.
             Case{"all busy", 0.0, 3, 2, 0},
             // ":1.1" and ":1.2" have their whole burst back: both go, as good as new.
             Case{"two idle", 8.0, 2, 10, 8},
         }) {
        SCOPED_TRACE(c.what);
        SenderBudgets budgets(10, 1, 3);
        takenOf(budgets, ":1.1", 0.0, 8);
        takenOf(budgets, ":1.2", 0.0, 4);
        takenOf(budgets, ":1.3", 0.0, 1000);
        EXPECT_TRUE(budgets.take(":1.9", c.newcomerAt));
        EXPECT_EQ(budgets.tracked(), c.tracked);
        EXPECT_EQ(takenOf(budgets, ":1.3", c.newcomerAt, 1000), c.flooderLeft);
        EXPECT_EQ(takenOf(budgets, ":1.1", c.newcomerAt, 1000), c.firstLeft);
    }
}

}  // namespace
}  // namespace keelbar
