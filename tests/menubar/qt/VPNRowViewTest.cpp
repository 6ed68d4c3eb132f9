/*
 * These tests build single rows over a fake platform and check what they show, where their parts
 * sit and which request a click causes. Requests are read back from the fakes: a start adds the
 * service's id to starter.started, and a stop is counted through tool.callsOf("stop"). A row reads
 * its service when it is constructed, and later changes to the service are followed by refresh(),
 * while resizing or a new palette takes effect without it. Clicks that depend on which child lies
 * under the pointer go through the window handle, which needs the row to be shown first. Several
 * tests also save a picture of the row.
 */
#include "menubar/qt/VPNRowView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <QWidgetAction>

#include "menubar/qt/QtColours.h"
#include "menubar/qt/VPNRowList.h"
#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

const Untranslated english;

using testing::FakePlatform;

// These are the badge and glyph colours expected under the light palette; the dark palette has its
// own green, checked further down.
const QColor green = QColor(52, 199, 89);
const QColor orange = QColor(255, 149, 0);
const QColor white = QColor(255, 255, 255);

QColor faintLight() {
    // The alpha is set as a fraction because QColor keeps 16 bits a channel: an 8-bit alpha of 22
    // is about 0.0863 and would not compare equal to 0.085.
    QColor c(0, 0, 0);
    c.setAlphaF(0.085f);
    return c;
}
QColor secondaryLight() {
    QColor c(0, 0, 0);
    c.setAlphaF(0.5f);
    return c;
}

QPalette lightPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(239, 239, 239));
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

// The pointer moving over `widget` at `position`, delivered as the window system would.
void movePointer(QWidget& widget, QPoint position) {
    QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(widget.mapToGlobal(position)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void saveImage(QWidget& widget, const QString& name) {
    // The folder is created on demand, and an existing one is fine. Neither this result nor that
    // of save() is checked, so a picture that cannot be written does not fail a test.
    QDir().mkpath(QStringLiteral(KEELBAR_TEST_OUTPUT_DIR));
    // grab() renders the widget even when it has never been shown, so callers need no window for a
    // picture.
    widget.grab().save(QStringLiteral(KEELBAR_TEST_OUTPUT_DIR "/") + name + ".png");
}

class RowFixture : public ::testing::Test {
  protected:
    // The palette belongs to the whole application, so it is set before any row exists; each test
    // then starts from the light colours whatever the platform's default or an earlier test left.
    RowFixture() : manager(platform.services()) { QApplication::setPalette(lightPalette()); }

    // Registers the service with the manager as well as returning it. The start time is left
    // unset, so a test that expects a duration in the subtitle has to set connectedSince itself.
    std::shared_ptr<VPNService> add(const std::string& id, const std::string& name,
                                    VPNStatus status, bool waiting = false,
                                    std::optional<std::string> address = std::nullopt) {
        auto service = std::make_shared<VPNService>(platform.services(), id, name);
        service->status = status;
        service->isWaiting = waiting;
        service->address = std::move(address);
        manager.services.push_back(service);
        return service;
    }

    // Declared first because manager is constructed from its services and is destroyed before it.
    FakePlatform platform;
    VPNManager manager;
};

// One service state and the look expected for it. An address that is present but empty differs
// from none: it still gets its line and the taller row.
struct RowCase {
    const char* file;
    VPNStatus status;
    bool waiting;
    std::optional<std::string> address;
    const char* subtitle;
    int height;
    bool switchOn;
    bool switchEnabled;
    QColor badge;
    QColor glyph;
};

class RowStates : public RowFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowStates, ShowsTheServiceAndRendersIt) {
    const RowCase& c = GetParam();
    auto service =
        add("6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D", "Office", c.status, c.waiting, c.address);
    if (c.status == VPNStatus::connected) {
        // 75 seconds on the fake clock read as "1:15" in the subtitle.
        service->connectedSince = platform.clock.now() - Seconds(75);
    }
    // No refresh() follows, so the checks below also prove that construction alone fills in the
    // row.
    VPNRowView row(service, manager, english);
    EXPECT_EQ(row.title().text(), "Office");
    EXPECT_EQ(row.subtitle().text(), QString::fromUtf8(c.subtitle));
    // Visibility follows whether there is an address, not whether it has text, so the empty one
    // must leave the line unhidden.
    EXPECT_EQ(row.addressLine().isHidden(), !c.address.has_value());
    EXPECT_EQ(row.addressLine().text().toStdString(), c.address.value_or(""));
    EXPECT_EQ(row.height(), c.height);
    EXPECT_EQ(row.width(), 290);
    EXPECT_EQ(row.toggle().isChecked(), c.switchOn);
    EXPECT_EQ(row.toggle().isEnabled(), c.switchEnabled);
    EXPECT_EQ(row.badge().backgroundColour(), c.badge);
    EXPECT_EQ(row.glyph().tint(), c.glyph);
    EXPECT_EQ(row.title().font().pixelSize(), 13);
    EXPECT_EQ(row.title().font().weight(), QFont::DemiBold);
    EXPECT_EQ(row.subtitle().font().pixelSize(), 11);
    // The badge is centred vertically: its top is (46 - 28) / 2 = 9 in a short row and (60 - 28) /
    // 2 = 16 in a tall one.
    EXPECT_EQ(row.badge().geometry(), QRect(14, (c.height - 28) / 2, 28, 28));
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge that
    // lies 14 from the row's end.
    EXPECT_EQ(row.toggle().geometry().right() + 1, 290 - 14);
    saveImage(row, QString::fromUtf8(c.file));
}

// Waiting overrides the subtitle, turns the switch on and makes the badge orange, but does not
// enable the switch: that depends on the status alone, and disconnecting and invalid keep it
// disabled. Without waiting, the switch is on only for connected and connecting.
INSTANTIATE_TEST_SUITE_P(
    EveryState, RowStates,
    ::testing::Values(RowCase{"row-connected", VPNStatus::connected, false, "10.8.0.2",
                              "Connected \u00B7 1:15", 60, true, true, green, white},
                      RowCase{"row-connected-no-address", VPNStatus::connected, false, std::nullopt,
                              "Connected \u00B7 1:15", 46, true, true, green, white},
                      RowCase{"row-connecting", VPNStatus::connecting, false, std::nullopt,
                              "Connecting\u2026", 46, true, true, orange, white},
                      RowCase{"row-disconnecting", VPNStatus::disconnecting, false, std::nullopt,
                              "Disconnecting\u2026", 46, false, false, orange, white},
                      RowCase{"row-disconnecting-waiting", VPNStatus::disconnecting, true,
                              std::nullopt, "Switching\u2026", 46, true, false, orange, white},
                      RowCase{"row-disconnected", VPNStatus::disconnected, false, std::nullopt,
                              "Not connected", 46, false, true, faintLight(), secondaryLight()},
                      RowCase{"row-waiting", VPNStatus::disconnected, true, std::nullopt,
                              "Switching\u2026", 46, true, true, orange, white},
                      RowCase{"row-invalid", VPNStatus::invalid, false, std::nullopt, "Unavailable",
                              46, false, false, faintLight(), secondaryLight()},
                      RowCase{"row-invalid-waiting", VPNStatus::invalid, true, std::nullopt,
                              "Switching\u2026", 46, true, false, orange, white},
                      RowCase{"row-empty-address", VPNStatus::connected, false, "",
                              "Connected \u00B7 1:15", 60, true, true, green, white}));

TEST_F(RowFixture, GainingAndLosingTheAddressResizesTheRowKeepingItsWidth) {
    auto service = add("A", "Office", VPNStatus::connected);
    VPNRowView row(service, manager, english);
    // A width other than the default 290 shows whether refresh() changes the height alone or falls
    // back to the default size.
    row.resize(340, row.height());
    service->address = "10.0.0.9";
    row.refresh();
    EXPECT_EQ(row.size(), QSize(340, 60));
    EXPECT_FALSE(row.addressLine().isHidden());
    service->address.reset();
    row.refresh();
    EXPECT_EQ(row.size(), QSize(340, 46));
    // The switch must stay against the right edge of the widened row after both height changes.
    EXPECT_EQ(row.toggle().geometry().right() + 1, 340 - 14);
}

TEST_F(RowFixture, PlacesItsPartsBesideEachOtherAndCentresThemVertically) {
    auto service = add("A", "Office", VPNStatus::connected, false, "10.8.0.2");
    VPNRowView row(service, manager, english);
    row.resize(400, row.height());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    const QRect stack = row.stack().geometry();
    EXPECT_EQ(stack.left(), 14 + 28 + 10);
    EXPECT_EQ(row.toggle().geometry().left() - (stack.right() + 1), 8);
    EXPECT_EQ(row.toggle().geometry().right() + 1, 400 - 14);
    EXPECT_EQ(row.badge().geometry().center().y(), row.toggle().geometry().center().y());
    // The glyph's geometry is relative to its parent, so it is compared with a 28 by 28 square at
    // the origin. Both centres go through QRect::center() and round the same way.
    EXPECT_EQ(row.glyph().geometry().center(), QRect(0, 0, 28, 28).center());
    // The three lines stand together, one pixel apart, in the middle of the row.
    const QRect title = row.title().geometry();
    const QRect address = row.addressLine().geometry();
    // bottom() is the title's last pixel row, so bottom() + 1 is the gap and the subtitle starts
    // at bottom() + 2.
    EXPECT_EQ(row.subtitle().geometry().top(), title.bottom() + 2);
    // The labels' positions are relative to the stack, so its top is added to get row coordinates.
    // The row is 60 high, which puts the middle at 30; the tolerance absorbs rounding to whole
    // pixels.
    EXPECT_NEAR(stack.top() + (title.top() + address.bottom()) / 2.0, 30, 1.0);
}

TEST_F(RowFixture, ALongNameIsShortenedBeforeTheSwitchAndGivenWholeInTheTooltip) {
    const std::string name = "Head Office Amsterdam Datacentre Failover Tunnel Number Two";
    auto service = add("A", name, VPNStatus::disconnected);
    VPNRowView row(service, manager, english);
    const QString shown = row.title().text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // The shortened text, ellipsis included, has to fit the stack; ending in an ellipsis alone
    // would not prove that.
    EXPECT_LE(row.title().fontMetrics().horizontalAdvance(shown), row.stack().width());
    EXPECT_LT(row.stack().geometry().right(), row.toggle().geometry().left() - 8 + 1);
    EXPECT_EQ(row.toolTip().toStdString(), name);
    saveImage(row, "row-long-name");
    // Wider, the row shows more of the name; a short name is shown whole.
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // The resize alone must work out the title again, as no refresh() is called before the check.
    row.resize(700, row.height());
    EXPECT_EQ(row.title().text().toStdString(), name);
    service->name = "Office";
    row.refresh();
    EXPECT_EQ(row.title().text(), "Office");
}

// The service is connected in each case, so a click that counts shows up as one stop, and nothing
// may be started. A release without a press must do nothing.
TEST_F(RowFixture, OnlyALeftClickBegunOnTheRowSwitchesIt) {
    struct Case {
        const char* what;
        Qt::MouseButton pressed;
        Qt::MouseButton released;
        bool onAddress;
        bool switches;
    };
    for (const Case& c :
         {Case{"left click", Qt::LeftButton, Qt::LeftButton, false, true},
          Case{"release alone, as after the opening click", Qt::NoButton, Qt::LeftButton, false,
               false},
          Case{"right click", Qt::RightButton, Qt::RightButton, false, false},
          Case{"middle click", Qt::MiddleButton, Qt::MiddleButton, false, false},
          Case{"selection on the address", Qt::LeftButton, Qt::LeftButton, true, false}}) {
        // The fakes accumulate calls, so each case gets its own platform and manager to count from
        // zero.
        FakePlatform fresh;
        VPNManager local(fresh.services());
        auto service = std::make_shared<VPNService>(fresh.services(), "A", "Office");
        service->status = VPNStatus::connected;
        service->address = "10.8.0.2";
        local.services.push_back(service);
        VPNRowView row(service, local, english);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        // The labels are nested inside the row, so a point just inside each one is mapped to the
        // row's coordinates, which are also the window's.
        const QPoint onTitle = row.title().mapTo(&row, QPoint(2, 2));
        const QPoint onAddress = row.addressLine().mapTo(&row, QPoint(2, 2));
        const QPoint at = c.onAddress ? onAddress : onTitle;
        // Sent to the window rather than to the row, so that Qt finds the child under the point;
        // sent straight to the row, a press would bypass the address line.
        if (c.pressed != Qt::NoButton) QTest::mousePress(row.windowHandle(), c.pressed, {}, at);
        // A selection drags across the address and past it.
        const QPoint end = c.onAddress ? row.toggle().geometry().center() : at;
        // Qt gives the release to the widget that took the press, so a drag begun on the address
        // and ended over the switch must not flip the switch or click the row.
        QTest::mouseRelease(row.windowHandle(), c.released, {}, end);
        EXPECT_EQ(fresh.tool.callsOf("stop").size(), c.switches ? 1u : 0u) << c.what;
        EXPECT_TRUE(fresh.starter.started.empty()) << c.what;
    }
}

TEST_F(RowFixture, FlippingTheSwitchAsksForItsNewState) {
    auto service = add("A", "Office", VPNStatus::disconnected);
    VPNRowView row(service, manager, english);
    QTest::mouseClick(&row.toggle(), Qt::LeftButton);
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{"A"});
    // Reads the service's state after the start request back into the switch, which must stay on
    // so that the next click turns it off.
    row.refresh();
    EXPECT_TRUE(row.toggle().isChecked());
    QTest::mouseClick(&row.toggle(), Qt::LeftButton);
    EXPECT_EQ(platform.tool.callsOf("stop").size(), 1u);
    EXPECT_EQ(service->status, VPNStatus::disconnecting);
}

// The request depends on status and waiting together: a waiting service counts as active even when
// invalid, so the click stops it, while a disconnecting one does not and is started again. The row
// asks even in states where its switch is disabled.
TEST_F(RowFixture, AClickOnTheRowAsksForTheOppositeOfIsActiveInEveryState) {
    struct Case {
        VPNStatus status;
        bool waiting;
        bool asksOn;
    };
    for (const Case c :
         {Case{VPNStatus::disconnecting, false, true}, Case{VPNStatus::invalid, false, true},
          Case{VPNStatus::disconnected, false, true}, Case{VPNStatus::connected, false, false},
          Case{VPNStatus::connecting, false, false}, Case{VPNStatus::invalid, true, false}}) {
        FakePlatform fresh;
        VPNManager local(fresh.services());
        auto service = std::make_shared<VPNService>(fresh.services(), "A", "Office");
        service->status = c.status;
        service->isWaiting = c.waiting;
        local.services.push_back(service);
        VPNRowView row(service, local, english);
        // Delivered straight to the row, so it need not be shown and no child can take the click.
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(150, 10));
        EXPECT_EQ(fresh.starter.started.size(), c.asksOn ? 1u : 0u) << toolWord(c.status);
        EXPECT_EQ(fresh.tool.callsOf("stop").size(), c.asksOn ? 0u : 1u) << toolWord(c.status);
    }
}

TEST_F(RowFixture, AClickOnADisabledSwitchReachesTheRow) {
    auto service = add("A", "Office", VPNStatus::disconnecting);
    VPNRowView row(service, manager, english);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // Guards the premise: an enabled switch would handle the click itself and the test would prove
    // nothing about the row.
    ASSERT_FALSE(row.toggle().isEnabled());
    // Through the window, as a real click, so that the widget under the pointer is found.
    QTest::mouseClick(row.windowHandle(), Qt::LeftButton, {}, row.toggle().geometry().center());
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{"A"});
}

TEST_F(RowFixture, AClickOnTheBadgeReachesTheRow) {
    auto service = add("A", "Office", VPNStatus::connected);
    VPNRowView row(service, manager, english);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // The badge and its glyph cover this point, so neither may keep the click from the row.
    QTest::mouseClick(row.windowHandle(), Qt::LeftButton, {}, row.badge().geometry().center());
    EXPECT_EQ(platform.tool.callsOf("stop").size(), 1u);
    // Now disconnecting, so a click on the title asks to switch it on again.
    QTest::mouseClick(row.windowHandle(), Qt::LeftButton, {},
                      row.title().mapTo(&row, QPoint(2, 2)));
    EXPECT_EQ(platform.starter.started, std::vector<std::string>{"A"});
}

TEST_F(RowFixture, APaletteChangeRecoloursTheBadgeAtOnce) {
    auto service = add("A", "Office", VPNStatus::disconnected);
    VPNRowView row(service, manager, english);
    const QColor light = row.badge().backgroundColour();
    // The badge is read again with no refresh() in between, so the row itself must react to the
    // palette change.
    row.setPalette(darkPalette());
    QColor faintDark(255, 255, 255);
    faintDark.setAlphaF(0.085f);
    // Makes sure the colour really changed; black and white at the same faint alpha are easy to
    // mix up.
    EXPECT_NE(row.badge().backgroundColour(), light);
    EXPECT_EQ(row.badge().backgroundColour(), faintDark);
    saveImage(row, "row-disconnected-dark");
    auto connected = add("B", "Home Lab", VPNStatus::connected, false, "10.8.0.3");
    VPNRowView darkConnected(connected, manager, english);
    darkConnected.setPalette(darkPalette());
    EXPECT_EQ(darkConnected.badge().backgroundColour(), QColor(48, 209, 88));
    saveImage(darkConnected, "row-connected-dark");
}

TEST_F(RowFixture, ARenameShowsInTheTitleButNotInTheSwitchsLabel) {
    auto service = add("A", "Office", VPNStatus::disconnected);
    VPNRowView row(service, manager, english);
    service->name = "Head Office";
    row.refresh();
    EXPECT_EQ(row.title().text(), "Head Office");
    // The switch keeps the name the service had when the row was built, even after refresh() has
    // updated the title.
    EXPECT_EQ(row.toggle().accessibleName(), "Office");
}

TEST_F(RowFixture, DrawsItsHighlightOnlyWhileThePointerIsOverItInTheMenu) {
    auto service = add("A", "Office", VPNStatus::disconnected);
    auto other = add("B", "Home Lab", VPNStatus::disconnected);
    QMenu menu;
    auto* list = new VPNRowList({service, other}, manager, english, 600);
    auto* action = new QWidgetAction(&menu);
    // The action takes ownership of the list, so the test does not delete it.
    action->setDefaultWidget(list);
    list->setMenuAction(action);
    menu.addAction(action);
    QAction* command = menu.addAction("Other");
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Adding the action puts the list inside the menu; the highlight checks below rely on that, so
    // the test stops here if it fails.
    ASSERT_EQ(list->parentWidget(), &menu);
    // Another item starts out active, so the later check on activeAction() can only pass if the
    // pointer's move changed it.
    menu.setActiveAction(command);
    VPNRowView* row = list->rows().front();
    EXPECT_FALSE(row->isHighlighted());
    // Taken before the pointer arrives, to be compared pixel by pixel with the highlighted
    // picture.
    const QImage plain = row->grab().toImage();
    movePointer(*row, QPoint(150, 23));
    EXPECT_TRUE(row->isHighlighted());
    EXPECT_FALSE(list->rows()[1]->isHighlighted());
    // The command's highlight goes: the rows' item is the menu's active one now.
    EXPECT_EQ(menu.activeAction(), action);
    const QImage lit = row->grab().toImage();
    // Inside the inset the background darkens; outside it (the outer 5 points) it does not.
    EXPECT_NE(lit.pixelColor(150, 3), plain.pixelColor(150, 3));
    // x = 2 lies in the side margin. The pixel above, only 3 from the top, is already lit, so the
    // inset applies at the sides and not to the same depth at the top.
    EXPECT_EQ(lit.pixelColor(2, 23), plain.pixelColor(2, 23));
    saveImage(*row, "row-highlighted");
    movePointer(*list->rows()[1], QPoint(150, 23));
    EXPECT_FALSE(row->isHighlighted());
    EXPECT_TRUE(list->rows()[1]->isHighlighted());
    menu.hide();
    // A row built outside a list and menu has to start without a highlight.
    VPNRowView loose(service, manager, english);
    EXPECT_FALSE(loose.isHighlighted());
}

}  // namespace
}  // namespace keelbar
