/*
 * Checks that null, an empty string and `0` leave the debug log off, while `1` and `yes` ask for
 * it, and that a constructed log answers the same way.
 */
#include "model/posix/StderrDebugLog.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

TEST(StderrDebugLog, OnlyAValueThatAsksSwitchesItOn) {
    EXPECT_FALSE(StderrDebugLog::asksForLog(nullptr));
    EXPECT_FALSE(StderrDebugLog::asksForLog(""));
    EXPECT_FALSE(StderrDebugLog::asksForLog("0"));
    EXPECT_TRUE(StderrDebugLog::asksForLog("1"));
    EXPECT_TRUE(StderrDebugLog::asksForLog("yes"));
    EXPECT_FALSE(StderrDebugLog(nullptr).enabled(DebugTopic::lock));
    EXPECT_TRUE(StderrDebugLog("1").enabled(DebugTopic::networkManager));
}

}  // namespace
}  // namespace keelbar
