/*
 * Checks the arithmetic that turns battle positions into grid cells, areas, sub-grid indexes,
 * angles and search buckets, using values placed on and beside each boundary. A position gives a
 * cell, the cell gives a record, and the record's split kind together with the offset inside the
 * cell picks one of its two areas. Record tables are indexed column first and bit masks row first,
 * so the two indexes are not interchangeable. The area lookup also depends on the global
 * environment and services pointers, which the FieldAreaTest fixture clears after each of its
 * tests.
 */
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/FieldGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Coarse cells are 500 units wide, 128 to an axis. Negative, NaN and huge coordinates give
// kOutsideCell, but 64000 gives 128, one past the last column, so a result other than kOutsideCell
// can still lie off the grid. The axes are judged separately: (-600, 3000) is outside in x and
// still yields row 6.
TEST(FieldGridTest, PositionsToCellsAndBack) {
    struct {
        float x, z;
        std::uint32_t cx, cz;
    } cases[] = {
        {0.0f, 0.0f, 0, 0},
        {499.9f, 500.0f, 0, 1},
        {63999.0f, 1250.0f, 127, 2},
        {64000.0f, 0.0f, 128, 0},
        {-1.0f, 0.0f, field::kOutsideCell, 0},
        {-600.0f, 3000.0f, field::kOutsideCell, 6},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, field::kOutsideCell, 0},
        {std::numeric_limits<float>::infinity(), 1e30f, field::kOutsideCell, field::kOutsideCell},
    };
    for (const auto& c : cases) {
        const SFieldCellPos cell = PositionToFieldCell(c.x, c.z);
        EXPECT_EQ(cell.x, c.cx) << c.x;
        EXPECT_EQ(cell.z, c.cz) << c.z;
    }
    // Fine cells are 250 wide, so 749 is still in column 2, which ends at 750.
    EXPECT_EQ(PositionToFineCell(749.0f, 250.0f).x, 2u);
    EXPECT_EQ(PositionToFieldCell(-1, 1000).x, field::kOutsideCell);
    // A centre is index * size + size / 2: 3 * 500 + 250 = 1750 for a coarse cell, 1 * 250 + 125 =
    // 375 for a fine one.
    EXPECT_EQ(FieldCellCenter(3, 1).x, 1750u);
    EXPECT_EQ(FineCellCenter(3, 1).z, 375u);
    EXPECT_EQ(FieldCellCenterVector(0, 0).w, 1.0f);
    // Rounding goes toward zero, so -2.7 becomes -2 where a floor would give -3. The w of 0 passed
    // in comes back as 1.
    const Vector4 snapped = SnapPositionToIntegers({1.9f, -2.7f, 3.2f, 0.0f});
    EXPECT_EQ(snapped.x, 1.0f);
    EXPECT_EQ(snapped.y, -2.0f);
    EXPECT_EQ(snapped.w, 1.0f);
}

// For (3, 5) the record index is 3 * 128 + 5 = 389 and the mask index 3 + 5 * 128 = 643. Mixing
// them up reads the cell mirrored across the diagonal.
TEST(FieldGridTest, RecordsAreXMajorAndMasksRowMajor) {
    EXPECT_EQ(FieldRecordIndex(3, 5), 3u * 128 + 5);
    EXPECT_EQ(CellIndex(3, 5), 3u + 5 * 128);
    EXPECT_EQ(CellIndexColumn(CellIndex(100, 7)), 100u);
    EXPECT_EQ(CellIndexRow(CellIndex(100, 7)), 7u);
    // 9 + 1 * 128 = 137, which is byte 17, bit 1. A fine row holds 256 cells, so the same pair
    // gives 9 + 256 = 265, byte 33, bit 1.
    const SBitAddress coarse = CellBitAddress(9, 1);  // index 137
    EXPECT_EQ(coarse.byte, 17u);
    EXPECT_EQ(coarse.bit, 1u);
    const SBitAddress fine = FineCellBitAddress(9, 1);  // index 265
    EXPECT_EQ(fine.byte, 33u);
    EXPECT_EQ(fine.bit, 1u);

    std::vector<std::uint8_t> layer(128 * 128 / 8, 0);
    layer[17] = 1 << 1;
    EXPECT_TRUE(TestCoarseLayerBit(layer.data(), 9, 1));
    EXPECT_FALSE(TestCoarseLayerBit(layer.data(), 1, 9));
    EXPECT_FALSE(TestCoarseLayerBit(layer.data(), 128, 0));
    std::vector<std::uint8_t> fineLayer(256 * 256 / 8, 0);
    fineLayer[33] = 1 << 1;
    EXPECT_TRUE(TestFineLayerBit(fineLayer.data(), 9, 1));
    EXPECT_FALSE(TestFineLayerBit(fineLayer.data(), 256, 1));

    std::vector<SFieldCell> cells(128 * 128, SFieldCell{});
    cells[FieldRecordIndex(3, 5)].bytes[0] = 42;
    cells[0].bytes[0] = 7;
    EXPECT_EQ(GetFieldCell(cells.data(), 3, 5)->AreaA(), 42);
    // A column off the grid falls back to record 0 instead of null. Used as it is, 128 * 128 + 5
    // would index past the 16384 records.
    EXPECT_EQ(GetFieldCell(cells.data(), 128, 5), &cells[0]);
    // A negative x lands outside the field, so on cell (0, 0).
    EXPECT_EQ(GetFieldCellAt(cells.data(), {-1.0f, 0.0f, 2600.0f, 1.0f}), &cells[0]);
    EXPECT_EQ(GetFieldCell(nullptr, 0, 0), nullptr);
}

// Registers m_env as the global environment for each test. Both global pointers must be dropped in
// TearDown, because m_env dies with the fixture and a services object local to a test body is
// already gone by then.
class FieldAreaTest : public ::testing::Test {
protected:
    struct CGroundEverywhere : IBattleServices {
        bool FindGroundBelow(float, float) const override { return true; }
    };
    void SetUp() override {
        m_cells.assign(128 * 128, SFieldCell{});
        CBattleEnv::SetInstance(&m_env);
    }
    void TearDown() override {
        CBattleEnv::SetInstance(nullptr);
        SetBattleServices(nullptr);
    }
    // Cell (2, 3) has its corner at (1000, 1500), so u and v are offsets inside it and must stay
    // below 500. The result tells which side was chosen: 11 is the first area (byte 0), 22 the
    // second (byte 1). Byte 10 holds the split kind.
    std::uint8_t AreaIn(std::uint8_t kind, float u, float v) {
        SFieldCell& cell = m_cells[FieldRecordIndex(2, 3)];
        cell.bytes[0] = 11;
        cell.bytes[1] = 22;
        cell.bytes[10] = kind;
        return GetAreaOfPosition(m_cells.data(), {1000.0f + u, 0.0f, 1500.0f + v, 1.0f});
    }
    std::vector<SFieldCell> m_cells;
    CBattleEnv m_env;
};

// The cases fit these rules for the first area: kind 1 where u + v >= 500, kind 2 where u >= v,
// kind 3 where u + v < 500, kind 4 where u < v. Points on a diagonal go to the first area for
// kinds 1 and 2 and to the second for 3 and 4. Kinds 0 and 6 give the second area, as does 5 while
// its conditions are unmet.
TEST_F(FieldAreaTest, SplitKindsChooseBetweenTheTwoAreas) {
    struct {
        std::uint8_t kind;
        float u, v;
        std::uint8_t area;
    } cases[] = {
        {0, 250, 250, 22}, {1, 499, 0, 22},   {1, 250, 250, 11}, {2, 100, 100, 11}, {2, 99, 100, 22},
        {3, 100, 100, 11}, {3, 250, 250, 22}, {4, 100, 100, 22}, {4, 99, 100, 11}, {5, 10, 10, 22},
        {6, 10, 10, 22},
    };
    for (const auto& c : cases) EXPECT_EQ(AreaIn(c.kind, c.u, c.v), c.area) << int(c.kind) << " " << c.u << "," << c.v;
}

// The first area needs flag 2 set and ground found at once. Taking away either the services or the
// environment instance brings back the second area, so a missing global behaves like an unmet
// condition.
TEST_F(FieldAreaTest, KindFiveNeedsTheLayerFlagAndGround) {
    CGroundEverywhere ground;
    SetBattleServices(&ground);
    EXPECT_EQ(AreaIn(5, 10, 10), 22);
    m_env.SetFlags(1ull << 2);
    EXPECT_EQ(AreaIn(5, 10, 10), 11);
    SetBattleServices(nullptr);
    EXPECT_EQ(AreaIn(5, 10, 10), 22);
    CBattleEnv::SetInstance(nullptr);
    SetBattleServices(&ground);
    EXPECT_EQ(AreaIn(5, 10, 10), 22);
    EXPECT_EQ(GetAreaOfPosition(nullptr, {0, 0, 0, 1}), field::kNoArea);
}

// The values sit in bytes 14 to 17 at 14 + 2 * (0 for the first area, 1 for the second) + index,
// and 60 means empty. Area 22 with index 1 therefore lands in byte 14 + 2 + 1 = 17.
TEST(FieldGridTest, PerAreaValuesBelongToTheCellsTwoAreas) {
    SFieldCell cell;
    ResetFieldCell(&cell);
    cell.bytes[0] = 11;
    cell.bytes[1] = 22;
    // Nothing stored yet; areas that are not the cell's, area 0, 160 and index 2 read none.
    for (const std::uint32_t area : {11u, 22u, 33u, 0u, 160u}) EXPECT_EQ(GetCellAreaValue(cell, area, 0), 60) << area;
    SetCellAreaValue(cell, 11, 0, 5);
    SetCellAreaValue(cell, 11, 1, 6);
    SetCellAreaValue(cell, 22, 1, 5);
    SetCellAreaValue(cell, 33, 0, 9);  // not the cell's area: nothing written
    SetCellAreaValue(cell, 22, 2, 9);  // no index 2
    const std::uint8_t stored[4] = {5, 6, 60, 5};
    for (std::uint32_t b = 0; b < 4; ++b) EXPECT_EQ(cell.bytes[14 + b], stored[b]) << b;
    EXPECT_EQ(GetCellAreaValue(cell, 22, 1), 5);
    EXPECT_EQ(GetCellAreaValue(cell, 11, 1), 6);
    EXPECT_EQ(GetCellAreaValue(cell, 11, 2), 60);
    // A cell naming one area twice keeps its values in the second area's bytes.
    SFieldCell same = cell;
    same.bytes[0] = 22;
    // Byte 16 is still 60 while byte 14 holds 5, so matching the first area before the second
    // would return 5 here.
    EXPECT_EQ(GetCellAreaValue(same, 22, 0), 60);

    // Clearing goes by index and stored value, not by area: byte 17 has the same index but holds
    // 5, so it stays.
    ClearCellAreaValue(cell, 1, 6);  // index 1 of both areas holding 6
    EXPECT_EQ(cell.bytes[15], 60);
    EXPECT_EQ(cell.bytes[17], 5);
    ClearCellAreaValue(cell, 0, 5);
    EXPECT_EQ(cell.bytes[14], 60);
    EXPECT_EQ(cell.bytes[17], 5);  // index 0 only
    ResetCellAreaValues(cell);
    EXPECT_EQ(cell.bytes[17], 60);
    EXPECT_EQ(cell.bytes[11], 64);
    SetCellByte11(cell, 3);
    EXPECT_EQ(cell.bytes[11], 3);
}

// The two results answer different questions. The first is true when the given area is the cell's
// first and the point lies on its side; the second is true for area 22 even at (250, 250), which
// kind 1 assigns to area 11. Kind 5 counts as the first area's side here without a flag or ground,
// unlike in GetAreaOfPosition.
TEST(FieldGridTest, AreaPartFollowsTheSplit) {
    SFieldCell cell;
    ResetFieldCell(&cell);
    cell.bytes[0] = 11;
    cell.bytes[1] = 22;
    struct {
        std::uint8_t kind, area;
        float u, v;
        bool inFirst, second;
    } cases[] = {
        {1, 11, 250, 250, true, false}, {1, 11, 499, 0, false, false}, {2, 11, 100, 100, true, false},
        {4, 11, 100, 100, false, false}, {0, 11, 250, 250, false, false}, {5, 11, 1, 1, true, false},
        {1, 22, 250, 250, false, true}, {1, 33, 250, 250, false, false},
    };
    for (const auto& c : cases) {
        cell.bytes[10] = c.kind;
        // Both start as true, so an expected false passes only if the call really writes it.
        bool inFirst = true, second = true;
        GetCellAreaPart(cell, &inFirst, &second, c.area, {1000.0f + c.u, 0.0f, 1500.0f + c.v, 1.0f});
        EXPECT_EQ(inFirst, c.inFirst) << int(c.kind) << " " << int(c.area) << " " << c.u << "," << c.v;
        EXPECT_EQ(second, c.second) << int(c.kind) << " " << int(c.area);
    }
    cell.bytes[10] = 1;
    // The offsets are 250 and 250, whose sum of 500 just reaches the first area. The next point
    // has 499 and 0, one short.
    EXPECT_EQ(GetCellAreaIndexInt(cell, 1250, 1750, false), 11);
    EXPECT_EQ(GetCellAreaIndexInt(cell, 1499, 1500, false), 22);
}

TEST(FieldGridTest, SubGridIndexes) {
    // Origin column 10, origin row 20, 4 columns by 3 rows. The index is relative to the origin
    // and uses the sub-grid's own width, so cell (13, 22) is 3 + 2 * 4 = 11.
    const SSubGrid grid{10, 20, 4, 3};
    EXPECT_EQ(grid.IndexOf(10 * 500.0f, 20 * 500.0f), 0u);
    EXPECT_EQ(grid.IndexOf(13 * 500.0f + 499.0f, 22 * 500.0f), 3u + 2 * 4);
    EXPECT_EQ(grid.IndexOf(14 * 500.0f, 20 * 500.0f), field::kOutsideCell);  // one past the width
    EXPECT_EQ(grid.IndexOf(9 * 500.0f, 20 * 500.0f), field::kOutsideCell);
    EXPECT_EQ(grid.IndexOf(10 * 500.0f, 23 * 500.0f), field::kOutsideCell);
    // Unlike PositionToFieldCell, which puts -1 outside, a sub-grid at the origin accepts
    // positions down to just above -500 as column 0.
    const SSubGrid origin{0, 0, 4, 4};
    // -1 truncates to column 0 (signed division), inside; -500 is column -1.
    EXPECT_EQ(origin.IndexOf(-1.0f, 0.0f), 0u);
    EXPECT_EQ(origin.IndexOf(-500.0f, 0.0f), field::kOutsideCell);
    EXPECT_EQ(origin.IndexOf(NAN, 0.0f), field::kOutsideCell);
}

TEST(FieldGridTest, AreaGroupsAndSmallArithmetic) {
    std::uint8_t groups[32][50] = {};
    groups[31][0] = 9;
    EXPECT_EQ(GetAreaGroup(groups, 31)[0], 9);
    EXPECT_EQ(GetAreaGroup(groups, 32), nullptr);
    EXPECT_EQ(GetAreaGroup(groups, -1), nullptr);
    EXPECT_EQ(FlipSide(1), 2u);
    EXPECT_EQ(FlipSide(2), 1u);
    EXPECT_EQ(LowestSideBit(3), 0u);
    EXPECT_EQ(LowestSideBit(2), 1u);
    // An empty mask gives 0, the same as a mask with bit 0 set, so a caller that must tell them
    // apart has to test for zero first.
    EXPECT_EQ(LowestSideBit(0), 0u);
    EXPECT_EQ(BitOf(31), 0x80000000u);
    // Shifting a 32-bit value by 32 is undefined in C++, so bit numbers past 31 need their own
    // result, an empty mask.
    EXPECT_EQ(BitOf(32), 0u);
    std::uint32_t word = 0;
    SetWordBit(word, 40);
    EXPECT_EQ(word, 0u);
    SetWordBit(word, 4);
    EXPECT_TRUE(TestWordBit(word, 4));
    // Bit 36 taken modulo 32 would be bit 4, which was just set, so a wrapping test would wrongly
    // report true.
    EXPECT_FALSE(TestWordBit(word, 36));
    // The last two arguments are half extents, giving 90..110 by 180..220. The low edges belong to
    // the rectangle and the high ones do not.
    const SRect<std::int32_t> rect = SRect<std::int32_t>::FromCenter(100, 200, 10, 20);
    EXPECT_TRUE(rect.Contains(90, 180));
    EXPECT_FALSE(rect.Contains(110, 200));
    EXPECT_TRUE(SRect<float>::FromOrigin(0.0f, 0.0f, 2.0f, 2.0f).Contains(1.5f, 0.0f));
}

// A step is 45 degrees and the result is wrapped into (-180, 180]: 5 steps are 225, hence -135,
// and -4 steps give +180 rather than -180. -128 steps are -5760, exactly 16 turns, hence 0.
TEST(FieldGridTest, AngleSteps) {
    EXPECT_FLOAT_EQ(AngleStepToRadians(4), 180.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(AngleStepToRadians(-4), 180.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(AngleStepToRadians(5), -135.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(AngleStepToRadians(9), 45.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(AngleStepToRadians(127), -45.0f * 0.017453292f);  // 5715 = 16 x 360 - 45
    EXPECT_FLOAT_EQ(AngleStepToRadians(-128), 0.0f);
}

// Nearest point of the bucket rectangle to the position, by plain geometry.
bool BucketReachedByDistance(std::int32_t dx, std::int32_t dz, float px, float pz, float r) {
    // Buckets are squares of 2000 units, and px and pz are measured from the corner of bucket (0,
    // 0). Clamping the point to the rectangle gives its nearest point, or the point itself when it
    // lies inside.
    const float x0 = dx * 2000.0f, x1 = x0 + 2000.0f, z0 = dz * 2000.0f, z1 = z0 + 2000.0f;
    const float nx = std::fmax(x0, std::fmin(px, x1));
    const float nz = std::fmax(z0, std::fmin(pz, z1));
    return (nx - px) * (nx - px) + (nz - pz) * (nz - pz) <= r * r;
}

TEST(FieldGridTest, BucketPruningAgreesWithPointToRectangleDistance) {
    // Centre row and column: only the straight distance counts.
    EXPECT_FALSE(IsBucketOutOfReach(0, 3, 1000.0f, 1000.0f, 5000.0f));
    // Bucket row 3 starts at z 6000, which is 5000 from z 1000. A reach of exactly 5000 touches it
    // and is kept; 4999 falls short.
    EXPECT_TRUE(IsBucketOutOfReach(0, 3, 1000.0f, 1000.0f, 4999.0f));
    // (2, 2): the corner distance from (1000, 1000) to (4000, 4000) is about 4243.
    EXPECT_TRUE(IsBucketOutOfReach(2, 2, 1000.0f, 1000.0f, 4200.0f));
    EXPECT_FALSE(IsBucketOutOfReach(2, 2, 1000.0f, 1000.0f, 4300.0f));
    // Offsets up to 3 buckets and integral offsets inside the bucket: the float sums
    // are exact, so the two tests agree to the unit.
    std::mt19937 random(7223);
    for (int i = 0; i < 2000; ++i) {
        // The remainder is made signed before 3 is subtracted; in unsigned arithmetic 0 - 3 would
        // wrap to a huge value. The offsets run from -3 to 3.
        const auto dx = static_cast<std::int32_t>(random() % 7) - 3;
        const auto dz = static_cast<std::int32_t>(random() % 7) - 3;
        // Modulo 2001 includes 2000, so positions on the bucket's far edge are drawn too.
        const auto px = static_cast<float>(random() % 2001);
        const auto pz = static_cast<float>(random() % 2001);
        const auto r = static_cast<float>(random() % 6001);
        EXPECT_EQ(!IsBucketOutOfReach(dx, dz, px, pz, r), BucketReachedByDistance(dx, dz, px, pz, r))
            << dx << "," << dz << " " << px << "," << pz << " r " << r;
    }
    // A 3-4-5 triangle puts the distance exactly at the reach, which counts as within. The height
    // difference of 150 is ignored.
    EXPECT_TRUE(IsWithinHorizontalReach({0, 100, 0, 1}, {3, -50, 4, 1}, 5.0f));
    EXPECT_FALSE(IsWithinHorizontalReach({0, 0, 0, 1}, {3, 0, 4, 1}, 4.99f));
}

TEST(FieldGrid, ValueTestsAtTheirEdges) {
    struct Case {
        std::int64_t value;
        bool inside;
    };
    // 250..399, -1..99, 32757..32758, and "0..63 but not 1..9" composed from ranges.
    for (const Case c : {Case{249, false}, Case{250, true}, Case{399, true}, Case{400, false}})
        EXPECT_EQ(IsWithin(c.value, 250, 399), c.inside) << c.value;
    EXPECT_TRUE(IsWithin(-1, -1, 99));
    EXPECT_FALSE(IsWithin(-2, -1, 99));
    // The value is widened to 4294967295 before the comparison, so it lies far above 99. A caller
    // holding an unsigned -1 must convert it to signed first.
    EXPECT_FALSE(IsWithin(std::int64_t{0xFFFFFFFFu}, -1, 99));  // an unsigned -1 is not -1
    EXPECT_TRUE(IsWithin(32758, 32757, 32758));
    const auto zeroTo63ButNot1To9 = [](std::int64_t v) { return IsWithin(v, 0, 63) && !IsWithin(v, 1, 9); };
    EXPECT_TRUE(zeroTo63ButNot1To9(0));
    EXPECT_FALSE(zeroTo63ButNot1To9(9));
    EXPECT_TRUE(zeroTo63ButNot1To9(10));
    EXPECT_FALSE(zeroTo63ButNot1To9(64));

    EXPECT_TRUE(IsAnyOf(497, {5, 34, 457, 491, 493, 497}));
    EXPECT_FALSE(IsAnyOf(492, {5, 34, 457, 491, 493, 497}));
    EXPECT_TRUE(IsAnyOf(13, {7, 8, 13}));
    EXPECT_FALSE(IsAnyOf(9, {7, 8, 13}));
}

} // namespace
