// The area package read by the stage's area data: its cells and their triples, the
// sound records, the zone item, the grids and the damaged fields that refuse a stage.
#include "engine/core/SafeMemoryAllocator.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/StageAreaData.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using fixtures::Bytes;
using fixtures::StageAreaWriter;

// Builds stage packages in memory with StageAreaWriter, loads them into one CStageAreaData and
// compares its queries with the values written. The usual path is SmallStage, a change to the
// returned writer, Build and Load; two tests also put a container together by hand to control its
// items directly. Setup has to succeed on the fixture's heap before a load. Repeated loads within
// a test go into the same object, so whatever an earlier package left behind stays visible.
class StageAreaDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        ASSERT_TRUE(m_area->Setup(&m_heap));
    }
    void TearDown() override { m_area.reset(); }

    // The last two bounds of Cells are inclusive, so (0, 0) to (3, 2) fills all 12 cells. The
    // writer comes back unbuilt, and a later Cells call overrides the cells it overlaps.
    static std::unique_ptr<StageAreaWriter> SmallStage() {
        auto w = std::make_unique<StageAreaWriter>();
        w->Size(4, 3);
        StageAreaWriter::SCell open;
        open.baseHeight = 1200;
        open.kindA = 1;
        w->Cells(0, 0, 3, 2, open);
        return w;
    }
    bool Load(const Bytes& package) { return m_area->LoadPackage(7, package.data(), package.size()); }

    std::vector<std::uint8_t> m_memory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator m_heap;
    std::unique_ptr<CStageAreaData> m_area = std::make_unique<CStageAreaData>();
};

// Cells are 500 units square: x 1750 gives column 3 and z 750 row 1, which is index 3 + 1 * 4 = 7.
// The transposed position is queried too, so swapping row and column could not pass.
TEST_F(StageAreaDataTest, CellsAreReadColumnPlusRowTimesWidthAndOutsideIsTheDefaultCell) {
    auto w = SmallStage();
    StageAreaWriter::SCell marked;
    marked.kindA = 9;
    marked.baseHeight = -40;
    w->Cells(3, 1, 3, 1, marked);
    ASSERT_TRUE(Load(w->Build()));
    EXPECT_EQ(m_area->GetStageId(), 7);
    EXPECT_EQ(m_area->GetAreaKind({1750, 0, 750, 1}), 9) << "column 3, row 1";
    EXPECT_EQ(m_area->GetAreaKind({750, 0, 1750, 1}), 0) << "column 1, row 3 lies outside the 3 rows";
    EXPECT_EQ(m_area->GetCell(4, 0).Value14(), 255) << "the default cell";
    EXPECT_EQ(m_area->GetBaseHeight({1750, 0, 750, 1}), -40.0f);
    // Negative coordinates read column 0 but have no base height.
    EXPECT_EQ(m_area->GetAreaKind({-5, 0, 10, 1}), 1);
    EXPECT_EQ(m_area->GetBaseHeight({-5, 0, 10, 1}), 30000.0f);
    // 64000 / 500 is 128, which is held at column 127. The 0 returned here is distinct from the
    // 30000 given for a negative coordinate.
    EXPECT_EQ(m_area->GetBaseHeight({64000, 0, 10, 1}), 0.0f) << "x = 64000 reads column 127, outside W";
}

// Splits 3 and 4 tell the corner near the origin from the far one, with opposite answers; splits 1
// and 2 do the same for the two sides of u = v. Probes at 100 and 400 stay clear of both
// diagonals.
TEST_F(StageAreaDataTest, TriplesResolveByTheirSplit) {
    struct SCase {
        std::uint8_t split;
        float u, v;
        std::int8_t expected;
    };
    // A = 4, B = 6.
    const SCase cases[] = {
        {0, 400, 100, 4}, {5, 100, 400, 6}, {3, 100, 100, 4}, {3, 400, 400, 6}, {4, 100, 100, 6},
        {4, 400, 400, 4}, {2, 400, 100, 4}, {2, 100, 400, 6}, {1, 400, 100, 6}, {1, 100, 400, 4},
    };
    for (const SCase& c : cases) {
        const std::uint8_t triple[3] = {c.split, 4, 6};
        EXPECT_EQ(CStageAreaData::ResolveTriple(triple, c.u, c.v), c.expected)
            << "split " << int(c.split) << " at " << c.u << ", " << c.v;
    }
}

TEST_F(StageAreaDataTest, TrailingSoundRecordsOfKind255AreDroppedInnerOnesKept) {
    auto w = SmallStage();
    // The kinds are 0, 255, 2, 255, 255. Trimming runs from the end and stops at kind 2, leaving
    // three records, so the index of an inner record does not shift.
    w->SoundPoint(1, 1, 0).SoundPoint(2, 1, 255).SoundPoint(3, 1, 2).SoundPoint(0, 0, 255).SoundPoint(1, 0, 255);
    w->SoundSegment(0, 0, 3, 0, 1).SoundSegment(0, 1, 3, 1, 255);
    ASSERT_TRUE(Load(w->Build()));
    EXPECT_EQ(m_area->GetSoundPointCount(), 3u);
    EXPECT_EQ(m_area->GetSoundSegmentCount(), 1u);
    Vector4 at{};
    EXPECT_EQ(m_area->GetSoundPoint(0, &at), 286);
    EXPECT_EQ(at.x, 750.0f);
    EXPECT_EQ(m_area->GetSoundPoint(1, &at), -1) << "kind 255 in the middle stays, without a sound";
    EXPECT_EQ(m_area->GetSoundPoint(2, &at), 292);
    // Index 3 is past the trimmed count and gives the same -1 as a silent record; only the count
    // tells them apart.
    EXPECT_EQ(m_area->GetSoundPoint(3, &at), -1);
}

TEST_F(StageAreaDataTest, TheZoneItemIsKeptOnlyAtItsExactSize) {
    auto w = SmallStage();
    w->Zone(0, 1, 2, true, 1).ZoneCell(0, 0, 1, 1).ZoneCell(0, 1, 2, 1);
    ASSERT_TRUE(Load(w->Build()));
    EXPECT_EQ(m_area->GetZones().CountZones(), 1u);
    // A table one byte short is ignored: the table keeps what it held.
    w->Zone(1, 3, 4, false, 1).ZoneItemSize(26879);
    ASSERT_TRUE(Load(w->Build()));
    EXPECT_EQ(m_area->GetZones().CountZones(), 1u);
    w->ZoneItemSize(0);
    ASSERT_TRUE(Load(w->Build()));
    EXPECT_EQ(m_area->GetZones().CountZones(), 2u);
}

TEST_F(StageAreaDataTest, DamagedAreaFilesAreRefusedBeforeAnythingIsCopied) {
    struct SCase {
        const char* what;
        std::uint32_t offset, value, width;
    };
    // Offsets are bytes into the area file's header. The accepted sizes end at 128, and 0xFFFFFFFF
    // is the largest count the field holds, where a 32-bit byte size would wrap for records longer
    // than one byte.
    const SCase cases[] = {
        {"W 129", 8, 129, 4}, {"W 0", 8, 0, 4}, {"H 129", 12, 129, 4},
        {"point lights past the item", 16, 1000, 4}, {"spot lights past the item", 20, 0xFFFFFFFFu, 4},
    };
    for (const SCase& c : cases) {
        auto w = SmallStage();
        w->HeaderU32(c.offset, c.value);
        EXPECT_FALSE(Load(w->Build())) << c.what;
        EXPECT_FALSE(m_area->IsLoaded()) << c.what;
    }
    // Sound counts claiming more records than the item holds.
    auto w = SmallStage();
    w->HeaderU16(120, 0xFFFF);
    EXPECT_FALSE(Load(w->Build()));
    // A package without its area file.
    fixtures::PackedContainerWriter empty(0);
    empty.Add(Bytes{}).Add(Bytes{}).Add(Bytes{});
    EXPECT_FALSE(Load(empty.Build()));
}

TEST_F(StageAreaDataTest, GridItemsAreCopiedUpToTheirSectionAndTheRestZeroed) {
    auto w = SmallStage();
    w->Heights(0, 0, 255, 255, 700).Bit(5, 5, 2);
    Bytes full = w->Build();
    ASSERT_TRUE(Load(full));
    // The reference is taken once and read again after the second load and after Unload, so the
    // grids must stay at the same address throughout.
    const StageAreaGrids& g = *m_area->GetGrids();
    EXPECT_EQ(g.heights[255 * 256 + 255], 700);
    // Bits are packed 640 to a row: 5 * 640 + 5 = 3205, which falls in byte 400.
    EXPECT_NE(g.blockBits[(5 * 640 + 5) >> 3], 0);
    EXPECT_EQ(g.kinds[0], 1) << "the kinds at the fine cells' centres";
    // A package whose grid item holds short and long items: the heights item of two
    // cells, the ground bits one byte longer than its section.
    fixtures::PackedContainerWriter grids(0);
    grids.Add(Bytes{0x10, 0x00, 0x20, 0x00});
    // 640 * 640 bits take 51200 bytes, so index 51199 is the last one copied.
    grids.Add(Bytes(51201, 0xFF));
    for (int i = 0; i < 4; ++i) grids.Add(Bytes{});
    fixtures::PackedContainerWriter package(0);
    package.Add(w->AreaFile()).Add(Bytes{}).Add(grids).Add(Bytes{});
    ASSERT_TRUE(Load(package.Build()));
    EXPECT_EQ(g.heights[0], 0x10);
    EXPECT_EQ(g.heights[1], 0x20);
    // The first package filled every height with 700, so a 0 here shows that the rest of the
    // section was cleared, not left over.
    EXPECT_EQ(g.heights[2], 0);
    EXPECT_EQ(g.groundBits[51199], 0xFF);
    EXPECT_EQ(g.links[0], 0) << "an empty link item closes every link";
    m_area->Unload();
    EXPECT_EQ(g.groundBits[0], 0);
    EXPECT_EQ(g.heights[0], 0);
}

} // namespace
