// Shapes against heightfields: contexts near the origin, the vertical-sampling contact,
// closest points and overlap (equal to the triangle-mesh twin for shapes smaller than a
// cell near the surface, far from the world origin) and the contact manifold.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/collision/HeightField.h"
#include "engine/collision/HeightFieldShapeQueries.h"
#include "engine/collision/HeightFieldSurface.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "tools/collision/HeightFieldWriter.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisiontest {
namespace {

using namespace fzgl;

// Leaves w out, so tests that care about it check it separately. A tolerance of 0 asks for exactly
// equal coordinates.
void ExpectNearPoint(const Vector4& a, const Vector4& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Level ground at exactly 0 over 8 x 8 cells of size 1 (one far sample at 1 gives the
// range), shifted so the world x and z run from -4 to 4.
void LoadLevelGround(PlacedHeightField* placed) {
    // An 8 x 8 grid has 9 * 9 = 81 samples, and index 80 is the far corner. Raising it tilts the
    // last cell alone, so tests must keep away from that corner to find level ground.
    std::vector<float> heights(81, 0.0f);
    heights[80] = 1.0f;
    // ASSERT_TRUE leaves just this helper on failure and needs a void function, which is why the
    // result goes out through a pointer.
    ASSERT_TRUE(placed->Load(WriteHeightFieldImage(QuantiseHeightField(8, 8, 1.0f, heights, HeightFieldSplits::None))));
    placed->field->SetShift(4, 0, 4);
    RefreshHeightFieldPlacement(&placed->placement);
}

// A slope h = 0.5 x over the same grid.
void LoadSlope(PlacedHeightField* placed) {
    std::vector<float> heights;
    for (int r = 0; r <= 8; ++r) {
        for (int c = 0; c <= 8; ++c) heights.push_back(0.5f * float(c));
    }
    ASSERT_TRUE(placed->Load(WriteHeightFieldImage(QuantiseHeightField(8, 8, 1.0f, heights, HeightFieldSplits::All))));
    // The local height at world x is 0.5 * (x + 4), and taking off the y shift of 2 leaves 0.5 *
    // x.
    placed->field->SetShift(4, 2, 4);  // world h = 0.5 x
    RefreshHeightFieldPlacement(&placed->placement);
}

// The axes are the world axes, so the bottom face lies level at centre.y - half.y.
S_ORIENTED_BOX FlatBox(const Vector4& centre, const Vector4& half) {
    S_ORIENTED_BOX box;
    SetOrientedBox(&box, centre, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0}, half);
    return box;
}

TEST(HeightfieldQueryContext, ShapesMoveToTheOriginByKind) {
    PlacedHeightField placed;
    LoadLevelGround(&placed);
    S_TRIANGLE triangle{{{1, 2, 3, 0}, {4, 2, 3, 0}, {1, 2, 6, 0}}, {}};
    UpdateTrianglePlane(&triangle);
    S_HEIGHTFIELD_SHAPE_QUERY<S_TRIANGLE> context;
    MakeHeightfieldQuery(&context, placed.field, triangle);
    // A triangle moves by minus its centroid. The x values 1, 4, 1 average 2 and the z values 3,
    // 3, 6 average 4, so the first vertex lands at (-1, 0, -1).
    ExpectNearPoint(context.offset, Vector4{-2, -2, -4, 0}, 1e-5f);
    EXPECT_EQ(context.offset.w, 0.0f);
    ExpectNearPoint(context.shape.vertex[0], Vector4{-1, 0, -1, 0}, 1e-5f);
    EXPECT_EQ(context.shape.plane.nd.y, triangle.plane.nd.y);
    // Moving a plane keeps its normal and lowers w by normal dot offset, which here makes the
    // plane pass through the origin.
    EXPECT_NEAR(context.shape.plane.nd.w, triangle.plane.nd.w - Dot3V(triangle.plane.nd, context.offset), 1e-5f);
    EXPECT_EQ(context.heightField, placed.field);

    S_TRIANGLE_MESH mesh{};
    SetInstanceTransform(&mesh.instance, Quaternion{0, 0, 0, 1}, 2.0f, Vector4{5, 6, 7, 0});
    // Set to a value other than 1 so that the check below can tell a corner entry that was reset
    // from one merely copied.
    mesh.instance.matrix.m[3][3] = 0.5f;
    S_HEIGHTFIELD_SHAPE_QUERY<S_TRIANGLE_MESH> meshContext;
    MakeHeightfieldQuery(&meshContext, placed.field, mesh);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(meshContext.shape.instance.matrix.m[3][i], 0.0f);
    EXPECT_EQ(meshContext.shape.instance.matrix.m[3][3], 1.0f);
    // The scale of 2 must survive, since the move replaces only the last row of the matrix.
    EXPECT_EQ(meshContext.shape.instance.matrix.m[0][0], 2.0f);

    // A box wider than a cell: the block is centred under its first lowest corner.
    const S_ORIENTED_BOX box = FlatBox(Vector4{0.3f, 3, 0.6f, 0}, Vector4{1.4f, 0.5f, 1.2f, 0});
    S_HEIGHTFIELD_SHAPE_QUERY<S_ORIENTED_BOX> boxContext;
    MakeHeightfieldQuery(&boxContext, placed.field, box);
    // Three by three cells with two triangles each make 18.
    S_TRIANGLE around[18], expected[18];
    GatherHeightfieldNeighbourhood(boxContext, around, box);
    Vector4 lowest[4];
    ASSERT_EQ(GetHeightfieldSamplePoints(box, lowest), 4);
    // The choice of centre matters: the box centre at world x = 0.3 falls in column 4, while its
    // corners at -1.1 and 1.7 fall in columns 2 and 5.
    GetHeightFieldTrianglesAround(*placed.field, expected, lowest[0].x, lowest[0].z);
    for (int k = 0; k < 18; ++k) {
        // The gathered triangles are in the query's own space, so the expected ones need the same
        // offset as the shape.
        for (int v = 0; v < 3; ++v) ExpectNearPoint(around[k].vertex[v], expected[k].vertex[v] + boxContext.offset, 1e-5f);
    }
}

TEST(HeightfieldContact, VerticalSamplingCases) {
    PlacedHeightField level, slope;
    LoadLevelGround(&level);
    LoadSlope(&slope);
    Vector4 a, b, n;

    // A flat box 0.1 into level ground: the first corner of its bottom face, raised by 0.1.
    const S_ORIENTED_BOX box = FlatBox(Vector4{0.5f, 0.4f, 0.5f, 0}, Vector4{0.5f, 0.5f, 0.5f, 0});
    Vector4 corners[4];
    ASSERT_EQ(GetHeightfieldSamplePoints(box, corners), 4);
    ASSERT_TRUE(ContactShapeHeightfield(&a, &b, box, level.placement, &n));
    // All four bottom corners are equally deep, and the first one is kept.
    ExpectNearPoint(a, corners[0], 0.0f);
    ExpectNearPoint(b, corners[0] + Vector4{0, 0.1f, 0, 0}, 1e-6f);
    ExpectNearPoint(n, Vector4{0, 1, 0, 0}, 0.0f);
    // The heightfield-first form: the same points exchanged, the normal reversed.
    Vector4 a2, b2, n2;
    ASSERT_TRUE(ContactHeightfieldShape(&a2, &b2, level.placement, box, &n2));
    ExpectNearPoint(a2, b, 0.0f);
    ExpectNearPoint(b2, a, 0.0f);
    ExpectNearPoint(n2, Vector4{0, -1, 0, 0}, 0.0f);

    // Exactly on the surface does not count; above is no contact.
    EXPECT_FALSE(ContactShapeHeightfield(&a, &b, FlatBox(Vector4{0, 0.5f, 0, 0}, Vector4{0.5f, 0.5f, 0.5f, 0}),
                                         level.placement, nullptr));
    S_TRIANGLE above{{{0, 0.2f, 0, 0}, {0, 0.3f, 1, 0}, {1, 0.1f, 0, 0}}, {}};
    UpdateTrianglePlane(&above);
    EXPECT_FALSE(ContactShapeHeightfield(&a, &b, above, level.placement, &n));

    // A sphere gives its lowest point; on the slope the depth is the distance to the
    // plane and the surface point lies straight along the normal.
    S_SPHERE sphere;
    // The lowest point is (1, 0.2, 0.5), and the slope at x = 1 is 0.5 high, so the vertical gap
    // is 0.3.
    SetSphere(&sphere, Vector4{1, 0.7f, 0.5f, 0}, 0.5f);
    ASSERT_TRUE(ContactShapeHeightfield(&a, &b, sphere, slope.placement, &n));
    ExpectNearPoint(a, Vector4{1, 0.2f, 0.5f, 0}, 1e-6f);
    const Vector4 up{-0.5f / std::sqrt(1.25f), 1 / std::sqrt(1.25f), 0, 0};
    ExpectNearPoint(n, up, 1e-5f);
    // The vertical gap of 0.3 shrinks to 0.3 / sqrt(1.25), about 0.268, along the normal. That
    // moves the point from (1, 0.2) to about (0.88, 0.44), where 0.5 * 0.88 = 0.44 confirms it is
    // on the slope.
    const float depth = (0.5f - 0.2f) / std::sqrt(1.25f);
    ExpectNearPoint(b, a + up * depth, 1e-5f);
    EXPECT_NEAR(0.5f * b.x, b.y, 1e-5f);  // on the surface
}

TEST(HeightfieldClosestPoints, TouchingOneTriangleAndEqualDistances) {
    PlacedHeightField level;
    LoadLevelGround(&level);
    Vector4 a{7, 7, 7, 7}, b = a;
    S_SPHERE sphere;
    // The centre is 0.2 up with a radius of 0.25, so the sphere dips 0.05 into the ground. A shape
    // that touches has no closest pair, and the call returns false.
    SetSphere(&sphere, Vector4{0.3f, 0.2f, 0.3f, 0}, 0.25f);
    EXPECT_FALSE(ClosestPointsShapeHeightfield(&a, &b, sphere, level.placement));
    EXPECT_TRUE(OverlapShapeHeightfield(sphere, level.placement));
    // Far above level ground: every triangle is as near; the first of the block wins.
    SetSphere(&sphere, Vector4{0.5f, 3.0f, 0.5f, 0}, 0.25f);
    ASSERT_TRUE(ClosestPointsShapeHeightfield(&a, &b, sphere, level.placement));
    ExpectNearPoint(a, Vector4{0.5f, 2.75f, 0.5f, 0}, 1e-5f);
    ExpectNearPoint(b, Vector4{0.5f, 0, 0.5f, 0}, 1e-5f);
    EXPECT_EQ(a.w, 1.0f);
    EXPECT_EQ(b.w, 1.0f);
    EXPECT_FALSE(OverlapShapeHeightfield(sphere, level.placement));
    // No pair between two heightfields, and no heightfield side against a plane.
    EXPECT_FALSE(OverlapHeightfieldHeightfield(level.placement, level.placement));
    EXPECT_FALSE(OverlapHeightfieldPlane(level.placement, S_PLANE{{0, 1, 0, 0}}));
}

// Shapes smaller than a cell, a little above or into a noisy terrain placed around
// (1000, 0, -2000): the neighbourhood answers as the whole mesh twin does.
TEST(HeightfieldClosestPoints, SmallShapesNearTheSurfaceEqualTheMeshTwin) {
    PlacedHeightField placed;
    ASSERT_TRUE(placed.Load(WriteHeightFieldImage(
        QuantiseHeightField(16, 16, 2.0f, MakeTerrainHeights(16, 2.0f, 21), HeightFieldSplits::Checker))));
    // The field is centred before the mesh is built from it, and the mesh instance is given no
    // transform of its own here.
    SetHeightfieldCentre(&placed.placement, Vector4{1000, 0, -2000, 0});
    std::vector<Vector4> vertices;
    std::vector<MeshTriangleIndices> triangles;
    HeightFieldToMesh(*placed.field, &vertices, &triangles);
    PlacedMesh mesh;
    ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(vertices, triangles, 4, 4)), true, false));

    std::mt19937 random(17);
    // The grid spans 32, so offsets of up to 10 from its centre keep the shapes well away from the
    // border. The lift puts the sphere's lowest point between 0.2 below and 0.5 above the ground
    // height under its centre.
    std::uniform_real_distribution<float> across(-10.0f, 10.0f), lift(-0.2f, 0.5f), unit(-1.0f, 1.0f);
    int apart = 0, touching = 0;
    // 150 of each kind land both apart and touching, on slopes facing every way.
    for (int i = 0; i < 150; ++i) {
        const float x = 1000 + across(random), z = -2000 + across(random);
        // GetHeight answers in local height, so the y shift is taken off to get the world height.
        const float ground = placed.field->GetHeight(x, z) - placed.field->GetShiftY();
        S_SPHERE sphere;
        SetSphere(&sphere, Vector4{x, ground + 0.4f + lift(random), z, 0}, 0.4f);
        S_CAPSULE capsule;
        Vector4 axis{unit(random), unit(random), unit(random), 0};
        // SetCapsule is given a unit axis, so the random direction is divided by its length first.
        axis = axis * (1.0f / Length3(axis));
        SetCapsule(&capsule, Vector4{x, ground + 0.6f + lift(random), z, 0}, axis, 0.3f, 0.25f);
        const S_ORIENTED_BOX box = FlatBox(Vector4{x, ground + 0.3f + lift(random), z, 0}, Vector4{0.3f, 0.3f, 0.4f, 0});
        Vector4 a, b, p, q;
        // The lambda reads a, b, p and q by reference after the calls in its argument list have
        // filled them. Each pair is written by a single argument, so the unspecified order in
        // which arguments are evaluated does not matter.
        auto check = [&](bool hf, bool meshApart, bool hfOverlap, bool meshOverlap) {
            EXPECT_EQ(hf, meshApart) << i;
            EXPECT_EQ(hfOverlap, meshOverlap) << i;
            if (hf && meshApart) {
                // Distances are compared and not the points, because two different pairs can be
                // equally near.
                EXPECT_NEAR(Length3(a - b), Length3(p - q), 2e-3f) << i;
                ++apart;
            } else {
                ++touching;
            }
        };
        check(ClosestPointsShapeHeightfield(&a, &b, sphere, placed.placement),
              ClosestPointsShapeMesh(&p, &q, sphere, mesh.instance), OverlapShapeHeightfield(sphere, placed.placement),
              OverlapShapeMesh(sphere, mesh.instance));
        check(ClosestPointsShapeHeightfield(&a, &b, capsule, placed.placement),
              ClosestPointsShapeMesh(&p, &q, capsule, mesh.instance),
              OverlapShapeHeightfield(capsule, placed.placement), OverlapShapeMesh(capsule, mesh.instance));
        check(ClosestPointsShapeHeightfield(&a, &b, box, placed.placement),
              ClosestPointsShapeMesh(&p, &q, box, mesh.instance), OverlapShapeHeightfield(box, placed.placement),
              OverlapShapeMesh(box, mesh.instance));
    }
    // Without both minimums, a placement in which nearly all shapes touched, or nearly none did,
    // could pass while testing little.
    EXPECT_GT(apart, 100);
    EXPECT_GT(touching, 100);
}

TEST(HeightfieldManifold, BoxCapsuleSphereAndMeshCases) {
    PlacedHeightField level, slope;
    LoadLevelGround(&level);
    LoadSlope(&slope);
    const CHeightField& ground = *level.field;

    S_CONTACT_MANIFOLD m{};
    const S_ORIENTED_BOX box = FlatBox(Vector4{0.5f, 0.4f, 0.5f, 0}, Vector4{0.5f, 0.5f, 0.5f, 0});
    Vector4 corners[4];
    GetHeightfieldSamplePoints(box, corners);
    ASSERT_EQ(ContactManifoldShapeHeightfield(&m, box, ground), 1);
    ExpectNearPoint(m.contacts[0].pointA, corners[0], 0.0f);
    EXPECT_EQ(m.contacts[0].pointA.w, 1.0f);
    ExpectNearPoint(m.contacts[0].pointB, corners[0] + Vector4{0, 0.1f, 0, 0}, 1e-6f);
    // The manifold normal points from the shape down into the ground, opposite to the one
    // ContactShapeHeightfield gives for the same box.
    ExpectNearPoint(m.contacts[0].normal, Vector4{0, -1, 0, 0}, 0.0f);
    EXPECT_EQ(GetFeatureType(m.contacts[0].featureA), FEATURE_VERTEX);
    EXPECT_EQ(m.contacts[0].featureA >> 22, 0u);
    const uint64_t fb = m.contacts[0].featureB;
    EXPECT_EQ(GetFeatureType(fb), FEATURE_HEIGHTFIELD_TRIANGLE);
    // The word keeps the feature type in its low part, the cell index in the 25 bits from bit 8
    // and the selector in the 4 bits from bit 33. Nothing may be set from bit 37 upward.
    EXPECT_EQ(fb >> 37, 0u);
    S_HEIGHTFIELD_SAMPLE s;
    // Sampling under the contact corner must give the same cell and selector as the feature word.
    SampleHeightfield(ground, corners[0].x, corners[0].z, &s);
    EXPECT_EQ((fb >> 8) & 0x1FFFFFFu, s.cellIndex);
    EXPECT_EQ((fb >> 33) & 0xFu, s.selector);
    // The cell and selector name the triangle the contact lies on.
    S_HEIGHTFIELD_CELL cell{};
    // The index and the selector are the inputs. GetHeightFieldCellQuad fills in the corners and
    // the normal from them.
    cell.cellIndex = s.cellIndex;
    cell.selector = s.selector;
    ASSERT_TRUE(GetHeightFieldCellQuad(ground, &cell));
    ExpectNearPoint(cell.normal, Vector4{0, 1, 0, 0}, 1e-6f);
    Vector4 vertices[4], normal;
    // The 7s show that ids are left untouched for a heightfield feature, while the radius of -1
    // must be overwritten with 0.
    uint16_t ids[4] = {7, 7, 7, 7};
    float radius = -1;
    ASSERT_EQ(GetFeatureGeometry(vertices, ids, &normal, &radius, level.placement, fb), 4);
    for (int i = 0; i < 4; ++i) ExpectNearPoint(vertices[i], cell.corners[i], 0.0f);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(radius, 0.0f);
    // A word naming a cell beyond the grid or a part above 3 gives nothing.
    EXPECT_EQ(GetFeatureGeometry(vertices, ids, &normal, &radius, level.placement, MakeHeightfieldTriangleFeature(64, 0)), 0);
    EXPECT_EQ(GetFeatureGeometry(vertices, ids, &normal, &radius, level.placement, MakeHeightfieldTriangleFeature(3, 4)), 0);

    // The radius is 0.2, so an end at height 0.1 reaches 0.1 below ground and one at 0.0 reaches
    // 0.2. The deeper end gives the single contact, and on a tie end 0 wins. In the last case end
    // 1 touches at exactly 0, which does not count.
    struct CapsuleCase {
        const char* what;
        Vector4 end0, end1;
        int count;
        uint32_t endIndex;
        float depth;
    } capsules[] = {
        {"only end 1 below", {-1, 0.5f, 0, 0}, {1, 0.1f, 0, 0}, 1, 1, 0.1f},
        {"both below, end 0 deeper", {-1, 0.0f, 0, 0}, {1, 0.1f, 0, 0}, 1, 0, 0.2f},
        {"both below alike", {-1, 0.1f, 0, 0}, {1, 0.1f, 0, 0}, 1, 0, 0.1f},
        {"above", {-1, 0.3f, 0, 0}, {1, 0.2f, 0, 0}, 0, 0, 0},
    };
    for (const CapsuleCase& c : capsules) {
        SCOPED_TRACE(c.what);
        S_CAPSULE capsule;
        SetCapsuleFromSegment(&capsule, S_SEGMENT{c.end0, c.end1}, 0.2f);
        S_CONTACT_MANIFOLD cm{};
        ASSERT_EQ(ContactManifoldShapeHeightfield(&cm, capsule, ground), c.count);
        // With no contact there is nothing in the manifold to read.
        if (c.count == 0) continue;
        // For a capsule the feature id is the index of the end that made the contact.
        EXPECT_EQ(GetFeatureId(cm.contacts[0].featureA), c.endIndex);
        EXPECT_NEAR(Length3(cm.contacts[0].pointA - cm.contacts[0].pointB), c.depth, 1e-5f);
    }

    S_SPHERE sphere;
    SetSphere(&sphere, Vector4{0.5f, 0.5f, 0.5f, 0}, 0.5f);
    EXPECT_EQ(ContactManifoldShapeHeightfield(&m, sphere, ground), 0);  // touching exactly
    // On the slope both points lie on the line through the centre along the normal.
    SetSphere(&sphere, Vector4{1, 0.7f, 0.5f, 0}, 0.5f);
    ASSERT_EQ(ContactManifoldShapeHeightfield(&m, sphere, *slope.field), 1);
    const Vector4 up{-0.5f / std::sqrt(1.25f), 1 / std::sqrt(1.25f), 0, 0};
    // Unlike ContactShapeHeightfield, which keeps the sphere's lowest point, the manifold moves
    // the pair sideways until it is in line with the centre. The depth stays the same.
    for (const Vector4& p : {m.contacts[0].pointA, m.contacts[0].pointB}) {
        const Vector4 d = p - sphere.centre;
        EXPECT_NEAR(Length3(Cross3V(d, up)), 0.0f, 1e-5f);
    }
    // Point A is the lowest point projected onto the normal through the centre, so it lies 0.5 /
    // sqrt(1.25), about 0.447, from the centre and not a full radius.
    EXPECT_NEAR(Length3(m.contacts[0].pointA - sphere.centre), 0.5f / std::sqrt(1.25f), 1e-5f);
    EXPECT_NEAR(0.5f * m.contacts[0].pointB.x, m.contacts[0].pointB.y, 1e-5f);

    S_TRIANGLE_MESH mesh{};
    EXPECT_EQ(ContactManifoldShapeHeightfield(&m, mesh, ground), 0);
}

TEST(HeightfieldManifold, ConvexHullRestsOnItsFaceTowardTheGround) {
    PlacedHeightField level;
    LoadLevelGround(&level);
    std::vector<Vector4> v;
    std::vector<HullFace> f;
    MakeHullBox(Vector4{0.5f, 0.5f, 0.5f, 0}, &v, &f);
    PlacedHull hull;
    ASSERT_TRUE(hull.Load(WriteHullImage(v, f, false)));
    // With half extents of 0.5 and the centre at 0.3, the bottom face lies at -0.2.
    SetInstanceTransform(&hull.instance, Quaternion{0, 0, 0, 1}, 1.0f, Vector4{0.5f, 0.3f, 0.5f, 0});
    const S_CONVEX_MESH convex{hull.instance};
    S_CONTACT_MANIFOLD m{};
    ASSERT_EQ(ContactManifoldShapeHeightfield(&m, convex, *level.field), 1);
    EXPECT_NEAR(m.contacts[0].pointA.y, -0.2f, 1e-5f);
    EXPECT_NEAR(m.contacts[0].pointB.y, 0.0f, 1e-5f);
    EXPECT_EQ(GetFeatureType(m.contacts[0].featureA), FEATURE_VERTEX);
    // The feature id indexes the hull's own vertex list. The instance has no rotation and a scale
    // of 1, so adding the translation of 0.5 gives the world position.
    const Vector4 vertex = v[GetFeatureId(m.contacts[0].featureA)];
    EXPECT_NEAR(vertex.x + 0.5f, m.contacts[0].pointA.x, 1e-5f);
    EXPECT_NEAR(vertex.z + 0.5f, m.contacts[0].pointA.z, 1e-5f);

    Vector4 a, b;
    EXPECT_TRUE(OverlapShapeHeightfield(convex, level.placement));
    // The hull reaches into the ground, so overlap is true and there is no closest pair. Lifting
    // it below reverses both answers.
    EXPECT_FALSE(ClosestPointsShapeHeightfield(&a, &b, convex, level.placement));
    SetInstanceTransform(&hull.instance, Quaternion{0, 0, 0, 1}, 1.0f, Vector4{0.5f, 1.5f, 0.5f, 0});
    // A new convex shape is made from the instance after its transform has changed. Its bottom
    // face is now at 1.5 - 0.5 = 1, which is the gap expected next.
    const S_CONVEX_MESH lifted{hull.instance};
    ASSERT_TRUE(ClosestPointsShapeHeightfield(&a, &b, lifted, level.placement));
    EXPECT_NEAR(a.y - b.y, 1.0f, 1e-4f);
    EXPECT_FALSE(OverlapShapeHeightfield(lifted, level.placement));
}

}  // namespace
}  // namespace collisiontest
