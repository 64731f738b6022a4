// The render unit's small routines: the nested frame-step hold, parameter row counts and
// the shadow coordinators' placement kinds.
#include "game/render/RenderMath.h"
#include "source/system/FrameStep.h"

#include <gtest/gtest.h>

namespace {

class FrameStepHolds : public ::testing::Test {
protected:
    void SetUp() override { SetFrameStep(1); }
    void TearDown() override { SetFrameStep(1); }
};

TEST_F(FrameStepHolds, NestedHoldsRestoreTheStepTheFirstOneSaved) {
    std::uint32_t word = 0;
    ASSERT_TRUE(PushFrameStep(&word, 2));
    ASSERT_TRUE(PushFrameStep(&word, 3));
    EXPECT_EQ(GetFrameStepHolds(word), 2u);
    PopFrameStep(&word, false);
    EXPECT_EQ(GetFrameStep(), 3u) << "the inner hold's step stays while the outer holds";
    PopFrameStep(&word, false);
    EXPECT_EQ(GetFrameStep(), 1u) << "the step saved by the first push";
    EXPECT_EQ(word, 0u);
    PopFrameStep(&word, false);
    EXPECT_EQ(GetFrameStep(), 1u) << "a pop without a hold does nothing";

    ASSERT_TRUE(PushFrameStep(&word, 2));
    ASSERT_TRUE(PushFrameStep(&word, 3));
    PopFrameStep(&word, true);
    EXPECT_EQ(GetFrameStep(), 1u) << "immediate: restored at once";
    EXPECT_EQ(word, 0u);
}

TEST_F(FrameStepHolds, ASixteenthHoldIsRefusedInsteadOfWrappingOverTheSavedStep) {
    std::uint32_t word = 0;
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(PushFrameStep(&word, 2)) << i;
    EXPECT_FALSE(PushFrameStep(&word, 3));
    EXPECT_EQ(GetFrameStep(), 2u) << "the refused push changed nothing";
    EXPECT_EQ(GetFrameStepHolds(word), 15u);
    for (int i = 0; i < 15; ++i) PopFrameStep(&word, false);
    EXPECT_EQ(GetFrameStep(), 1u);
    EXPECT_FALSE(PushFrameStep(nullptr, 2));
}

TEST(RenderMath, RowCountsAndCoordinatorKindsByCode) {
    const std::uint32_t rows[19] = {1, 1, 0, 0, 0, 0, 2, 3, 4, 2, 3, 4, 0, 2, 3, 4, 2, 3, 4};
    for (std::uint32_t code = 0; code < 19; ++code) EXPECT_EQ(GetShaderParamRowCount(code), rows[code]) << code;
    EXPECT_EQ(GetShaderParamRowCount(99), 0u);
    const std::uint32_t kinds[][2] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& k : kinds) EXPECT_EQ(ToCoordinatorKind(k[0]), k[1]) << k[0];
}

} // namespace
