#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"

#include "tools/fixtures/BattleSetupWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Area 4 fills cell column 0..1 rows 0..1 (split 5, B = 4), area 5 shares cell (3, 3)
// with area 4 along the diagonal (kind 2: A = 5 where u >= v), area 7 is not in use,
// cell (10, 10) belongs to no area.
fixtures::Bytes FieldTestStage() {
    fixtures::StageWriter stage;
    stage.Area(4, 0, 1, 1).Area(5, 2, 3, 3).Area(7, 6, 9, 9);
    stage.Cells(0, 0, 1, 1, 160, 4, 5);
    stage.Cell(3, 3, 5, 4, 2);
    stage.Cell(9, 9, 7, 7, 1);
    stage.Cell(127, 127, 5, 5, 3);
    stage.Link(4, 0, 5, {1, 2, 0, 3}, {1, 2, 0, 3});
    stage.Link(5, 2, 4, {1, 2, 0, 3}, {1, 2, 0, 3});
    stage.Link(5, 3, 9, {2, 2, 2, 2}, {3, 3, 3, 3});
    return stage.Build();
}

class FieldAreasTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fixtures::Bytes stage = FieldTestStage();
        ASSERT_TRUE(m_world->LoadStageBytes(stage.data(), stage.size()));
    }
    std::uint32_t At(float x, float y, float z) const { return m_world->GetAreaIndexAt({x, y, z, 1.0f}, true); }

    std::unique_ptr<CBattle> m_world = std::make_unique<CBattle>();
};

} // namespace

TEST_F(FieldAreasTest, LoadingTransposesCellsAndKeepsPerAreaValuesEmpty) {
    const SFieldCell* cell = GetFieldCell(m_world->GetCells(), 3, 3);
    EXPECT_EQ(cell->AreaA(), 5);
    EXPECT_EQ(cell->AreaB(), 4);
    // Row-major in the file, column-major in the table: (127, 127) is the last record
    // either way, (9, 9) and (3, 3) on the diagonal; an off-diagonal check:
    fixtures::StageWriter lone;
    lone.Cell(2, 7, 9, 160, 5);
    const fixtures::Bytes bytes = lone.Build();
    auto world = std::make_unique<CBattle>();
    ASSERT_TRUE(world->LoadStageBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(GetFieldCell(world->GetCells(), 2, 7)->AreaA(), 9);
    EXPECT_EQ(GetFieldCell(world->GetCells(), 7, 2)->AreaA(), 160);
    for (std::uint32_t b = 12; b < 18; ++b) EXPECT_EQ(cell->bytes[b], 60);
    EXPECT_EQ(m_world->GetArea(5)->centre.x, 1750.0f);
    EXPECT_EQ(m_world->GetArea(5)->mark, 0);
    EXPECT_EQ(m_world->GetArea(5)->links[2].weight, 64);
    // The area's cells as row * 128 + column.
    ASSERT_EQ(m_world->GetAreaCellCount(4), 5u);
    std::uint32_t column = 0, row = 0;
    m_world->GetArea(5)->GetFirstEntry(&column, &row);
    EXPECT_EQ(column, 3u);
    EXPECT_EQ(row, 3u);
}

TEST_F(FieldAreasTest, LookupsAtTheFieldsBounds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x, y, z;
        std::uint32_t area;
    } kCases[] = {
        {1750.0f, 0.0f, 1600.0f, 5},      // u 250 >= v 100: first area
        {1600.0f, 0.0f, 1750.0f, 4},      // u < v: second
        {1750.0f, 0.0f, 1750.0f, 5},      // u = v: first
        {1750.0f, 100000.0f, 1600.0f, 5}, // no upper bound on y
        {1750.0f, -0.001f, 1600.0f, 160}, // below the field
        {200.0f, 0.0f, 200.0f, 4},        // kind 5 without the layer flag: second
        {4750.0f, 0.0f, 4750.0f, 160},    // area 7 not in use
        {5250.0f, 0.0f, 5250.0f, 160},    // split 6: no area
        {63999.9f, 0.0f, 63999.9f, 5},
        {64000.0f, 0.0f, 100.0f, 160},
        {-1.0f, 0.0f, 100.0f, 160},
        {nan, 0.0f, 100.0f, 160},
        {100.0f, nan, 100.0f, 160},
    };
    for (const auto& c : kCases) EXPECT_EQ(At(c.x, c.y, c.z), c.area) << c.x << " " << c.y << " " << c.z;

    // From above, without bounds or state: off the field reads cell (0, 0).
    const struct {
        float x, z;
        std::uint32_t area;
    } kColumns[] = {{-1.0f, 300.0f, 4}, {64000.0f, 64000.0f, 4}, {nan, nan, 4}, {4750.0f, 4750.0f, 7}, {5250.0f, 5250.0f, 160}};
    for (const auto& c : kColumns) EXPECT_EQ(m_world->GetAreaIndexAtXZ({c.x, -5.0f, c.z, 1.0f}, true), c.area) << c.x;
}

TEST_F(FieldAreasTest, OnlySwitchableLinksChangeAndOnlyOpeningOrClosingCounts) {
    S_BATTLE_AREA* areas = m_world->GetArea(0);
    const S_AREA_LINK& forward = areas[4].links[0];
    EXPECT_EQ(forward.stateA[0], 2); // switchable starts open
    EXPECT_EQ(FindOpenAreaLink(areas[4], 5, 0), 0u);
    EXPECT_EQ(FindOpenAreaLink(areas[4], 5, 3), 8u);  // state 3: passable, not open
    EXPECT_TRUE(IsAreaLinkPassable(forward, 3));
    EXPECT_EQ(FindOpenAreaLink(areas[4], 9, 0), 8u);  // no such link
    EXPECT_EQ(GetAreaLinkWeight(areas[4], 9), 64);

    const std::uint32_t toThree[4] = {3, 3, 3, 3};
    const std::uint32_t closed[4] = {0, 0, 0, 0};
    // 2 -> 3 on the switchable class 0 changes it but opens nothing; the fixed classes stay.
    EXPECT_FALSE(SetAreaLinkGates(areas, 4, 5, toThree, toThree));
    EXPECT_EQ(forward.stateA[0], 3);
    EXPECT_EQ(forward.stateA[1], 2);
    EXPECT_EQ(areas[5].links[2].stateB[0], 3);
    EXPECT_TRUE(SetAreaLinkGates(areas, 4, 5, closed, closed));
    EXPECT_EQ(forward.stateA[0], 0);
    EXPECT_EQ(forward.stateA[3], 3); // base 3 is fixed
    // A link whose base states are fixed never changes.
    EXPECT_FALSE(SetAreaLinkGates(areas, 5, 9, closed, closed));
    EXPECT_EQ(areas[5].links[3].stateA[0], 2);
    ResetAreaLinkStates(areas);
    EXPECT_EQ(forward.stateA[0], 2);

    // Hop counts read at most 8; the counter stays within 0..60 and guards the override.
    areas[5].SetHopCount(1, 7, 200);
    EXPECT_EQ(areas[5].GetHopCount(1, 7), 8u);
    areas[5].SetOverride(9);
    EXPECT_EQ(areas[5].GetOverride(), 2);
    areas[5].AddCounter(100);
    EXPECT_EQ(areas[5].counter, 60);
    areas[5].SetOverride(9);
    EXPECT_EQ(areas[5].GetOverride(), 9);
    areas[5].AddCounter(-500);
    EXPECT_EQ(areas[5].counter, 0);
    EXPECT_EQ(areas[5].GetOverride(), 2);

    // Routable: 1..159, in use, not marked 3, of kind 1..3.
    areas[5].kind = 2;
    EXPECT_TRUE(IsAreaRoutable(areas, 5));
    areas[5].mark = 3;
    EXPECT_FALSE(IsAreaRoutable(areas, 5));
    areas[4].kind = 1;
    EXPECT_TRUE(IsAreaRoutable(areas, 4));
    areas[0].kind = 1;
    areas[0].state = 0;
    EXPECT_FALSE(IsAreaRoutable(areas, 0));
    EXPECT_FALSE(IsAreaRoutable(areas, 7)); // not in use
    areas[4].liveCosts[2][5] = 40;
    areas[4].SnapshotRouteCosts();
    areas[4].liveCosts[2][5] = 30;
    EXPECT_EQ(GetAreaRouteCost(areas[4], 2, 5, false), 40);
    EXPECT_EQ(GetAreaRouteCost(areas[4], 2, 5, true), 30);
    EXPECT_EQ(GetAreaRouteCost(areas[4], 4, 5, true), 65535);
}

TEST(FieldAreasLoad, ShortStageItemsAreRefused) {
    auto world = std::make_unique<CBattle>();
    fixtures::PackedContainerWriter partial(0);
    partial.Add(fixtures::Bytes(800, 0)).Add(fixtures::Bytes(1440 * 9, 0)); // no cell item
    const fixtures::Bytes bytes = partial.Build();
    EXPECT_FALSE(world->LoadStageBytes(bytes.data(), bytes.size()));
    S_BATTLE_AREA areas[1];
    const std::uint8_t shortTable[10] = {};
    EXPECT_FALSE(LoadAreas(areas, shortTable, sizeof shortTable));
    EXPECT_EQ(areas[0].state, 6);
}
