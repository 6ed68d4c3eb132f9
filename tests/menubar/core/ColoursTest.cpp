/*
 * The colour arithmetic behind a legible shield is checked here, from sampled panel corners to the
 * ink. uniformBackground reduces the corners to one colour or to none, and idleShieldInk accepts
 * such an optional colour beside the preferred text colour. contrastRatio is tested first because
 * the ink test uses it to measure the result.
 */
#include "menubar/core/Colours.h"

#include <gtest/gtest.h>

namespace keelbar {
namespace {

using SemanticColours::contrastRatio;
using SemanticColours::idleShieldInk;
using SemanticColours::uniformBackground;

constexpr ColourValue black{0, 0, 0};
constexpr ColourValue white{255, 255, 255};

// The samples lie well apart, with channels up to 59 for dark and from 239 for light, so the exact
// threshold between them isn't pinned down.
TEST(SemanticColours, TellsDarkBackgroundsFromLightOnes) {
    EXPECT_TRUE(SemanticColours::isDarkBackground({30, 30, 30}));
    EXPECT_TRUE(SemanticColours::isDarkBackground({49, 54, 59}));
    EXPECT_FALSE(SemanticColours::isDarkBackground({239, 239, 239}));
    EXPECT_FALSE(SemanticColours::isDarkBackground({255, 255, 255}));
}

TEST(Contrast, RunsFromOneForEqualColoursToTwentyOneForBlackOnWhite) {
    EXPECT_DOUBLE_EQ(contrastRatio(white, white), 1.0);
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-9);
    EXPECT_DOUBLE_EQ(contrastRatio(black, white), contrastRatio(white, black));
    // Mid grey is about 4.5:1 against both ends; opacity is not looked at.
    EXPECT_NEAR(contrastRatio({118, 118, 118}, white), 4.54, 0.01);
    EXPECT_DOUBLE_EQ(contrastRatio({0, 0, 0, 0.2}, white), contrastRatio(black, white));
}

// A missing background means that the panel's colour is unknown. The expected ShieldInk holds the
// ink and then an optional outline, so {black, {}} is black without one.
struct InkCase {
    const char* what;
    std::optional<ColourValue> background;
    ColourValue preferred;
    ShieldInk ink;
};

class IdleShieldInks : public ::testing::TestWithParam<InkCase> {};

TEST_P(IdleShieldInks, StandOutFromThePanel) {
    const InkCase& c = GetParam();
    const ShieldInk ink = idleShieldInk(c.background, c.preferred);
    EXPECT_EQ(ink, c.ink) << c.what;
    // Contrast can be measured against a known panel only; for an unknown one the outline has to
    // do the work.
    if (c.background) {
        EXPECT_GE(contrastRatio(ink.ink, *c.background), SemanticColours::minimumContrast)
            << c.what;
    }
}

// The preferred colour stays when it stands out enough, otherwise black or white replaces it. Grey
// 100 on grey 128 reaches about 1.5:1; black reaches about 5.3:1 there and white about 3.9:1, so
// black is taken. With no known panel the text colour is kept and outlined in its opposite, so
// that one of the two shows on light and dark alike.
INSTANTIATE_TEST_SUITE_P(
    Panels, IdleShieldInks,
    ::testing::Values(InkCase{"dark text on a light panel keeps the text colour",
                              ColourValue{239, 239, 239},
                              black,
                              {black, {}}},
                      InkCase{"dark text on a dark panel turns white",
                              ColourValue{48, 48, 48},
                              black,
                              {white, {}}},
                      InkCase{"light text on a light panel turns black",
                              ColourValue{230, 230, 230},
                              white,
                              {black, {}}},
                      InkCase{"a grey text too close to a grey panel",
                              ColourValue{128, 128, 128},
                              ColourValue{100, 100, 100},
                              {black, {}}},
                      InkCase{"the text colour's own opacity is dropped",
                              ColourValue{239, 239, 239},
                              ColourValue{0, 0, 0, 0.85},
                              {black, {}}},
                      InkCase{"an unknown panel: the text colour outlined in white",
                              std::nullopt,
                              black,
                              {black, white}},
                      InkCase{"an unknown panel: light text outlined in black",
                              std::nullopt,
                              white,
                              {white, black}}));

// Small differences are tolerated: {50, 47, 48} is at most 2 away per channel and still counts as
// agreeing, while a corner at 200 makes the colour unknown.
TEST(UniformBackground, TakesTheCornersColourOnlyWhenAllAgree) {
    EXPECT_EQ(uniformBackground({{48, 48, 48}, {48, 48, 48}, {50, 47, 48}, {48, 48, 48}}),
              (ColourValue{48, 48, 48}));
    EXPECT_EQ(uniformBackground({{48, 48, 48}, {48, 48, 48}, {200, 200, 200}, {48, 48, 48}}),
              std::nullopt);
    // Without samples there is nothing to agree on, so the result is unknown and not a default
    // colour.
    EXPECT_EQ(uniformBackground({}), std::nullopt);
    // Transparent corners count as the colour they show.
    EXPECT_EQ(uniformBackground({{10, 20, 30, 0.0}}), (ColourValue{10, 20, 30}));
}

}  // namespace
}  // namespace keelbar
