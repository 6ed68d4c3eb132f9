/*
 * Opens a real popup menu beside invented icon rectangles and checks where its edges land. The
 * fixture puts a row list, wrapped in a widget action, and two commands into the menu; each test
 * then calls popupBeside, waits until the window is exposed and compares geometry. The cases cover
 * a top icon, a bottom icon whose menu grows while open, and a list too long for the room left.
 */
#include "menubar/qt/PopupMenu.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidgetAction>

#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

const Untranslated english;

using testing::FakePlatform;

class PopupFixture : public ::testing::Test {
  protected:
    PopupFixture() : manager(platform.services()) {}

    // A menu of `count` rows and two commands.
    VPNRowList& build(std::size_t count) {
        manager.services = platform.disconnectedServices(count);
        auto* list = new VPNRowList(manager.services, manager, english, screen().height());
        auto* action = new QWidgetAction(&menu);
        // The action takes ownership of the list and the menu owns the action, so the returned
        // reference is good for as long as the menu lives.
        action->setDefaultWidget(list);
        list->setMenuAction(action);
        menu.addAction(action);
        menu.setRows(list);
        menu.addSeparator();
        menu.addAction("About Keelbar");
        menu.addAction("Quit Keelbar");
        return *list;
    }
    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    FakePlatform platform;
    VPNManager manager;
    PopupMenu menu;
};

TEST_F(PopupFixture, OpensUnderAnIconOnATopPanel) {
    build(3);
    // QRect::right() is the last column inside the rectangle: on a screen ending at column 799 the
    // icon starts at 776 and, 24 wide, ends at 799 too.
    const QRect icon(screen().right() - 23, 0, 24, 24);
    menu.popupBeside(icon);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_EQ(menu.geometry().top(), icon.bottom() + 1);
    EXPECT_EQ(menu.geometry().right(), screen().right());
    menu.hide();
}

TEST_F(PopupFixture, OpensAboveAnIconOnABottomPanelAndGrowsUpwards) {
    VPNRowList& rows = build(3);
    const QRect icon(screen().right() - 23, screen().bottom() - 23, 24, 24);
    menu.popupBeside(icon);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_EQ(menu.geometry().bottom(), icon.top() - 1);
    const int height = menu.height();
    manager.services.front()->status = VPNStatus::connected;
    manager.services.front()->address = "10.8.0.2";
    rows.refresh();
    // The address makes the row 14 taller while the menu is open. The bottom edge must stay at the
    // icon, so the top moves up by the same 14.
    EXPECT_EQ(menu.height(), height + 14);
    EXPECT_EQ(menu.geometry().bottom(), icon.top() - 1);
    menu.hide();
}

TEST_F(PopupFixture, AMenuTallerThanTheRoomBesideTheIconScrollsWithinIt) {
    VPNRowList& rows = build(100);
    const QRect icon(screen().right() - 23, screen().bottom() - 23, 24, 24);
    menu.popupBeside(icon);
    // As asked of the window system: the offscreen one then keeps room for a frame it never
    // draws, at the screen's edge.
    EXPECT_EQ(menu.geometry().top(), screen().top());
    EXPECT_EQ(menu.geometry().bottom(), icon.top() - 1);
    EXPECT_LT(rows.viewportHeight(), rows.contentHeight());
    EXPECT_LT(menu.width(), 2 * VPNRowView::naturalWidth);
    menu.hide();
}

}  // namespace
}  // namespace keelbar
