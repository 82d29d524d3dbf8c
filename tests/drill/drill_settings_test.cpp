#include <gtest/gtest.h>

#include "drill/driver.hpp"

namespace keylark {
namespace {

TEST(ColorPairs, DerivedFromTheFourColorSettings) {
    DrillSettings settings;
    settings.normalForeground = 2;
    settings.normalBackground = 1;
    DrillColors colors = drillColors(settings);
    EXPECT_EQ(colors.normalColors, (ColorPair{2, 1}));
    EXPECT_EQ(colors.reverseColors, (ColorPair{1, 2}));
    EXPECT_EQ(colors.brightColors, (ColorPair{10, 1}));
    EXPECT_EQ(colors.blinkingReverseColors, (ColorPair{17, 2}));
    EXPECT_EQ(colors.blinkingBrightColors, (ColorPair{26, 1}));
}

// The fixed settings are known when the program is built, and so are their
// five pairs: white on black, black on white, bright white, and the two
// blinking ones.
constexpr DrillColors fixedColors = drillColors(drillSettings);
static_assert(fixedColors.normalColors == ColorPair{7, 0});
static_assert(fixedColors.reverseColors == ColorPair{0, 7});
static_assert(fixedColors.brightColors == ColorPair{15, 0});
static_assert(fixedColors.blinkingReverseColors == ColorPair{16, 7});
static_assert(fixedColors.blinkingBrightColors == ColorPair{31, 0});

}  // namespace
}  // namespace keylark
