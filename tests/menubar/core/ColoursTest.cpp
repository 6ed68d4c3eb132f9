#include "menubar/core/Colours.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

TEST(SemanticColours, TheFaintBadgeIsTheLabelColourAtATenthOfItsOpacity) {
    EXPECT_EQ(SemanticColours::resolve({SemanticColour::label, 0.1}, false),
              (ColourValue{0, 0, 0, 0.085}));
    EXPECT_EQ(SemanticColours::resolve({SemanticColour::label, 0.1}, true),
              (ColourValue{255, 255, 255, 0.085}));
}

TEST(SemanticColours, EveryColourButWhiteDiffersBetweenLightAndDark) {
    for (const auto colour : {SemanticColour::systemGreen, SemanticColour::systemOrange,
                              SemanticColour::label, SemanticColour::secondaryLabel}) {
        EXPECT_NE(SemanticColours::resolve({colour}, false),
                  SemanticColours::resolve({colour}, true));
    }
    EXPECT_EQ(SemanticColours::resolve({SemanticColour::white}, true),
              (ColourValue{255, 255, 255}));
}

TEST(SemanticColours, TellsDarkBackgroundsFromLightOnes) {
    EXPECT_TRUE(SemanticColours::isDarkBackground({30, 30, 30}));
    EXPECT_TRUE(SemanticColours::isDarkBackground({49, 54, 59}));
    EXPECT_FALSE(SemanticColours::isDarkBackground({239, 239, 239}));
    EXPECT_FALSE(SemanticColours::isDarkBackground({255, 255, 255}));
}

}  // namespace
}  // namespace keelbar
