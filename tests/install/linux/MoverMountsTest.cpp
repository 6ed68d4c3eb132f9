/*
 * Checks how a path is traced to its mount point and to the volume it lies on. The first test
 * passes in a fixed mount table as text, so its answers don't depend on the host. The others ask
 * about real paths, and the last one needs a bind mount and skips itself where none can be made.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "install/linux/MoverMounts.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestMount.h"

namespace keelbar {
namespace {

// The fifth field of a line is its mount point, in which a space is written as octal 040 and a
// backslash as 134. The last two lines stack one mount on another at /mnt/a.
const char* const mountinfo =
    "21 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
    "22 21 0:5 / /dev rw - devtmpfs udev rw\n"
    "30 21 7:0 / /Volumes/Keelbar ro,nodev - hfsplus /dev/loop0 ro\n"
    "31 21 7:1 / /Volumes/Keel\\040bar\\134x ro - hfsplus /dev/loop1 ro\n"
    "32 21 0:40 / /mnt/a rw - tmpfs none rw\n"
    "33 32 0:41 / /mnt/a rw - tmpfs none rw\n";

// A mount holds a path only on whole components: /Volumes/KeelbarX begins with the same letters as
// /Volumes/Keelbar but belongs to "/", as /mnt/ab does beside /mnt/a.
TEST(MoverMountPoint, IsTheDeepestMountHoldingThePath) {
    struct Case {
        const char* path;
        std::optional<std::string> point;
    };
    const Case cases[] = {
        {"/home/a/Downloads/Keelbar.app", "/"},
        {"/", "/"},
        {"/Volumes/Keelbar/Keelbar.app", "/Volumes/Keelbar"},
        {"/Volumes/Keelbar", "/Volumes/Keelbar"},
        {"/Volumes/KeelbarX/Keelbar.app", "/"},
        {"/Volumes/Keel bar\\x/Keelbar.app", "/Volumes/Keel bar\\x"},
        {"/mnt/a/b", "/mnt/a"},
        {"/mnt/ab", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(MoverMounts::mountPointOf(c.path, mountinfo), c.point);
    // An empty table doesn't even hold "/", so the answer is none and not a default root.
    EXPECT_EQ(MoverMounts::mountPointOf("/x", ""), std::nullopt);
}

TEST(MoverVolume, NoAnswerForAPathThatIsNotThere) {
    EXPECT_EQ(MoverMounts::volumeOf("/no/such/place/Keelbar.app"), std::nullopt);
}

TEST(MoverVolume, AWritableFolderIsOnAWritableVolume) {
    TemporaryFolder folder;
    const auto volume = MoverMounts::volumeOf(folder.path());
    ASSERT_TRUE(volume.has_value());
    EXPECT_EQ(volume->readOnly, false);
    ASSERT_TRUE(volume->root.has_value());
    EXPECT_TRUE(folder.path().starts_with(*volume->root)) << *volume->root;
}

TEST(MoverVolume, AReadOnlyMountAnswersItsRootAndFlag) {
    TemporaryFolder folder;
    folder.write("image/Keelbar.app/Contents/x", "x");
    const std::string mounted = folder.path() + "/Keel bar";
    ::mkdir(mounted.c_str(), 0755);
    const auto mount = TestMount::bindReadOnly(folder.path() + "/image", mounted);
    if (!mount) GTEST_SKIP() << "cannot bind-mount here";
    const auto volume = MoverMounts::volumeOf(mounted + "/Keelbar.app");
    ASSERT_TRUE(volume.has_value());
    EXPECT_EQ(volume->readOnly, true);
    EXPECT_EQ(volume->root, mounted);
}

}  // namespace
}  // namespace keelbar
