/*
 * Checks that control characters and ill-formed bytes come out as visible characters in what the
 * tray shows. A table tries trayText by itself; a second test sends one awkward name and failure
 * reason through the row, the native menu, the status item, the notices and the unreachable entry,
 * and compares the finished texts. The second test catches a text built without the conversion,
 * which the table cannot.
 */
#include "menubar/core/TrayText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "menubar/core/ConnectionNotices.h"
#include "menubar/core/MenuLayout.h"
#include "menubar/core/NativeMenu.h"
#include "menubar/core/RowAppearance.h"
#include "menubar/core/StatusItemLook.h"
#include "tests/menubar/core/ServiceStates.h"

namespace keelbar {
namespace {

using testing::FakePlatform;
using testing::makeService;

const Untranslated english;

struct ShownCase {
    const char* what;
    std::string text;
    std::string shown;

    // GoogleTest prints a failing parameter through this, so the report shows the description
    // instead of raw control bytes.
    friend std::ostream& operator<<(std::ostream& os, const ShownCase& c) { return os << c.what; }
};

class TrayTexts : public ::testing::TestWithParam<ShownCase> {};

TEST_P(TrayTexts, ShowControlsAsPictures) {
    EXPECT_EQ(trayText(GetParam().text), GetParam().shown);
}

// A C0 control becomes the character at U+2400 plus its code, so tab, 0x09, gives U+2409; delete
// gives U+2421, and what has no picture gives U+FFFD. The length of 4 keeps the leading NUL, at
// which a string built from the bare literal would end. The C1 literal is split because "\x9b2"
// would read the 2 as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, TrayTexts,
    ::testing::Values(ShownCase{"plain text stays as it is, backslashes too",
                                "B\u00fcro \\t \"x\" \u00a0", "B\u00fcro \\t \"x\" \u00a0"},
                      ShownCase{"tab, line feed, carriage return", "a\tb\nc\r",
                                "a\u2409b\u240ac\u240d"},
                      ShownCase{"NUL, escape, bell and the last C0 control",
                                std::string("\0\x1b\x07\x1f", 4), "\u2400\u241b\u2407\u241f"},
                      ShownCase{"delete", "a\x7f", "a\u2421"},
                      ShownCase{"C1 controls have no pictures",
                                "\xc2\x80\xc2\x9b"
                                "2J",
                                "\ufffd\ufffd2J"},
                      ShownCase{"ill-formed UTF-8", "a\xff\xc2", "a\ufffd\ufffd"}));

// A name that would break the tray's lines, and a reason that would too, wherever the tray
// shows them: each text holds them with their controls as pictures, and only the tray's own
// line breaks.
TEST(TrayTextShown, EveryTextTheTrayBuildsFromANameShowsItsControls) {
    const std::string name = "Evil\tName\n\x1b[2J";
    const std::string shownName = "Evil\u2409Name\u240a\u241b[2J";
    FakePlatform platform;
    const auto service = makeService(platform, name, {VPNStatus::connected, false, "10.8.0.2\r"});
    // The reason begins in lower case on purpose: the row keeps "denied", while the notification
    // body is expected to begin with "Denied".
    service->failure = "denied\x07\r\nnow";
    const std::vector<std::shared_ptr<VPNService>> services{service};

    const RowAppearance row = rowAppearance(*service, english);
    NativeMenuIDs ids;
    const NativeMenu menu = nativeMenu(
        menuLayout(services, true, false, english, {}, DesktopHost::linuxDesktop), ids, english);
    const auto toggle = std::find_if(menu.items().begin(), menu.items().end(),
                                     [](const NativeMenuItem& item) { return item.checkable; });
    ASSERT_NE(toggle, menu.items().end());

    // Enough configurations for the native menu to group them by their first and last names.
    std::vector<std::shared_ptr<VPNService>> many;
    // Three times what one level holds forces groups. Adding i to a twelve-digit number keeps the
    // last part of each identifier at its full length, and starting the suffixes at 100 gives them
    // equal length too.
    for (std::size_t i = 0; i < 3 * NativeMenuLimits::itemsPerLevel; ++i) {
        many.push_back(std::make_shared<VPNService>(
            platform.services(), "00000000-0000-4000-8000-" + std::to_string(100000000000 + i),
            name + std::to_string(100 + i)));
    }
    NativeMenuIDs groupIDs;
    const NativeMenu grouped = nativeMenu(
        menuLayout(many, true, false, english, {}, DesktopHost::linuxDesktop), groupIDs, english);
    // An item with a parent other than 0 sits below another one, and the first such item is taken
    // as a group. Its label goes on after the first name, so only the leading bytes are compared
    // below.
    const auto group = std::find_if(grouped.items().begin(), grouped.items().end(),
                                    [](const NativeMenuItem& item) { return item.parent != 0; });
    ASSERT_NE(group, grouped.items().end());

    ConnectionNotices notices(english);
    // The first look only records the service as connected; the drop shows up as a difference in
    // the second one, which therefore has to use the same id.
    notices.observe({{{service->id(), name, VPNStatus::connected, std::nullopt}}, {}, {}}, true);
    const std::vector<Notice> dropped = notices.observe(
        {{{service->id(), name, VPNStatus::disconnected, service->failure}}, {}, {}}, true);
    // The table below reads dropped[0], so the test has to stop here if there is no notice.
    ASSERT_EQ(dropped.size(), 1u);

    const std::string reason = "gone\x1b]0;x\x07";
    const std::vector<MenuEntry> lost =
        menuLayout({}, true, false, english, {reason}, DesktopHost::linuxDesktop);

    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } texts[] = {
        {"row title", row.title, shownName},
        {"row address", row.address, "10.8.0.2\u240d"},
        {"row failure", row.failure, "denied\u2407\u240d\u240anow"},
        {"row tooltip", row.toolTip, shownName + "\n10.8.0.2\u240d\ndenied\u2407\u240d\u240anow"},
        {"native menu item", toggle->label, shownName + " \u2014 Connected"},
        {"native menu group", group->label.substr(0, shownName.size()), shownName},
        {"status item title", statusItemLook(services, true, english).title, shownName},
        {"status item tooltip", statusItemLook(services, true, english).toolTip,
         "VPN connected: " + shownName},
        {"unreachable tooltip", statusItemLook({}, true, english, reason).toolTip,
         "gone\u241b]0;x\u2407"},
        {"unreachable notice", lost.at(0).title, "Gone\u241b]0;x\u2407"},
        {"notification title", dropped[0].summary, shownName + " disconnected"},
        {"notification body", dropped[0].body, "Denied\u2407\u240d\u240anow"},
    };
    for (const auto& [what, text, shown] : texts) EXPECT_EQ(text, shown) << what;
}

}  // namespace
}  // namespace keelbar
