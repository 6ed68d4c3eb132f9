/*
 * Maps a first argument to what the program should start as, comparing the whole word with its
 * case; a word that isn't recognised starts the menu bar.
 */
#include "main/StartupRequest.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

struct RequestCase {
    const char* argument;
    StartupRequest request;
};

class StartupRequests : public ::testing::TestWithParam<RequestCase> {};

// A null argument stands for a start without arguments, and the failure message shows it as
// "(none)".
TEST_P(StartupRequests, ComeFromTheFirstArgumentExactly) {
    EXPECT_EQ(startupRequest(GetParam().argument), GetParam().request)
        << (GetParam().argument ? GetParam().argument : "(none)");
}

// The near misses guard the exact match: -V asks for the version but -v doesn't, and "--help=all"
// isn't accepted for beginning with --help. An empty argument is treated like a missing one.
INSTANTIATE_TEST_SUITE_P(Arguments, StartupRequests,
                         ::testing::Values(RequestCase{nullptr, StartupRequest::menuBar},
                                           RequestCase{"--list", StartupRequest::command},
                                           RequestCase{"--toggle", StartupRequest::command},
                                           RequestCase{"--help", StartupRequest::help},
                                           RequestCase{"-h", StartupRequest::help},
                                           RequestCase{"--version", StartupRequest::version},
                                           RequestCase{"-V", StartupRequest::version},
                                           RequestCase{"--HELP", StartupRequest::menuBar},
                                           RequestCase{"-v", StartupRequest::menuBar},
                                           RequestCase{"help", StartupRequest::menuBar},
                                           RequestCase{"--help=all", StartupRequest::menuBar},
                                           RequestCase{"", StartupRequest::menuBar}));

}  // namespace
}  // namespace keelbar
