/*
 * Checks a budget that starts with a full burst and refills at a steady rate, with the time passed
 * in so that no test has to wait.
 */
#include "menubar/core/RequestBudget.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

int takenOf(RequestBudget& budget, double now, int tries) {
    int taken = 0;
    for (int i = 0; i < tries; ++i) taken += budget.take(now) ? 1 : 0;
    return taken;
}

TEST(RequestBudget, TakesABurstThenTheSteadyRate) {
    RequestBudget budget(10, 5);
    EXPECT_EQ(takenOf(budget, 100.0, 1000), 10);
    // Half a second at 5 a second adds 2.5: two are taken and 0.5 stays for the next call.
    EXPECT_EQ(takenOf(budget, 100.5, 1000), 2);
    EXPECT_EQ(takenOf(budget, 101.5, 1000), 5);
    // A long pause refills no more than the burst.
    EXPECT_EQ(takenOf(budget, 1000.0, 1000), 10);
}

TEST(RequestBudget, AGroupIsTakenWholeOrNotAtAll) {
    RequestBudget budget(10, 5);
    EXPECT_TRUE(budget.take(0, 8));
    // Only 2 of the 10 are left, and the refusal must not use them up.
    EXPECT_FALSE(budget.take(0, 3));
    EXPECT_TRUE(budget.take(0, 2));
    EXPECT_FALSE(budget.take(0, 1));
}

TEST(RequestBudget, AClockThatGoesBackAddsNothing) {
    RequestBudget budget(4, 1);
    EXPECT_EQ(takenOf(budget, 50.0, 10), 4);
    EXPECT_EQ(takenOf(budget, 10.0, 10), 0);
    // Time counts on from 50, not from 10, so one second has passed and one request is allowed.
    EXPECT_EQ(takenOf(budget, 51.0, 10), 1);
}

}  // namespace
}  // namespace keelbar
