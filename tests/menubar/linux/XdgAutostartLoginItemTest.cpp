/*
 * Checks the login item that is kept as an autostart entry, on real files in a scratch folder.
 * Status is read from the entry on disk, so the tests prepare or change that file and then compare
 * status, registering and unregistering with what is there. Registering and unregistering give no
 * value when they succeed and an error text when they fail. Further tests cover folders that
 * cannot be used, things that are not plain files in the entry's place, and the entries' validity
 * for an outside tool.
 */
#include "menubar/linux/XdgAutostartLoginItem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>

#include "tests/support/AnswersWithin.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

const Untranslated english;

namespace fs = std::filesystem;

class XdgAutostartLoginItemTest : public ::testing::Test {
  protected:
    std::string contents() const { return scratch.read("config/autostart/keelbar.desktop"); }

    // The three members build on each other in this order: root reads scratch, and entry reads
    // root.
    TemporaryFolder scratch;
    fs::path root = scratch.path();
    fs::path entry = root / "config" / "autostart" / "keelbar.desktop";
};

TEST_F(XdgAutostartLoginItemTest, RegisteringWritesTheEntryAndEnablesIt) {
    // The autostart folder is not made beforehand here, so registering has to create it as well.
    XdgAutostartLoginItem item(entry, {"/opt/Keel bar/keelbar"}, "app.keelbar.keelbar", english);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_EQ(item.registerApp(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_NE(contents().find("Exec=\"/opt/Keel bar/keelbar\"\n"), std::string::npos);
    struct stat info;
    ASSERT_EQ(stat(entry.c_str(), &info), 0);
    // The mask drops the file type and leaves the permissions: the owner may write, everyone may
    // read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // The entry must be the only file in its folder, so whatever was used on the way to writing it
    // has to be gone.
    for (const auto& file : fs::directory_iterator(entry.parent_path())) {
        EXPECT_EQ(file.path().filename(), "keelbar.desktop") << "temporary file left behind";
    }
}

TEST_F(XdgAutostartLoginItemTest, AHiddenEntryIsOffAndRegisteringReplacesIt) {
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=/old\nHidden=true\n";
    XdgAutostartLoginItem item(entry, {"/usr/bin/keelbar"}, "app.keelbar.keelbar", english);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_EQ(item.registerApp(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    // The old command being gone shows that the entry was written anew, not merely had its Hidden
    // key changed.
    EXPECT_EQ(contents().find("/old"), std::string::npos);
}

TEST_F(XdgAutostartLoginItemTest, AnEntrySwitchedOffForGnomeIsOffAndRegisteringReplacesIt) {
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=/old\n"
                            "X-GNOME-Autostart-enabled=false\n";
    XdgAutostartLoginItem item(entry, {"keelbar", true}, "app.keelbar.keelbar", english);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_EQ(item.registerApp(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_NE(contents().find("\nExec=keelbar\n"), std::string::npos);
    // The key is written out as true, not just left away.
    EXPECT_NE(contents().find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos);
}

// The entries written for awkward programs read back as valid desktop entries.
TEST_F(XdgAutostartLoginItemTest, WrittenEntriesPassTheValidator) {
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    // These cover a bare name, a plain path, one with a quote, a space, a percent sign and a
    // dollar sign, and one from the build tree. They share one entry, so each registration also
    // replaces the one before.
    const AutostartProgram programs[] = {{"keelbar", true, false},
                                         {"/usr/bin/keelbar", false, false},
                                         {"/opt/My \"Apps\"/100% $HOME/keelbar", false, false},
                                         {"/home/u/src/keel bar/build/bin/keelbar", false, true}};
    for (const auto& program : programs) {
        XdgAutostartLoginItem item(entry, program, "app.keelbar.keelbar", english);
        ASSERT_EQ(item.registerApp(), std::nullopt);
        // The single quotes keep the shell from splitting the path, which works as long as the
        // path holds none itself. popen gives only standard output, so errors are sent there too.
        const std::string command = "desktop-file-validate '" + entry.string() + "' 2>&1";
        FILE* validator = popen(command.c_str(), "r");
        ASSERT_NE(validator, nullptr);
        std::string messages;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, validator)) messages += buffer;
        // pclose gives the validator's wait status, which is 0 only when it exited with code 0.
        // The check after it also fails on messages that did not change that code.
        EXPECT_EQ(pclose(validator), 0) << program.program;
        EXPECT_EQ(messages, "") << program.program << "\n" << contents();
    }
}

TEST_F(XdgAutostartLoginItemTest, UnregisteringRemovesTheEntryAndToleratesItsAbsence) {
    XdgAutostartLoginItem item(entry, {"/usr/bin/keelbar"}, "app.keelbar.keelbar", english);
    ASSERT_EQ(item.registerApp(), std::nullopt);
    EXPECT_EQ(item.unregisterApp(), std::nullopt);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    // Unregistering again finds no file, and that counts as success.
    EXPECT_EQ(item.unregisterApp(), std::nullopt);
}

TEST_F(XdgAutostartLoginItemTest, AFolderThatCannotBeWrittenGivesAnErrorText) {
    // Root may write to the folder whatever its mode, so registering would succeed and the test
    // would prove nothing.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    fs::create_directories(entry.parent_path());
    // 0500 allows listing and entering the folder but not creating a file in it.
    chmod(entry.parent_path().c_str(), 0500);
    XdgAutostartLoginItem item(entry, {"/usr/bin/keelbar"}, "app.keelbar.keelbar", english);
    const auto error = item.registerApp();
    // The mode is put back before the first assertion, since a failing ASSERT leaves the test at
    // once and the folder would stay locked.
    chmod(entry.parent_path().c_str(), 0700);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(entry.string()), std::string::npos) << *error;
    EXPECT_NE(error->find("Permission denied"), std::string::npos) << *error;
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST_F(XdgAutostartLoginItemTest, AFileWhereTheFolderShouldBeGivesAnErrorText) {
    fs::create_directories(root / "config");
    // A plain file takes the place of the entry's parent, so the folder can be neither found nor
    // created.
    std::ofstream(root / "config" / "autostart") << "not a folder";
    XdgAutostartLoginItem item(entry, {"/usr/bin/keelbar"}, "app.keelbar.keelbar", english);
    const auto error = item.registerApp();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("autostart"), std::string::npos) << *error;
}

// One thing put where the entry belongs. The refusal also picks the branch of the test: with a
// text registering must fail and say it, with an empty one it must succeed.
struct InTheWay {
    const char* what;
    std::function<void(const fs::path&)> make;
    // What registering says, or empty where it replaces the file.
    const char* refusal;

    friend std::ostream& operator<<(std::ostream& os, const InTheWay& row) {
        return os << row.what;
    }
};

// The base fixture already is a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test.
class ThingsInTheEntrysPlace : public XdgAutostartLoginItemTest,
                               public ::testing::WithParamInterface<InTheWay> {};

// Neither hangs the status nor reads more than the cap; only a file is replaced.
TEST_P(ThingsInTheEntrysPlace, ReadAsOffAndAreNamedWhenRegistering) {
    fs::create_directories(entry.parent_path());
    GetParam().make(entry);
    XdgAutostartLoginItem item(entry, {"/usr/bin/keelbar"}, "app.keelbar.keelbar", english);
    // The time limit turns a read that blocks on a pipe or never ends on a device into a failure.
    EXPECT_TRUE(
        testing::answersWithin([&] { return item.status() == LoginItem::Status::notRegistered; }));

    struct stat before {};
    // lstat describes a link itself and not its target, so the inode compared below is that of
    // whatever stands in the entry's place.
    ASSERT_EQ(lstat(entry.c_str(), &before), 0);
    const auto error = item.registerApp();
    // A replaced file may well have a new inode, so this branch returns before the comparison at
    // the end.
    if (*GetParam().refusal == '\0') {
        EXPECT_EQ(error, std::nullopt);
        EXPECT_EQ(item.status(), LoginItem::Status::enabled);
        return;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(entry.string()), std::string::npos) << *error;
    EXPECT_NE(error->find(GetParam().refusal), std::string::npos) << *error;
    struct stat after {};
    ASSERT_EQ(lstat(entry.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "what was in the way was replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Places, ThingsInTheEntrysPlace,
    ::testing::Values(InTheWay{"a folder", [](const fs::path& at) { fs::create_directory(at); },
                               "a folder is in its place"},
                      InTheWay{"a named pipe", [](const fs::path& at) { mkfifo(at.c_str(), 0600); },
                               "a named pipe is in its place"},
                      InTheWay{"a link to an endless device",
                               [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
                               "a device is in its place"},
                      InTheWay{"a link to a named pipe",
                               [](const fs::path& at) {
                                   // The pipe is made beside the entry and the link leads to it.
                                   // The refusal has to name the pipe, so what counts is where the
                                   // link goes.
                                   mkfifo((at.string() + ".fifo").c_str(), 0600);
                                   fs::create_symlink(at.string() + ".fifo", at);
                               },
                               "a named pipe is in its place"},
                      InTheWay{"an entry past 64 KiB",
                               [](const fs::path& at) {
                                   // Its keys would be fine for an enabled entry; the 65,536 bytes
                                   // of comment alone make it read as off. It is still a plain
                                   // file, so registering replaces it.
                                   std::ofstream(at)
                                       << "[Desktop Entry]\nType=Application\nExec=/old\n"
                                       << std::string(64 << 10, '#') << "\n";
                               },
                               ""}),
    testing::NamedByWhat());

TEST_F(XdgAutostartLoginItemTest, AnUnknownProgramPathIsAnError) {
    // An empty path leaves nothing to start, so registering has to fail before it writes an entry.
    XdgAutostartLoginItem item(entry, {""}, "app.keelbar.keelbar", english);
    EXPECT_TRUE(item.registerApp().has_value());
    EXPECT_FALSE(fs::exists(entry));
}

}  // namespace
}  // namespace keelbar
