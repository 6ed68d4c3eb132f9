// What the command line shows when the network tool misbehaves: the real process runner
// runs small shell tools, so the faults happen for real; the clocks are fakes, so nothing
// here waits on the command line's own timers.

#include <gtest/gtest.h>

#include <filesystem>

#include "main/CLI.h"
#include "model/ToolBackend.h"
#include "model/posix/ProcessToolRunner.h"
#include "model/posix/ToolConnectionStarter.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/StringOutput.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

const std::string office =
    "* (Connected)      6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D VPN (x) \"Office\" [VPN:x]";

struct FaultCase {
    const char* what;
    std::string tool;  // the body of a /bin/sh script
    std::string listing;
    int status = 0;

    friend std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.what; }
};

class ToolFault : public ::testing::TestWithParam<FaultCase> {
  protected:
    std::string tool(const std::string& body) {
        const std::string path = scratch_.write("tool", "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // Runs the command line with the real runner and starter on `path`.
    int run(const std::string& path, const std::string& command, std::vector<std::string> words) {
        ProcessToolRunner runner(path, fakes.translator);
        ToolConnectionStarter starter(path);
        ToolBackend backend(runner, starter, fakes.clock, fakes.translator);
        return CLI::run(command, words, {backend, fakes.clock}, fakes.switchLock, fakes.translator,
                        out, err, fakes.log);
    }

    testing::FakePlatform fakes;
    TemporaryFolder scratch_;
    std::string folder_ = scratch_.path();
    testing::StringOutput out;
    testing::StringOutput err;
};

TEST_P(ToolFault, TheListingShowsWhatCouldBeRead) {
    EXPECT_EQ(run(tool(GetParam().tool), "--list", {}), GetParam().status);
    EXPECT_EQ(out.str(), GetParam().listing);
    EXPECT_EQ(err.str().empty(), GetParam().status == 0) << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ToolFault,
    ::testing::Values(
        FaultCase{"exits non-zero", "echo '" + office + "'; exit 7", "Office\tConnected · 0:00\n"},
        FaultCase{"exits non-zero listing nothing", "echo 'Available services:'; exit 7", "",
                  CLI::unreachable},
        // What a killed tool printed may be half a list: it is not taken for the whole.
        FaultCase{"killed half-way through its output",
                  "echo '" + office + "'; kill -9 $$; echo '* (Connected) never'", "",
                  CLI::unreachable},
        FaultCase{"prints 50 MB before the line that counts",
                  "head -c 50000000 /dev/zero | tr '\\000' 'x'; echo; echo '" + office + "'",
                  "Office\tConnected · 0:00\n"},
        // Repaired to U+FFFD when read; the NUL written as its escape.
        FaultCase{"invalid UTF-8 and NUL bytes in a name",
                  "printf '* (Disconnected) 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D \"A\\377\\000B\" "
                  "[x]\\n'",
                  "A\xEF\xBF\xBD\\x00B\tNot connected\n"},
        FaultCase{"closes its output early and keeps running",
                  "echo '" + office + "'; exec >&-; sleep 0.3", "Office\tConnected · 0:00\n"}));

TEST_F(ToolFault, AMissingToolIsNamedNotTakenForNoConfigurations) {
    const std::string missing = folder_ + "/missing";
    for (const char* command : {"--list", "--connect"}) {
        err.clear();
        EXPECT_EQ(run(missing, command, {"Office"}), CLI::unreachable) << command;
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(missing), std::string::npos) << err.str();
    }
    EXPECT_TRUE(fakes.clock.slept.empty());
}

TEST_F(ToolFault, AToolThatFailsWithoutAListIsNamedWithItsLastWords) {
    const std::string path = tool(
        "echo 'warming up' >&2; head -c 100000 /dev/zero | tr '\\000' 'x' >&2\n"
        "echo >&2; echo 'configd is not running' >&2; exit 2");
    EXPECT_EQ(run(path, "--list", {}), CLI::unreachable);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "keelbar: " + path + " exited with status 2: configd is not running\n");
}

TEST_F(ToolFault, AToolThatRefusesEveryStartEndsTheConnectAtOnce) {
    const std::string path = tool(
        "[ \"$2\" = start ] && exit 1\n"
        "echo '* (Disconnected) 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D \"Office\" [x]'");
    EXPECT_EQ(run(path, "--connect", {"office"}), 1);
    EXPECT_EQ(out.str(), "Office\tCouldn’t connect\n");
    EXPECT_TRUE(fakes.clock.slept.empty());
}

}  // namespace
}  // namespace keelbar
