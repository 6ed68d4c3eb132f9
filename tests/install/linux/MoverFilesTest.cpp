/*
 * Checks copying, moving, trashing and the writability test of MoverFiles on real files in a
 * temporary folder, and the use MoverLinuxSystem makes of its trash folder. BundleTree builds a
 * small bundle with links, distinct modes and fixed times; its tests record that state and compare
 * the copied or moved tree with it. The functions under test return an error text, so no value
 * means success. Two tests mount a file system and skip the rest where that cannot be done.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "install/linux/MoverFiles.h"
#include "install/linux/MoverLinuxSystem.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestMount.h"

namespace keelbar {
namespace {

const Untranslated english;

struct stat statusOf(const std::string& path) {
    struct stat info {};
    // lstat describes a link itself and not its target, so it works for the dangling link too.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

void setTimes(const std::string& path, std::time_t when) {
    // The second entry is the modification time. Its 500 nanoseconds expose a copy that keeps
    // whole seconds only. The flag in the call below sets the times of a link itself.
    const timespec times[2] = {{when, 0}, {when, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::string linkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // readlink adds no closing NUL, so the returned length has to set the end of the string. A
    // failure gives an empty text, which matches neither expected target.
    return length < 0 ? "" : std::string(target, static_cast<std::size_t>(length));
}

// A small bundle: an executable, a plain file, links inside and dangling, and a read-only
// folder, each with its own mode and times.
class BundleTree : public testing::Test {
  protected:
    void SetUp() override {
        bundle = folder.path() + "/Keelbar.app";
        executable = folder.write("Keelbar.app/Contents/MacOS/keelbar", "#!/bin/sh\n");
        folder.write("Keelbar.app/Contents/Resources/Locked/note.txt", "locked");
        ::chmod(executable.c_str(), 0751);
        ::chmod((bundle + "/Contents/Resources/Locked/note.txt").c_str(), 0604);
        ASSERT_EQ(::symlink("MacOS/keelbar", (bundle + "/Contents/Link").c_str()), 0);
        ASSERT_EQ(::symlink("/nowhere/at/all", (bundle + "/Contents/Dangling").c_str()), 0);
        // Runs after the last entry was created, because adding one later would give its folder a
        // new modification time.
        for (const char* path :
             {"/Contents/MacOS/keelbar", "/Contents/Link", "/Contents/Dangling",
              "/Contents/Resources/Locked/note.txt", "/Contents/Resources/Locked", "/Contents"}) {
            setTimes(bundle + path, 1'000'000'000);
        }
        ::chmod((bundle + "/Contents/Resources/Locked").c_str(), 0555);
    }

    // Needs recordOriginals() first, since originals.at throws for a path that was not recorded.
    // The copy must lie below the temporary folder.
    void expectSameTree(const std::string& copy) {
        for (const char* path :
             {"/Contents/MacOS/keelbar", "/Contents/Link", "/Contents/Dangling",
              "/Contents/Resources/Locked/note.txt", "/Contents/Resources/Locked", "/Contents"}) {
            const struct stat kept = statusOf(copy + path);
            // st_mode holds the file type besides the permissions, so a link that was copied as a
            // plain file fails here.
            EXPECT_EQ(kept.st_mode, originals.at(path).st_mode) << path;
            EXPECT_EQ(kept.st_mtim.tv_sec, 1'000'000'000) << path;
            EXPECT_EQ(kept.st_mtim.tv_nsec, 500) << path;
        }
        EXPECT_EQ(linkTarget(copy + "/Contents/Link"), "MacOS/keelbar");
        EXPECT_EQ(linkTarget(copy + "/Contents/Dangling"), "/nowhere/at/all");
        // folder.read takes a path relative to the folder, so the folder's own path and the slash
        // after it are cut off: /tmp/t/Moved.app would become Moved.app.
        EXPECT_EQ(folder.read(copy.substr(folder.path().size() + 1) +
                              "/Contents/Resources/Locked/note.txt"),
                  "locked");
    }

    // Has to run while the bundle is still in place; after a move there is nothing left to record.
    void recordOriginals() {
        for (const char* path :
             {"/Contents/MacOS/keelbar", "/Contents/Link", "/Contents/Dangling",
              "/Contents/Resources/Locked/note.txt", "/Contents/Resources/Locked", "/Contents"}) {
            originals[path] = statusOf(bundle + path);
        }
    }

    TemporaryFolder folder;
    std::string bundle;
    std::string executable;
    // Keyed by the path below the bundle, so the same key fits the original and the copy.
    std::map<std::string, struct stat> originals;
};

TEST_F(BundleTree, CopyKeepsLinksModesAndTimesAndTheOriginal) {
    recordOriginals();
    const std::string copy = folder.path() + "/Applications/Keelbar.app";
    ::mkdir((folder.path() + "/Applications").c_str(), 0755);
    // The folder Locked has mode 0555, and an ordinary user cannot create note.txt in such a
    // folder. So a copy has to fill a folder before it sets the final mode, and set the time after
    // that, because adding an entry changes it.
    ASSERT_EQ(MoverFiles::copy(bundle, copy, english), std::nullopt);
    expectSameTree(copy);
    EXPECT_TRUE(MoverFiles::exists(bundle + "/Contents/MacOS/keelbar"));
}

TEST_F(BundleTree, CopyRefusesAnExistingDestinationAndLeavesItAlone) {
    const std::string taken = folder.write("Taken.app/keep", "mine");
    const auto error = MoverFiles::copy(bundle, folder.path() + "/Taken.app", english);
    ASSERT_TRUE(error.has_value());
    // The system's text for EEXIST tells this refusal from a copy that failed for some other
    // reason.
    EXPECT_NE(error->find("File exists"), std::string::npos) << *error;
    EXPECT_EQ(folder.read("Taken.app/keep"), "mine");
}

TEST_F(BundleTree, AFailedCopyLeavesNothingBehind) {
    // A FIFO is neither a file, a folder nor a link, so the copy has to fail on it and remove
    // whatever it had already made.
    ASSERT_EQ(::mkfifo((bundle + "/Contents/pipe").c_str(), 0600), 0);
    const std::string copy = folder.path() + "/Copy.app";
    EXPECT_TRUE(MoverFiles::copy(bundle, copy, english).has_value());
    EXPECT_FALSE(MoverFiles::exists(copy));
}

TEST_F(BundleTree, MoveRenamesAndRefusesToReplaceEvenAnEmptyFolder) {
    recordOriginals();
    const std::string empty = folder.path() + "/Empty.app";
    ::mkdir(empty.c_str(), 0755);
    // A plain rename would silently replace an empty folder, so the refusal takes more than that
    // call.
    EXPECT_TRUE(MoverFiles::move(bundle, empty, english).has_value());
    EXPECT_TRUE(MoverFiles::exists(bundle));

    const std::string moved = folder.path() + "/Moved.app";
    ASSERT_EQ(MoverFiles::move(bundle, moved, english), std::nullopt);
    EXPECT_FALSE(MoverFiles::exists(bundle));
    expectSameTree(moved);
}

TEST_F(BundleTree, MoveAcrossFileSystemsCopiesThenDeletes) {
    const std::string other = folder.path() + "/other";
    ::mkdir(other.c_str(), 0755);
    // A rename cannot cross from one file system to another, so the tmpfs forces the move to copy
    // the bundle and then delete it, read-only folder included.
    const auto mount = TestMount::tmpfs(other);
    if (!mount) GTEST_SKIP() << "cannot mount a tmpfs here";
    recordOriginals();

    ASSERT_EQ(MoverFiles::move(bundle, other + "/Keelbar.app", english), std::nullopt);
    EXPECT_FALSE(MoverFiles::exists(bundle));
    expectSameTree(other + "/Keelbar.app");
}

TEST(MoverTrash, MovesTheItemAndWritesItsRecord) {
    TemporaryFolder folder;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::string item = folder.write("My Apps/Keelbar.app/Contents/Info.plist", "plist");
    const std::string bundle = folder.path() + "/My Apps/Keelbar.app";
    const std::string trash = folder.path() + "/data/Trash";

    // 86,400 + 3,661 seconds are one day, one hour, one minute and one second after the epoch,
    // hence 1970-01-02T01:01:01 below. The record holds local time, so the expected text depends
    // on the zone set to UTC above.
    ASSERT_EQ(MoverFiles::trash(bundle, trash, 86'400 + 3'661, english), std::nullopt);
    EXPECT_FALSE(MoverFiles::exists(bundle));
    EXPECT_EQ(folder.read("data/Trash/files/Keelbar.app/Contents/Info.plist"), "plist");
    // The space in My Apps must be written as %20 in the record.
    EXPECT_EQ(folder.read("data/Trash/info/Keelbar.app.trashinfo"),
              "[Trash Info]\nPath=" + folder.path() +
                  "/My%20Apps/Keelbar.app\nDeletionDate=1970-01-02T01:01:01\n");

    // A second item of the same name gets a number in front of .app, and its file and its record
    // must share that new name.
    folder.write("My Apps/Keelbar.app/second", "again");
    ASSERT_EQ(MoverFiles::trash(bundle, trash, 0, english), std::nullopt);
    EXPECT_EQ(folder.read("data/Trash/files/Keelbar 2.app/second"), "again");
    EXPECT_NE(folder.read("data/Trash/info/Keelbar 2.app.trashinfo").find("DeletionDate="),
              std::string::npos);
}

TEST(MoverTrash, AMissingItemLeavesNoRecord) {
    TemporaryFolder folder;
    const std::string trash = folder.path() + "/Trash";
    EXPECT_TRUE(MoverFiles::trash(folder.path() + "/nothing.app", trash, 0, english).has_value());
    // A record left behind would list an item that the trash does not hold.
    EXPECT_FALSE(MoverFiles::exists(trash + "/info/nothing.app.trashinfo"));
}

TEST(MoverTrash, TheSystemUsesTheTrashItIsGiven) {
    TemporaryFolder folder;
    folder.write("Keelbar.app/x", "x");
    MoverLinuxSystem system("/usr/bin/keelbar", folder.path(), folder.path() + "/share/Trash",
                            english);
    EXPECT_EQ(system.moveToTrash(folder.path() + "/Keelbar.app"), std::nullopt);
    EXPECT_EQ(folder.read("share/Trash/files/Keelbar.app/x"), "x");

    folder.write("Other.app/x", "x");
    MoverLinuxSystem homeless("/usr/bin/keelbar", "", "", english);
    // Without a trash folder the call has to fail and leave the item in place; deleting it is no
    // substitute.
    EXPECT_TRUE(homeless.moveToTrash(folder.path() + "/Other.app").has_value());
    EXPECT_EQ(folder.read("Other.app/x"), "x");
}

TEST(MoverWritable, IsFalseOnAReadOnlyMountAndTheCopyLeavesNothing) {
    TemporaryFolder folder;
    folder.write("source/Keelbar.app/x", "x");
    const std::string view = folder.path() + "/view";
    ::mkdir(view.c_str(), 0755);
    // Asked before the mount as well, so that the later answer is due to the mount and not to the
    // folder's mode.
    EXPECT_TRUE(MoverFiles::isWritable(view));
    // The bind mount shows the source folder a second time under view, where writing fails even
    // for root.
    const auto mount = TestMount::bindReadOnly(folder.path() + "/source", view);
    if (!mount) GTEST_SKIP() << "cannot bind-mount here";
    EXPECT_FALSE(MoverFiles::isWritable(view));
    // EXPECT_TRUE asks for a value, which here is the error text.
    EXPECT_TRUE(
        MoverFiles::copy(folder.path() + "/source/Keelbar.app", view + "/Copy.app", english));
    // The bundle cannot be deleted from the read-only view, so the move must report an error and
    // the original must stay.
    EXPECT_TRUE(MoverFiles::move(view + "/Keelbar.app", folder.path() + "/Keelbar.app", english));
    EXPECT_TRUE(MoverFiles::exists(view + "/Keelbar.app"));
}

}  // namespace
}  // namespace keelbar
