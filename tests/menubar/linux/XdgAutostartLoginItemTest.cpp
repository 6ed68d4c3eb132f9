#include "menubar/linux/XdgAutostartLoginItem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

namespace fs = std::filesystem;

class XdgAutostartLoginItemTest : public ::testing::Test {
  protected:
    std::string contents() const { return scratch.read("config/autostart/keelbar.desktop"); }

    TemporaryFolder scratch;
    fs::path root = scratch.path();
    fs::path entry = root / "config" / "autostart" / "keelbar.desktop";
};

TEST_F(XdgAutostartLoginItemTest, RegisteringWritesTheEntryAndEnablesIt) {
    XdgAutostartLoginItem item(entry, "/opt/Keel bar/keelbar");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_EQ(item.registerApp(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_NE(contents().find("Exec=\"/opt/Keel bar/keelbar\"\n"), std::string::npos);
    struct stat info;
    ASSERT_EQ(stat(entry.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    for (const auto& file : fs::directory_iterator(entry.parent_path())) {
        EXPECT_EQ(file.path().filename(), "keelbar.desktop") << "temporary file left behind";
    }
}

TEST_F(XdgAutostartLoginItemTest, AHiddenEntryIsOffAndRegisteringReplacesIt) {
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=/old\nHidden=true\n";
    XdgAutostartLoginItem item(entry, "/usr/bin/keelbar");
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_EQ(item.registerApp(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_EQ(contents().find("/old"), std::string::npos);
}

TEST_F(XdgAutostartLoginItemTest, UnregisteringRemovesTheEntryAndToleratesItsAbsence) {
    XdgAutostartLoginItem item(entry, "/usr/bin/keelbar");
    ASSERT_EQ(item.registerApp(), std::nullopt);
    EXPECT_EQ(item.unregisterApp(), std::nullopt);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_EQ(item.unregisterApp(), std::nullopt);
}

TEST_F(XdgAutostartLoginItemTest, AFolderThatCannotBeWrittenGivesAnErrorText) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    fs::create_directories(entry.parent_path());
    chmod(entry.parent_path().c_str(), 0500);
    XdgAutostartLoginItem item(entry, "/usr/bin/keelbar");
    const auto error = item.registerApp();
    chmod(entry.parent_path().c_str(), 0700);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(entry.string()), std::string::npos) << *error;
    EXPECT_NE(error->find("Permission denied"), std::string::npos) << *error;
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

TEST_F(XdgAutostartLoginItemTest, AFileWhereTheFolderShouldBeGivesAnErrorText) {
    fs::create_directories(root / "config");
    std::ofstream(root / "config" / "autostart") << "not a folder";
    XdgAutostartLoginItem item(entry, "/usr/bin/keelbar");
    const auto error = item.registerApp();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("autostart"), std::string::npos) << *error;
}

TEST_F(XdgAutostartLoginItemTest, AnUnknownProgramPathIsAnError) {
    XdgAutostartLoginItem item(entry, "");
    EXPECT_TRUE(item.registerApp().has_value());
    EXPECT_FALSE(fs::exists(entry));
}

}  // namespace
}  // namespace keelbar
