/*
 * Checks how the path a program was started by and the path a search of PATH finds are worked out,
 * and whether the latter is the running file. The fixture builds a real tree with links for each
 * test, because the reported paths must keep their links while the comparison has to see through
 * them. Further tests look for the build tree's marker and try the lookup on this very process.
 */
#include "menubar/linux/ProgramLocator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

namespace fs = std::filesystem;

// An installation in a versioned folder behind a stable link, and a link to it on PATH:
// opt/keelbar-0.1.0/bin/keelbar, opt/keelbar -> keelbar-0.1.0, bin/keelbar ->
// ../opt/keelbar/bin/keelbar.
class ProgramLocatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        running = scratch.write("opt/keelbar-0.1.0/bin/keelbar", "#!/bin/sh\n");
        // The search of PATH takes only files that can be run, so the mode matters to the tests
        // below.
        chmod(running.c_str(), 0755);
        // The targets of both links are relative, so they resolve from the folder the link is in,
        // wherever the scratch folder lies.
        fs::create_directory_symlink("keelbar-0.1.0", root / "opt" / "keelbar");
        fs::create_directories(root / "bin");
        fs::create_symlink("../opt/keelbar/bin/keelbar", root / "bin" / "keelbar");
    }

    // Members are initialised in this order and root reads scratch, so scratch has to stay first.
    TemporaryFolder scratch;
    fs::path root = scratch.path();
    std::string running;
};

TEST_F(ProgramLocatorTest, StartedByNameIsWherePathFoundIt) {
    // The first folder is never made, so the search has to pass over a missing one.
    const std::string path = (root / "empty").string() + ":" + (root / "bin").string();
    const ProgramLocation location = locateProgram("keelbar", running, path.c_str(), "keelbar");
    EXPECT_EQ(location.started, (root / "bin" / "keelbar").string());
    EXPECT_EQ(location.onPath, (root / "bin" / "keelbar").string());
    // The path found is a link and differs from running as text; it counts as the same program
    // because both lead to one file.
    EXPECT_TRUE(location.onPathIsRunning);
    EXPECT_EQ(location.running, running);
}

TEST_F(ProgramLocatorTest, StartedByAPathKeepsItsLinks) {
    const std::string started = (root / "opt" / "keelbar" / "bin" / "keelbar").string();
    const ProgramLocation location =
        locateProgram(started.c_str(), running, "/nonexistent", "keelbar");
    EXPECT_EQ(location.started, started);
    // Nothing on this PATH holds the program, which gives an empty path and not an error.
    EXPECT_EQ(location.onPath, "");
    EXPECT_FALSE(location.onPathIsRunning);
}

TEST_F(ProgramLocatorTest, ARelativePathIsMadeAbsoluteAgainstTheWorkingFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(root / "opt");
    const ProgramLocation location =
        locateProgram("./keelbar/bin/../bin/keelbar", running, nullptr, "keelbar");
    // The working folder belongs to the whole process, so it is put back before the check and
    // later tests do not start inside this one's tree.
    fs::current_path(before);
    // The "." and "bin/.." parts are gone, but opt/keelbar is still the link and not the versioned
    // folder.
    EXPECT_EQ(location.started, (fs::path(root) / "opt" / "keelbar" / "bin" / "keelbar").string());
}

TEST_F(ProgramLocatorTest, AnArgumentThatIsNotTheRunningProgramIsIgnored) {
    // This one can be run and comes first on PATH, yet it is another file than running: it is
    // reported as onPath but not taken as what was started.
    const std::string other = scratch.write("elsewhere/keelbar", "#!/bin/sh\n");
    chmod(other.c_str(), 0755);
    const std::string path = (root / "elsewhere").string() + ":" + (root / "bin").string();
    const ProgramLocation location = locateProgram(other.c_str(), running, path.c_str(), "keelbar");
    EXPECT_EQ(location.started, "");
    EXPECT_EQ(location.onPath, other);
    EXPECT_FALSE(location.onPathIsRunning);
}

TEST_F(ProgramLocatorTest, PathSkipsFilesThatCannotBeRun) {
    scratch.write("plain/keelbar", "not a program\n");
    // A folder usually has its execute bits set, so a look at permissions alone would accept this
    // one.
    fs::create_directories(root / "folder" / "keelbar");
    const std::string path = (root / "plain").string() + ":" + (root / "folder").string() + ":" +
                             (root / "bin").string();
    // With no argument to go by, started stays empty while PATH is still searched.
    const ProgramLocation location = locateProgram(nullptr, running, path.c_str(), "keelbar");
    EXPECT_EQ(location.started, "");
    EXPECT_EQ(location.onPath, (root / "bin" / "keelbar").string());
}

// The build tree's marker sits one folder above its executables, as the build writes it.
TEST_F(ProgramLocatorTest, TheBuildTreeIsKnownByItsMarkerAboveTheExecutables) {
    struct Case {
        const char* what;
        const char* marker;  // written below the root, or none
        const char* running;
        bool buildTree;
    };
    const Case cases[] = {
        {"an installation has no marker", nullptr, "opt/keelbar-0.1.0/bin/keelbar", false},
        {"the marker above bin/: the build tree", "opt/keelbar-0.1.0/.keelbar-build-tree",
         "opt/keelbar-0.1.0/bin/keelbar", true},
        {"reached through a link: the folder it resolves to",
         "opt/keelbar-0.1.0/.keelbar-build-tree", "opt/keelbar/bin/keelbar", true},
        {"a marker elsewhere does not count", "opt/keelbar-0.1.0/bin/.keelbar-build-tree",
         "opt/keelbar-0.1.0/bin/keelbar", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both places are cleared so that no case sees the marker of the one before; removing a
        // file that is not there is no error.
        fs::remove(root / "opt" / "keelbar-0.1.0" / ".keelbar-build-tree");
        fs::remove(root / "opt" / "keelbar-0.1.0" / "bin" / ".keelbar-build-tree");
        if (c.marker != nullptr) scratch.write(c.marker, "build tree\n");
        // The answer is the resolved folder, so the expected one is resolved too; in the case
        // through the link, opt/keelbar/bin gives opt/keelbar-0.1.0/bin.
        const std::string expected =
            c.buildTree ? fs::canonical(root / "opt" / "keelbar-0.1.0" / "bin").string() : "";
        EXPECT_EQ(buildTreeBinDir((root / c.running).string(), "../.keelbar-build-tree"), expected);
    }
}

// This test program was started by a path, which the process's own arguments give back.
TEST(RunningProgram, IsFoundFromThisProcessArguments) {
    // On Linux this link leads to the executable of the process that reads it.
    const std::string running = fs::read_symlink("/proc/self/exe").string();
    const ProgramLocation location =
        locateRunningProgram(running, fs::path(running).filename().string());
    EXPECT_EQ(location.running, running);
    EXPECT_FALSE(location.started.empty());
    // The path it was started by may go through links, so it is resolved before it is compared.
    EXPECT_EQ(fs::canonical(location.started), fs::path(running));
}

}  // namespace
}  // namespace keelbar
