// Heightfield surface queries and rays against the same grid written as a triangle mesh
// (shifted, up to the far edges), the smoothed normals on hand-made slopes and ridges,
// and capsule sweeps against an oracle that steps the capsule finely.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/collision/CapsuleSweep.h"
#include "engine/collision/HeightField.h"
#include "engine/collision/HeightFieldRay.h"
#include "engine/collision/HeightFieldSurface.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "tools/collision/HeightFieldWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisiontest {
namespace {

using namespace fzgl;

// A noisy terrain as a heightfield and as its triangle-mesh twin, both shifted.
struct SurfaceTwin {
    PlacedHeightField field;
    PlacedMesh mesh;
    std::vector<Vector4> vertices;
    // Two triangles per cell, row after row, as HeightFieldToMesh wrote them. The first test finds
    // a cell's triangles by index, so it depends on this order.
    std::vector<MeshTriangleIndices> triangles;

    // The order matters. The shift is set before the placement is refreshed and before the mesh is
    // made, so all three describe the same shifted surface. The mesh is made from the loaded field
    // rather than from the raw heights, so both twins share the rounding of quantisation.
    void Build(uint16_t cells, float cellSize, HeightFieldSplits splits, const Vector4& shift) {
        ASSERT_TRUE(field.Load(WriteHeightFieldImage(
            QuantiseHeightField(cells, cells, cellSize, MakeTerrainHeights(cells, 3.0f, 7), splits))));
        field.field->SetShift(shift.x, shift.y, shift.z);
        RefreshHeightFieldPlacement(&field.placement);
        HeightFieldToMesh(*field.field, &vertices, &triangles);
        ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(vertices, triangles, 4, 4)), true, false));
    }
    // Reads the surface height off the mesh, independently of the heightfield code. The ray starts
    // at y = 20, so the shifted terrain must lie below that, and (x, z) must lie on the mesh or
    // the expectation fails.
    float MeshHeight(float x, float z) const {
        Vector4 p, n;
        const S_RAY down{{x, 20.0f, z, 0}, {0, -1, 0, 0}};
        EXPECT_TRUE(CastRayTriangleMesh(&p, &n, mesh.instance, down, nullptr));
        return p.y;
    }
};

// Takes (width + 1) * (height + 1) samples, row after row along x: 3 x 3 cells need 16. It returns
// a value, so it checks with EXPECT_TRUE, as the ASSERT macros need a void function.
S_HEIGHTFIELD_PLACEMENT OneFieldOf(PlacedHeightField& placed, uint16_t width, uint16_t height, float cellSize,
                                   const std::vector<float>& heights,
                                   HeightFieldSplits splits = HeightFieldSplits::None) {
    EXPECT_TRUE(placed.Load(WriteHeightFieldImage(QuantiseHeightField(width, height, cellSize, heights, splits))));
    return placed.placement;
}

// Leaves w out, so tests that care about w check it themselves. A tolerance of 0 demands equal
// components.
void ExpectNearVector(const Vector4& a, const Vector4& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(HeightFieldSurface, HeightsAndTrianglesEqualTheMeshTwinUpToTheFarEdges) {
    for (HeightFieldSplits splits : {HeightFieldSplits::None, HeightFieldSplits::All, HeightFieldSplits::Checker}) {
        SurfaceTwin twin;
        // 12 cells of 1.5 make a field 18 long on each side. The shift is subtracted from local
        // coordinates, so x runs from -9 to 9, z from -9.5 to 8.5, and the surface is raised by 2.
        twin.Build(12, 1.5f, splits, Vector4{9.0f, -2.0f, 9.5f, 0});
        const CHeightField& f = *twin.field.field;
        std::mt19937 random(5);
        std::uniform_real_distribution<float> along(0.0f, 18.0f);
        // Random points would hardly ever land exactly on a border or a grid vertex, so these are
        // given by hand: corners, points on the far edges, and the inner vertex at 5 * 1.5 = 7.5.
        std::vector<std::pair<float, float>> points = {{0, 0}, {18, 18}, {18, 4}, {4, 18}, {18, 0}, {7.5f, 7.5f}};
        // 200 points cover every cell of the 12 x 12 grid with both triangles.
        for (int i = 0; i < 200; ++i) points.push_back({along(random), along(random)});
        for (const auto& [lx, lz] : points) {
            const float x = lx - 9.0f, z = lz - 9.5f;
            const float expected = twin.MeshHeight(x, z);
            Vector4 normal;
            EXPECT_NEAR(GetHeightFieldHeightAndNormal(f, &normal, x, z), expected, 1e-4f) << lx << ", " << lz;
            // GetHeight takes shifted x and z, but its result is still without the vertical shift,
            // so that is subtracted here before comparing.
            EXPECT_NEAR(f.GetHeight(x, z) - f.GetShiftY(), expected, 1e-4f);
            EXPECT_NEAR(Length3(normal), 1.0f, 1e-5f);
            EXPECT_GT(normal.y, 0.0f);

            S_HEIGHTFIELD_CONTEXT context;
            InitHeightFieldContext(&context, &f);
            // The context must be initialised for the field and then located at a point before the
            // neighbourhood can be read from it.
            LocateHeightFieldCell(&context, x, z);
            S_TRIANGLE around[18];
            GetNeighbourhoodTriangles(context, around);
            for (int k = 0; k < 18; ++k) {
                // The 18 triangles are the 3 x 3 cells around the point, two per cell. For k = 11,
                // (11 / 2) % 3 = 2 gives the next column, 11 / 6 = 1 the same row, and 11 % 2 the
                // second triangle. The signed type lets column 0 minus 1 become -1 instead of
                // wrapping round.
                const int64_t c = int64_t(context.column) - 1 + (k / 2) % 3, r = int64_t(context.row) - 1 + k / 6;
                if (c < 0 || r < 0 || c >= 12 || r >= 12) continue;  // past the border: clamped samples
                // With the point in column 4, row 3 and k = 11, the cell is column 5, row 3, and
                // the index is 2 * (3 * 12 + 5) + 1 = 83.
                const MeshTriangleIndices& t = twin.triangles[size_t(2 * (r * 12 + c) + k % 2)];
                for (int v = 0; v < 3; ++v) ExpectNearVector(around[k].vertex[v], twin.vertices[t[v]], 1e-4f);
                EXPECT_GT(around[k].plane.nd.y, 0.0f);
            }
            S_TRIANGLE under;
            GetHeightFieldTriangle(f, &under, x, z);
            // Checks the plane rather than which triangle was picked: on a shared edge both
            // neighbours contain the point, and either answer is right.
            EXPECT_NEAR(GetPlaneDistance(under.plane, Vector4{x, expected, z, 0}), 0.0f, 1e-4f);
        }
    }
}

TEST(HeightFieldSurface, NormalsOnFlatGroundSlopesAndRidges) {
    // Flat: the face normal at the centre of a cell.
    {
        PlacedHeightField placed;
        std::vector<float> heights(16, 1.0f);
        heights[0] = 0.0f;  // a range, so the samples can be quantised
        OneFieldOf(placed, 3, 3, 2.0f, heights);
        Vector4 n;
        // Cells are 2 wide, so (3, 3) is the centre of cell (1, 1). The lowered sample is a corner
        // of cell (0, 0) alone, so the ground here is level.
        GetHeightFieldNormal(*placed.field, &n, 3.0f, 3.0f);
        ExpectNearVector(n, Vector4{0, 1, 0, 0}, 1e-6f);
    }
    // A uniform slope h = 0.5 x: corners, edges, diagonals and faces all give its normal.
    for (HeightFieldSplits splits : {HeightFieldSplits::None, HeightFieldSplits::All, HeightFieldSplits::Checker}) {
        PlacedHeightField placed;
        std::vector<float> heights;
        for (int r = 0; r <= 4; ++r) {
            for (int c = 0; c <= 4; ++c) heights.push_back(0.5f * c);
        }
        OneFieldOf(placed, 4, 4, 1.0f, heights, splits);
        // The surface y = 0.5 x has the upward normal (-0.5, 1, 0), whose length is the square
        // root of 0.25 + 1 = 1.25.
        const Vector4 slope{-0.5f / std::sqrt(1.25f), 1.0f / std::sqrt(1.25f), 0, 0};
        // The points stay in the middle cells (1 and 2 of 0 to 3), so their neighbourhoods never
        // pass the border, where clamped samples would bend the uniform slope.
        const float points[][2] = {{1.02f, 1.02f}, {1.98f, 2.01f}, {1.5f, 1.01f}, {1.01f, 1.5f},
                                   {1.5f, 1.5f},   {1.3f, 1.6f},   {1.97f, 1.5f}, {2.5f, 2.98f}};
        for (const auto& p : points) {
            Vector4 n;
            GetHeightFieldNormal(*placed.field, &n, p[0], p[1]);
            ExpectNearVector(n, slope, 1e-5f);
        }
    }
    // A ridge along z at column 2: both sides rise toward it, so the normal has no x.
    {
        PlacedHeightField placed;
        std::vector<float> heights;
        for (int r = 0; r <= 4; ++r) {
            for (int c = 0; c <= 4; ++c) heights.push_back(c == 2 ? 1.0f : 0.0f);
        }
        OneFieldOf(placed, 4, 4, 1.0f, heights);
        Vector4 n;
        // The point lies just past the ridge, where the face alone would give x of about 0.71.
        // Near the vertex the normals of both sides are blended, and their x parts, -0.71 and
        // 0.71, cancel.
        GetHeightFieldNormal(*placed.field, &n, 2.01f, 2.02f);
        EXPECT_NEAR(n.x, 0.0f, 1e-6f);
        ExpectNearVector(n, Vector4{0, 1, 0, 0}, 1e-6f);
    }
}

TEST(HeightFieldSurface, QueryReportsCellRegionAndTheFarEdge) {
    PlacedHeightField placed;
    std::vector<float> heights(11 * 4, 0.0f);
    // Gives the samples a range to quantise. This sample is a corner of cells 4 and 5 in the first
    // row, so the queried cell stays flat.
    heights[5] = 2.0f;
    OneFieldOf(placed, 10, 3, 1.0f, heights, HeightFieldSplits::All);
    S_HEIGHTFIELD_QUERY query{};
    query.x = 2.5f;
    query.z = 1.2f;
    QueryHeightField(*placed.field, &query);
    EXPECT_EQ(query.cellIndex, 12);  // third cell of the second row
    EXPECT_EQ(query.splitFlag, 1u);
    EXPECT_EQ(query.region, 3u);  // (B, A, D) of a split cell, below its diagonal

    S_HEIGHTFIELD_CONTEXT context;
    InitHeightFieldContext(&context, placed.field);
    // x = 10 is the far edge, and dividing by the cell size would give column 10, which does not
    // exist. The point must be held in column 9 with its fraction at 1.
    LocateHeightFieldCell(&context, 10.0f, 1.5f);
    EXPECT_EQ(context.column, 9u);
    EXPECT_EQ(context.fx, 1.0f);
    EXPECT_EQ(context.triangle[0].x, 10.0f);  // the last column's own triangle, not one beyond
}

TEST(HeightFieldSurface, CellQuadGivesTheSelectorsTrianglesAndRefusesOutOfRange) {
    PlacedHeightField placed;
    OneFieldOf(placed, 1, 1, 2.0f, {0, 0, 0, 4});
    placed.field->SetShift(1.0f, 1.0f, 0.0f);
    const float third = 1.0f / 3.0f;
    struct Case {
        // Selectors 0 and 1 are the two halves of the cell cut along one diagonal, 2 and 3 the
        // halves along the other. With the far corner raised to 4 over a width of 2, the planes
        // are level for 0, rise by 2 along both axes for 1, along x for 2 and along z for 3, which
        // gives the normals below.
        uint64_t selector;
        Vector4 normal;
    } cases[] = {{0, {0, 1, 0, 0}}, {1, {-2 * third, third, -2 * third, 0}}, {2, {-2 / std::sqrt(5.0f), 1 / std::sqrt(5.0f), 0, 0}},
                 {3, {0, 1 / std::sqrt(5.0f), -2 / std::sqrt(5.0f), 0}}};
    for (const Case& c : cases) {
        S_HEIGHTFIELD_CELL cell{};
        cell.selector = c.selector;
        ASSERT_TRUE(GetHeightFieldCellQuad(*placed.field, &cell));
        ExpectNearVector(cell.normal, c.normal, 1e-5f);
        ExpectNearVector(cell.corners[0], Vector4{-1, -1, 0, 0}, 1e-6f);
        // Corner 2 is diagonally opposite corner 0: local (2, 4, 2) less the shift (1, 1, 0) is
        // (1, 3, 2).
        ExpectNearVector(cell.corners[2], Vector4{1, 3, 2, 0}, 1e-5f);
        EXPECT_EQ(cell.corners[2].w, 1.0f);
    }
    S_HEIGHTFIELD_CELL cell{};
    cell.cellIndex = 1;
    EXPECT_FALSE(GetHeightFieldCellQuad(*placed.field, &cell));
    // The index is made valid again, so the refusal that follows can come only from the selector.
    cell.cellIndex = 0;
    cell.selector = 4;
    EXPECT_FALSE(GetHeightFieldCellQuad(*placed.field, &cell));
}

// The half length is that of the core segment without the round caps, so the lowest point is
// centre.y - halfLength - radius.
S_CAPSULE UprightCapsule(const Vector4& centre, float halfLength, float radius) {
    S_CAPSULE capsule;
    SetCapsule(&capsule, centre, Vector4{0, 1, 0, 0}, halfLength, radius);
    return capsule;
}

TEST(HeightFieldSweep, FlatGroundCases) {
    PlacedHeightField placed;
    std::vector<float> heights(25, 0.0f);
    heights[0] = -1.0f;
    OneFieldOf(placed, 4, 4, 2.0f, heights);
    const CHeightField& f = *placed.field;
    // A miss must leave the normal as the caller set it, so each case starts from a value no sweep
    // here would produce. The time is written even on a miss, as 1.
    const Vector4 untouched{9, 9, 9, 0};
    struct Case {
        const char* what;
        float bottom;  // lowest point of the capsule above the ground at (5, 5)
        // Times are fractions of this motion: a gap of 1 closed by a drop of 2 gives t = 0.5,
        // whatever the sideways part over flat ground.
        Vector4 motion;
        bool hit;
        float t;
    } cases[] = {
        {"straight down", 1.0f, {0, -2, 0, 0}, true, 0.5f},
        {"down and across", 0.5f, {0.5f, -1, 0.25f, 0}, true, 0.5f},
        {"parallel", 0.1f, {1, 0, 0, 0}, false, 1.0f},
        {"up", 0.1f, {0, 1, 0, 0}, false, 1.0f},
        {"stops short", 1.0f, {0, -0.5f, 0, 0}, false, 1.0f},
        {"starts in contact", -0.1f, {0, -1, 0, 0}, true, 0.0f},
        {"zero motion", 0.5f, {0, 0, 0, 0}, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const S_CAPSULE capsule = UprightCapsule(Vector4{5, c.bottom + 1.5f, 5, 0}, 1.0f, 0.5f);
        float t = -1;
        Vector4 n = untouched;
        EXPECT_EQ(SweepCapsuleHeightField(f, &t, &n, capsule, c.motion), c.hit);
        EXPECT_NEAR(t, c.t, 1e-4f);
        if (c.hit) {
            ExpectNearVector(n, Vector4{0, 1, 0, 0}, 1e-4f);
        } else {
            ExpectNearVector(n, untouched, 0.0f);
        }
    }
}

// The first time at which the capsule overlaps the mesh twin: 400 steps, then halving
// the step that first overlaps.
bool SteppedCapsuleOverlaps(const SurfaceTwin& twin, const S_CAPSULE& capsule, const Vector4& motion, float t) {
    // The sweep is a pure translation, so moving the centre is enough; axis, length and radius
    // stay as they are.
    S_CAPSULE at = capsule;
    at.centre = capsule.centre + motion * t;
    return OverlapShapeMesh(at, twin.mesh.instance);
}

float SteppedFirstContact(const SurfaceTwin& twin, const S_CAPSULE& capsule, const Vector4& motion) {
    // Steps go forward in time, so the first overlap found is the earliest. A touch shorter than
    // one step of 1/400 could slip between two samples.
    for (int i = 0; i <= 400; ++i) {
        float hi = float(i) / 400.0f;
        if (!SteppedCapsuleOverlaps(twin, capsule, motion, hi)) continue;
        if (i == 0) return 0.0f;
        float lo = float(i - 1) / 400.0f;
        // Throughout the halving, hi overlaps and lo does not. Twelve rounds shrink the bracket
        // from 1/400 to about 6e-7, far below the test's tolerances, and the returned hi is a time
        // of overlap.
        for (int k = 0; k < 12; ++k) {
            const float mid = 0.5f * (lo + hi);
            (SteppedCapsuleOverlaps(twin, capsule, motion, mid) ? hi : lo) = mid;
        }
        return hi;
    }
    // Lies beyond the whole motion, so "never touches" cannot be mistaken for a time from 0 to 1.
    return 2.0f;
}

TEST(HeightFieldSweep, TimeOfImpactAgreesWithAFinelySteppedCapsule) {
    SurfaceTwin twin;
    // The field spans -16 to 16 on both axes. Drops start within 10 of the middle and drift at
    // most 0.5, so none reaches the border.
    twin.Build(16, 2.0f, HeightFieldSplits::Checker, Vector4{16, 0, 16, 0});
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-10.0f, 10.0f), sideways(-0.5f, 0.5f), gap(0.2f, 1.5f);
    int hits = 0;
    // 60 drops reach slopes facing every way; each runs the stepped oracle.
    for (int i = 0; i < 60; ++i) {
        const float x = across(random), z = across(random);
        // Adding the radius 0.3 and the half length 0.6 puts the lowest point exactly the random
        // gap above the ground under it. On a slope the side of the cap can touch earlier than
        // that gap suggests.
        const S_CAPSULE capsule = UprightCapsule(Vector4{x, twin.MeshHeight(x, z) + 0.3f + 0.6f + gap(random), z, 0},
                                                 0.6f, 0.3f);
        const Vector4 motion{sideways(random), -2.5f, sideways(random), 0};
        const float expected = SteppedFirstContact(twin, capsule, motion);
        float t;
        Vector4 n{0, 0, 0, 0};
        const bool hit = SweepCapsuleHeightField(twin.field.placement, &t, &n, capsule, motion);
        if (!hit) {
            // Five steps may not close a slanted gap; a miss must never hide an early touch.
            EXPECT_GT(expected, 0.05f);
            continue;
        }
        ++hits;
        // The bounds are uneven on purpose: a late time would let the capsule sink into the
        // ground, so hardly any lateness is allowed, while stopping early by up to 0.02 of the
        // motion, about 0.05 units, is accepted.
        EXPECT_LE(t, expected + 1e-3f);
        EXPECT_GT(t, expected - 0.02f);
        EXPECT_LT(Dot3V(n, motion), 0.0f);
    }
    // Misses skip the checks above, so without this a sweep that rarely hits could pass.
    EXPECT_GT(hits, 40);
}

TEST(CapsuleAdvance, ParallelSlowStartInContactAndDown) {
    // The winding makes the normal point up. The plane starts empty and must be filled in before
    // the triangle is used.
    S_TRIANGLE ground{{{-10, 0, -10, 0}, {-10, 0, 10, 0}, {10, 0, -10, 0}}, {}};
    UpdateTrianglePlane(&ground);
    S_CAPSULE_SWEEP sweep;
    float t = -1;
    Vector4 n;

    InitCapsuleSweep(&sweep, UprightCapsule(Vector4{0, 2, 0, 0}, 1, 0.5f), Vector4{0, -1, 0, 0});
    EXPECT_EQ(sweep.iterationLimit, 5u);
    // The box covers the capsule at both ends of the motion: 2 - 1 - 0.5 is the bottom at the
    // start, and the drop of 1 takes it to -0.5.
    EXPECT_EQ(sweep.sweptBox.minimum.y, -0.5f);
    ASSERT_TRUE(AdvanceCapsuleToTriangle(sweep, &t, &n, ground));
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    ExpectNearVector(n, Vector4{0, 1, 0, 0}, 1e-5f);

    InitCapsuleSweep(&sweep, UprightCapsule(Vector4{0, 2, 0, 0}, 1, 0.5f), Vector4{3, 0, 0, 0});
    EXPECT_FALSE(AdvanceCapsuleToTriangle(sweep, &t, &n, ground));
    EXPECT_EQ(t, 1.0f);

    // Closing, but at under 4% of the motion's length: a far triangle is never reached.
    InitCapsuleSweep(&sweep, UprightCapsule(Vector4{0, 8, 0, 0}, 1, 0.5f), Vector4{5, -0.1f, 0, 0});
    // The bottom starts 6.5 above the ground and the whole motion lowers it by only 0.1.
    EXPECT_FALSE(AdvanceCapsuleToTriangle(sweep, &t, &n, ground));
    EXPECT_EQ(t, 1.0f);

    // The core ends at 0.4, closer than the radius 0.5, so the capsule starts 0.1 deep. The time
    // must be exactly 0, and the normal must still be the ground's.
    InitCapsuleSweep(&sweep, UprightCapsule(Vector4{0, 1.4f, 0, 0}, 1, 0.5f), Vector4{0, -1, 0, 0});
    ASSERT_TRUE(AdvanceCapsuleToTriangle(sweep, &t, &n, ground));
    EXPECT_EQ(t, 0.0f);
    ExpectNearVector(n, Vector4{0, 1, 0, 0}, 1e-5f);

    // A capsule of radius 0 touches with its core: the triangle's normal.
    InitCapsuleSweep(&sweep, UprightCapsule(Vector4{0, 2, 0, 0}, 1, 0.0f), Vector4{0, -2, 0, 0});
    ASSERT_TRUE(AdvanceCapsuleToTriangle(sweep, &t, &n, ground));
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    ExpectNearVector(n, Vector4{0, 1, 0, 0}, 1e-6f);
}

TEST(HeightFieldRay, ClosestHitsEqualTheMeshTwin) {
    for (HeightFieldSplits splits : {HeightFieldSplits::None, HeightFieldSplits::Checker}) {
        SurfaceTwin twin;
        // The field spans -12 to 12, while ray origins reach 14, so some rays start outside it.
        twin.Build(24, 1.0f, splits, Vector4{12, 3, 12, 0});
        std::mt19937 random(3);
        std::uniform_real_distribution<float> across(-14.0f, 14.0f), lean(-0.6f, 0.6f);
        int agree = 0;
        // 300 rays from above at up to about 40 degrees off vertical, some entering past
        // the far edges.
        for (int i = 0; i < 300; ++i) {
            Vector4 d{lean(random), -1.0f, lean(random), 0};
            d = d * (1.0f / Length3(d));
            const S_RAY ray{{across(random), 8.0f, across(random), 0}, d};
            Vector4 p, n, q, m;
            const bool expected = CastRayTriangleMesh(&q, &m, twin.mesh.instance, ray, nullptr);
            const bool hit = CastRayHeightField(&p, &n, twin.field.placement, ray, nullptr);
            EXPECT_EQ(hit, expected);
            EXPECT_EQ(RayHitsHeightField(twin.field.placement, ray, nullptr), expected);
            // A disagreement has been reported above already; points and normals can be compared
            // only when both casts hit.
            if (!hit || !expected) continue;
            ExpectNearVector(p, q, 2e-4f);
            ExpectNearVector(n, m, 1e-4f);
            EXPECT_EQ(p.w, 1.0f);
            ++agree;
        }
        // Two casts that both missed everything would agree as well, so more than 200 of the 300
        // rays must really hit.
        EXPECT_GT(agree, 200);
    }
}

TEST(HeightFieldRay, EdgeCases) {
    PlacedHeightField placed;
    std::vector<float> heights(9 * 9, 0.0f);
    heights[0] = -1.0f;
    // Bound before the field is loaded, so it has to be a reference; a copy taken here would not
    // see what the load fills in.
    const S_HEIGHTFIELD_PLACEMENT& field = placed.placement;
    OneFieldOf(placed, 8, 8, 1.0f, heights);
    placed.field->SetShift(4, 0, 4);
    const float nan = std::nanf("");
    // Reach of 2. From an origin at y = 2.5 that ends at 0.5, above the ground, but counted from
    // the box entry at y = 1 it ends at -1, below it.
    const S_RAY_QUERY_OPTIONS shortRay{0, 2.0f};
    struct Case {
        const char* what;
        S_RAY ray;
        const S_RAY_QUERY_OPTIONS* options;
        // Expected results of the closest-hit and any-hit forms, kept apart because the two
        // measure a limited length from different points.
        bool closest, any;
    } cases[] = {
        {"down", {{1, 5, 1, 0}, {0, -1, 0, 0}}, nullptr, true, true},
        {"parallel above the surface", {{-3, 0.5f, 0.5f, 0}, {1, 0, 0, 0}}, nullptr, false, false},
        {"misses the box", {{20, 5, 0, 0}, {0, -1, 0, 0}}, nullptr, false, false},
        {"away from the field", {{1, 5, 1, 0}, {0, 1, 0, 0}}, nullptr, false, false},
        {"NaN origin", {{nan, 5, 1, 0}, {0, -1, 0, 0}}, nullptr, false, false},
        {"infinite direction", {{1, 5, 1, 0}, {0, -INFINITY, 0, 0}}, nullptr, false, false},
        // The length counts from where the ray enters the box (y = 1), so the closest form
        // still reaches the ground; the any-hit form keeps to the length from the origin.
        {"length from the box entry", {{1, 2.5f, 1, 0}, {0, -1, 0, 0}}, &shortRay, true, false},
        {"length within reach", {{1, 1.5f, 1, 0}, {0, -1, 0, 0}}, &shortRay, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector4 p, n;
        EXPECT_EQ(CastRayHeightField(&p, &n, field, c.ray, c.options), c.closest);
        EXPECT_EQ(RayHitsHeightField(field, c.ray, c.options), c.any);
        if (c.closest) ExpectNearVector(n, Vector4{0, 1, 0, 0}, 1e-6f);
    }
}

TEST(HeightFieldRay, HugeHeightRangeStillEnds) {
    PlacedHeightField placed;
    std::vector<float> heights(9, 0.0f);
    heights[0] = -1e30f;
    heights[8] = 1e30f;
    OneFieldOf(placed, 2, 2, 1.0f, heights);
    Vector4 p, n;
    // The ray starts inside the height range. At 1e29 neighbouring floats are so far apart that
    // subtracting one unit changes nothing, so a walk that counts on small steps in y would make
    // no progress.
    const S_RAY ray{{0.5f, 1e29f, 0.5f, 0}, {0, -1, 0, 0}};
    // The results are ignored because rounding at this scale leaves no useful expected value; the
    // test passes when both calls return.
    CastRayHeightField(&p, &n, placed.placement, ray, nullptr);
    RayHitsHeightField(placed.placement, ray, nullptr);
    SUCCEED();
}

}  // namespace
}  // namespace collisiontest
