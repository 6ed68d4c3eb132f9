#include "menubar/qt/StatusItem.h"

#include <gtest/gtest.h>

#include <QTextDocument>

namespace keelbar {
namespace {

StatusItemLook idle() {
    StatusItemLook look;
    look.toolTip = "VPN not connected";
    return look;
}

StatusItemLook connected(const std::string& names) {
    StatusItemLook look;
    look.symbol = Symbol::lockShieldFill;
    look.paletteColour = SemanticColour::systemGreen;
    look.followsPanelColour = false;
    look.title = names;
    look.toolTip = "VPN connected: " + names;
    return look;
}

TEST(StatusItem, AppliesTheIconOnlyWhenItsLookChanged) {
    StatusItem item;
    item.apply(idle());
    // A QIcon's cache key changes when a new icon is set, so equal keys show that the old icon was
    // kept and not merely redrawn alike.
    const qint64 first = item.tray().icon().cacheKey();
    item.apply(idle());
    EXPECT_EQ(item.tray().icon().cacheKey(), first);
    item.apply(connected("Office"));
    const qint64 green = item.tray().icon().cacheKey();
    EXPECT_NE(green, first);
    // A new title or tooltip alone keeps the icon.
    item.apply(connected("Office, Lab"));
    EXPECT_EQ(item.tray().icon().cacheKey(), green);
    EXPECT_EQ(item.tray().toolTip(), "VPN connected: Office, Lab");
    EXPECT_EQ(item.title(), "Office, Lab");
}

// Names come from outside: one that looks like markup shows as its own characters.
TEST(StatusItem, ATooltipThatLooksLikeMarkupShowsItsCharacters) {
    StatusItem item;
    for (const std::string names : {"<b>Office</b>", "R&D <i>", "Lab &amp; Co"}) {
        item.apply(connected(names));
        // As a tooltip shows it: as rich text when it looks like some, else as it is.
        const QString toolTip = item.tray().toolTip();
        QTextDocument shown;
        shown.setHtml(toolTip);
        const QString text = Qt::mightBeRichText(toolTip) ? shown.toPlainText() : toolTip;
        EXPECT_EQ(text.toStdString(), "VPN connected: " + names);
    }
}

TEST(StatusItem, OutlinesTheIdleShieldWhileTheTraysBackgroundIsNotKnown) {
    StatusItem item;
    item.apply(idle());
    // Offscreen there is no tray to sample.
    EXPECT_FALSE(item.trayBackground().has_value());
    // Works on the rendered pixels, since the outline exists only in the picture.
    const QImage image = item.tray().icon().pixmap(64, 64).toImage();
    bool dark = false;
    bool light = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels on smoothed edges are partly transparent and have mixed tones; only nearly
            // opaque ones count.
            if (pixel.alpha() < 250) continue;
            // Lightness runs from 0 to 255, and the limits of 40 and 215 lie equally far from its
            // ends. Greys in between count as neither tone.
            dark = dark || pixel.lightness() < 40;
            light = light || pixel.lightness() > 215;
        }
    }
    EXPECT_TRUE(dark && light) << "one of the two tones stands out from any panel";
}

}  // namespace
}  // namespace keelbar
