// The screens' shared arithmetic: layout on the virtual screen, interpolation and the
// limited sums of counted and displayed values, at their edges.
#include "game/ui/UiArithmetic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

namespace {

// The virtual screen is 1920 x 1080, so 960 wide content starts at (1920 - 960) / 2 = 480, and a
// 720-line layout grows by 1.5.
TEST(UiArithmetic, LayoutPlacesOnTheVirtualScreen) {
    EXPECT_EQ(Ui::CentreX(960.0f), 480.0f);
    EXPECT_EQ(Ui::CentreY(1080.0f), 0.0f);
    EXPECT_EQ(Ui::Scale720(100.0f), 150.0f);
    EXPECT_EQ(Ui::ScaleByHeight(360.0f, 720.0f), 540.0f);
    EXPECT_EQ(Ui::ScaleByWidth(640.0f, 1280.0f), 960.0f);
    EXPECT_EQ(Ui::RightAnchoredX(300.0f, 72.0f), 1548.0f);
    // Just the first argument is scaled: 1920 - 100 x 1.5 - 20 = 1750. Scaling the 20 as well
    // would give 1740.
    EXPECT_EQ(Ui::RightAnchoredXScaled(100.0f, 20.0f, 1280.0f), 1750.0f);
    EXPECT_EQ(Ui::RightAnchoredX720(100.0f, 20.0f), 1750.0f);
    EXPECT_EQ(Ui::BottomAnchoredY(80.0f, 20.0f), 980.0f);
    EXPECT_EQ(Ui::BottomAnchoredYScaled(72.0f, 0.0f, 720.0f), 972.0f);
    EXPECT_EQ(Ui::BottomAnchoredY720(100.0f, 30.0f), 900.0f);
    EXPECT_EQ(Ui::HalfDifference(10.0f, 4.0f), 3.0f);
    EXPECT_EQ(Ui::PlanarDistanceSquared(1.0f, 2.0f, 4.0f, 6.0f), 25.0f);
}

// Half way between 0 and 255 is 127.5, cut to 127 in both directions. With zero steps the result
// is the end value, which also avoids a division by zero.
TEST(UiArithmetic, InterpolationEndsAtBWithoutSteps) {
    EXPECT_EQ(Ui::InterpolateByte(0, 255, 1, 2), 127);
    EXPECT_EQ(Ui::InterpolateByte(255, 0, 1, 2), 127);
    EXPECT_EQ(Ui::InterpolateByte(-10, 10, 1, 4), -5);
    EXPECT_EQ(Ui::InterpolateByte(3, 9, 5, 0), 9);
    // The span here does not fit a signed 32-bit difference, so the unsigned version has to take
    // its direction into account.
    EXPECT_EQ(Ui::InterpolateUnsigned(0xFFFFFFFFu, 0, 1, 2), 0x7FFFFFFFu) << "no overflow";
    EXPECT_EQ(Ui::InterpolateUnsigned(0, 8, 9, 4), 8u) << "past the end is the end";
    EXPECT_EQ(Ui::InterpolateFloat(1.0f, 3.0f, 1.0f, 4.0f), 1.5f);
    EXPECT_EQ(Ui::InterpolateFloat(1.0f, 3.0f, 2.0f, 0.0f), 3.0f);
}

TEST(UiArithmetic, LimitedSumsStopAtTheirBounds) {
    // The rows are evaluated as the table is built. They include sums that would overflow 32 bits,
    // amounts of zero or below that leave a counter alone, and a negative subtraction, which gives
    // the floor (5 and -2 give 0, not 7). Prices are shown times ten, so 32767 needs more than 16
    // bits.
    struct Case {
        std::int32_t got, want;
    };
    const Case cases[] = {
        {Ui::AddUpTo(90, 20, 100), 100},
        {Ui::AddUpTo(INT32_MAX, 1, INT32_MAX), INT32_MAX},
        {Ui::AddWithin(5, -10, 0, 99), 0},
        {Ui::AddWithin(5, -3, 0, 99), 2},
        {Ui::AddWithin(95, 10, 0, 99), 99},
        {Ui::AddWithin(INT32_MIN + 1, -5, INT32_MIN, 0), INT32_MIN},
        {Ui::SubtractDownTo(5, 10, 0), 0},
        {Ui::SubtractDownTo(5, 2, 0), 3},
        {Ui::SubtractDownTo(5, -2, 0), 0},
        {Ui::WrapForward(11, 1, 12), 0},
        {Ui::WrapBack(0, 1, 12), 11},
        {Ui::WrapBack(3, 1, 0), 3}, // an empty list keeps its cursor
        {Ui::PercentageByte(250), 100},
        {Ui::CounterAdd(9995, 10), 9999},
        {Ui::CounterAdd(40, 0), 40},
        {Ui::CounterAdd(40, -3), 40},
        {Ui::DisplaySum(9000, 2000), 9999},
        {Ui::DisplaySum(-50, 20), 0},
        {Ui::DisplayPrice(-5), 0},
        {Ui::DisplayPrice(1234), 12340},
        {Ui::DisplayPrice(32767), 327670},
        {Ui::ClampLevel(0), 1},
        {Ui::ClampLevel(-3), 1},
        {Ui::ClampLevel(120), 99},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
    // The floating-point form also stops at its floor: 1 - 2 = -1 becomes 0.25.
    EXPECT_EQ(Ui::SubtractDownTo(1.0f, 2.0f, 0.25f), 0.25f);
    EXPECT_EQ(Ui::SubtractDownTo(1.0f, 0.5f, 0.25f), 0.5f);
}

} // namespace
