/*
 * Checks the list of entries that menuLayout builds from the services, the settings, the state of
 * the back end and the desktop host. Most tests reduce the entries to the few fields of Summary
 * and compare them with a written-out list, in which the commands after the rows are shared.
 * Others look a single entry up by its command with find, which gives a default entry when there
 * is none. What varies from test to test is the part above the commands, the wording per host, and
 * which commands are offered.
 */
#include "menubar/core/MenuLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/menubar/core/ServiceStates.h"

namespace keelbar {
namespace {

const Untranslated english;

using testing::FakePlatform;
using testing::makeService;

// Leaves out the service, the shortcut and the check state, so two equal summaries say nothing
// about those. Tests that depend on them read the entries themselves.
struct Summary {
    MenuEntry::Kind kind;
    std::string title;
    MenuCommand command;
    bool enabled;

    // EXPECT_EQ on two vectors compares them element by element with this operator.
    bool operator==(const Summary&) const = default;
};

std::vector<Summary> summarise(const std::vector<MenuEntry>& entries) {
    std::vector<Summary> result;
    for (const auto& entry : entries) {
        result.push_back({entry.kind, entry.title, entry.command, entry.enabled});
    }
    return result;
}

// The fixed tail of the menu in the wording for macOS, eight entries with both separators. Order
// counts, since whole vectors are compared. A separator has an empty title and no command but
// still counts as enabled.
const std::vector<Summary> commandsAfterRows{
    {MenuEntry::Kind::separator, "", MenuCommand::none, true},
    {MenuEntry::Kind::item, "Show Name in Menu Bar", MenuCommand::toggleShowsName, true},
    {MenuEntry::Kind::item, "Notify When a VPN Drops", MenuCommand::toggleNotifiesDrops, true},
    {MenuEntry::Kind::item, "Open at Login", MenuCommand::toggleLoginItem, true},
    {MenuEntry::Kind::item, "VPN Settings\xE2\x80\xA6", MenuCommand::openVPNSettings, true},
    {MenuEntry::Kind::separator, "", MenuCommand::none, true},
    {MenuEntry::Kind::item, "About Keelbar", MenuCommand::showAbout, true},
    {MenuEntry::Kind::item, "Quit Keelbar", MenuCommand::quit, true},
};

TEST(MenuLayout, WithoutServicesShowsTheDisabledNoticeThenTheCommands) {
    const auto entries = menuLayout({}, true, false, english);
    // The notice is an ordinary item rather than a row. It is disabled and carries no command, so
    // there is nothing to choose.
    std::vector<Summary> expected{
        {MenuEntry::Kind::item, "No VPN configurations found", MenuCommand::none, false}};
    expected.insert(expected.end(), commandsAfterRows.begin(), commandsAfterRows.end());
    EXPECT_EQ(summarise(entries), expected);
    // One notice and the eight entries of the tail.
    EXPECT_EQ(entries.size(), 9u);
}

TEST(MenuLayout, PutsOneRowPerServiceInListOrderBeforeTheCommands) {
    FakePlatform platform;
    const std::vector services{makeService(platform, "A", {}), makeService(platform, "B", {}),
                               makeService(platform, "C", {})};
    const auto entries = menuLayout(services, true, false, english);
    // Three rows and the eight entries of the tail. The assertion ends the test on any other size,
    // so the indexing and the iterator arithmetic below stay in range.
    ASSERT_EQ(entries.size(), 11u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].kind, MenuEntry::Kind::row);
        // These are shared pointers, so the row must hold the very service that was passed in, not
        // one with equal contents.
        EXPECT_EQ(entries[i].service, services[i]);
    }
    EXPECT_EQ(summarise({entries.begin() + 3, entries.end()}), commandsAfterRows);
}

TEST(MenuLayout, RowsAsOneGiveOneRowWithoutAServiceInPlaceOfTheRows) {
    FakePlatform platform;
    const std::vector services{makeService(platform, "A", {}), makeService(platform, "B", {}),
                               makeService(platform, "C", {})};
    // In order: plain rows, rows under the demo notice, no services, and a back end that did not
    // answer. The last two have no row at all, so there the option must change nothing.
    const struct {
        std::vector<std::shared_ptr<VPNService>> services;
        BackendState backend;
    } cases[] = {
        {services, {}},
        {services, {std::nullopt, true}},
        {{}, {}},
        {services, {"The tool did not answer.", false}},
    };
    for (const auto& c : cases) {
        // The expected menu is derived from the ordinary layout instead of being written out, so
        // whatever surrounds the rows has to be identical with and without the option.
        std::vector<MenuEntry> expected =
            menuLayout(c.services, true, false, english, c.backend, DesktopHost::macOS, {});
        const auto firstRow = std::find_if(expected.begin(), expected.end(), [](const auto& e) {
            return e.kind == MenuEntry::Kind::row;
        });
        if (firstRow != expected.end()) {
            // The single row stands for all the services and so names none. It is changed before
            // the erase, which leaves this iterator valid because it removes only later elements.
            firstRow->service = nullptr;
            // Rows stand next to each other, one per service. With three services this removes the
            // second and the third and keeps the first.
            expected.erase(std::next(firstRow), std::next(firstRow, std::ssize(c.services)));
        }
        EXPECT_EQ(menuLayout(c.services, true, false, english, c.backend, DesktopHost::macOS,
                             {.rowsAsOne = true}),
                  expected)
            << c.services.size() << " services";
    }
}

TEST(MenuLayout, AnUnreachableBackEndIsSaidInPlaceOfTheRows) {
    FakePlatform platform;
    const std::vector services{makeService(platform, "A", {})};
    // The service is passed in although the back end is unreachable. The expected list has no row
    // for it, so the reason wins over the services.
    const auto entries = menuLayout(
        services, true, false, english,
        {"NetworkManager is not running (org.freedesktop.NetworkManager has no owner on the "
         "system bus)",
         false});
    std::vector<Summary> expected{{MenuEntry::Kind::item,
                                   "NetworkManager is not running (org.freedesktop."
                                   "NetworkManager has no owner on the system bus)",
                                   MenuCommand::none, false}};
    expected.insert(expected.end(), commandsAfterRows.begin(), commandsAfterRows.end());
    EXPECT_EQ(summarise(entries), expected);
    // A reason that starts in lower case reads as a sentence of its own.
    EXPECT_EQ(
        menuLayout({}, true, false, english, {"/usr/sbin/scutil ran past its 10 s deadline", false})
            .front()
            .title,
        "/usr/sbin/scutil ran past its 10 s deadline");
    // The first letter is raised here, while the path above, which starts with a slash, must come
    // through unchanged.
    EXPECT_EQ(menuLayout({}, true, false, english, {"the tool was killed", false}).front().title,
              "The tool was killed");
}

TEST(MenuLayout, TheDemoSaysSoAboveItsRows) {
    FakePlatform platform;
    const auto entries =
        menuLayout({makeService(platform, "A", {})}, true, false, english, {{}, true});
    // The demo flag comes with no reason text. The notice is added above the rows, unlike an
    // unreachable back end, which replaces them.
    EXPECT_EQ(summarise({entries.front()}),
              (std::vector<Summary>{{MenuEntry::Kind::item, "Demo configurations, not real VPNs",
                                     MenuCommand::none, false}}));
    EXPECT_EQ(entries[1].kind, MenuEntry::Kind::row);
}

TEST(MenuLayout, OnlyQuitHasAShortcut) {
    // Covers every entry of the menu, separators and the notice included; those must have an empty
    // shortcut.
    for (const auto& entry : menuLayout({}, true, true, english)) {
        EXPECT_EQ(entry.shortcut, entry.command == MenuCommand::quit ? "q" : "") << entry.title;
    }
}

// Gives the first entry with the command, or a default one whose command is none, which is how
// callers recognise that it is absent. Returning a copy lets callers pass a temporary menu.
MenuEntry find(const std::vector<MenuEntry>& entries, MenuCommand command) {
    for (const auto& entry : entries) {
        if (entry.command == command) return entry;
    }
    return MenuEntry{};
}

TEST(MenuLayout, TheThreeTogglesShowTheirStates) {
    // Runs through all eight combinations, so two settings that were mixed up would show as soon
    // as their values differ.
    for (const bool showsName : {false, true}) {
        for (const bool atLogin : {false, true}) {
            for (const bool notifies : {false, true}) {
                const auto entries = menuLayout({}, showsName, atLogin, english, {},
                                                DesktopHost::macOS, {.notifiesDrops = notifies});
                const MenuEntry names = find(entries, MenuCommand::toggleShowsName);
                const MenuEntry login = find(entries, MenuCommand::toggleLoginItem);
                const MenuEntry drops = find(entries, MenuCommand::toggleNotifiesDrops);
                EXPECT_TRUE(names.checkable);
                EXPECT_TRUE(login.checkable);
                EXPECT_TRUE(drops.checkable);
                EXPECT_EQ(names.checked, showsName);
                EXPECT_EQ(login.checked, atLogin);
                EXPECT_EQ(drops.checked, notifies);
            }
        }
    }
    // An ordinary command must not get a check mark column.
    EXPECT_FALSE(find(menuLayout({}, true, true, english), MenuCommand::showAbout).checkable);
    // Unless told otherwise, drops are notified.
    EXPECT_TRUE(
        find(menuLayout({}, true, true, english), MenuCommand::toggleNotifiesDrops).checked);
}

TEST(MenuLayout, AHostThatDrawsNoLabelIsNotOfferedTheNames) {
    const auto entries = menuLayout({}, true, false, english, {}, DesktopHost::linuxDesktop,
                                    {.hostDrawsLabels = false});
    // Looking for the command alone would miss an entry that kept its title but lost its command,
    // so the full list of titles is compared as well. It has eight entries where the usual menu
    // has nine.
    EXPECT_EQ(find(entries, MenuCommand::toggleShowsName).command, MenuCommand::none);
    std::vector<std::string> titles;
    for (const auto& entry : entries) titles.push_back(entry.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{
                  "No VPN configurations found", "", "Notify When a VPN Drops", "Open at Login",
                  "VPN Settings\xE2\x80\xA6", "", "About Keelbar", "Quit Keelbar"}));
}

TEST(MenuLayout, OnLinuxTheNamesGoToThePanel) {
    std::vector<std::string> titles;
    for (const auto& entry : menuLayout({}, true, false, english, {}, DesktopHost::linuxDesktop)) {
        titles.push_back(entry.title);
    }
    // Only the wording of the first setting differs from macOS; the place of each entry is the
    // same.
    EXPECT_EQ(titles, (std::vector<std::string>{"No VPN configurations found", "",
                                                "Show Name in Panel", "Notify When a VPN Drops",
                                                "Open at Login", "VPN Settings\xE2\x80\xA6", "",
                                                "About Keelbar", "Quit Keelbar"}));
}

TEST(MenuLayout, WithoutASettingsProgramADisabledLineNamesThePackage) {
    const auto entries = menuLayout({}, true, false, english, {}, DesktopHost::linuxDesktop,
                                    {.settingsInstalled = false});
    // The line that takes the place of the settings command has no command itself, so the lookup
    // must come back empty-handed. The list below shows that it keeps the same position and is
    // disabled.
    EXPECT_EQ(find(entries, MenuCommand::openVPNSettings).command, MenuCommand::none);
    std::vector<Summary> expected{
        {MenuEntry::Kind::item, "No VPN configurations found", MenuCommand::none, false},
        {MenuEntry::Kind::separator, "", MenuCommand::none, true},
        {MenuEntry::Kind::item, "Show Name in Panel", MenuCommand::toggleShowsName, true},
        {MenuEntry::Kind::item, "Notify When a VPN Drops", MenuCommand::toggleNotifiesDrops, true},
        {MenuEntry::Kind::item, "Open at Login", MenuCommand::toggleLoginItem, true},
        {MenuEntry::Kind::item, "Install network-manager-gnome for VPN Settings", MenuCommand::none,
         false},
        {MenuEntry::Kind::separator, "", MenuCommand::none, true},
        {MenuEntry::Kind::item, "About Keelbar", MenuCommand::showAbout, true},
        {MenuEntry::Kind::item, "Quit Keelbar", MenuCommand::quit, true},
    };
    EXPECT_EQ(summarise(entries), expected);
}

}  // namespace
}  // namespace keelbar
