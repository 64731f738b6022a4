// The grass layout the stage reads, written by the generator's writer: a sound layout
// reads whole; each damaged field (bytes short of a table or the cell map, counts that
// overflow 32 bits, a type whose placements leave their table, a placement's variation
// outside its table) is refused. The far distance is used up to 24,000. The sea's wind
// from the set's classes and its floor, and the pattern frame the sea binds.
#include "game/stage/StageGrass.h"
#include "game/stage/StageOcean.h"
#include "tools/datagen/StageEnvironmentData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Two variations, three types, three placements and a 4 by 3 cell map. A type's last two numbers
// are its placement count and its first placement, so the third type takes placements 1 and 2 and
// ends exactly at the table's end. A placement's last number is its variation. The cells include
// 254 and 255, far past the three types.
datagen::GrassLayoutSource SmallLayout() {
    datagen::GrassLayoutSource s;
    s.columns = 4;
    s.rows = 3;
    s.variations = {{5, 3, 24, 12, 90, 1, 1}, {7, 3, 42, 20, 60, 1, 1}};
    s.placements = {{0, 0, 0}, {0, 2, 1}, {0, 3, 1}};
    s.types = {{1, 4, 0, 0}, {1, 4, 1, 0}, {1, 4, 2, 1}};
    s.cells = {0, 1, 2, 255, 254, 1, 0, 2, 3, 1, 1, 1};
    return s;
}

// Writes the value low byte first, over four bytes that must already exist in the buffer.
void PutU32(fixtures::Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(StageGrassLayout, ASoundLayoutReadsWhole) {
    const fixtures::Bytes bytes = datagen::WriteGrassLayout(SmallLayout());
    SGrassLayout l;
    ASSERT_TRUE(ReadGrassLayout(bytes.data(), bytes.size(), &l));
    EXPECT_EQ(l.columns, 4u);
    EXPECT_EQ(l.rows, 3u);
    EXPECT_EQ(l.typeCount, 3u);
    EXPECT_EQ(l.placementCount, 3u);
    // The layout points into the buffer instead of copying the map, so the bytes must outlive it.
    EXPECT_EQ(l.cells, bytes.data() + bytes.size() - 12) << "the cell map ends the layout";
    // A cell value past the type count is read as it stands, so code that looks up a type by cell
    // has to check the range itself.
    EXPECT_EQ(l.cells[4], 254);
    EXPECT_FLOAT_EQ(l.UsedFar(), 4000.0f);
    EXPECT_FLOAT_EQ(l.weight108, 0.6f);
}

TEST(StageGrassLayout, EachDamagedFieldIsRefused) {
    const fixtures::Bytes good = datagen::WriteGrassLayout(SmallLayout());
    // The tables follow the 144-byte header in order: variations of 32 bytes, types of 16, then
    // placements of 16. Types therefore start at 208 and placements at 256.
    const std::size_t types = 144 + 2 * 32, placements = types + 3 * 16;
    struct Case {
        const char* what;
        std::function<void(fixtures::Bytes&)> damage;
    };
    // Several values are chosen so that 32-bit arithmetic would wrap to something harmless:
    // 0x08000001 variations of 32 bytes come to 32, 0x10000000 types of 16 bytes come to 0, and
    // 0x10000 rows by as many columns also come to 0. A first placement of 0xFFFFFFFF plus a count
    // of 1 wraps to 0 as well. The sizes and sums must be checked without that wrap.
    const Case cases[] = {
        {"the header cut short", [](fixtures::Bytes& b) { b.resize(143); }},
        {"the cell map cut short", [](fixtures::Bytes& b) { b.pop_back(); }},
        {"more variations than bytes", [](fixtures::Bytes& b) { PutU32(b, 132, 3); }},
        {"a variation count that overflows 32 bits", [](fixtures::Bytes& b) { PutU32(b, 132, 0x08000001u); }},
        {"more types than bytes", [](fixtures::Bytes& b) { PutU32(b, 136, 0x10000000u); }},
        {"more placements than bytes", [](fixtures::Bytes& b) { PutU32(b, 140, 0xFFFFFFFFu); }},
        {"rows and columns past the bytes", [](fixtures::Bytes& b) { PutU32(b, 24, 0x10000u), PutU32(b, 20, 0x10000u); }},
        {"no rows", [](fixtures::Bytes& b) { PutU32(b, 24, 0); }},
        {"a type's placements past their table", [&](fixtures::Bytes& b) { PutU32(b, types + 16 * 2 + 8, 3); }},
        {"a type's first placement far past it", [&](fixtures::Bytes& b) { PutU32(b, types + 16 + 12, 0xFFFFFFFFu); }},
        {"a placement's variation outside its table", [&](fixtures::Bytes& b) { PutU32(b, placements + 16 + 8, 2); }},
        {"a negative variation index", [&](fixtures::Bytes& b) { PutU32(b, placements + 8, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so a refusal comes from that one damage alone.
        fixtures::Bytes bytes = good;
        c.damage(bytes);
        SGrassLayout l;
        EXPECT_FALSE(ReadGrassLayout(bytes.data(), bytes.size(), &l)) << c.what;
    }
    SGrassLayout l;
    EXPECT_FALSE(ReadGrassLayout(nullptr, 0, &l));
}

TEST(StageGrassLayout, TheFarDistanceIsUsedUpToTwentyFourThousand) {
    datagen::GrassLayoutSource s = SmallLayout();
    // A distance over the limit is no reason to refuse the layout; it is cut only when UsedFar is
    // asked.
    s.far = 30000;
    const fixtures::Bytes bytes = datagen::WriteGrassLayout(s);
    SGrassLayout l;
    ASSERT_TRUE(ReadGrassLayout(bytes.data(), bytes.size(), &l));
    EXPECT_EQ(l.UsedFar(), 24000.0f);
}

TEST(StageGrassLayout, TheDefaultStagesGrowGrassAndStageZerosShoreStaysBare) {
    for (const std::int32_t stage : {0, 52}) {
        const datagen::GrassLayoutSource s = datagen::DefaultStageGrass(stage);
        const fixtures::Bytes bytes = datagen::WriteGrassLayout(s);
        SGrassLayout l;
        ASSERT_TRUE(ReadGrassLayout(bytes.data(), bytes.size(), &l)) << stage;
        std::uint32_t grown = 0, shore = 0;
        for (std::uint32_t r = 0; r < l.rows; ++r)
            for (std::uint32_t c = 0; c < l.columns; ++c) {
                // The map is stored row by row, and a cell of 0 counts as bare.
                const std::uint8_t v = l.cells[r * l.columns + c];
                grown += v != 0;
                // Columns from 220 on are the shore, which must stay bare in stage 0 only.
                shore += c >= 220 && v != 0;
                ASSERT_LT(v, l.typeCount);
            }
        EXPECT_GT(grown, l.rows * l.columns / 2) << stage;
        if (stage == 0) {
            EXPECT_EQ(shore, 0u);
        }
    }
}

TEST(StageOceanValues, TheWindHasItsFloorAndTheClassesTheirTables) {
    // The floor of 0.1 lifts x and y, z is already above it and stays, and w is cleared whatever
    // it held.
    const Vector4 w = ClampStageOceanWind(Vector4{0.0f, 0.05f, 2.0f, 5.0f});
    EXPECT_FLOAT_EQ(w.x, 0.1f);
    EXPECT_FLOAT_EQ(w.y, 0.1f);
    EXPECT_FLOAT_EQ(w.z, 2.0f);
    EXPECT_EQ(w.w, 0.0f);
    const Vector4 east = StageOceanWind(2, 2);
    EXPECT_FLOAT_EQ(east.x, 30000.0f);
    EXPECT_FLOAT_EQ(east.z, 0.1f);
    // A class of -1 leaves both components at the floor, even though the other argument is 3.
    const Vector4 unset = StageOceanWind(-1, 3);
    EXPECT_FLOAT_EQ(unset.x, 0.1f);
    EXPECT_FLOAT_EQ(unset.z, 0.1f);
    EXPECT_EQ(StageOceanPatternFrame(1), 0u);
    EXPECT_EQ(StageOceanPatternFrame(3), 1u);
    // Zero is accepted and shares frame 0 with 1.
    EXPECT_EQ(StageOceanPatternFrame(0), 0u);
}

} // namespace
