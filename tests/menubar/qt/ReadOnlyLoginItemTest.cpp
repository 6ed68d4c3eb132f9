// The menu's login item over a real autostart entry in a read-only folder: the user sees why
// it failed, the check mark tells the truth, and the launch carries on without a message.

#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <memory>
#include <string>

#include "menubar/linux/XdgAutostartLoginItem.h"
#include "menubar/qt/AppDelegate.h"
#include "tests/support/FakeMenuBarPlatform.h"
#include "tests/support/FakeTrayIcon.h"
#include "tests/support/TestMount.h"

namespace keelbar {
namespace {

namespace fs = std::filesystem;

class ReadOnlyLoginItem : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's name over the six X's, so it needs a string it may change.
        // `root` is set only once that has worked.
        std::string pattern = (fs::temp_directory_path() / "keelbar-readonly-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(folder());
        item = std::make_unique<XdgAutostartLoginItem>(
            folder() / "keelbar.desktop", AutostartProgram{"/usr/bin/keelbar"},
            "app.keelbar.keelbar", fake.model.translator);
        // The mount comes last because the folder has to be made while it can still be written. It
        // refuses writes even to root, which taking away the write permission would not do.
        mount = TestMount::bindReadOnly(folder().string(), folder().string());
        if (!mount) GTEST_SKIP() << "no right to mount here";
    }
    void TearDown() override {
        // The mount goes first, since nothing can be deleted through it. gtest calls TearDown even
        // when SetUp failed or skipped, so `root` may still be empty here.
        mount.reset();
        if (!root.empty()) fs::remove_all(root);
    }

    fs::path folder() const { return root / "config" / "autostart"; }
    // Everything is a fake but the login item, which works on real files.
    MenuBarContext context() {
        return {fake.model.services(), fake.model.monitor(),  fake.settings, *item,
                fake.installer,        fake.dialogs,          fake.programs, fake.clipboard,
                fake.notifier,         fake.model.translator, false};
    }
    static QAction* openAtLogin(QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (action->text() == QLatin1String("Open at Login")) return action;
        }
        return nullptr;
    }

    fs::path root;
    std::unique_ptr<TestMount> mount;
    testing::FakeMenuBarPlatform fake;
    testing::FakeTrayIcon tray;
    std::unique_ptr<XdgAutostartLoginItem> item;
};

TEST_F(ReadOnlyLoginItem, SwitchingItOnShowsTheReasonAndStaysOff) {
    // With both flags set the launch registers nothing by itself, so the one error counted below
    // comes from the click.
    fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    AppDelegate delegate(context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menuNeedsUpdate();
    QAction* action = openAtLogin(delegate.menu());
    ASSERT_NE(action, nullptr);
    action->trigger();
    ASSERT_EQ(fake.dialogs.errors.size(), 1u);
    const std::string& shown = fake.dialogs.errors.front();
    EXPECT_NE(shown.find(folder().string()), std::string::npos) << shown;
    EXPECT_NE(shown.find("Read-only file system"), std::string::npos) << shown;
    // Triggering a checkable action flips its mark by itself; the update sets the mark from the
    // login item's state again.
    delegate.menuNeedsUpdate();
    EXPECT_FALSE(openAtLogin(delegate.menu())->isChecked());
    EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(ReadOnlyLoginItem, TheFirstRunRegistrationFailsWithoutAMessage) {
    AppDelegate delegate(context(), tray);
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(fake.dialogs.errors.empty());
    // The flag records that the set-up was tried, not that it worked, so it is set even after a
    // failure.
    EXPECT_EQ(fake.settings.values["didSetUpLoginItem"], true);
    EXPECT_EQ(item->status(), LoginItem::Status::notRegistered);
    EXPECT_TRUE(fs::is_empty(folder()));
}

}  // namespace
}  // namespace keelbar
