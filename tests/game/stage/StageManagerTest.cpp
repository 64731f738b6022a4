// The stage's ground as the actors ask for it: nothing while not ready, the plane or the
// height grid inside the field, 0 with the default normal outside it and on cells of
// area kind 14, heights held to [0, 30000].
#include "game/stage/StageManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Creating a CStageManager is enough to make it the stage GetActionStage() answers for, and
// destroying it takes it away again. The test walks through no stage, a stage not yet ready, a
// ready one and a destroyed one, with the same query each time.
TEST(StageManager, GroundHeightIsZeroUntilTheStageIsReady) {
    Vector4 normal = {9.0f, 9.0f, 9.0f, 9.0f};
    // Start values that no answer would give, so the checks below prove both outputs are written
    // even when there is no stage: the normal becomes straight up and the kind becomes -1.
    std::int32_t kind = 5;
    EXPECT_EQ(GetActionStage().GetGroundHeight({10.0f, 0.0f, 10.0f, 1.0f}, &normal, &kind), 0.0f); // no stage at all
    EXPECT_EQ(normal.y, 1.0f);
    EXPECT_EQ(kind, -1);
    auto stage = std::make_unique<CStageManager>();
    stage->SetPlane(120.0f);
    // The plane is already set to 120 here, so the 0 comes from the ready flag alone. Null outputs
    // are accepted.
    EXPECT_EQ(GetActionStage().GetGroundHeight({10.0f, 0.0f, 10.0f, 1.0f}, nullptr, nullptr), 0.0f);
    stage->SetReady(true);
    EXPECT_EQ(GetActionStage().GetGroundHeight({10.0f, 0.0f, 10.0f, 1.0f}, nullptr, nullptr), 120.0f);
    stage.reset();
    EXPECT_EQ(GetActionStage().GetGroundHeight({10.0f, 0.0f, 10.0f, 1.0f}, nullptr, nullptr), 0.0f);
}

TEST(StageManager, OutsideTheFieldAndOnKind14CellsTheGroundIsZero) {
    auto stage = std::make_unique<CStageManager>();
    stage->SetReady(true);
    stage->SetPlane(120.0f);
    stage->SetAreaCellKind(2, 3, CStageManager::kAreaKindOutside);
    // The field is half open: 0 and 63999 are inside, 64000 is outside. NaN must count as outside
    // too. The points at x 600 and x 499 share z 800, so only their cell column decides between 0
    // and the plane's 120.
    const struct {
        Vector4 at;
        float height;
    } kCases[] = {
        {{-1.0f, 0.0f, 10.0f, 1.0f}, 0.0f},    {{10.0f, 0.0f, 64000.0f, 1.0f}, 0.0f},
        {{NAN, 0.0f, 10.0f, 1.0f}, 0.0f},      {{600.0f, 0.0f, 800.0f, 1.0f}, 0.0f}, // cell (2, 3)
        {{499.0f, 0.0f, 800.0f, 1.0f}, 120.0f}, {{63999.0f, 0.0f, 0.0f, 1.0f}, 120.0f},
    };
    for (const auto& c : kCases) EXPECT_EQ(GetActionStage().GetGroundHeight(c.at, nullptr, nullptr), c.height) << c.at.x << " " << c.at.z;
    EXPECT_TRUE(stage->IsAreaKind14({600.0f, 0.0f, 800.0f, 1.0f}));
    // A point outside the field counts as kind 14 as well, though no cell there was given that
    // kind.
    EXPECT_TRUE(stage->IsAreaKind14({-5.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(stage->IsAreaKind14({5.0f, 0.0f, 0.0f, 1.0f}));
    stage->SetPlane(40000.0f);
    EXPECT_EQ(GetActionStage().GetGroundHeight({10.0f, 0.0f, 10.0f, 1.0f}, nullptr, nullptr), 30000.0f);
    stage->SetPlane(-10.0f);
    EXPECT_EQ(GetActionStage().GetGroundHeight({10.0f, 0.0f, 10.0f, 1.0f}, nullptr, nullptr), 0.0f);
}

TEST(StageManager, AHeightGridIsInterpolatedWithItsSlopeAsNormal) {
    auto stage = std::make_unique<CStageManager>();
    stage->SetReady(true);
    // Rising by 100 per 100 along x: a 45 degree slope.
    const float heights[] = {0.0f, 100.0f, 200.0f, 0.0f, 100.0f, 200.0f};
    // Six heights fit 1 by 6, yet a grid one column wide is refused, as is a cell size of 0.
    EXPECT_FALSE(stage->SetHeightGrid(heights, 1, 6, 100.0f));
    EXPECT_FALSE(stage->SetHeightGrid(heights, 3, 2, 0.0f));
    ASSERT_TRUE(stage->SetHeightGrid(heights, 3, 2, 100.0f));
    Vector4 normal;
    // x 150 lies halfway between the columns of height 100 and 200, which gives 150; the two rows
    // are equal, so z adds nothing. The normal leans against the rise: (-1, 1, 0) scaled to length
    // 1.
    EXPECT_FLOAT_EQ(GetActionStage().GetGroundHeight({150.0f, 0.0f, 50.0f, 1.0f}, &normal, nullptr), 150.0f);
    EXPECT_NEAR(normal.x, -0.70710677f, 1e-6f);
    EXPECT_NEAR(normal.y, 0.70710677f, 1e-6f);
    EXPECT_EQ(GetActionStage().GetGroundHeight({5000.0f, 0.0f, 5000.0f, 1.0f}, nullptr, nullptr), 200.0f); // past the grid: its edge
    stage->SetStageModelCount(3);
    stage->SetStageModelShown(1, 1);
    // A negative value means not shown, and index 3 is already past a count of 3.
    stage->SetStageModelShown(2, -1);
    EXPECT_TRUE(stage->IsStageModelShown(1));
    EXPECT_FALSE(stage->IsStageModelShown(2));
    EXPECT_FALSE(stage->IsStageModelShown(3));
}

} // namespace

TEST(StageManager, TheWorldMapEnvironmentKeepsTheModeItLeft) {
    auto owned = std::make_unique<CStageManager>();
    CStageManager& stage = *owned;
    EXPECT_EQ(stage.GetEnvironmentMode(0), 0u);
    stage.SetWorldMapEnvironment(0, true, true);
    // The repeated switch on must not save the current mode 5 as the one to return to, or the
    // switch off below would answer 5 instead of 0.
    stage.SetWorldMapEnvironment(0, true, true);
    EXPECT_EQ(stage.GetEnvironmentMode(0), 5u);
    EXPECT_TRUE(stage.IsEnvironmentFollowingMode(0));
    EXPECT_EQ(stage.GetEnvironmentMode(1), 0u) << "one view at a time";
    stage.SetWorldMapEnvironment(0, false, false);
    EXPECT_EQ(stage.GetEnvironmentMode(0), 0u) << "a second switch on did not overwrite the mode kept";
    stage.SetWorldMapEnvironment(2, true, true);
    EXPECT_EQ(stage.GetEnvironmentMode(2), 0u);
}
