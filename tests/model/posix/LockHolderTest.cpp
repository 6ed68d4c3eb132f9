// Finding who holds a lock file: the kernel's lock table read for the flock on that file
// alone, and the holder's command line, which another process wrote, made safe to print.

#include "model/posix/LockHolder.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/support/CaseNames.h"

namespace keelbar {
namespace {

using namespace std::string_literals;

// One lock table as text and the PID that must come out of it. The PIDs are invented, so nothing
// has to run or hold a lock for a case.
struct TableCase {
    const char* what;
    // Lines in the layout of /proc/locks: a number, the kind of lock, ADVISORY, the access, the
    // PID, then major:minor:inode and the locked range.
    std::string locks;
    // The file looked for: device 0xfe:00 (254:0), inode 88.
    std::optional<pid_t> holder;

    // GoogleTest prints a parameter through this operator; without it a failed case would show as
    // a dump of raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const TableCase& c) { return os << c.what; }
};

class LockTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(LockTable, NamesTheFlockHolderOfThatFileOnly) {
    std::istringstream locks(GetParam().locks);
    // makedev packs major 254 and minor 0 into one device number, which the kernel's table writes
    // as `fe:00`; with inode 88 the matching field is `fe:00:88`.
    EXPECT_EQ(flockHolder(locks, makedev(0xfe, 0), 88), GetParam().holder);
}

// Near misses differ from a match in a single respect. In AmongOthers the first line is a POSIX
// lock, the second has inode 89 and the third minor 01, so the fourth line alone fits and the
// answer is 13.
INSTANTIATE_TEST_SUITE_P(
    LockHolder, LockTable,
    ::testing::Values(
        TableCase{"Exclusive", "1: FLOCK  ADVISORY  WRITE 1234 fe:00:88 0 EOF\n", 1234},
        TableCase{"SharedBlocksToo", "1: FLOCK  ADVISORY  READ  77 fe:00:88 0 EOF\n", 77},
        TableCase{"AmongOthers",
                  "1: POSIX  ADVISORY  WRITE 10 fe:00:88 0 EOF\n"
                  "2: FLOCK  ADVISORY  WRITE 11 fe:00:89 0 EOF\n"
                  "3: FLOCK  ADVISORY  WRITE 12 fe:01:88 0 EOF\n"
                  "4: FLOCK  ADVISORY  WRITE 13 fe:00:88 0 EOF\n",
                  13},
        TableCase{"LastLineWithoutNewline", "1: FLOCK  ADVISORY  WRITE 5 fe:00:88 0 EOF", 5},
        // A waiter's line names the file it waits for, not one it holds.
        TableCase{"WaiterIsNoHolder",
                  "1: FLOCK  ADVISORY  WRITE 1234 fe:00:77 0 EOF\n"
                  "1: -> FLOCK  ADVISORY  WRITE 99 fe:00:88 0 EOF\n",
                  std::nullopt},
        TableCase{"PosixAndDescriptionLocksAreNoFlock",
                  "1: POSIX  ADVISORY  WRITE 10 fe:00:88 0 EOF\n"
                  "2: OFDLCK ADVISORY  WRITE -1 fe:00:88 0 EOF\n",
                  std::nullopt},
        // The device numbers are hexadecimal: 254:0 read as decimal would be "254:00".
        TableCase{"DecimalDeviceIsAnother", "1: FLOCK  ADVISORY  WRITE 8 254:00:88 0 EOF\n",
                  std::nullopt},
        TableCase{"InodeIsWhole", "1: FLOCK  ADVISORY  WRITE 8 fe:00:881 0 EOF\n", std::nullopt},
        // Outside this process's PID namespace the holder has no number here.
        TableCase{"HolderWithoutNumber", "1: FLOCK  ADVISORY  WRITE 0 fe:00:88 0 EOF\n",
                  std::nullopt},
        TableCase{"Garbled",
                  "\nFLOCK\n1: FLOCK ADVISORY WRITE x fe:00:88\n1: FLOCK  ADVISORY"
                  "  WRITE 9 fe:00 0 EOF\n",
                  std::nullopt},
        TableCase{"Empty", "", std::nullopt}),
    testing::NamedByWhat());

struct LineCase {
    const char* what;
    // The bytes as /proc gives them, with a NUL after each argument. The `s` suffix keeps NULs
    // inside the literal; without it the string would end at the first one.
    std::string raw;
    // Counted in characters, not bytes, and without the ellipsis that marks a cut: the eight bytes
    // of `ÄÖÜß` at limit 3 give three letters and `…`.
    std::size_t limit;
    std::string shown;

    friend std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.what; }
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, IsOnePrintableBoundedLine) {
    EXPECT_EQ(printableCommandLine(GetParam().raw, GetParam().limit), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    LockHolder, CommandLine,
    ::testing::Values(
        LineCase{"ArgumentsJoined", "keelbar\0--connect\0Office\0"s, 160,
                 "keelbar --connect Office"},
        LineCase{"EmptyArgumentKept", "keelbar\0\0x\0"s, 160, "keelbar  x"},
        LineCase{"NoTerminatingNul", "keelbar --list", 160, "keelbar --list"},
        LineCase{"EscapeSequences", "x\0\x1b]0;title\x07\x1b[2J\0"s, 160, "x ?]0;title??[2J"},
        LineCase{"LineBreaksAndTabs", "a\nb\rc\td\x7f"s, 160, "a?b?c?d?"},
        // U+009B is a terminal's one-character escape introducer.
        LineCase{"C1Controls",
                 "a\xc2\x9b"
                 "2Jb\xc2\x85"s,
                 160, "a?2Jb?"},
        LineCase{"IllFormedBytes", "a\xff\xc3(b\xe2\x82"s, 160,
                 "a?"
                 "?(b?"},
        LineCase{"ReorderingAndInvisible", "a\u202eb\u2066c\u200bd\u2028e\ufefff\u061cg"s, 160,
                 "a?b?c?d?e?f?g"},
        LineCase{"LettersOfEveryScript", "keelbar\0--connect\0Büro Zürich\0東京\0"s, 160,
                 "keelbar --connect Büro Zürich 東京"},
        LineCase{"CutAtTheLimit", "abcdefgh"s, 5, "abcde…"},
        LineCase{"ExactlyTheLimit", "abcde\0"s, 5, "abcde"},
        LineCase{"LimitCountsCharacters", "ÄÖÜß"s, 3, "ÄÖÜ…"}, LineCase{"Empty", ""s, 160, ""}),
    testing::NamedByWhat());

TEST(LockHolder, ReadsARunningProcesssCommandLine) {
    // This process is the one whose command line is known here. The name looked for is that of the
    // test program, so renaming the program means changing it here too; a part is compared because
    // its path and arguments vary.
    const std::string line = commandLineOf(::getpid());
    EXPECT_NE(line.find("keelbar_switch_lock_tests"), std::string::npos) << line;
}

}  // namespace
}  // namespace keelbar
