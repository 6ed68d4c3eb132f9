/*
 * These tests check that a scrolling list keeps row widgets only for the rows in view, however
 * many services it holds. Each test fills the manager with fake services, builds a list limited to
 * 552 pixels, then scrolls it or changes services behind its back and calls refresh(). The
 * rowUpdates() count shows which rows were touched, and contentHeight() shows that rows without
 * widgets still take up space. Time comes from the fake clock, so durations move only when a test
 * advances it.
 */
#include "menubar/qt/VPNRowList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "tests/support/FakePlatform.h"

namespace keelbar {
namespace {

const Untranslated english;

using testing::FakePlatform;

class RowListFixture : public ::testing::Test {
  protected:
    RowListFixture() : manager(platform.services()) {}

    // `count` disconnected configurations named "VPN 1" onwards.
    std::vector<std::shared_ptr<VPNService>> many(std::size_t count) {
        // The returned vector shares its service objects with the manager, so a test's later
        // changes reach both.
        manager.services = platform.disconnectedServices(count);
        return manager.services;
    }
    void connect(VPNService& service) {
        service.status = VPNStatus::connected;
        service.connectedSince = platform.clock.now() - Seconds(5);
    }

    // Must stay ahead of manager, which is built from platform.services(); members are constructed
    // in declaration order.
    FakePlatform platform;
    VPNManager manager;
};

TEST_F(RowListFixture, MakesRowWidgetsOnlyForTheRowsOnScreenAtAnyLength) {
    for (const std::size_t count : {30u, 1000u, 10000u}) {
        VPNRowList list(many(count), manager, english, 552);
        // 552 pixels show twelve rows of 46.
        EXPECT_EQ(list.rows().size(), 12u) << count;
        EXPECT_EQ(list.rowUpdates(), 12) << count;
        EXPECT_EQ(list.contentHeight(), static_cast<int>(count) * 46) << count;
        EXPECT_EQ(list.viewport()->children().size(), 12) << count;
    }
}

TEST_F(RowListFixture, ScrollingReusesTheRowWidgetsForTheRowsComingIntoView) {
    const auto services = many(10000);
    VPNRowList list(services, manager, english, 552);
    list.resize(list.sizeHint());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.scrollToRow(9999);
    const auto rows = list.rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back()->service(), services.back());
    EXPECT_EQ(rows.back()->title().text(), "VPN 10000");
    EXPECT_EQ(rows.back()->geometry().bottom() + 1, list.viewport()->height());
    // At 552 pixels a scroll offset that is not a multiple of 46 cuts a row at both edges, which
    // makes thirteen.
    EXPECT_LE(list.viewport()->children().size(), 13);
    // Halfway, a row cut by the top edge still has its widget.
    list.verticalScrollBar()->setValue(46 * 5000 + 20);
    EXPECT_EQ(list.rows().front()->service(), services[5000]);
    EXPECT_EQ(list.rows().front()->geometry().top(), -20);
}

TEST_F(RowListFixture, ARefreshTouchesOnlyTheRowsOnScreenWhoseLookChanged) {
    const auto services = many(100);
    connect(*services[0]);
    connect(*services[99]);
    VPNRowList list(services, manager, english, 552);
    const int built = list.rowUpdates();
    list.refresh();
    EXPECT_EQ(list.rowUpdates(), built) << "nothing changed";
    platform.clock.advance(1);
    list.refresh();
    // The first row's time advanced; the last one's did too, but it is not on screen.
    EXPECT_EQ(list.rowUpdates(), built + 1);
    EXPECT_EQ(list.rows().front()->subtitle().text(), "Connected \u00B7 0:06");
}

TEST_F(RowListFixture, ARowGrowingOffScreenMovesTheOnesBelowIt) {
    const auto services = many(100);
    VPNRowList list(services, manager, english, 552);
    const int built = list.rowUpdates();
    services[50]->status = VPNStatus::connected;
    services[50]->address = "10.8.0.2";
    list.refresh();
    // The address line takes row 50 from 46 to 60 pixels, hence the extra 14, though it has no
    // widget.
    EXPECT_EQ(list.contentHeight(), 100 * 46 + 14);
    EXPECT_EQ(list.rowUpdates(), built);
    // Row 51 now starts at 50 * 46 + 60 = 2360; an offset still based on 51 * 46 = 2346 would
    // leave row 50 in front.
    list.scrollToRow(51);
    EXPECT_EQ(list.rows().front()->service(), services[51]);
}

TEST_F(RowListFixture, AShortListIsAsTallAsItsRowsAndAReleasedOneHasNone) {
    VPNRowList list(many(3), manager, english, 552);
    EXPECT_EQ(list.sizeHint(), QSize(290, 3 * 46));
    list.release();
    EXPECT_TRUE(list.rows().empty());
    // A refresh after release() must not bring the widgets back.
    list.refresh();
    EXPECT_TRUE(list.rows().empty());
}

}  // namespace
}  // namespace keelbar
