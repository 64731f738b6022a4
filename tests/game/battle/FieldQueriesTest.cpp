#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldQueries.h"

#include "tools/fixtures/BattleSetupWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A stage: terrain at 10, model ground at 20, water at 35 where x < 1000, stage cell
// (3, 3) closed, every step between stage cells allowed but into cell (6, 2), and a
// gimmick 7 below every point.
class FieldQueryStage final : public IBattleServices {
public:
    float GetTerrainHeight(float, float) const override { return terrain; }
    float GetModelGroundHeight(const Vector4&) const override { return 20.0f; }
    bool GetWaterHeight(const Vector4& p, float* height) const override {
        if (p.x >= 1000.0f) return false;
        *height = 35.0f;
        return true;
    }
    std::uint32_t GetStageCellValue(const Vector4& p) const override {
        return p.x >= 750.0f && p.x < 1000.0f && p.z >= 750.0f && p.z < 1000.0f ? 30000u : 5u;
    }
    bool CanPassStageCells(std::uint32_t, std::uint32_t, std::uint32_t toX, std::uint32_t toZ) const override {
        return !(toX == 6 && toZ == 2);
    }
    std::uint32_t FindGimmickBelow(const Vector4&, std::uint8_t) const override { return 7; }
    float terrain = 10.0f;
};

} // namespace

TEST(FieldQueries, BoundsClampsAndAngles) {
    Vector4 p = {-5.0f, 70000.0f, 64000.0f, 1.0f};
    ClampToBattleField(&p);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 63999.0f);
    EXPECT_EQ(p.z, 63999.0f);
    EXPECT_EQ(p.w, 1.0f);
    Vector4 nan = {std::numeric_limits<float>::quiet_NaN(), 5.0f, 5.0f, 1.0f};
    ClampToBattleField(&nan);
    EXPECT_EQ(nan.x, 0.0f);
    EXPECT_FALSE(IsInsideBattleField({64000.0f, 0.0f, 5.0f, 1.0f}));
    EXPECT_FALSE(IsInsideBattleField({5.0f, -0.01f, 5.0f, 1.0f}));
    EXPECT_TRUE(IsInsideBattleField({0.0f, 0.0f, 0.0f, 1.0f}));

    EXPECT_NEAR(AbsAngleDifference(3.0f, -3.0f), 0.2831853f, 1e-5f);
    const Vector4 origin = {100.0f, 0.0f, 100.0f, 1.0f};
    EXPECT_EQ(GetYawTo(origin, origin), 0.0f);
    EXPECT_FLOAT_EQ(GetYawTo(origin, {101.0f, 0.0f, 100.0f, 1.0f}), 1.5707964f);
    EXPECT_EQ(GetPitchTo(origin, origin), 0.0f);
    std::int32_t sx = 9, sz = 9;
    EXPECT_EQ(GetDominantAxisStep(&sx, &sz, origin, {103.0f, 0.0f, 97.0f, 1.0f}), -1);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sz, -1);
    EXPECT_EQ(GetDominantAxisStep(&sx, &sz, origin, {100.5f, 0.0f, 100.9f, 1.0f}), 0);
    const struct {
        float yaw;
        std::int32_t x, z;
    } kYawSteps[] = {{3.1415927f, 0, -1}, {-0.7853982f, 0, 1}, {2.3561945f, 0, -1}, {1.0f, 1, 0}, {-1.0f, -1, 0}};
    for (const auto& c : kYawSteps) {
        GetAxisStepFromYaw(&sx, &sz, c.yaw);
        EXPECT_EQ(sx, c.x) << c.yaw;
        EXPECT_EQ(sz, c.z) << c.yaw;
    }
    std::int32_t dx = 5, dz = 5;
    EXPECT_EQ(GetRingOffset(&dx, &dz, 36), 3);
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(GetRingOffset(&dx, &dz, 37), 0); // outside the table
    EXPECT_EQ(dx, 0);
    Vector4 offset;
    GetRingPointOffset(&offset, 100.0f, 3, 5, false); // a range below 10: angle 0
    EXPECT_FLOAT_EQ(offset.z, 100.0f);
    GetRingPointOffset(&offset, 100.0f, 9, 360, false);
    EXPECT_NEAR(offset.x, 100.0f, 1e-3f);

    // A line tangent to the circle meets it once, at the foot point.
    const SFieldLine tangent = {0.0f, 1.0f, -10.0f}; // z = 10
    Vector4 a{}, b{};
    EXPECT_EQ(IntersectLineCircle(tangent, {0.0f, 4.0f, 0.0f, 1.0f}, 10.0f, &a, &b), 1);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.z, 10.0f);
    EXPECT_EQ(a.y, 4.0f);
    EXPECT_EQ(IntersectLineCircle(tangent, {0.0f, 0.0f, 0.0f, 1.0f}, 20.0f, &a, &b), 2);
    EXPECT_EQ(IntersectLineCircle(tangent, {0.0f, 0.0f, 0.0f, 1.0f}, 5.0f, &a, &b), 0);

    EXPECT_EQ(GetRouteStepCost(0xFFFFFFFFu, 3, 4, 0, 0), 7.0f);
    const float cost = GetRouteStepCost(99, 3, 4, 10, 20);
    EXPECT_EQ(GetRouteStepCost(99, 50, 60, 10, 20), cost); // cell A does not enter
    EXPECT_GE(cost, 0.0f);
    EXPECT_LT(cost, 3000.0f);
}

TEST(FieldQueries, StageHeightsGimmicksAndTheLineWalk) {
    const Vector4 overWater = {500.0f, 0.0f, 500.0f, 1.0f};
    const Vector4 dry = {2000.0f, 0.0f, 500.0f, 1.0f};
    // No stage: every passage fails, the line walk too.
    EXPECT_FALSE(IsStageGridLineClear({100.0f, 0.0f, 600.0f, 1.0f}, {1600.0f, 0.0f, 600.0f, 1.0f}));
    EXPECT_EQ(FindGimmickUnder(overWater, 0), 999u);

    FieldQueryStage stage;
    SetBattleServices(&stage);
    EXPECT_EQ(GetTopSurfaceHeight(overWater), 35.0f);
    EXPECT_EQ(GetTopSurfaceHeight(dry), 20.0f);
    EXPECT_EQ(GetTopSurfaceHeight({64000.0f, 0.0f, 500.0f, 1.0f}), 0.0f);
    EXPECT_EQ(GetTopSurfaceHeightInt({800.0f, 0.0f, 800.0f, 1.0f}), 30000u);
    EXPECT_EQ(GetTopSurfaceHeightInt(dry), 10u);
    stage.terrain = -40.0f; // below the ground reads 0, not a huge unsigned height
    EXPECT_EQ(GetTopSurfaceHeightInt(dry), 5u);
    EXPECT_EQ(GetFieldTerrainHeight(dry), 0.0f);

    // Stage row 2 from cell 0 to cell 6: the step into cell 6 is refused but the walk
    // never tests the last cell; one cell further it does.
    EXPECT_TRUE(IsStageGridLineClear({100.0f, 0.0f, 600.0f, 1.0f}, {1600.0f, 0.0f, 600.0f, 1.0f}));
    EXPECT_FALSE(IsStageGridLineClear({100.0f, 0.0f, 600.0f, 1.0f}, {1850.0f, 0.0f, 600.0f, 1.0f}));

    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    EXPECT_EQ(FindGimmickUnder(overWater, 0), 999u); // flag 50 clear
    env.SetFlags(1ull << 50);
    EXPECT_EQ(FindGimmickUnder(overWater, 0), 7u);
    CBattleEnv::SetInstance(nullptr);
    SetBattleServices(nullptr);
}

TEST(FieldQueries, AreaLinksStepsAndCellWalls) {
    fixtures::StageWriter stage;
    // Areas 1 (kind 1) and 2 (kind 2) linked both ways in every class; area 3 (kind 1)
    // reached from 2 only by state A.
    stage.Area(1, 0, 1, 1).Area(2, 0, 3, 1).Area(3, 0, 5, 1);
    stage.Cells(0, 0, 1, 3, 160, 1, 0).Cells(2, 0, 3, 3, 160, 2, 0).Cells(4, 0, 5, 3, 160, 3, 0);
    stage.Link(1, 0, 2, {2, 2, 2, 2}, {2, 2, 2, 2}).Link(2, 0, 1, {2, 2, 2, 2}, {2, 2, 2, 2});
    stage.Link(2, 1, 3, {2, 2, 2, 2}, {0, 0, 0, 0});
    const fixtures::Bytes bytes = stage.Build();
    auto world = std::make_unique<CBattle>();
    ASSERT_TRUE(world->LoadStageBytes(bytes.data(), bytes.size()));
    world->GetArea(1)->kind = 1;
    world->GetArea(2)->kind = 2;
    world->GetArea(3)->kind = 1;
    CBattle::SetInstance(world.get());

    EXPECT_TRUE(IsAreaLinkOpen(1, 2, false, 0));
    EXPECT_TRUE(IsAreaLinkOpen(2, 2, false, 0));
    EXPECT_FALSE(IsAreaLinkOpen(2, 3, false, 0));
    EXPECT_TRUE(IsAreaLinkOpen(2, 3, true, 0));
    EXPECT_FALSE(IsAreaLinkOpen(3, 2, true, 0)); // no link back
    EXPECT_TRUE(IsAreaLinkClosed(160, 2, true, 0));
    EXPECT_FALSE(IsAreaLinkOpen(1, 2, false, 4));

    const Vector4 inOne = {600.0f, 0.0f, 600.0f, 1.0f}, inTwo = {1600.0f, 0.0f, 600.0f, 1.0f},
                  inThree = {2600.0f, 0.0f, 600.0f, 1.0f};
    EXPECT_FALSE(IsAreaStepAllowed(inOne, inTwo)); // kind 1 into kind 2
    EXPECT_TRUE(IsAreaStepAllowed(inTwo, inOne));
    EXPECT_TRUE(IsAreaStepAllowed(inTwo, inThree));
    EXPECT_TRUE(IsAreaStepAllowed(inOne, inOne));

    // Cells linked across the 1 | 2 border only where the cell's mask enables the link.
    EXPECT_FALSE(AreCellsLinked(1, 1, 2, 1, 0, false));
    EXPECT_TRUE(AreCellsLinked(0, 1, 1, 1, 0, false)); // one area
    EXPECT_FALSE(AreCellsLinked(0, 1, 2, 1, 0, false)); // not neighbours
    EXPECT_GE(GetCellWallPenalty(0, 0), 36000.0f);      // two sides off the grid
    // One side off the grid (3), and both z-neighbours lose one flank each (1 + 1).
    EXPECT_EQ(GetCellWallPenalty(0, 1), 5 * 6000.0f);
    CBattle::SetInstance(nullptr);
}

// Areas 1 (columns 0-1), 2 (2-3) and 3 (4-5) in a row; area 4 north of area 1 with no
// link. 1 and 2 link both ways (slot 0 each); 2 leads on to 3 (slot 1) with no way
// back. The cells' masks of their own area decide which links a walker may use there.
TEST(FieldQueries, DropsFollowTheLinksTheCellsOpenThenTheHeight) {
    struct Case {
        const char* what;
        std::uint8_t maskOne, maskTwo;
        Vector4 from;
        float yaw;
        std::uint32_t passageClass;
        bool drop;
    };
    const float east = 1.5707964f;
    const Case cases[] = {
        {"same area, high above the ground", 1, 1, {600.0f, 300.0f, 600.0f, 1.0f}, 0.0f, 0, true},
        {"same area, within the distance", 1, 1, {600.0f, 199.0f, 600.0f, 1.0f}, 0.0f, 0, false},
        {"a flier never drops", 1, 1, {600.0f, 300.0f, 600.0f, 1.0f}, 0.0f, 2, false},
        {"the cell does not open the link", 0, 1, {900.0f, 300.0f, 600.0f, 1.0f}, east, 0, false},
        {"both ways open: the height decides", 1, 1, {900.0f, 0.0f, 600.0f, 1.0f}, east, 0, false},
        {"the far cell shuts the way back", 1, 0, {900.0f, 0.0f, 600.0f, 1.0f}, east, 0, true},
        {"no link back at all", 1, 2, {1900.0f, 0.0f, 600.0f, 1.0f}, east, 0, true},
        {"no link there", 1, 1, {600.0f, 900.0f, 1900.0f, 1.0f}, 0.0f, 0, false},
    };
    for (const Case& c : cases) {
        fixtures::StageWriter stage;
        stage.Area(1, 0, 1, 1).Area(2, 0, 3, 1).Area(3, 0, 5, 1).Area(4, 0, 1, 5);
        stage.Cells(0, 0, 1, 3, 160, 1, 0).Cells(2, 0, 3, 3, 160, 2, 0).Cells(4, 0, 5, 3, 160, 3, 0);
        stage.Cells(0, 4, 1, 5, 160, 4, 0);
        stage.Link(1, 0, 2, {2, 2, 2, 2}, {2, 2, 2, 2}).Link(2, 0, 1, {2, 2, 2, 2}, {2, 2, 2, 2});
        stage.Link(2, 1, 3, {2, 2, 2, 2}, {2, 2, 2, 2});
        const std::uint8_t one = c.maskOne, two = c.maskTwo;
        stage.CellMasks(0, 0, 1, 3, {0, 0, 0, 0}, {one, one, one, one});
        stage.CellMasks(2, 0, 3, 3, {0, 0, 0, 0}, {two, two, two, two});
        const fixtures::Bytes bytes = stage.Build();
        auto world = std::make_unique<CBattle>();
        ASSERT_TRUE(world->LoadStageBytes(bytes.data(), bytes.size()));
        CBattle::SetInstance(world.get());
        EXPECT_EQ(IsDropToward(c.from, c.passageClass, c.yaw, 200.0f), c.drop) << c.what;
        // Looking 200 on from the walker is what the plain drop test does.
        EXPECT_EQ(IsDropAhead(c.from, c.passageClass, c.yaw, false), c.drop) << c.what;
        CBattle::SetInstance(nullptr);
    }
}
