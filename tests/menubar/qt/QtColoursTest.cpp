/*
 * Resolves semantic colours against a light and a dark palette built by hand, and against one with
 * blue text, to check which results follow the palette and which stay fixed.
 */
#include "menubar/qt/QtColours.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

QPalette paletteOf(QColor window, QColor text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

const QPalette light = paletteOf(QColor(239, 239, 239), Qt::black);
const QPalette dark = paletteOf(QColor(40, 40, 40), Qt::white);

TEST(QtColours, TheFaintBadgeIsTheTextColourAtATenthOfTheLabelsOpacity) {
    // The label itself has an opacity of 0.85, so a tenth of it is 0.85 × 0.1 = 0.085.
    QColor faintLight(0, 0, 0);
    faintLight.setAlphaF(0.085f);
    QColor faintDark(255, 255, 255);
    faintDark.setAlphaF(0.085f);
    EXPECT_EQ(QtColours::resolve({SemanticColour::label, 0.1}, light), faintLight);
    EXPECT_EQ(QtColours::resolve({SemanticColour::label, 0.1}, dark), faintDark);
}

TEST(QtColours, EveryColourButWhiteDiffersBetweenLightAndDark) {
    for (const auto colour : {SemanticColour::systemGreen, SemanticColour::systemOrange,
                              SemanticColour::label, SemanticColour::secondaryLabel}) {
        EXPECT_NE(QtColours::resolve({colour}, light), QtColours::resolve({colour}, dark));
    }
    EXPECT_EQ(QtColours::resolve({SemanticColour::white}, dark), QColor(Qt::white));
}

TEST(QtColours, TheLabelsFollowThePalettesOwnTextColour) {
    const QPalette blue = paletteOf(QColor(239, 239, 239), QColor(0, 0, 128));
    const QColor label = QtColours::resolve({SemanticColour::label}, blue);
    // rgb() leaves the alpha out, so the colour is compared exactly and the opacity separately,
    // with a tolerance for its rounding when stored.
    EXPECT_EQ(label.rgb(), QColor(0, 0, 128).rgb());
    EXPECT_NEAR(label.alphaF(), 0.85, 0.001);
}

}  // namespace
}  // namespace keelbar
