/*
 * Runs the tray program's delegate against fakes of the VPN tool, settings, dialogs, lock, event
 * loop, clock and tray, and checks what a user or a tray host would then see. A test sets the
 * fakes first, builds the delegate on them and calls applicationDidFinishLaunching(), since the
 * look and the menus only exist after that. From there it opens the Qt menu, speaks as the tray
 * host through tray.listener, or calls showMenu(). Nothing happens by itself: a test changes the
 * tool's output and then asks for a refresh, moves the clock and fires the loop, grants the lock,
 * or finishes a background read. The tests check results in the fakes' records as well as in the
 * menus.
 */
#include "menubar/qt/AppDelegate.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

#include "menubar/core/Preferences.h"
#include "tests/support/FakeMenuBarPlatform.h"
#include "tests/support/FakeTrayIcon.h"

namespace keelbar {
namespace {

using testing::connectedStatus;
using testing::FakeMenuBarPlatform;
using testing::FakeTrayIcon;
using testing::listLine;

// The ids only have to differ. Status output is looked up by them and the starter records them, so
// a test can tell which configuration was switched without relying on its name.
const std::string officeID = "6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D";
const std::string homeID = "3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B";
const std::string travelID = "9D7C5B3A-1E2F-4A6B-8C0D-2E4F6A8B0C1D";

// GoogleTest builds a new fixture for each test, so settings and counts never carry over. A test
// about a second launch must therefore build both delegates in its own body.
class AppDelegateFixture : public ::testing::Test {
  protected:
    // The desktop has a settings program, as most have.
    AppDelegateFixture() { fake.programs.installed = {{"nm-connection-editor", true}}; }

    // Replaces the whole list output, and only Office's status varies. The delegate learns of it
    // at its next reading, so a call in the middle of a test sets up a change that still needs a
    // refresh, an opening or a finished read to arrive.
    void threeConfigurations(const std::string& officeStatus = "Disconnected") {
        fake.model.tool.listOutput = listLine(officeStatus, officeID, "Office") +
                                     listLine("Disconnected", homeID, "Home Lab") +
                                     listLine("Disconnected", travelID, "Travel");
    }
    // The menu's items as texts; rows are "row:<name>", separators "-".
    static std::vector<std::string> items(QMenu& menu) {
        // Flattens the menu so that one comparison covers the items, their order and the
        // separators. The single widget action that holds the rows expands to one text per row.
        std::vector<std::string> result;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) {
                result.push_back("-");
            } else if (auto* widget = qobject_cast<QWidgetAction*>(action)) {
                // The cast is unchecked: it relies on every QWidgetAction in this menu having a
                // VPNRowList as its default widget. A widget action of another kind would need its
                // own branch before this one.
                for (VPNRowView* row : static_cast<VPNRowList*>(widget->defaultWidget())->rows()) {
                    result.push_back("row:" + row->service()->name);
                }
            } else {
                result.push_back(action->text().toStdString());
            }
        }
        return result;
    }
    // Matches the whole text and returns the first hit, or null. The title is read as UTF-8
    // because some titles end in an ellipsis character. Look an action up again after
    // menuNeedsUpdate() instead of keeping the pointer, because that call can replace the items.
    static QAction* find(QMenu& menu, const char* title) {
        for (QAction* action : menu.actions()) {
            if (action->text() == QString::fromUtf8(title)) return action;
        }
        return nullptr;
    }

    // Both members outlive the delegate, which is a local of the test body, so a test can still
    // run the loop and read the records after the delegate is gone.
    FakeMenuBarPlatform fake;
    FakeTrayIcon tray;
};

TEST_F(AppDelegateFixture, WithoutConfigurationsTheMenuHoldsTheNoticeAndTheCommands) {
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menuNeedsUpdate();
    EXPECT_EQ(
        items(delegate.menu()),
        (std::vector<std::string>{"No VPN configurations found", "-", "Show Name in Panel",
                                  "Notify When a VPN Drops", "Open at Login", "VPN Settings\u2026",
                                  "-", "About Keelbar", "Quit Keelbar"}));
    // The notice is an item like the others but disabled, so it can be read and not chosen.
    EXPECT_FALSE(delegate.menu().actions().front()->isEnabled());
    EXPECT_TRUE(delegate.rows().empty());
    // The look is an optional that stays empty until the first drawing, so it is asserted before
    // it is dereferenced.
    ASSERT_TRUE(tray.look().has_value());
    EXPECT_EQ(tray.look()->symbol, Symbol::shield);
}

TEST_F(AppDelegateFixture, ThreeConfigurationsGiveThreeRowsInListOrder) {
    threeConfigurations();
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menuNeedsUpdate();
    EXPECT_EQ(
        items(delegate.menu()),
        (std::vector<std::string>{"row:Office", "row:Home Lab", "row:Travel", "-",
                                  "Show Name in Panel", "Notify When a VPN Drops", "Open at Login",
                                  "VPN Settings\u2026", "-", "About Keelbar", "Quit Keelbar"}));
    ASSERT_EQ(delegate.rows().size(), 3u);
    // The services are compared as pointers: a row must show the manager's own object, not a copy
    // with the same fields, or later changes to the service would not reach the row.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(delegate.rows()[i]->service(), delegate.manager().services[i]);
    }
}

// Runs several openings through one delegate, because a row left over from the previous opening
// can only show up on a menu that has been built before.
TEST_F(AppDelegateFixture, EveryOpeningRefreshesAndShowsItsReadingInTheRows) {
    const std::vector<std::string> commands{"-",
                                            "Show Name in Panel",
                                            "Notify When a VPN Drops",
                                            "Open at Login",
                                            "VPN Settings\u2026",
                                            "-",
                                            "About Keelbar",
                                            "Quit Keelbar"};
    // Takes the leading items by value and appends the commands, which are the same at every
    // opening, so the table below states only what varies.
    const auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), commands.begin(), commands.end());
        return first;
    };
    const std::string office = listLine("Disconnected", officeID, "Office");
    const std::string home = listLine("Disconnected", homeID, "Home Lab");
    const std::string travel = listLine("Disconnected", travelID, "Travel");
    // Openings one after another, each with what the tool lists then.
    const struct {
        // The sequence drops a row, reverses the order, passes through the notice and returns to
        // three rows in a new order. Appending to old rows or keeping their order would fail at
        // one of these steps.
        std::string list;
        std::vector<std::string> items;
    } openings[] = {
        {office + home + travel, with({"row:Office", "row:Home Lab", "row:Travel"})},
        {travel + office, with({"row:Travel", "row:Office"})},
        {"", with({"No VPN configurations found"})},
        {home + office + travel, with({"row:Home Lab", "row:Office", "row:Travel"})},
    };
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    for (const auto& opening : openings) {
        fake.model.tool.listOutput = opening.list;
        // Counted afresh before each opening, so the check is exactly one reading per opening,
        // whatever launch itself has read.
        const auto listsBefore = fake.model.tool.callsOf("list").size();
        delegate.menuNeedsUpdate();
        EXPECT_EQ(fake.model.tool.callsOf("list").size(), listsBefore + 1);
        EXPECT_EQ(items(delegate.menu()), opening.items) << opening.list;
        const std::vector<VPNRowView*> rows = delegate.rows();
        ASSERT_EQ(rows.size(), delegate.manager().services.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->service(), delegate.manager().services[i]);
            EXPECT_EQ(rows[i]->title().text().toStdString(), rows[i]->service()->name);
        }
    }
}

TEST_F(AppDelegateFixture, OnlyQuitCarriesAKeyEquivalent) {
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menuNeedsUpdate();
    for (QAction* action : delegate.menu().actions()) {
        // Separators also take the else branch, so nothing but the quit command may carry a
        // shortcut.
        if (action->text() == "Quit Keelbar") {
            EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        } else {
            EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
        }
    }
}

TEST_F(AppDelegateFixture, ShowNameTogglesTheStoredValueAndTheTitleAtOnce) {
    threeConfigurations("Connected");
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menuNeedsUpdate();
    EXPECT_TRUE(find(delegate.menu(), "Show Name in Panel")->isChecked());
    EXPECT_EQ(tray.look()->title, "Office");
    // trigger() acts as a click does: it runs the handler at once, so the stored value and the
    // tray title can be checked on the next lines without another opening or refresh.
    find(delegate.menu(), "Show Name in Panel")->trigger();
    // The entry is an optional value, and an empty one equals neither true nor false. A key that
    // was never written therefore fails this check instead of passing as false.
    EXPECT_EQ(fake.settings.values["showsName"], false);
    EXPECT_EQ(tray.look()->title, "");
    // Hiding the name empties only the title; the tool tip still says which VPN is connected.
    EXPECT_EQ(tray.look()->toolTip, "VPN connected: Office");
    delegate.menuNeedsUpdate();
    EXPECT_FALSE(find(delegate.menu(), "Show Name in Panel")->isChecked());
    find(delegate.menu(), "Show Name in Panel")->trigger();
    EXPECT_EQ(fake.settings.values["showsName"], true);
    EXPECT_EQ(tray.look()->title, "Office");
}

TEST_F(AppDelegateFixture, NotifyWhenAVPNDropsTogglesTheStoredValueAndTheDropNotices) {
    threeConfigurations("Connected");
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    // Brings the preference to the wanted value, plays one drop and returns the notices it caused.
    // The menu item toggles, so it is triggered only when the stored value differs; triggering it
    // every time would switch the preference the wrong way on a repeated value.
    const auto drop = [&](bool notifies) {
        if (notifies != Preferences::notifiesDrops(fake.settings)) {
            delegate.menuNeedsUpdate();
            find(delegate.menu(), "Notify When a VPN Drops")->trigger();
        }
        // A drop needs a connected reading before the disconnected one. The notices are cleared
        // between the two, so what is returned belongs to the drop alone and not to an earlier
        // call.
        threeConfigurations("Connected");
        delegate.manager().refresh();
        fake.notifier.shown.clear();
        threeConfigurations("Disconnected");
        delegate.manager().refresh();
        return fake.notifier.shown;
    };
    delegate.menuNeedsUpdate();
    EXPECT_TRUE(find(delegate.menu(), "Notify When a VPN Drops")->isChecked());
    // The preference starts on, so this call leaves the item alone. The next one, with false,
    // triggers it once, and the last one, with true, triggers it again, which gives the stored
    // false and then true checked below.
    EXPECT_EQ(drop(true),
              (std::vector<std::pair<std::string, std::string>>{{"Office disconnected", ""}}));
    EXPECT_TRUE(drop(false).empty());
    EXPECT_EQ(fake.settings.values["notifiesDrops"], false);
    delegate.menuNeedsUpdate();
    EXPECT_FALSE(find(delegate.menu(), "Notify When a VPN Drops")->isChecked());
    EXPECT_EQ(drop(true).size(), 1u);
    EXPECT_EQ(fake.settings.values["notifiesDrops"], true);
}

TEST_F(AppDelegateFixture, ANonBooleanShowsNameCountsAsTrue) {
    threeConfigurations("Connected");
    // An entry that is present but holds no boolean. It must act like the default, so the name
    // still appears in the title.
    fake.settings.values["showsName"] = std::nullopt;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(tray.look()->title, "Office");
}

TEST_F(AppDelegateFixture, OpenAtLoginFollowsTheLoginItemAndSwitchesIt) {
    // With both first-run keys set, launch neither registers the login item nor plans the welcome.
    // The registration counts below therefore come from the menu item alone.
    fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    // The box is checked only for a login item that is really in force, so one still waiting for
    // approval shows as off, just like a missing one.
    for (const auto status : {LoginItem::Status::notRegistered, LoginItem::Status::requiresApproval,
                              LoginItem::Status::notFound}) {
        fake.loginItem.current = status;
        delegate.menuNeedsUpdate();
        EXPECT_FALSE(find(delegate.menu(), "Open at Login")->isChecked());
    }
    // The status is still notFound here, the last value of the loop, so choosing the unchecked
    // item registers. The next opening reads the new status and shows the check, and choosing it
    // then unregisters.
    find(delegate.menu(), "Open at Login")->trigger();
    EXPECT_EQ(fake.loginItem.registrations, 1);
    delegate.menuNeedsUpdate();
    EXPECT_TRUE(find(delegate.menu(), "Open at Login")->isChecked());
    find(delegate.menu(), "Open at Login")->trigger();
    EXPECT_EQ(fake.loginItem.unregistrations, 1);
    EXPECT_TRUE(fake.dialogs.errors.empty());
}

// A change the user asked for reports its error. The automatic registration at first launch,
// tested further down, drops the same kind of error silently.
TEST_F(AppDelegateFixture, AFailedLoginItemChangeShowsTheErrorAlert) {
    fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    fake.loginItem.error = "The login item could not be written.";
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.toggleLoginItem();
    EXPECT_EQ(fake.dialogs.errors,
              std::vector<std::string>{"The login item could not be written."});
}

TEST_F(AppDelegateFixture, SettingsAboutAndQuitReachTheirTargets) {
    // Replaces the fixture's settings program with another one, which must be started with its own
    // argument to land on the network page.
    fake.programs.installed = {{"gnome-control-center", true}};
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menuNeedsUpdate();
    find(delegate.menu(), "VPN Settings\u2026")->trigger();
    EXPECT_EQ(fake.programs.started,
              (std::vector<ProgramInvocation>{{"gnome-control-center", {"network"}}}));
    find(delegate.menu(), "About Keelbar")->trigger();
    EXPECT_EQ(fake.dialogs.abouts, 1);
    fake.programs.installed.clear();
    // Called directly, because the program can vanish between the building of the menu and the
    // choice. The count stays at 1: nothing is started when nothing is installed.
    delegate.openVPNSettings();
    EXPECT_EQ(fake.programs.started.size(), 1u);
}

TEST_F(AppDelegateFixture, VPNSettingsAreOfferedOnlyWhileAProgramForThemIsInstalled) {
    fake.programs.installed.clear();
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menuNeedsUpdate();
    EXPECT_EQ(find(delegate.menu(), "VPN Settings\u2026"), nullptr);
    // Without a settings program the item stays in the menu, disabled and retitled, so the user
    // learns what to install.
    QAction* missing = find(delegate.menu(), "Install network-manager-gnome for VPN Settings");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isEnabled());

    // Installed while the tray runs: the next opening offers it.
    fake.programs.installed = {{"nm-connection-editor", true}};
    delegate.menuNeedsUpdate();
    ASSERT_NE(find(delegate.menu(), "VPN Settings\u2026"), nullptr);

    // Removed again before it is chosen, or failing to start: the user is told why.
    fake.programs.installed.clear();
    delegate.openVPNSettings();
    fake.programs.installed = {{"nm-connection-editor", true}};
    fake.programs.starts = false;
    delegate.openVPNSettings();
    // One error for each call, in order: first with no program installed, then with one installed
    // that fails to start. The second message names the program that was tried.
    EXPECT_EQ(fake.dialogs.errors,
              (std::vector<std::string>{"Install network-manager-gnome for VPN Settings.",
                                        "nm-connection-editor could not be started."}));
}

TEST_F(AppDelegateFixture, OpeningAndClosingTheMenuSetsMenuIsOpenOnceEach) {
    threeConfigurations();
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    // Drops what launch planned, so that the list checked at the end holds only the delays of this
    // one opening and closing.
    fake.model.loop.scheduled.clear();
    // popup() announces the opening before it returns, so the open state and the rows can be
    // checked without running an event loop.
    delegate.menu().popup(QPoint(10, 10));
    EXPECT_TRUE(delegate.manager().menuIsOpen());
    EXPECT_EQ(delegate.rows().size(), 3u);
    delegate.menu().hide();
    EXPECT_FALSE(delegate.manager().menuIsOpen());
    // The refresh before the build plans 1 s (menu still closed: 5 s), then open 1 s, close 5 s.
    EXPECT_EQ(fake.model.loop.scheduled, (std::vector<double>{5, 1, 5}));
}

TEST_F(AppDelegateFixture, ARowGrowingInTheOpenMenuGrowsTheMenu) {
    threeConfigurations();
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menu().popup(QPoint(10, 10));
    // Taken as a baseline so that only the growth is compared. The commands' height depends on the
    // font and the style and drops out of the difference.
    const int before = delegate.menu().sizeHint().height();
    const auto& office = delegate.manager().services.front();
    // The service is changed directly and onChange() called by hand, which stands for a reading
    // that arrives while the menu is open. No reading runs in between that could overwrite the
    // values.
    office->status = VPNStatus::connected;
    office->address = "10.8.0.2";
    delegate.manager().onChange();
    EXPECT_EQ(delegate.rows().front()->height(), 60);
    EXPECT_EQ(delegate.menu().sizeHint().height(), before + 14);
    // Saving an image does not create missing directories, so the directory is made first. The
    // picture is for looking at; no check depends on it.
    QDir().mkpath(QStringLiteral(KEELBAR_TEST_OUTPUT_DIR));
    delegate.menu().grab().save(QStringLiteral(KEELBAR_TEST_OUTPUT_DIR "/menu-three.png"));
    delegate.menu().hide();
}

TEST_F(AppDelegateFixture, RowsAreFreshAtEachOpeningUpdatedEverySecondAndGoneWhileClosed) {
    threeConfigurations("Connected");
    fake.model.tool.statusOutput[officeID] = testing::connectedStatus("10.8.0.2", 995);
    fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menu().popup(QPoint(10, 10));
    ASSERT_EQ(delegate.rows().size(), 3u);
    // A QPointer turns null when its object is destroyed. The test goes on using this one after
    // the menu has closed, so the list itself must survive the closing and only its rows may go.
    const QPointer<VPNRowList> first = delegate.rowList();
    // Building updates each of the three rows once. The count afterwards shows which refreshes
    // touched a row: one second later it must be 4, not 6, because rows that show nothing new are
    // left alone.
    const int built = first->rowUpdates();
    EXPECT_EQ(built, 3);
    // The open menu's refresh a second later: only the connected row's time changed.
    fake.model.clock.advance(1);
    fake.model.clock.uptimeSeconds += 1;
    fake.model.loop.fire();
    EXPECT_EQ(first->rowUpdates(), built + 1);
    // The label is at 0:06 one second after the opening. The clock then moves on by 5 while the
    // menu is closed, and the next opening must show 0:11: the time runs on although no row was
    // there to count it.
    EXPECT_EQ(delegate.rows().front()->subtitle().text(), "Connected \u00B7 0:06");
    delegate.menu().hide();
    EXPECT_TRUE(delegate.rows().empty());
    // Closed, the rows are gone and the polls reach none.
    fake.model.clock.advance(5);
    fake.model.loop.fire();
    EXPECT_EQ(first->rowUpdates(), built + 1);
    EXPECT_TRUE(first->rows().empty());
    delegate.menu().popup(QPoint(10, 10));
    ASSERT_EQ(delegate.rows().size(), 3u);
    EXPECT_EQ(delegate.rows().front()->subtitle().text(), "Connected \u00B7 0:11");
    delegate.menu().hide();
}

TEST_F(AppDelegateFixture, ControlQQuitsWhileTheMenuIsOpen) {
    threeConfigurations();
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menu().popup(QPoint(10, 10));
    // The key press needs a window that is really on screen, so the test waits for that. The press
    // goes to the menu itself, and the shortcut must work from there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&delegate.menu()));
    QAction* quit = find(delegate.menu(), "Quit Keelbar");
    ASSERT_NE(quit, nullptr);
    QSignalSpy triggered(quit, &QAction::triggered);
    QTest::keyClick(&delegate.menu(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    // Quitting by key must close the menu as a click would, and the manager must hear of it.
    EXPECT_FALSE(delegate.menu().isVisible());
    EXPECT_FALSE(delegate.manager().menuIsOpen());
}

TEST_F(AppDelegateFixture, AMenuTallerThanTheScreenScrollsInOneColumn) {
    std::string list;
    for (int i = 1; i <= 31; ++i) {
        // Room for the 36 characters of an id and the closing zero: 24 up to the last hyphen, then
        // the number padded to 12 digits. For i = 7 the id ends in 000000000007.
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
        list += listLine("Disconnected", id, "Lab " + std::to_string(i));
    }
    fake.model.tool.listOutput = list;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menu().popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&delegate.menu()));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect menu = delegate.menu().geometry();
    EXPECT_LE(menu.height(), screen.height());
    // A QMenu that does not fit the screen's height may wrap into further columns. A width under 2
    // * 290 = 580 rules out a second one.
    EXPECT_LT(menu.width(), 2 * 290);
    VPNRowList& rows = *delegate.rowList();
    // More content than viewport means that the rows scroll inside their list while the menu
    // itself stays within the screen.
    EXPECT_GT(rows.contentHeight(), rows.viewportHeight());
    // Every command stays in the one column, below the rows.
    EXPECT_EQ(find(delegate.menu(), "Quit Keelbar")->isVisible(), true);
    // The action's geometry and the list's geometry are both in the menu's coordinates, so they
    // can be compared directly. Of the menu's screen geometry only the size is used.
    const QRect quit = delegate.menu().actionGeometry(find(delegate.menu(), "Quit Keelbar"));
    EXPECT_GE(quit.top(), rows.geometry().bottom());
    EXPECT_LE(quit.bottom(), menu.height());
    // Rows count from 0, so 30 is the last of the 31. Scrolling there also leaves the list away
    // from its top before the menu is closed and opened again.
    rows.scrollToRow(30);
    EXPECT_EQ(rows.rows().back()->service()->name, "Lab 31");
    QDir().mkpath(QStringLiteral(KEELBAR_TEST_OUTPUT_DIR));
    delegate.menu().grab().save(QStringLiteral(KEELBAR_TEST_OUTPUT_DIR "/menu-31.png"));
    delegate.menu().hide();
    // The next opening shows the list from its top again.
    delegate.menu().popup(QPoint(10, 10));
    ASSERT_FALSE(delegate.rows().empty());
    EXPECT_EQ(delegate.rows().front()->service()->name, "Lab 1");
    delegate.menu().hide();
}

// Building the delegate draws nothing. Launch makes a single reading, and both the symbol and the
// tool tip come from it.
TEST_F(AppDelegateFixture, LaunchDrawsTheStatusItemThroughTheHandlerBeforeAnyDuty) {
    threeConfigurations("Connected");
    AppDelegate delegate(fake.context(), tray);
    EXPECT_FALSE(tray.look().has_value());
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(delegate.manager().isMonitoring());
    ASSERT_TRUE(tray.look().has_value());
    EXPECT_EQ(tray.look()->symbol, Symbol::lockShieldFill);
    EXPECT_EQ(fake.model.tool.callsOf("list").size(), 1u);
    EXPECT_EQ(tray.look()->toolTip, "VPN connected: Office");
}

TEST_F(AppDelegateFixture, FirstLaunchRegistersAndWelcomesOnceEach) {
    {
        // The inner block ends the first delegate before the second is built, while the fakes keep
        // the settings, as they would be kept between two runs of the program.
        AppDelegate delegate(fake.context(), tray);
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(fake.installer.ejects, 1);
        EXPECT_EQ(fake.loginItem.registrations, 1);
        // Both keys are written during launch, before the welcome has appeared. A program that
        // ends within that second will not welcome at its next launch.
        EXPECT_EQ(fake.settings.writes,
                  (std::vector<std::string>{"didSetUpLoginItem", "welcomed"}));
        // The welcome waits a second; nothing else does.
        EXPECT_EQ(fake.model.loop.waiting(1.0), 1u);
        EXPECT_TRUE(fake.dialogs.alerts.empty());
        fake.model.loop.runAll();
        ASSERT_EQ(fake.dialogs.alerts.size(), 1u);
        const AlertContent& alert = fake.dialogs.alerts.front();
        EXPECT_EQ(alert.messageText, "Keelbar is running");
        // Offscreen there is no tray, so the icon counts as hidden.
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Show VPNs", "OK"}));
        // This sentence depends on the registration having worked; the test after this one checks
        // that it is missing when registration fails.
        EXPECT_NE(alert.informativeText.find("It opens at login."), std::string::npos);
        EXPECT_EQ(fake.installer.moveOffers, 0);
    }
    AppDelegate second(fake.context(), tray);
    second.applicationDidFinishLaunching();
    EXPECT_EQ(fake.loginItem.registrations, 1);
    EXPECT_EQ(fake.model.loop.waiting(1.0), 0u);
    // Ejecting belongs to every launch of an installed program, unlike the registration and the
    // welcome, so the count goes up to 2.
    EXPECT_EQ(fake.installer.ejects, 2);
}

TEST_F(AppDelegateFixture, AFailedFirstRegistrationIsDroppedAndNotRetried) {
    fake.loginItem.error = "no";
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    fake.model.loop.runAll();
    EXPECT_TRUE(fake.dialogs.errors.empty());
    // The key is set even though registering failed, which is what keeps the next launch from
    // trying again. The welcome then must not claim that the program opens at login.
    EXPECT_EQ(fake.settings.values["didSetUpLoginItem"], true);
    EXPECT_EQ(fake.dialogs.alerts.front().informativeText.find("It opens at login."),
              std::string::npos);
}

TEST_F(AppDelegateFixture, ChoosingShowVPNsOpensTheMenuWindow) {
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    // The answer is the position of the chosen button in the alert's list: 0 is "Show VPNs", 1 is
    // "OK". It is set before the loop runs because the alert appears from there.
    fake.dialogs.answer = 0;
    fake.model.loop.runAll();
    EXPECT_TRUE(delegate.menuWindow().isVisible());
    EXPECT_TRUE(delegate.manager().menuIsOpen());
    delegate.menuWindow().close();
    EXPECT_FALSE(delegate.manager().menuIsOpen());
}

TEST_F(AppDelegateFixture, ChoosingOKDoesNothingMore) {
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    fake.dialogs.answer = 1;
    fake.model.loop.runAll();
    EXPECT_FALSE(delegate.menu().isVisible());
}

// Until the program is installed, launch does none of its first-run work. The keys stay unwritten,
// so the first launch of the installed program still registers and welcomes.
TEST_F(AppDelegateFixture, AProgramNotInstalledOffersTheMoveAndLeavesTheFirstRunKeys) {
    fake.installer.installed = false;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(fake.installer.moveOffers, 0);
    fake.model.loop.runAll();
    EXPECT_EQ(fake.installer.moveOffers, 1);
    EXPECT_EQ(fake.installer.ejects, 0);
    EXPECT_EQ(fake.loginItem.registrations, 0);
    EXPECT_TRUE(fake.settings.values.empty());
    EXPECT_TRUE(fake.dialogs.alerts.empty());
}

// The welcome is still waiting when the block ends, so the loop runs a callback whose delegate no
// longer exists. Scheduled work has to notice that before it touches the delegate.
TEST_F(AppDelegateFixture, ScheduledWorkOutlivingTheDelegateDoesNothing) {
    {
        AppDelegate delegate(fake.context(), tray);
        delegate.applicationDidFinishLaunching();
    }
    fake.model.loop.runAll();
    EXPECT_TRUE(fake.dialogs.alerts.empty());
}

TEST_F(AppDelegateFixture, TheChangeHandlerRefreshesEveryRow) {
    threeConfigurations();
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.menuNeedsUpdate();
    delegate.rows()[1]->toggle().click();
    // The click is shown at once; the switch is made once the lock is held.
    EXPECT_EQ(delegate.rows()[1]->subtitle().text(), "Switching\u2026");
    EXPECT_TRUE(fake.model.starter.started.empty());
    // grant() tells whether anyone was waiting for the lock, so this line also checks that the
    // click asked for it. Other tests loop on it until nobody waits.
    ASSERT_TRUE(fake.model.trayLock.grant());
    EXPECT_EQ(fake.model.starter.started, std::vector<std::string>{homeID});
    EXPECT_EQ(delegate.rows()[1]->subtitle().text(), "Connecting\u2026");
    EXPECT_EQ(tray.look()->symbol, Symbol::shieldLeftHalfFilled);
}

// The item of the native menu given last with this id.
const NativeMenuItem* nativeItem(const FakeTrayIcon& tray, std::int32_t id) {
    // Null when no menu was given yet or the last one lacks the id. The pointer leads into the
    // stored menus, so call this again after a change instead of keeping the result.
    return tray.nativeMenus.empty() ? nullptr : tray.nativeMenus.back().find(id);
}

TEST_F(AppDelegateFixture, OnAStatusNotifierHostTheNativeMenuFollowsEveryChange) {
    threeConfigurations("Connected");
    fake.model.tool.statusOutput[officeID] = connectedStatus("10.8.0.2", 100);
    tray.currentKind = TrayKind::statusNotifier;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    // Office's item, its address and "Copy Address", then Home Lab's and Travel's items.
    ASSERT_NE(nativeItem(tray, 1000), nullptr);
    // rfind() with position 0 matches only at the start. The label may go on after the status, and
    // that part is left open.
    EXPECT_EQ(nativeItem(tray, 1000)->label.rfind("Office \u2014 Connected", 0), 0u);
    EXPECT_TRUE(nativeItem(tray, 1000)->checked);
    EXPECT_EQ(nativeItem(tray, 1001)->label, "10.8.0.2");
    EXPECT_EQ(nativeItem(tray, 1)->label, "Show Name in Panel");
    const std::size_t before = tray.nativeMenus.size();
    delegate.manager().services[1]->status = VPNStatus::connecting;
    delegate.manager().onChange();
    ASSERT_EQ(tray.nativeMenus.size(), before + 1);
    // Ids are handed out in order from 1000, and a connected VPN takes three: Office 1000, its
    // address 1001, its copy item 1002, so Home Lab gets 1003. It is checked while still
    // connecting, since its switch is already on.
    EXPECT_TRUE(nativeItem(tray, 1003)->checked);
    EXPECT_EQ(nativeItem(tray, 1003)->label, "Home Lab \u2014 Connecting\u2026");
}

TEST_F(AppDelegateFixture, TraysThatLeaveTheMenuToTheProgramGetNoNativeMenu) {
    threeConfigurations();
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    EXPECT_FALSE(tray.looks.empty());
    EXPECT_TRUE(tray.nativeMenus.empty());
    // Another tray takes over: it gets the look and the native menu at once.
    tray.currentKind = TrayKind::statusNotifier;
    const std::size_t looks = tray.looks.size();
    // The change of tray alone must be enough: no reading and no click follows before the look and
    // the menu are expected.
    tray.listener->trayChanged();
    EXPECT_EQ(tray.looks.size(), looks + 1);
    EXPECT_EQ(tray.nativeMenus.size(), 1u);
}

TEST_F(AppDelegateFixture, ChoosingInTheNativeMenuSwitchesCopiesAndCommands) {
    fake.model.tool.listOutput =
        listLine("Connected", officeID, "Office") + listLine("Disconnected", homeID, "Home Lab");
    fake.model.tool.statusOutput[officeID] = connectedStatus("10.8.0.2", 100);
    fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    tray.currentKind = TrayKind::statusNotifier;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(tray.listener, nullptr);
    // A copy, because each change adds a newer menu. The host chooses from the menu it was shown,
    // while nativeItem() below reads the latest one.
    const NativeMenu menu = tray.nativeMenus.back();

    tray.listener->nativeMenuChosen(menu, 1002);
    EXPECT_EQ(fake.clipboard.copied, std::vector<std::string>{"10.8.0.2"});
    // Items that do nothing, and ids the menu does not hold.
    for (const std::int32_t id : {1001, 100, 200, 0, -3, 424242}) {
        tray.listener->nativeMenuChosen(menu, id);
    }
    EXPECT_TRUE(fake.model.tool.callsOf("stop").empty());
    EXPECT_TRUE(fake.model.starter.started.empty());

    // Office is connected, so choosing its item disconnects it. As with a row's switch, the tool
    // is called only once the lock is granted.
    tray.listener->nativeMenuChosen(menu, 1000);
    ASSERT_TRUE(fake.model.trayLock.grant());
    EXPECT_EQ(fake.model.tool.callsOf("stop").size(), 1u);
    // The commands have small ids, apart from the configurations from 1000 up. Of those used here,
    // 1 toggles the name, 5 the drop notices and 4 opens the about dialog; none of them waits for
    // the lock.
    tray.listener->nativeMenuChosen(menu, 1);
    EXPECT_EQ(fake.settings.values["showsName"], false);
    EXPECT_FALSE(nativeItem(tray, 1)->checked);
    tray.listener->nativeMenuChosen(menu, 5);
    EXPECT_EQ(fake.settings.values["notifiesDrops"], false);
    EXPECT_FALSE(nativeItem(tray, 5)->checked);
    tray.listener->nativeMenuChosen(menu, 4);
    EXPECT_EQ(fake.dialogs.abouts, 1);
}

TEST_F(AppDelegateFixture, ASubmenuOpensWithoutClosingTheMenuAndItsConfigurationsSwitch) {
    std::string list;
    std::vector<std::string> ids;
    // Counting from 10 to 39 gives 30 configurations, enough to need a submenu, and keeps the
    // number at two digits, so each id has its full 36 characters without padding.
    for (int i = 10; i < 40; ++i) {
        ids.push_back("00000000-0000-0000-0000-0000000000" + std::to_string(i));
        list += listLine("Disconnected", ids.back(), "VPN " + std::to_string(i));
    }
    fake.model.tool.listOutput = list;
    fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    tray.currentKind = TrayKind::statusNotifier;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    tray.listener->nativeMenuAboutToShow();
    const NativeMenu menu = tray.nativeMenus.back();
    const auto top = menu.children(NativeMenu::rootID);
    const auto more = std::find_if(top.begin(), top.end(),
                                   [](const auto& item) { return item.label == "More VPNs"; });
    ASSERT_NE(more, top.end());
    ASSERT_FALSE(menu.children(more->id).empty());

    // Choosing the submenu's own item only opens it, so the menu still counts as open. Choosing a
    // configuration inside it is a real choice: it closes the menu and asks for the lock.
    tray.listener->nativeMenuChosen(menu, more->id);
    EXPECT_TRUE(delegate.manager().menuIsOpen());
    // The submenu takes the end of the list in its order, so its last item is the last
    // configuration listed.
    tray.listener->nativeMenuChosen(menu, menu.children(more->id).back().id);
    EXPECT_FALSE(delegate.manager().menuIsOpen());
    ASSERT_TRUE(fake.model.trayLock.grant());
    EXPECT_EQ(fake.model.starter.started, std::vector<std::string>{ids.back()});
}

TEST_F(AppDelegateFixture, AFloodOfClicksSwitchesNoFasterThanAPersonClicks) {
    fake.model.tool.listOutput =
        listLine("Disconnected", officeID, "Office") + listLine("Disconnected", homeID, "Home Lab");
    fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    tray.currentKind = TrayKind::statusNotifier;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    const NativeMenu menu = tray.nativeMenus.back();
    // Counts starts and stops together, because clicks on one configuration can ask for either and
    // the pacing applies to both.
    const auto switches = [&] {
        return fake.model.starter.started.size() + fake.model.tool.callsOf("stop").size();
    };
    // A hundred clicks on Office in each of ten windows, the lock granted as soon as asked.
    for (int window = 0; window < 10; ++window) {
        for (int i = 0; i < 100; ++i) {
            tray.listener->nativeMenuChosen(menu, 1000);
            // Keeps granting until nobody waits, so the lock never holds a switch back and the
            // pacing alone limits them.
            while (fake.model.trayLock.grant()) {
            }
        }
        fake.model.clock.uptimeSeconds += SwitchPacing::window;
        fake.model.clock.advance(SwitchPacing::window);
        fake.model.loop.fire();
        while (fake.model.trayLock.grant()) {
        }
    }
    // One at once, then one as each window ends.
    EXPECT_EQ(switches(), 11u);

    // The last click of a window wins: Home Lab's, after Office's.
    const std::size_t started = fake.model.starter.started.size();
    fake.model.clock.uptimeSeconds += 10;
    tray.listener->nativeMenuChosen(menu, 1000);
    tray.listener->nativeMenuChosen(menu, 1000);
    // Both configurations were disconnected when this menu was made, so neither has address items
    // and Home Lab's id follows Office's directly. Its click takes the place of the Office click
    // still waiting.
    tray.listener->nativeMenuChosen(menu, 1001);
    while (fake.model.trayLock.grant()) {
    }
    fake.model.clock.uptimeSeconds += SwitchPacing::window;
    fake.model.loop.fire();
    while (fake.model.trayLock.grant()) {
    }
    // Only a minimum is asserted, and only the last start is checked for its id: what the first
    // Office click did does not matter here.
    ASSERT_GE(fake.model.starter.started.size(), started + 1);
    EXPECT_EQ(fake.model.starter.started.back(), homeID);
}

TEST_F(AppDelegateFixture, AHostAskingAgainAndAgainRunsNoToolOnTheMainThread) {
    threeConfigurations();
    tray.currentKind = TrayKind::statusNotifier;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    const std::size_t reads = fake.model.tool.callsOf("list").size();
    const auto flood = [&] {
        // The thousand announcements come while one read is still outstanding, so they must share
        // it instead of asking for one each.
        for (int i = 0; i < 1000; ++i) tray.listener->nativeMenuAboutToShow();
    };
    const auto officeLabel = [&] { return nativeItem(tray, 1000)->label; };

    // Answered from the last reading; one read runs elsewhere, asked for once.
    fake.model.clock.uptimeSeconds += 1;
    flood();
    EXPECT_EQ(fake.model.tool.callsOf("list").size(), reads);
    EXPECT_EQ(fake.model.reader.requests, 1);
    // Its reading reaches the host's menu.
    threeConfigurations("Connected");
    // The background read calls the tool only when it is finished here. It therefore sees the list
    // set just before, and the count of list calls rises only now.
    ASSERT_TRUE(fake.model.reader.finish());
    EXPECT_EQ(fake.model.tool.callsOf("list").size(), reads + 1);
    EXPECT_EQ(officeLabel().rfind("Office \u2014 Connected", 0), 0u) << officeLabel();

    // A reading that fresh is not read again; a later flood reads once more.
    flood();
    EXPECT_EQ(fake.model.reader.requests, 1);
    fake.model.clock.uptimeSeconds += VPNManager::freshReading.count();
    flood();
    EXPECT_EQ(fake.model.reader.requests, 2);
    // The second read has been asked for but not finished, so the tool's count must not have
    // moved.
    EXPECT_EQ(fake.model.tool.callsOf("list").size(), reads + 1);
}

TEST_F(AppDelegateFixture, TheHostsMenuIsOpenWhileItSaysOrForAWhileAfterItAsked) {
    threeConfigurations();
    tray.currentKind = TrayKind::statusNotifier;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    tray.listener->nativeMenuAboutToShow();
    EXPECT_TRUE(delegate.manager().menuIsOpen());
    // A host may announce an opening and never report the closing, so an announcement alone counts
    // for a limited time, and one timer is planned to end it.
    EXPECT_EQ(fake.model.loop.waiting(NativeMenuPresence::announcedSeconds), 1u);
    fake.model.clock.uptimeSeconds += NativeMenuPresence::announcedSeconds;
    fake.model.loop.fire();
    EXPECT_FALSE(delegate.manager().menuIsOpen());

    tray.listener->nativeMenuAboutToShow();
    tray.listener->nativeMenuShown(true);
    // Once the host has said that the menu is shown, the time limit no longer applies: even ten
    // times as long leaves it open until the host says otherwise.
    fake.model.clock.uptimeSeconds += 10 * NativeMenuPresence::announcedSeconds;
    fake.model.loop.fire();
    EXPECT_TRUE(delegate.manager().menuIsOpen());
    tray.listener->nativeMenuShown(false);
    EXPECT_FALSE(delegate.manager().menuIsOpen());

    // Choosing an item closes the menu.
    tray.listener->nativeMenuAboutToShow();
    tray.listener->nativeMenuChosen(tray.nativeMenus.back(), 2);
    EXPECT_FALSE(delegate.manager().menuIsOpen());
}

TEST_F(AppDelegateFixture, ShowingTheMenuAsksTheTrayFirstThenOpensTheMenuWindow) {
    tray.currentKind = TrayKind::statusNotifier;
    tray.visible = true;
    tray.opensOwnMenu = false;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.showMenu();
    // The count records each time the tray was asked: 1 here, where it opens the menu itself, 2
    // when it is asked and cannot, and still 2 when the icon is hidden.
    EXPECT_EQ(tray.openingsAtIcon, 1);
    EXPECT_FALSE(delegate.menuWindow().isVisible());
    // A host that cannot be asked: never nothing, and never a pop-up that cannot be closed.
    tray.opensAtIcon = false;
    delegate.showMenu();
    EXPECT_EQ(tray.openingsAtIcon, 2);
    EXPECT_FALSE(delegate.menu().isVisible());
    EXPECT_TRUE(delegate.menuWindow().isVisible());
    delegate.menuWindow().close();
    // A hidden icon is not asked.
    tray.visible = false;
    delegate.showMenu();
    EXPECT_EQ(tray.openingsAtIcon, 2);
    EXPECT_TRUE(delegate.menuWindow().isVisible());
    delegate.menuWindow().close();
}

// The texts of the program's own native view, in order; separators are "-".
std::vector<std::string> viewTexts(const QMenu& view) {
    std::vector<std::string> texts;
    for (const QAction* action : view.actions()) {
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    return texts;
}

// The host's native menu's visible texts at its top level, as the program's own view should
// show them.
std::vector<std::string> hostTexts(const NativeMenu& menu) {
    std::vector<std::string> texts;
    for (const NativeMenuItem& item : menu.children(NativeMenu::rootID)) {
        // viewTexts() has no such filter, so the two lists agree only if the view leaves hidden
        // items out instead of adding them invisibly.
        if (!item.visible) continue;
        texts.push_back(item.type == NativeMenuItem::Type::separator ? "-" : item.label);
    }
    return texts;
}

QAction* actionTitled(const QMenu& view, const std::string& text) {
    // Exact match on the text, null if there is none. The view is const but its actions are not,
    // so a caller can trigger what it finds.
    for (QAction* action : view.actions()) {
        if (action->text().toStdString() == text) return action;
    }
    return nullptr;
}

TEST_F(AppDelegateFixture, AHostThatDrawsNoMenuOnAClickGetsTheSameMenuAtItsPoint) {
    threeConfigurations();
    tray.currentKind = TrayKind::statusNotifier;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    const std::size_t reads = fake.model.tool.callsOf("list").size();
    // Makes the launch reading too old to count as fresh. Otherwise the requests below would ask
    // for no read at all and there would be none to finish.
    fake.model.clock.uptimeSeconds += VPNManager::freshReading.count();
    for (int i = 0; i < 100; ++i) tray.listener->nativeMenuRequestedAt(QPoint(40, 30));
    // Shown at once from the last reading, item for item what the host's own menu shows; the
    // states of this moment are read once, off the main thread, and reach the open menu.
    EXPECT_EQ(fake.model.tool.callsOf("list").size(), reads);
    EXPECT_EQ(fake.model.reader.requests, 1);
    NativeMenuView& view = delegate.nativeMenuView();
    ASSERT_TRUE(view.isVisible());
    EXPECT_TRUE(delegate.manager().menuIsOpen());
    threeConfigurations("Connected");
    ASSERT_TRUE(fake.model.reader.finish());
    // Compared after the read has finished, so this also checks that the open view and the host's
    // menu were both brought up to date.
    EXPECT_EQ(viewTexts(view), hostTexts(tray.nativeMenus.back()));
    ASSERT_EQ(viewTexts(view).front().rfind("Office \u2014 Connected", 0), 0u);
    QAction* office = view.actions().front();
    EXPECT_TRUE(office->isCheckable() && office->isChecked());
    office->trigger();
    ASSERT_TRUE(fake.model.trayLock.grant());
    EXPECT_EQ(fake.model.tool.callsOf("stop").size(), 1u);
    view.hide();
    EXPECT_FALSE(delegate.manager().menuIsOpen());
}

TEST_F(AppDelegateFixture, TheMenuWindowChoosesLikeAMenuAndClosesAfterwards) {
    threeConfigurations();
    // With no tray at all there is no icon to ask, so showMenu() goes straight to the window.
    tray.currentKind = TrayKind::none;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    delegate.showMenu();
    MenuWindow& window = delegate.menuWindow();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Keelbar");
    QAction* about = actionTitled(window.view(), "About Keelbar");
    ASSERT_NE(about, nullptr);
    about->trigger();
    EXPECT_EQ(fake.dialogs.abouts, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(delegate.manager().menuIsOpen());
}

// The same rule as for a host's requests, reached through showMenu(): the window is filled from
// the last reading, and a hundred calls share one background read that updates it while open.
TEST_F(AppDelegateFixture, StartsAskingAgainAndAgainForTheMenuWindowRunNoToolOnTheMainThread) {
    threeConfigurations();
    tray.currentKind = TrayKind::none;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    const std::size_t reads = fake.model.tool.callsOf("list").size();
    fake.model.clock.uptimeSeconds += VPNManager::freshReading.count();
    for (int i = 0; i < 100; ++i) delegate.showMenu();
    EXPECT_EQ(fake.model.tool.callsOf("list").size(), reads);
    EXPECT_EQ(fake.model.reader.requests, 1);
    threeConfigurations("Connected");
    ASSERT_TRUE(fake.model.reader.finish());
    const QAction* office = delegate.menuWindow().view().actions().front();
    EXPECT_EQ(office->text().toStdString().rfind("Office \u2014 Connected", 0), 0u);
}

TEST_F(AppDelegateFixture, OnlyAWindowThatTheClickOpensTakesTheHostsToken) {
    threeConfigurations();
    tray.currentKind = TrayKind::statusNotifier;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    const NativeMenu menu = tray.nativeMenus.back();
    // Looks ids up by label so that the test does not depend on their numbers. Both returns must
    // have the same type for the lambda, hence the typed -1, which stands for a label that was not
    // found.
    const auto idOf = [&menu](const std::string& label) {
        for (const NativeMenuItem& item : menu.items()) {
            if (item.label == label) return item.id;
        }
        return std::int32_t{-1};
    };
    tray.token = "token";
    tray.listener->nativeMenuChosen(menu, idOf("About Keelbar"));
    EXPECT_EQ(fake.dialogs.abouts, 1);
    EXPECT_EQ(tray.tokensTaken, 1);
    EXPECT_EQ(tray.tokensDeclined, 0);
    // Gone with the click's work: nothing later comes forward with it.
    EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray());
    // The second click brings its own token. Toggling a setting opens no window, so the token is
    // declined and the taken count stays at 1.
    tray.token = "token";
    tray.listener->nativeMenuChosen(menu, idOf("Show Name in Panel"));
    EXPECT_EQ(tray.tokensTaken, 1);
    EXPECT_EQ(tray.tokensDeclined, 1);
}

TEST_F(AppDelegateFixture, ACopyThatCannotBeMadeSaysWhy) {
    fake.model.tool.listOutput = listLine("Connected", officeID, "Office");
    fake.model.tool.statusOutput[officeID] = connectedStatus("10.8.0.2", 100);
    fake.settings.values = {{"didSetUpLoginItem", true}, {"welcomed", true}};
    fake.clipboard.failure = "Copying needs wl-copy, which is not installed.";
    tray.currentKind = TrayKind::statusNotifier;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    const NativeMenu menu = tray.nativeMenus.back();
    // Only one configuration is listed and it is connected, so one item matches. The loop walks a
    // copy of the menu, which a choice cannot change under it.
    for (const NativeMenuItem& item : menu.items()) {
        if (item.label == "Copy Address") tray.listener->nativeMenuChosen(menu, item.id);
    }
    // The fake records the text even when it reports a failure, so this shows that the copy was
    // tried with the right address before the error appeared.
    EXPECT_EQ(fake.clipboard.copied, std::vector<std::string>{"10.8.0.2"});
    EXPECT_EQ(fake.dialogs.errors,
              std::vector<std::string>{"Copying needs wl-copy, which is not installed."});
}

TEST_F(AppDelegateFixture, WithoutAnyTrayTheWelcomeSaysHowToReachTheMenu) {
    tray.currentKind = TrayKind::none;
    // The context is copied so that the desktop can be set before the delegate is built from it.
    MenuBarContext context = fake.context();
    context.trayDesktop = TrayDesktop::gnome;
    AppDelegate delegate(context, tray);
    delegate.applicationDidFinishLaunching();
    fake.dialogs.answer = 1;
    fake.model.loop.runAll();
    ASSERT_EQ(fake.dialogs.alerts.size(), 1u);
    const AlertContent& alert = fake.dialogs.alerts.front();
    EXPECT_EQ(alert.informativeText.rfind("This desktop shows no tray icons", 0), 0u);
    EXPECT_NE(alert.informativeText.find("install gnome-shell-extension-appindicator"),
              std::string::npos);
    EXPECT_NE(alert.informativeText.find("start Keelbar again"), std::string::npos);
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Show VPNs", "OK"}));
}

TEST_F(AppDelegateFixture, OnAStatusNotifierHostTheIconCountsAsVisible) {
    tray.currentKind = TrayKind::statusNotifier;
    tray.visible = true;
    AppDelegate delegate(fake.context(), tray);
    delegate.applicationDidFinishLaunching();
    fake.model.loop.runAll();
    ASSERT_EQ(fake.dialogs.alerts.size(), 1u);
    // With a visible icon the user can open the menu there, so the welcome offers no button for it
    // and says where to click.
    EXPECT_EQ(fake.dialogs.alerts.front().buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(
        fake.dialogs.alerts.front().informativeText.rfind("Click its shield in the system tray", 0),
        0u);
}

}  // namespace
}  // namespace keelbar
