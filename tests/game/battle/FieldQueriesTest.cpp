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

namespace {
// A stage whose heights, water, closed attributes, placement test and gimmick 3 the
// test sets.
class SurfaceStage final : public IBattleServices {
public:
    float GetTerrainHeight(float, float) const override { return terrain; }
    float GetModelGroundHeight(const Vector4&) const override { return model; }
    bool GetWaterHeight(const Vector4& p, float* height) const override {
        if (water < 0.0f || p.z < waterFromZ) return false;
        *height = water;
        return true;
    }
    bool IsStageAttributeBlocked(const Vector4& p) const override { return p.x < blockedBelowX; }
    bool CanPlaceUnitAt(const Vector4&) const override { return placeable; }
    bool GetGimmickTransform(std::uint32_t gimmick, Vector4* position, Vector4* rotation) const override {
        if (gimmick != 3) return false;
        *position = gimmickAt;
        *rotation = {0.0f, 1.25f, 0.0f, 0.0f};
        return true;
    }
    float terrain = 10.0f, model = 20.0f, water = -1.0f, waterFromZ = 0.0f;
    float blockedBelowX = -1.0f;
    bool placeable = false;
    Vector4 gimmickAt = {600.0f, 0.0f, 600.0f, 1.0f};
};
} // namespace

TEST(FieldQueries, WaterAndModelGroundOnTopWithAndWithoutWater) {
    const Vector4 p = {500.0f, 0.0f, 500.0f, 1.0f};
    // The neutral stage: no water, no model ground on top.
    EXPECT_FALSE(IsWaterOnTop(p));
    EXPECT_FALSE(IsModelGroundOnTop(p));
    EXPECT_EQ(GetFieldWaterHeight(p), 0.0f);
    EXPECT_FALSE(TestStageCellAttribute(3, 3, 1));
    EXPECT_EQ(FindGimmickUnderAlways(p), 999u);

    SurfaceStage stage;
    SetBattleServices(&stage);
    struct {
        float terrain, model, water;
        bool placeable, waterOnTop, modelOnTop;
    } const cases[] = {
        {10.0f, 20.0f, -1.0f, false, false, true},  // no water: the model ground is on top
        {10.0f, 20.0f, -1.0f, true, false, false},  // ... unless a unit may be placed there
        {10.0f, 20.0f, 35.0f, false, true, false},  // water above both
        {10.0f, 20.0f, 15.0f, false, false, true},  // water under the model ground
        {30.0f, 20.0f, -1.0f, false, false, false}, // terrain above the model ground
        {10.0f, 20.0f, 20.0f, false, false, true},  // water level with the model ground
    };
    for (const auto& c : cases) {
        stage.terrain = c.terrain;
        stage.model = c.model;
        stage.water = c.water;
        stage.placeable = c.placeable;
        EXPECT_EQ(IsWaterOnTop(p), c.waterOnTop) << c.water;
        EXPECT_EQ(IsModelGroundOnTop(p), c.modelOnTop) << c.terrain << " " << c.water << " " << c.placeable;
    }
    EXPECT_EQ(GetFieldWaterHeight(p), 20.0f);
    EXPECT_EQ(GetFieldWaterHeight({64000.0f, 0.0f, 5.0f, 1.0f}), 0.0f);
    EXPECT_EQ(GetFieldModelGroundHeight(p), 20.0f);
    stage.model = -5.0f;
    EXPECT_EQ(GetFieldModelGroundHeight(p), 0.0f);

    // Water only from z 1000 on: looking 600 ahead along +z (yaw 0) finds it, along +x not.
    stage.model = 20.0f;
    stage.water = 35.0f;
    stage.waterFromZ = 1000.0f;
    EXPECT_FALSE(IsWaterOnTop(p));
    EXPECT_TRUE(IsWaterOnTopToward(p, 0.0f, 600.0f));
    EXPECT_FALSE(IsWaterOnTopToward(p, 1.5707964f, 600.0f));

    // Stage cell 3 centres on x 875: probe A at 813, probe B at 937.
    const struct {
        float blockedBelowX;
        bool either, both;
    } attrs[] = {{813.0f, false, false}, {814.0f, true, false}, {938.0f, true, true}};
    for (const auto& a : attrs) {
        stage.blockedBelowX = a.blockedBelowX;
        EXPECT_EQ(TestStageCellAttribute(3, 2, 0), a.either) << a.blockedBelowX;
        EXPECT_EQ(TestStageCellAttribute(3, 2, 1), a.both) << a.blockedBelowX;
    }
    SetBattleServices(nullptr);
}

TEST(FieldQueries, AGimmicksPlacementIsClampedAndTakesTheCellsFirstAreaWhenTheSecondIsNone) {
    fixtures::StageWriter writer;
    writer.Area(4, 0, 1, 1).Area(5, 0, 1, 1);
    writer.Cells(0, 0, 1, 1, 4, 0, 1).Cells(2, 0, 3, 1, 4, 5, 1);
    const fixtures::Bytes bytes = writer.Build();
    auto world = std::make_unique<CBattle>();
    ASSERT_TRUE(world->LoadStageBytes(bytes.data(), bytes.size()));
    CBattle::SetInstance(world.get());
    SurfaceStage stage;
    SetBattleServices(&stage);
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);

    float yaw = 9.0f;
    Vector4 at{};
    std::uint32_t area = 0;
    GetGimmickPlacement(&yaw, &at, &area, 3); // flag 50 clear
    EXPECT_EQ(area, 160u);
    EXPECT_EQ(yaw, 0.0f);
    env.SetFlags(1ull << 50);
    GetGimmickPlacement(&yaw, &at, &area, 3);
    EXPECT_EQ(area, 4u); // second area 0: the first
    EXPECT_EQ(yaw, 1.25f);
    stage.gimmickAt = {1100.0f, -20.0f, 600.0f, 1.0f};
    GetGimmickPlacement(&yaw, &at, &area, 3);
    EXPECT_EQ(area, 5u);
    EXPECT_EQ(at.y, 0.0f); // clamped into the field
    GetGimmickPlacement(&yaw, &at, &area, 8); // no such gimmick
    EXPECT_EQ(area, 160u);
    EXPECT_EQ(at.x, 0.0f);

    CBattleEnv::SetInstance(nullptr);
    SetBattleServices(nullptr);
    CBattle::SetInstance(nullptr);
}
