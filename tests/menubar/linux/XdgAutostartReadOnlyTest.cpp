// Registering the login item where the file system refuses every write, which binds root too:
// the error names the place and the reason, and the folder holds what it held before.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "menubar/linux/XdgAutostartLoginItem.h"
#include "tests/support/TestMount.h"

namespace keelbar {
namespace {

const Untranslated english;

namespace fs = std::filesystem;

struct ReadOnlyCase {
    const char* name;
    // The folder made read-only, relative to the test's root: "config" or "config/autostart".
    const char* readOnly;
    // The entry already there before registering; empty for none.
    const char* oldEntry;
    // The part of the error text that says what could not be done.
    const char* failure;
};

// A test root whose folder `readOnly` ("config" or "config/autostart") is made read-only,
// after `oldEntry` (none when empty) was written as the entry.
class ReadOnlyFolder : public ::testing::Test {
  protected:
    void prepare(const char* readOnly, const char* oldEntry) {
        std::string pattern = (fs::temp_directory_path() / "keelbar-readonly-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        entry = root / "config" / "autostart" / "keelbar.desktop";
        fs::create_directories(root / readOnly);
        if (*oldEntry != '\0') std::ofstream(entry) << oldEntry;
        before = listing();
        const std::string folder = (root / readOnly).string();
        mount = TestMount::bindReadOnly(folder, folder);
        if (!mount) GTEST_SKIP() << "no right to mount here";
    }
    void TearDown() override {
        mount.reset();
        if (!root.empty()) fs::remove_all(root);
    }

    // Every file below the root with its contents.
    std::vector<std::string> listing() const {
        std::vector<std::string> files;
        for (const auto& file : fs::recursive_directory_iterator(root)) {
            std::ostringstream text;
            text << fs::relative(file.path(), root).string();
            if (file.is_regular_file()) text << ": " << std::ifstream(file.path()).rdbuf();
            files.push_back(text.str());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path root;
    fs::path entry;
    std::vector<std::string> before;
    std::unique_ptr<TestMount> mount;
};

class ReadOnlyAutostart : public ReadOnlyFolder,
                          public ::testing::WithParamInterface<ReadOnlyCase> {
  protected:
    void SetUp() override { prepare(GetParam().readOnly, GetParam().oldEntry); }
};

TEST_P(ReadOnlyAutostart, RegisteringFailsWithTheReasonAndLeavesNothingBehind) {
    XdgAutostartLoginItem item(entry, {"/usr/bin/keelbar"}, "app.keelbar.keelbar", english);
    const auto statusBefore = item.status();
    const auto error = item.registerApp();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(GetParam().failure), std::string::npos) << *error;
    EXPECT_NE(error->find("Read-only file system"), std::string::npos) << *error;
    EXPECT_EQ(item.status(), statusBefore);
    EXPECT_EQ(listing(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ReadOnlyAutostart,
    ::testing::Values(ReadOnlyCase{"AutostartFolder", "config/autostart", "",
                                   "could not be written to"},
                      ReadOnlyCase{"AutostartFolderWithAHiddenEntry", "config/autostart",
                                   "[Desktop Entry]\nType=Application\nExec=/old\nHidden=true\n",
                                   "could not be written to"},
                      ReadOnlyCase{"ConfigFolderWithoutAutostart", "config", "",
                                   "folder for login items could not be created"}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& folder) { return folder.param.name; });

TEST_F(ReadOnlyFolder, SwitchingOffAnEnabledEntryFailsAndKeepsIt) {
    prepare("config/autostart", "[Desktop Entry]\nType=Application\nExec=/usr/bin/keelbar\n");
    if (IsSkipped()) return;
    XdgAutostartLoginItem item(entry, {"/usr/bin/keelbar"}, "app.keelbar.keelbar", english);
    ASSERT_EQ(item.status(), LoginItem::Status::enabled);
    const auto error = item.unregisterApp();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("could not be removed from \u201C" + entry.string()), std::string::npos)
        << *error;
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_EQ(listing(), before);
}

}  // namespace
}  // namespace keelbar
