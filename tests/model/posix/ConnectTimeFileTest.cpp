/*
 * Exercises the stored connect times against real files in a scratch folder. Tests put entries in
 * through record() or write raw bytes to the path, then look at the result through find(), the
 * file's exact contents, its inode or its mode. A stored file is a header line followed by one
 * line for each entry: seconds, UUID and active path, parted by tabs. An entry counts only for the
 * pair of path and UUID together, and both record() and prune() drop the paths missing from the
 * list of live ones they are given. The later tests turn to refused input, damaged files and
 * places that cannot be read or written.
 */
#include "model/posix/ConnectTimeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/AnswersWithin.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestMount.h"

namespace keelbar {
namespace {

namespace fs = std::filesystem;

// A file that does not begin with exactly this line is taken to hold no entries, even if good
// lines follow.
const std::string kHeader = "keelbar-connect-times 1\n";
const std::string kUuidA = "0f3d2b6e-8c41-4e7a-9b55-1d2c3e4f5a6b";
const std::string kUuidB = "7a1c9e20-3b4d-4f5e-8a6b-7c8d9e0f1a2b";

std::string activePath(int n) {
    return "/org/freedesktop/NetworkManager/ActiveConnection/" + std::to_string(n);
}

// Makes a different well-formed UUID for each number: 10 gives
// 0000000a-0000-4000-8000-00000000000a. That is 36 characters, and the 37th byte of the buffer
// holds the ending zero.
std::string uuidOf(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", static_cast<unsigned>(n),
                  static_cast<unsigned>(n));
    return text;
}

TimePoint at(double seconds) {
    return TimePoint(Seconds(seconds));
}

// Tells whether the file was written anew: the tests expect another inode after a change and the
// same one when nothing was written. Gives 0 if there is no file.
ino_t inodeOf(const fs::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The entries' file in a folder that does not exist yet.
class ConnectTimeFileTest : public ::testing::Test {
  protected:
    // The order of these members matters, as each one below is built from the one above it.
    TemporaryFolder scratch_;
    fs::path folder_ = fs::path(scratch_.path()) / "state" / "keelbar";
    fs::path path_ = folder_ / "connect-times";
    ConnectTimeFile file_{path_};
};

TEST_F(ConnectTimeFileTest, FindsTheRecordedPairOnly) {
    ASSERT_TRUE(file_.record(activePath(1), kUuidA, at(1766112345.25), {activePath(1)}));

    EXPECT_EQ(file_.find(activePath(1), kUuidA), at(1766112345.25));
    // A second object on the same path finds the entry too, so it was read from the disk and not
    // from the first object's memory.
    EXPECT_EQ(ConnectTimeFile(path_).find(activePath(1), kUuidA), at(1766112345.25));
    EXPECT_EQ(file_.find(activePath(1), kUuidB), std::nullopt);
    EXPECT_EQ(file_.find(activePath(2), kUuidA), std::nullopt);
}

TEST_F(ConnectTimeFileTest, KeepsTheMomentExactly) {
    // A third has no exact decimal form. Doubles of this size lie about 0.00000024 s apart, so the
    // text needs enough digits to lead back to the very same one.
    const TimePoint odd = at(1766112345.0 + 1.0 / 3.0);
    ASSERT_TRUE(file_.record(activePath(1), kUuidA, odd, {}));
    EXPECT_EQ(file_.find(activePath(1), kUuidA), odd);
}

TEST_F(ConnectTimeFileTest, WritesOnlyFilesAndFoldersOfTheUser) {
    ASSERT_TRUE(file_.record(activePath(1), kUuidA, at(1766112345.25), {}));

    // The whole folder is listed, so a temporary file left behind by the write would show up here.
    // The lock file is meant to stay.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"connect-times", "connect-times.lock"}));
    const auto mode = [](const fs::path& path) {
        struct stat status {};
        ::stat(path.c_str(), &status);
        // The mask keeps the permission bits and drops those that tell the kind of file.
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode(folder_), 0700u);
    // Neither folder existed before, so the parent made along the way must be closed to others as
    // well.
    EXPECT_EQ(mode(folder_.parent_path()), 0700u);
    EXPECT_EQ(mode(path_), 0600u);
    EXPECT_EQ(mode(folder_ / "connect-times.lock"), 0600u);
    // Compares the file byte for byte, so a change of the format shows up here even if find()
    // could still read it.
    EXPECT_EQ(scratch_.read("state/keelbar/connect-times"),
              kHeader + "1766112345.25\t" + kUuidA + "\t" + activePath(1) + "\n");
}

TEST_F(ConnectTimeFileTest, ASecondRecordKeepsTheFirstMoment) {
    ASSERT_TRUE(file_.record(activePath(1), kUuidA, at(100.5), {activePath(1)}));
    // The pair is already known, so the later moment is ignored: a connection that is seen again
    // keeps its start of 100.5.
    ASSERT_TRUE(file_.record(activePath(1), kUuidA, at(200.5), {activePath(1)}));
    EXPECT_EQ(file_.find(activePath(1), kUuidA), at(100.5));
}

TEST_F(ConnectTimeFileTest, AnotherProfileAtTheSamePathReplacesTheOldEntry) {
    ASSERT_TRUE(file_.record(activePath(1), kUuidA, at(100.5), {activePath(1)}));
    // A path holds one entry at most. The new UUID means that another connection now uses the
    // path, so the old moment no longer applies.
    ASSERT_TRUE(file_.record(activePath(1), kUuidB, at(200.5), {activePath(1)}));
    EXPECT_EQ(file_.find(activePath(1), kUuidA), std::nullopt);
    EXPECT_EQ(file_.find(activePath(1), kUuidB), at(200.5));
}

TEST_F(ConnectTimeFileTest, PruningDropsThePathsThatAreNotLive) {
    const std::vector<std::string> all = {activePath(1), activePath(2), activePath(3)};
    for (int n = 1; n <= 3; ++n) {
        // All three paths are passed as live each time, or recording the second would already drop
        // the first.
        ASSERT_TRUE(file_.record(activePath(n), uuidOf(n), at(n), all));
    }

    // Path 9 has no entry. A live path that is not known is no error and adds nothing.
    ASSERT_TRUE(file_.prune({activePath(1), activePath(3), activePath(9)}));
    EXPECT_EQ(file_.find(activePath(1), uuidOf(1)), at(1));
    EXPECT_EQ(file_.find(activePath(2), uuidOf(2)), std::nullopt);
    EXPECT_EQ(file_.find(activePath(3), uuidOf(3)), at(3));

    // Recording prunes too, but never the pair it records.
    ASSERT_TRUE(file_.record(activePath(4), uuidOf(4), at(4), {activePath(1)}));
    EXPECT_EQ(file_.find(activePath(1), uuidOf(1)), at(1));
    // This entry outlived the prune above, so it was the record of path 4, with only path 1 given
    // as live, that dropped it.
    EXPECT_EQ(file_.find(activePath(3), uuidOf(3)), std::nullopt);
    EXPECT_EQ(file_.find(activePath(4), uuidOf(4)), at(4));
}

TEST_F(ConnectTimeFileTest, WritesOnlyWhenTheEntriesChange) {
    ASSERT_TRUE(file_.record(activePath(1), kUuidA, at(1), {activePath(1)}));
    const ino_t written = inodeOf(path_);

    // Neither call changes an entry: the pair is known, whatever its moment, and its path is live.
    // Both succeed without writing, and the inode stays.
    ASSERT_TRUE(file_.record(activePath(1), kUuidA, at(2), {activePath(1)}));
    ASSERT_TRUE(file_.prune({activePath(1)}));
    EXPECT_EQ(inodeOf(path_), written);

    // With nothing live the one entry goes, which is a change. The other inode shows that a new
    // file took the old one's place.
    ASSERT_TRUE(file_.prune({}));
    EXPECT_NE(inodeOf(path_), written);
}

// Where there is nothing to prune, not even the folder or the lock file is made.
TEST_F(ConnectTimeFileTest, PruningWithoutAFileMakesNone) {
    EXPECT_TRUE(file_.prune({activePath(1)}));
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(ConnectTimeFileTest, TwoProcessesRecordingAtOnceLoseNothing) {
    // The first child records 0 to 199 and the second 200 to 399, so no entry is written by both
    // and each one missing at the end was lost.
    constexpr int kEach = 200;
    // Both children pass all 400 paths as live. With only its own, each would prune away what the
    // other had recorded.
    std::vector<std::string> live;
    for (int n = 0; n < 2 * kEach; ++n) live.push_back(activePath(n));

    // The pipe is the starting gun. The children block on reading it, and the read ends when the
    // last writing end is closed, which is why each child closes its own copy first.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char ignored;
            // Both wait here until the parent lets them go together.
            (void)!::read(start[0], &ignored, 1);
            // Each child has its own object, so the two have only the files on the disk to agree
            // through.
            ConnectTimeFile mine(path_);
            bool all = true;
            for (int n = child * kEach; n < (child + 1) * kEach; ++n) {
                // record() stands before the && so that it still runs after an earlier one has
                // failed.
                all = mine.record(activePath(n), uuidOf(n), at(1000 + n), live) && all;
            }
            ::_exit(all ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t pid : children) {
        int status = 0;
        // Expectations made in a child would not reach this process, so each child reports through
        // its exit status: 0 if all its records succeeded.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    for (int n = 0; n < 2 * kEach; ++n) {
        // The moment is 1000 + n, different for each entry, so entries mixed up with each other
        // would be noticed as well as lost ones.
        EXPECT_EQ(file_.find(activePath(n), uuidOf(n)), at(1000 + n)) << activePath(n);
    }
    // No file with a leading dot may be left in the folder once both are done.
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

struct RefusedPair {
    const char* name;
    std::string activePath;
    std::string uuid;
    double seconds;
};

class RefusedPairs : public ConnectTimeFileTest,
                     public ::testing::WithParamInterface<RefusedPair> {};

TEST_P(RefusedPairs, AreNotRecorded) {
    const auto& pair = GetParam();
    // The pair's own path is passed as live, so a refusal comes from the pair itself and not from
    // pruning.
    EXPECT_FALSE(file_.record(pair.activePath, pair.uuid, at(pair.seconds), {pair.activePath}));
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(file_.find(pair.activePath, pair.uuid), std::nullopt);
}

// Each row spoils one thing and leaves the rest valid. Tabs and newlines matter because they part
// the fields and lines of the file: written as they are, they would make a different entry. The
// row with a zero byte gives its length, 17, as the text would otherwise end after "/org/free".
INSTANTIATE_TEST_SUITE_P(
    ConnectTimeFile, RefusedPairs,
    ::testing::Values(
        RefusedPair{"ShortUuid", activePath(1), kUuidA.substr(1), 1},
        RefusedPair{"LongUuid", activePath(1), kUuidA + "0", 1},
        RefusedPair{"UuidNotHex", activePath(1), "0f3d2b6e-8c41-4e7a-9b55-1d2c3e4f5a6g", 1},
        RefusedPair{"UuidWithTab", activePath(1), "0f3d2b6e-8c41-4e7a-9b55\t1d2c3e4f5a6b", 1},
        RefusedPair{"PathRelative", "org/freedesktop/NetworkManager", kUuidA, 1},
        RefusedPair{"PathEmpty", "", kUuidA, 1},
        RefusedPair{"PathTrailingSlash", "/org/freedesktop/", kUuidA, 1},
        RefusedPair{"PathDoubleSlash", "/org//freedesktop", kUuidA, 1},
        RefusedPair{"PathWithTab", "/org/free\tdesktop", kUuidA, 1},
        RefusedPair{"PathWithNewline", "/org/free\ndesktop", kUuidA, 1},
        RefusedPair{"PathWithNul", std::string("/org/free\0desktop", 17), kUuidA, 1},
        RefusedPair{"MomentNotANumber", activePath(1), kUuidA,
                    std::numeric_limits<double>::quiet_NaN()},
        RefusedPair{"MomentInfinite", activePath(1), kUuidA,
                    std::numeric_limits<double>::infinity()},
        RefusedPair{"MomentBeforeTheEpoch", activePath(1), kUuidA, -1}),
    [](const auto& row) { return std::string(row.param.name); });

struct BadLine {
    const char* name;
    std::string line;
    // The pair the line seems to name, which must not be found.
    std::string activePath;
    std::string uuid;
};

class BadLines : public ConnectTimeFileTest, public ::testing::WithParamInterface<BadLine> {};

// A bad line between two good ones goes alone.
TEST_P(BadLines, AreDroppedAndTheirNeighboursKept) {
    const auto& bad = GetParam();
    // The good lines share their UUID and differ in path. The last has no newline at its end, and
    // must be read all the same.
    scratch_.write("state/keelbar/connect-times", kHeader + "10.5\t" + kUuidA + "\t/a/first\n" +
                                                      bad.line + "\n" + "20.5\t" + kUuidA +
                                                      "\t/a/last");

    EXPECT_EQ(file_.find("/a/first", kUuidA), at(10.5));
    EXPECT_EQ(file_.find("/a/last", kUuidA), at(20.5));
    EXPECT_EQ(file_.find(bad.activePath, bad.uuid), std::nullopt);
}

// The pair in each row is what a laxer reader would take from the line. "1e9" and "inf" are
// numbers to the C library but not here, and the path with a zero byte is looked up as "/a/b",
// which is what would be left if the text were cut there.
INSTANTIATE_TEST_SUITE_P(
    ConnectTimeFile, BadLines,
    ::testing::Values(
        BadLine{"NoFields", "garbage", "/a/b", kUuidA},
        BadLine{"MissingPath", "1.5\t" + kUuidA, "/a/b", kUuidA},
        BadLine{"ExtraField", "1.5\t" + kUuidA + "\t/a/b\t/c", "/a/b\t/c", kUuidA},
        BadLine{"TimeNotANumber", "soon\t" + kUuidA + "\t/a/b", "/a/b", kUuidA},
        BadLine{"TimeWithTail", "1.5s\t" + kUuidA + "\t/a/b", "/a/b", kUuidA},
        BadLine{"TimeWithExponent", "1e9\t" + kUuidA + "\t/a/b", "/a/b", kUuidA},
        BadLine{"TimeInfinite", "inf\t" + kUuidA + "\t/a/b", "/a/b", kUuidA},
        BadLine{"TimeNegative", "-5\t" + kUuidA + "\t/a/b", "/a/b", kUuidA},
        BadLine{"TimeEmpty", "\t" + kUuidA + "\t/a/b", "/a/b", kUuidA},
        BadLine{"ShortUuid", "1.5\t" + kUuidA.substr(1) + "\t/a/b", "/a/b", kUuidA.substr(1)},
        BadLine{"PathRelative", "1.5\t" + kUuidA + "\ta/b", "a/b", kUuidA},
        BadLine{"PathWithNul", "1.5\t" + kUuidA + "\t/a/b" + std::string(1, '\0') + "c", "/a/b",
                kUuidA},
        BadLine{"PathWithCarriageReturn", "1.5\t" + kUuidA + "\t/a/b\r", "/a/b", kUuidA},
        BadLine{"PathWithSpace", "1.5\t" + kUuidA + "\t/a/b c", "/a/b c", kUuidA}),
    [](const auto& row) { return std::string(row.param.name); });

struct UnreadableFile {
    const char* name;
    std::string contents;
};

class UnreadableFiles : public ConnectTimeFileTest,
                        public ::testing::WithParamInterface<UnreadableFile> {};

TEST_P(UnreadableFiles, GiveNoneAndARecordRepairsThem) {
    scratch_.write("state/keelbar/connect-times", GetParam().contents);
    EXPECT_EQ(file_.find("/a/b", kUuidA), std::nullopt);

    // "/a/b" is passed as live, so pruning would keep it. That it is missing from the contents
    // below shows that nothing was taken over from the unreadable file.
    ASSERT_TRUE(file_.record(activePath(1), kUuidB, at(7.5), {"/a/b", activePath(1)}));
    EXPECT_EQ(file_.find(activePath(1), kUuidB), at(7.5));
    EXPECT_EQ(scratch_.read("state/keelbar/connect-times"),
              kHeader + "7.5\t" + kUuidB + "\t" + activePath(1) + "\n");
}

// A good entry, so that where it follows a wrong header, the header alone is to blame when it is
// not found.
const std::string kEntryAB = "1.5\t" + kUuidA + "\t/a/b\n";

// The header with a zero byte is 25 bytes long: 23 of text, the zero and the newline. The huge
// line is 3 MiB, so the good entry after it lies beyond the 1 MiB that is read.
INSTANTIATE_TEST_SUITE_P(
    ConnectTimeFile, UnreadableFiles,
    ::testing::Values(
        UnreadableFile{"Empty", ""},
        UnreadableFile{"Garbage", "\x7f\x45\x4c\x46\x02\x01\x01\xff\xfe\n\n\t\t"},
        UnreadableFile{"NoHeader", kEntryAB},
        UnreadableFile{"OtherVersion", "keelbar-connect-times 2\n" + kEntryAB},
        UnreadableFile{"HeaderWithNul", std::string("keelbar-connect-times 1\0\n", 25) + kEntryAB},
        UnreadableFile{"HugeLine", kHeader + std::string(3 << 20, 'x') + "\n" + kEntryAB}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ConnectTimeFileTest, ReadsNoFurtherThanOneMebibyte) {
    constexpr std::size_t kCap = std::size_t{1} << 20;
    // The cap falls inside the last line, right after "/a/b" of "/a/b/c".
    const std::string start = kHeader + "1.5\t" + kUuidA + "\t/a/first\n";
    const std::string straddling = "2.5\t" + kUuidA + "\t/a/b";
    // The filler is sized so that the start, the filler, its newline and the straddling line come
    // to exactly 1,048,576 bytes. The "/c" written after them is the first thing past the cap. As
    // a line without fields, the filler itself is dropped.
    const std::string filler(kCap - start.size() - straddling.size() - 1, '#');
    scratch_.write("state/keelbar/connect-times", start + filler + "\n" + straddling + "/c\n");

    EXPECT_EQ(file_.find("/a/first", kUuidA), at(1.5));
    // Cut at the cap, the line looks like a whole entry for "/a/b". It must be dropped, because
    // that path was never recorded.
    EXPECT_EQ(file_.find("/a/b", kUuidA), std::nullopt);
    EXPECT_EQ(file_.find("/a/b/c", kUuidA), std::nullopt);

    // Ending right at the cap without a newline, the line is whole.
    scratch_.write("state/keelbar/connect-times", start + filler + "\n" + straddling);
    EXPECT_EQ(file_.find("/a/b", kUuidA), at(2.5));
}

// Looked up on NetworkManager's worker, the file never holds it up, whatever is in its place.
TEST_F(ConnectTimeFileTest, WhatIsNoRegularFileGivesNoneAtOnce) {
    // Each of these could hold up a plain read: opening a pipe for reading waits for a writer, and
    // /dev/zero has no end.
    const std::pair<const char*, std::function<void()>> places[] = {
        {"a folder", [&] { fs::create_directories(path_); }},
        {"a named pipe", [&] { mkfifo(path_.c_str(), 0600); }},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", path_); }},
    };
    for (const auto& [what, make] : places) {
        // Clears away what the round before put there. For the link this removes the link, not the
        // device it leads to.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        make();
        // The time limit is part of the test. Finding nothing is not enough if it takes long.
        EXPECT_TRUE(testing::answersWithin([&] { return !file_.find("/a/b", kUuidA); })) << what;
    }
}

TEST(ConnectTimeFileWithoutPath, FindsNothingAndRecordsNothing) {
    // With an empty path there is nowhere to store anything: recording reports failure, while
    // pruning succeeds, as there is nothing to drop.
    ConnectTimeFile file{fs::path()};
    EXPECT_EQ(file.find(activePath(1), kUuidA), std::nullopt);
    EXPECT_FALSE(file.record(activePath(1), kUuidA, at(1), {activePath(1)}));
    EXPECT_TRUE(file.prune({}));
}

struct UnwritablePlace {
    const char* name;
    // Prepares the scratch folder and gives the file's path inside it.
    std::string (*prepare)(const TemporaryFolder& scratch);
};

class UnwritablePlaces : public ::testing::TestWithParam<UnwritablePlace> {};

TEST_P(UnwritablePlaces, MakeRecordFailWithoutThrowing) {
    TemporaryFolder scratch;
    ConnectTimeFile file{GetParam().prepare(scratch)};
    // Starts as true, so the check below also fails if record() throws and never assigns it.
    bool recorded = true;
    EXPECT_NO_THROW(recorded = file.record(activePath(1), kUuidA, at(1), {activePath(1)}));
    EXPECT_FALSE(recorded);
    EXPECT_EQ(file.find(activePath(1), kUuidA), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(ConnectTimeFile, UnwritablePlaces,
                         ::testing::Values(UnwritablePlace{"FolderIsAFile",
                                                           [](const TemporaryFolder& scratch) {
                                                               // The parent in the path is a file, so neither the
                                                               // folder nor anything in it can be made.
                                                               return scratch.write(
                                                                          "state", "not a folder") +
                                                                      "/connect-times";
                                                           }},
                                           UnwritablePlace{
                                               "FileIsAFolder",
                                               [](const TemporaryFolder& scratch) {
                                                   // The folder standing in the file's place has
                                                   // something in it, so it cannot simply be replaced
                                                   // by a file either.
                                                   fs::create_directories(scratch.path() +
                                                                          "/state/connect-times/x");
                                                   return scratch.path() + "/state/connect-times";
                                               }}),
                         [](const auto& row) { return std::string(row.param.name); });

// The folder is mounted read-only, which binds root too.
class ConnectTimeFileReadOnly : public ::testing::Test {
  protected:
    // The entry has to be written before the mount, since afterwards nothing in the folder can
    // change. Mounting takes rights that not every run has, and without them the test is skipped.
    void SetUp() override {
        scratch_.write("state/connect-times", kHeader + "1.5\t" + kUuidA + "\t/a/b\n");
        mount_ = TestMount::bindReadOnly(folder_, folder_);
        if (!mount_) GTEST_SKIP() << "no right to mount here";
    }
    // The mount goes before the scratch folder, which could not be removed while part of it is
    // read-only.
    void TearDown() override { mount_.reset(); }

    TemporaryFolder scratch_;
    std::string folder_ = scratch_.path() + "/state";
    std::unique_ptr<TestMount> mount_;
    ConnectTimeFile file_{folder_ + "/connect-times"};
};

TEST_F(ConnectTimeFileReadOnly, FailsOnlyWhereAWriteIsNeeded) {
    EXPECT_EQ(file_.find("/a/b", kUuidA), at(1.5));
    // The pair is already stored and its path is live, so there is nothing to write and both calls
    // succeed.
    EXPECT_TRUE(file_.record("/a/b", kUuidA, at(9), {"/a/b"}));
    EXPECT_TRUE(file_.prune({"/a/b"}));

    // A new pair, and then an entry to drop, both need a write, and each call reports that it
    // failed.
    EXPECT_FALSE(file_.record(activePath(1), kUuidA, at(9), {"/a/b", activePath(1)}));
    EXPECT_FALSE(file_.prune({}));
    // The failed writes left the old entry as it was, with its first moment of 1.5 and not the 9
    // offered since.
    EXPECT_EQ(file_.find("/a/b", kUuidA), at(1.5));
    // Here the folder itself is missing and cannot be made on the read-only mount.
    EXPECT_FALSE(ConnectTimeFile(folder_ + "/keelbar/connect-times")
                     .record(activePath(1), kUuidA, at(9), {activePath(1)}));
}

}  // namespace
}  // namespace keelbar
