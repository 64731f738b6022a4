// The area data's walls: built from the cells' wall codes and edges, moved against and
// cast through, and the zone table's lookups.
#include "engine/core/SafeMemoryAllocator.h"
#include "game/stage/StageAreaData.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using fixtures::StageAreaWriter;

// Loads small stages and exercises the walls derived from their cells and edges by moving spheres,
// sweeping and casting rays, then tests the zone table separately on hand-written records. The
// wall tests share LoadField, whose expected counts and coordinates follow from 500-unit cells. A
// wall belongs to the open cell beside it and its normal points back into that cell, which decides
// the side that is stopped. The zone tests need no fixture, because CStageZones reads its table
// straight from bytes.
class StageAreaWallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        ASSERT_TRUE(m_area->Setup(&m_heap));
    }
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    void Load(StageAreaWriter& w) {
        const fixtures::Bytes bytes = w.Build();
        ASSERT_TRUE(m_area->LoadPackage(0, bytes.data(), bytes.size()));
    }
    // An open field of 16 x 16 cells in a closed ring; a closed block of 2 x 2 at
    // (6, 6) and a cell closed to the second code only at (10, 3).
    void LoadField() {
        auto w = std::make_unique<StageAreaWriter>();
        w->Size(16, 16);
        StageAreaWriter::SCell closed;
        closed.wallCodes = 0x11;
        closed.kindA = 14;
        // The order of the fills matters, since each overrides the one before: everything closed,
        // then the interior opened, then the block and the single cell put back.
        w->Cells(0, 0, 15, 15, closed);
        w->Cells(1, 1, 14, 14, StageAreaWriter::SCell{});
        w->Cells(6, 6, 7, 7, closed);
        StageAreaWriter::SCell second;
        // The low digit of the codes gives walls of mask 6 and the high digit walls of mask 2, so
        // 0x11 yields two walls per edge and 0x10 one.
        second.wallCodes = 0x10;
        w->Cells(10, 3, 10, 3, second);
        Load(*w);
    }
    const CStageWalls& Walls() const { return m_area->GetWalls(); }

    std::vector<std::uint8_t> m_memory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator m_heap;
    // Declared last, so it is destroyed first, while the heap and the memory beneath it still
    // exist.
    std::unique_ptr<CStageAreaData> m_area = std::make_unique<CStageAreaData>();
};

TEST_F(StageAreaWallsTest, ClosedCellsAmongClosedCellsHaveNoWallsAndBordersGetBothCodes) {
    LoadField();
    // Ring inner border: 14 cells a side, both codes; the block: 8 edges, both codes;
    // the second-code cell: 4 edges of mask 2.
    std::uint32_t mask6 = 0, mask2 = 0;
    for (std::uint32_t i = 0; i < Walls().GetCount(); ++i) {
        mask6 += Walls().GetWall(i).mask == 6 ? 1u : 0u;
        mask2 += Walls().GetWall(i).mask == 2 ? 1u : 0u;
    }
    // 4 * 14 + 8 = 64. The ring's outer side adds nothing: walls along the edge of the grid would
    // bring in another 64.
    EXPECT_EQ(mask6, 4u * 14u + 8u);
    EXPECT_EQ(mask2, 4u * 14u + 8u + 4u);
    EXPECT_EQ(Walls().GetCellHead(0, 0), CStageWalls::kNone) << "a closed corner among closed cells";
}

TEST_F(StageAreaWallsTest, TheWallAfterTheLastIsNotAdded) {
    CStageWalls walls;
    for (std::uint32_t i = 0; i < CStageWalls::kMaxWalls; ++i) ASSERT_NE(walls.AddWall(i % 128, i / 128, 0, 2), CStageWalls::kNone);
    // The loop used type 0 throughout, so this type 1 wall is no repeat of an earlier one; a full
    // table is what refuses it.
    EXPECT_EQ(walls.AddWall(5, 5, 1, 2), CStageWalls::kNone);
    EXPECT_EQ(walls.GetCount(), CStageWalls::kMaxWalls);
}

TEST_F(StageAreaWallsTest, AMoverStopsShortOfAClosedNeighbourAndLeavesThroughTheClosedSide) {
    LoadField();
    Vector4 out{}, normal{};
    std::int32_t type = -1, mask = -1;
    // Towards the block's left face at x = 3000.
    ASSERT_TRUE(Walls().MoveSphere({2500, 0, 3250, 1}, {3200, 0, 3250, 1}, 50, &out, &normal, &type, &mask, 2, false, nullptr));
    EXPECT_LE(out.x, 3000.0f - 50.0f + 1e-3f);
    EXPECT_GE(3000.0f - out.x, 0.1f);
    EXPECT_EQ(normal.x, -1.0f);
    EXPECT_EQ(type, 3) << "the right edge of the cell left of the block";
    // Leaving the block through its face is not stopped.
    EXPECT_FALSE(Walls().MoveSphere({3010, 0, 3250, 1}, {2500, 0, 3250, 1}, 0, &out, &normal, &type, &mask, 2, false, nullptr));
    EXPECT_EQ(type, 8);
    EXPECT_EQ(mask, 0);
}

TEST_F(StageAreaWallsTest, EdgeWallsOfLayer16StopBothSides) {
    auto w = std::make_unique<StageAreaWriter>();
    w->Size(8, 8);
    w->Edge(3, 3, 3, 3, 0, 16); // type 1: the lower edge, z = 2000
    // Cell (5, 3) spans x 2500 to 3000 and has the same lower edge at z = 2000, which lets the two
    // layers be compared with equal moves.
    w->Edge(5, 3, 5, 3, 0, 8);
    Load(*w);
    Vector4 out{}, normal{};
    std::int32_t type = 0, mask = 0;
    // Mask 24 is 8 + 16, so both layers are accepted and the difference in the results comes from
    // the walls, not from the filter.
    EXPECT_TRUE(Walls().MoveSphere({1750, 0, 1900, 1}, {1750, 0, 2200, 1}, 0, &out, &normal, &type, &mask, 24, false, nullptr));
    EXPECT_EQ(mask, 16);
    EXPECT_TRUE(Walls().MoveSphere({1750, 0, 2200, 1}, {1750, 0, 1900, 1}, 0, &out, &normal, &type, &mask, 24, false, nullptr));
    EXPECT_LT(out.z, 2000.0f) << "pushed back along the normal, whichever side it came from";
    // Layer 8 stops only the side its normal faces (the cell's inside, z < 2000).
    EXPECT_TRUE(Walls().MoveSphere({2750, 0, 1900, 1}, {2750, 0, 2200, 1}, 0, &out, &normal, &type, &mask, 24, false, nullptr));
    EXPECT_FALSE(Walls().MoveSphere({2750, 0, 2200, 1}, {2750, 0, 1900, 1}, 0, &out, &normal, &type, &mask, 24, false, nullptr));
}

TEST_F(StageAreaWallsTest, SweepsAgreeWithTestingEveryWallOnSeededMoves) {
    LoadField();
    // The fixed seed makes a run repeatable, but the standard leaves the distribution's algorithm
    // open, so another standard library may draw different moves.
    std::mt19937 random(150);
    // The open interior runs from 500 to 7500, so starts keep 100 away from the ring, while a step
    // of up to 900 can carry the end beyond it.
    std::uniform_real_distribution<float> place(600.0f, 7400.0f), step(-900.0f, 900.0f);
    std::uint32_t contacts = 0;
    for (int i = 0; i < 400; ++i) {
        const Vector4 from{place(random), 0, place(random), 1};
        const Vector4 to{from.x + step(random), 0, from.z + step(random), 1};
        const float radius = 40.0f;
        // The oracle: the nearest wall of mask 2 whose open side the path reaches
        // within the radius, over every wall of the table.
        bool expected = false;
        for (std::uint32_t k = 0; k < Walls().GetCount() && !expected; ++k) {
            const SStageWall& wall = Walls().GetWall(k);
            const Vector4 n = CStageWalls::GetWallNormal(wall.type);
            // A negative product means the path runs along the normal, leaving through the wall. A
            // path parallel to the wall gives 0 and is still tested.
            if ((wall.mask & 2) == 0 || (from.x - to.x) * n.x + (from.z - to.z) * n.z < 0.0f) continue;
            // The longest move is about 900 * 1.414 = 1273, so 200 steps put the samples at most
            // about 6.4 apart.
            for (int s = 0; s <= 200 && !expected; ++s) {
                const float t = static_cast<float>(s) / 200.0f;
                const float px = from.x + t * (to.x - from.x), pz = from.z + t * (to.z - from.z);
                const float ex = wall.x1 - wall.x0, ez = wall.z1 - wall.z0;
                // Projects the sample onto the wall as a fraction of its length; the clamp on the
                // next line makes the distance run to an endpoint when the foot falls beyond the
                // segment.
                float u = ((px - wall.x0) * ex + (pz - wall.z0) * ez) / (ex * ex + ez * ez);
                u = u < 0 ? 0 : (u > 1 ? 1 : u);
                const float dx = px - (wall.x0 + u * ex), dz = pz - (wall.z0 + u * ez);
                // Requiring 39 instead of 40 keeps grazing contacts out, where sampling and the
                // sweep's own arithmetic could disagree.
                expected = std::sqrt(dx * dx + dz * dz) < radius - 1.0f;
            }
        }
        Vector4 out{}, normal{};
        std::int32_t index = -1;
        const bool hit = Walls().SweepSphere(from, to, radius, &out, &normal, &index, 2, nullptr);
        contacts += hit ? 1u : 0u;
        // The comparison runs one way: a sweep that reports a contact the oracle left out, such as
        // a graze, is accepted.
        if (expected) {
            EXPECT_TRUE(hit) << i << ": " << from.x << ", " << from.z << " -> " << to.x << ", " << to.z;
        }
    }
    // Guards against an empty pass: without enough contacts, agreement would say little.
    EXPECT_GT(contacts, 40u);
}

TEST_F(StageAreaWallsTest, RaysFindTheNearestCrossedWall) {
    LoadField();
    Vector4 hit{}, normal{};
    std::int32_t type = -1;
    // The wall at x = 3000 is crossed at (3000 - 1000) / 5000 = 0.4 of the ray, and 0.4 of the
    // rise of 10 gives y = 4.
    ASSERT_TRUE(Walls().RaycastWalls({1000, 0, 3250, 1}, {6000, 10, 3250, 1}, &hit, &normal, &type, 2, 0.0f));
    EXPECT_NEAR(hit.x, 3000.0f, 1e-2f);
    EXPECT_NEAR(hit.y, 4.0f, 1e-3f);
    EXPECT_EQ(type, 3);
    EXPECT_FALSE(Walls().RaycastWalls({1000, 0, 3250, 1}, {2000, 0, 3250, 1}, &hit, &normal, &type, 2, 0.0f));
    EXPECT_FALSE(Walls().RaycastWalls({-10, 0, 3250, 1}, {2000, 0, 3250, 1}, &hit, &normal, &type, 2, 0.0f)) << "outside the grid";
    EXPECT_FALSE(Walls().SweepSphere({NAN, 0, 0, 1}, {10, 0, 10, 1}, 5, &hit, &normal, &type, 2, nullptr));
}

// Zones 1 and 2 join the same areas 3 and 5, so the results show which record wins: the first in
// table order that allows the requested direction.
TEST(StageZones, LookupsFollowTableOrderDirectionAndBoundaries) {
    StageAreaWriter w;
    w.Zone(0, 0, 0, true, 1).ZoneCell(0, 0, 1, 1);        // empty: A = B = 0
    w.Zone(1, 3, 5, false, 1).ZoneCell(1, 0, 2, 2).ZoneCell(1, 1, 4, 2);
    w.Zone(2, 3, 5, true, 1).ZoneCell(2, 0, 8, 8).ZoneMarker(2, {6000, 10, 6000, 3, 200, 100});
    w.Zone(3, 6, 7, true, 0);
    const fixtures::Bytes table = w.ZoneItem();
    CStageZones zones;
    ASSERT_TRUE(zones.Read(table.data(), static_cast<std::uint32_t>(table.size())));
    bool reversed = true;
    // Both records match from 3 to 5 and the lower index is returned. From 5 to 3 only the two-way
    // zone 2 is left, and reversed is set.
    EXPECT_EQ(zones.FindZone(3, 5, 1, &reversed, false), 1);
    EXPECT_FALSE(reversed);
    EXPECT_EQ(zones.FindZone(5, 3, 1, &reversed, false), 2) << "the one-way zone 1 is passed over";
    EXPECT_TRUE(reversed);
    EXPECT_EQ(zones.FindZone(6, 7, 0, &reversed, false), -1) << "kind 0 only in mode 1";
    EXPECT_EQ(zones.FindZone(0, 0, 1, &reversed, true), -1) << "an empty record is never found";
    EXPECT_EQ(zones.FindZoneAt({750, 0, 750, 1}), -1) << "inside the empty record's cell";
    // Side cell (2, 2): centre (1250, 1250), its boundary 250 away lies inside.
    EXPECT_EQ(zones.FindZoneAt({1500, 0, 1000, 1}), 1);
    EXPECT_EQ(zones.FindZoneAt({1500.5f, 0, 1000, 1}), -1);
    EXPECT_EQ(zones.FindZoneByMarker({6100, 0, 5950, 1}), 2);
    EXPECT_EQ(zones.GetOtherArea({6000, 0, 6000, 1}, 5), 3);
    // Area 4 is neither end of the zone found at this point, so there is no other side to name.
    EXPECT_EQ(zones.GetOtherArea({6000, 0, 6000, 1}, 4), CStageZones::kNoArea);
    std::int32_t part = -1, index = -1;
    // (2250, 1250) is the centre of cell (4, 2), which record 1 holds on side B.
    EXPECT_TRUE(CStageZones::LocateInZone({2250, 0, 1250, 1}, zones.GetRecord(1), false, &part, &index));
    EXPECT_EQ(part, CStageZones::kSideB);
    EXPECT_EQ(zones.FindZoneContaining({2250, 0, 1250, 1}, 3, 5, 1, &reversed, false), 1);
    EXPECT_FALSE(zones.Read(table.data(), 26879));
}

// A zone from area 1 to area 2 along +x: side-A cells at x 1250 (and one at (3250, 1750)),
// markers ordered 0, 1, 2 at x 2250, 3250, 4250, side-B cells at x 5250; a second zone
// elsewhere.
CStageZones OrderedZones() {
    StageAreaWriter w;
    w.Zone(0, 1, 2, true, 1).ZoneCell(0, 0, 2, 2).ZoneCell(0, 0, 2, 6).ZoneCell(0, 0, 6, 3);
    for (std::int32_t i = 0; i < 3; ++i) w.ZoneMarker(0, {2250 + 1000 * i, 0, 1250, i, 200, 200});
    w.ZoneCell(0, 1, 10, 2).ZoneCell(0, 1, 10, 6);
    w.Zone(1, 4, 5, true, 1).ZoneCell(1, 0, 40, 40);
    const fixtures::Bytes table = w.ZoneItem();
    CStageZones zones;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(zones.Read(table.data(), static_cast<std::uint32_t>(table.size())));
    return zones;
}

float FlatGround(const Vector4&) { return 0.0f; }
// A rise of 1,000 under the side-A cell (6, 3).
float RiseUnderCell63(const Vector4& p) { return p.x == 3250.0f && p.z == 1750.0f ? 1000.0f : 0.0f; }

// Forward means towards lower orders, that is towards side A, and back towards higher ones.
// Entries with the reference's own order are neither, so other cells of the same side are not
// found. Among the candidates the smallest 3D distance wins, with heights taken from the ground
// function.
TEST(StageZones, TheNearestPartLiesAheadOrBehindTheReferenceByTheOrders) {
    const CStageZones zones = OrderedZones();
    struct Case {
        std::uint32_t refIndex;
        std::int32_t refPart;
        bool forward;
        CStageZones::TerrainHeight ground;
        bool found;
        std::int32_t index, part;
    };
    const Case cases[] = {
        // From marker 1 forward: the side-A cell (6, 3) 500 away beats marker 0 1,000 away...
        {1, CStageZones::kMarker, true, FlatGround, true, 2, CStageZones::kSideA},
        // ...until the terrain lifts it 1,000 (3D distance 1,118).
        {1, CStageZones::kMarker, true, RiseUnderCell63, true, 0, CStageZones::kMarker},
        // Back: only marker 2 and the side-B cells.
        {1, CStageZones::kMarker, false, FlatGround, true, 2, CStageZones::kMarker},
        // A side-A cell orders as -1: nothing lies ahead of it; behind it marker 0.
        {0, CStageZones::kSideA, true, FlatGround, false, -1, -1},
        {0, CStageZones::kSideA, false, FlatGround, true, 0, CStageZones::kMarker},
        // A side-B cell orders as 127: behind it nothing, ahead the nearest marker.
        {1, CStageZones::kSideB, false, FlatGround, false, -1, -1},
        {0, CStageZones::kSideB, true, FlatGround, true, 2, CStageZones::kMarker},
        // A reference the zone does not hold.
        {3, CStageZones::kMarker, true, FlatGround, false, -1, -1},
        {0, 3, true, FlatGround, false, -1, -1},
    };
    for (const Case& c : cases) {
        // Both start at -1, the value expected when nothing is found, so the check holds whether a
        // failed search leaves them alone or writes -1.
        std::int32_t index = -1, part = -1;
        EXPECT_EQ(zones.FindNearestPart(0, c.refIndex, c.refPart, c.forward, c.ground, &index, &part), c.found)
            << "entry " << c.refIndex << " of part " << c.refPart << (c.forward ? " forward" : " back");
        EXPECT_EQ(index, c.index) << "entry " << c.refIndex << " of part " << c.refPart;
        EXPECT_EQ(part, c.part) << "entry " << c.refIndex << " of part " << c.refPart;
    }
    std::int32_t index = -1, part = -1;
    EXPECT_FALSE(zones.FindNearestPart(5, 0, CStageZones::kSideA, false, FlatGround, &index, &part)) << "an empty zone";
    EXPECT_FALSE(zones.FindNearestPart(-1, 0, CStageZones::kSideA, false, FlatGround, &index, &part));
}

// The result is the zone holding the first point; forward tells where the second lies: 1 towards
// side A, 0 towards side B, -1 undecided. Marker 2 to marker 0 goes from order 2 to 0 and gives 1.
// When the second point is in no zone, the area argument decides: 1 is the zone's first area, 2
// its second, and 7 matches neither.
TEST(StageZones, ComparingTwoPositionsTellsTheWayThroughTheZone) {
    const CStageZones zones = OrderedZones();
    const Vector4 cellA{1250, 0, 1250, 1}, otherCellA{1250, 0, 3250, 1}, marker0{2250, 0, 1250, 1},
        marker2{4250, 0, 1250, 1}, cellB{5250, 0, 1250, 1}, otherCellB{5250, 0, 3250, 1}, otherZone{20250, 0, 20250, 1},
        nowhere{30000, 0, 30000, 1};
    struct Case {
        const char* what;
        Vector4 a, b;
        std::int32_t area, zone, forward;
    };
    const Case cases[] = {
        {"side B to side A", cellB, cellA, 0, 0, 1},
        {"side A to a marker", cellA, marker0, 0, 0, 0},
        {"both on side A", cellA, otherCellA, 0, 0, 1},
        {"both on side B", cellB, otherCellB, 0, 0, 0},
        {"marker 2 to marker 0", marker2, marker0, 0, 0, 1},
        {"marker 0 to marker 2", marker0, marker2, 0, 0, 0},
        {"the same marker", marker0, marker0, 0, 0, -1},
        {"into another zone (read as side B)", marker0, otherZone, 0, 0, 0},
        {"out into area B", marker0, nowhere, 2, 0, 0},
        {"out into area A", marker0, nowhere, 1, 0, 1},
        {"out into neither area", marker0, nowhere, 7, 0, -1},
    };
    for (const Case& c : cases) {
        // 99 is not a value the comparison reports, so each case proves that forward was written.
        std::int32_t forward = 99;
        EXPECT_EQ(zones.CompareZonePositions(c.a, c.b, c.area, &forward), c.zone) << c.what;
        EXPECT_EQ(forward, c.forward) << c.what;
    }
    std::int32_t forward = 99;
    // The argument order matters: the second point lies in zone 0 and area 1 is one of its ends,
    // yet neither is used when the first point has no zone.
    EXPECT_EQ(zones.CompareZonePositions(nowhere, cellA, 1, &forward), -1) << "the first point in no zone";
    EXPECT_EQ(forward, 99) << "nothing written";
}

} // namespace
