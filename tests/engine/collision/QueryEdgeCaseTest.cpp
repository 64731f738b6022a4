// Fixed cases of the closest-point, support, ray-cast and ray-closest queries: boundary
// rules, tie-breaks and the answers the property tests cannot pin down.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/RayClosest.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"
#include "tests/engine/collision/PropertyTestSupport.h"
#include "tools/collision/ShapeDispatch.h"

namespace collisiontest {
namespace {


// The core runs from y = -1 to 1 with radius 0.5, so the rounded tips sit at y = 1.5 and -1.5. The
// literal coordinates in the capsule cases below depend on these sizes.
S_CAPSULE UnitCapsule() {
    S_CAPSULE c;
    SetCapsule(&c, Vector4{0, 0, 0, 0}, kY, 1.0f, 0.5f);
    return c;
}

// Flat caps at y = 1 and -1, half a unit short of the capsule's tips: a point on the axis at y =
// 1.2 is inside the capsule and outside the cylinder.
S_CYLINDER UnitCylinder() {
    S_CYLINDER c;
    SetCylinder(&c, Vector4{0, 0, 0, 0}, kY, 1.0f, 0.5f);
    return c;
}

TEST(ClosestPointEdges, TieBreaksAndCentres) {
    Vector4 out;
    const S_AABB cube{{1, 1, 1, 0}, {-1, -1, -1, 0}};
    // The centre is equally far from all six faces, and the tie has to end on the +z face.
    ExpectNearV(*GetClosestPointOnAabb(cube, &out, Vector4{0, 0, 0, 0}), Vector4{0, 0, 1, 0}, 0.0f);
    // At the centre no direction leads outwards, so the answer steps one radius along +x: 1 + 2 =
    // 3.
    ExpectNearV(*GetClosestPointOnSphere(S_SPHERE{{1, 1, 1, 0}, 2.0f}, &out, Vector4{1, 1, 1, 0}), Vector4{3, 1, 1, 0}, 0.0f);
    Vector4 perp;
    GetPerpendicular(&perp, kY);
    // A point on the axis has no radial direction either. The expected value takes it from
    // GetPerpendicular, so this case still holds if that helper picks another perpendicular.
    ExpectNearV(*GetClosestPointOnCapsule(UnitCapsule(), &out, Vector4{0, 0.3f, 0, 0}), Vector4{0, 0.3f, 0, 0} + perp * 0.5f, 1e-6f);
    S_CYLINDER cyl;
    SetCylinder(&cyl, Vector4{0, 0, 0, 0}, kY, 1.0f, 2.0f);
    // With half height 1 and radius 2 the caps are nearer than the side, and the tie between the
    // two caps goes to the lower one.
    ExpectNearV(*GetClosestPointOnCylinder(cyl, &out, Vector4{0, 0, 0, 0}), Vector4{0, -1, 0, 0}, 0.0f);
    const S_RAY ray{{0, 0, 0, 0}, kX};
    // This point projects to parameter -3, behind the origin, so the parameter is clamped to 0.
    ExpectNearV(*GetClosestPointOnRay(ray, &out, Vector4{-3, 2, 0, 0}), ray.origin, 0.0f);
    ExpectNearV(*GetClosestPointOnRay(ray, &out, Vector4{3, 2, 0, 0}), Vector4{3, 0, 0, 0}, 0.0f);
}

TEST(ClosestPointEdges, ContainmentBands) {
    S_ORIENTED_BOX flat;
    SetOrientedBox(&flat, Vector4{}, kX, kY, kZ, Vector4{1, 1, 0, 0});
    struct Case {
        float z;
        bool inside;
    };
    // The box has no thickness along z, so only the widening decides. The band is lopsided: it
    // ends between 0.0023 and 0.0024 on the negative side, but between 0.0011 and 0.0012 on the
    // positive side.
    for (const Case c : {Case{-0.0023f, true}, Case{-0.0024f, false}, Case{0.0011f, true}, Case{0.0012f, false}}) {
        EXPECT_EQ(IsPointInOrientedBox(flat, Vector4{0, 0, c.z, 0}), c.inside) << c.z;
    }
    S_TRIANGLE tri{{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}, {}};
    UpdateTrianglePlane(&tri);
    EXPECT_TRUE(IsPointOnTriangle(tri, Vector4{0.2f, 0.2f, 0.001f, 0}));
    EXPECT_FALSE(IsPointOnTriangle(tri, Vector4{0.2f, 0.2f, 0.002f, 0}));
    // The prism has no limit along the normal, so z = 3 does not matter. The point has x + y = 1,
    // exactly on the slanted edge, and the boundary counts as inside.
    EXPECT_TRUE(IsPointInTrianglePrism(tri, Vector4{0.5f, 0.5f, 3.0f, 0}));  // on an edge plane
    EXPECT_FALSE(IsPointInTrianglePrism(tri, Vector4{0.51f, 0.5f, 0, 0}));
    // The rounded end reaches y = -1.5, while the cylinder in the next check stops at its cap at y
    // = -1.
    EXPECT_TRUE(IsPointInCapsule(UnitCapsule(), Vector4{0, -1.45f, 0, 0}));
    EXPECT_FALSE(IsPointInCylinder(UnitCylinder(), Vector4{0, -1.05f, 0, 0}));
    // Off the prism the edge form answers the nearest edge point.
    Vector4 out;
    // On both edges that meet at (1, 0, 0) the nearest parameter falls past that corner and is
    // clamped to it.
    ExpectNearV(*GetClosestPointOnTriangleEdges(tri, &out, Vector4{2, -1, 5, 0}), Vector4{1, 0, 0, 0}, 1e-6f);
    // Inside the prism the answer is the projection onto the face, not a point on an edge.
    ExpectNearV(*GetClosestPointOnTriangleEdges(tri, &out, Vector4{0.2f, 0.2f, 5, 0}), Vector4{0.2f, 0.2f, 0, 0}, 1e-6f);
}

TEST(SupportEdges, TieBreaksAndFeatures) {
    S_TRIANGLE tri{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, {}};
    // All three vertices reach a dot product of 1 and the last index wins. In the next triangle
    // only vertices 0 and 1 tie, and there the first wins.
    EXPECT_EQ(GetTriangleSupportIndex(tri, Vector4{1, 1, 1, 0}), 2);
    S_TRIANGLE ab{{{0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}}, {}};
    EXPECT_EQ(GetTriangleSupportIndex(ab, kY), 0);
    Vector4 out;
    const S_AABB box{{1, 2, 3, 0}, {-1, -2, -3, 0}};
    // The direction has no x or z part, and a zero component selects the minimum side.
    ExpectNearV(*GetAabbSupport(box, &out, kY), Vector4{-1, 2, -3, 0}, 0.0f);
    const S_CYLINDER cyl = UnitCylinder();
    // Straight along the axis no rim point is preferred, so the cap's centre is returned. Across
    // the axis, in the next check, the axial tie goes to the lower end.
    ExpectNearV(*GetCylinderSupport(cyl, &out, kY), Vector4{0, 1, 0, 0}, 0.0f);
    ExpectNearV(*GetCylinderSupport(cyl, &out, kX), Vector4{0.5f, -1, 0, 0}, 0.0f);

    S_ORIENTED_BOX obb;
    SetOrientedBox(&obb, Vector4{}, kX, kY, kZ, Vector4{1, 2, 3, 0});
    S_SUPPORT_FEATURE f;
    // Equal x and y parts tie the box's X and Y faces exactly.
    const float h = std::sqrt(0.5f);
    GetOrientedBoxSupportFeature(obb, &f, Vector4{h, h, 0, 0});
    ASSERT_EQ(f.count, 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.points[i].x, 1.0f) << i;  // the face of axis X
    // Face corners run around the face.
    GetAabbSupportFeature(box, &f, Vector4{0, 0, -1, 0});
    // Only y changes from corner 0 to 1, only x from 1 to 2 and only y from 2 to 3. Swapping two
    // neighbours would make the outline cross itself.
    ExpectNearV(f.points[0], Vector4{-1, -2, -3, 0}, 0.0f);
    ExpectNearV(f.points[1], Vector4{-1, 2, -3, 0}, 0.0f);
    ExpectNearV(f.points[2], Vector4{1, 2, -3, 0}, 0.0f);
    ExpectNearV(f.points[3], Vector4{1, -2, -3, 0}, 0.0f);

    // Side edge only for directions within the capsule's angle threshold (0.0087 here).
    const S_CAPSULE cap = UnitCapsule();
    // Builds a unit direction whose dot product with the capsule's axis is k, the quantity the
    // threshold is compared with.
    auto dirWithDot = [](float k) { return Vector4{std::sqrt(1 - k * k), k, 0, 0}; };
    EXPECT_EQ(GetCapsuleSupportFeature(cap, &f, dirWithDot(0.005f)), 1);
    EXPECT_EQ(f.count, 2u);
    // The edge points stay level with the core's ends at y = -1 and 1, without the 0.5 * 0.005 =
    // 0.0025 shift that an offset along the direction would add.
    EXPECT_NEAR(f.points[0].y, -1.0f, 1e-6f);
    EXPECT_NEAR(f.points[1].y, 1.0f, 1e-6f);
    EXPECT_EQ(GetCapsuleSupportFeature(cap, &f, dirWithDot(0.01f)), 1);
    EXPECT_EQ(f.count, 1u);
    EXPECT_EQ(GetCapsuleSupportFeature(cap, &f, dirWithDot(-0.01f)), -1);
    // A single point is offset along the direction itself: -1 + 0.5 * -0.01 = -1.005. The returned
    // sign tells which end was taken.
    EXPECT_NEAR(f.points[0].y, -1.0f - 0.005f, 1e-6f);
    S_SEGMENT seg{{0, 0, 0, 0}, {0, 2, 0, 0}};
    GetSegmentSupportFeature(seg, &f, kX);
    EXPECT_EQ(f.count, 2u);
    // p0 at y = 0 lies farther along -y than p1 at y = 2, so the feature shrinks to one endpoint.
    GetSegmentSupportFeature(seg, &f, Vector4{0, -1, 0, 0});
    ASSERT_EQ(f.count, 1u);
    ExpectNearV(f.points[0], seg.p0, 0.0f);
}

// Inside origins answer the exit, whichever way the ray runs along the axis.
TEST(RayCastEdges, InsideRunsAlongTheAxisLeaveThroughTheEndAhead) {
    struct Case {
        float originY, dirY;
    };
    // The first three origins lie inside both shapes. Those at -1.2 and 1.3 lie in a rounded end
    // of the capsule and run through its whole length to the opposite tip.
    for (const Case c : {Case{0.0f, 1.0f}, Case{0.0f, -1.0f}, Case{0.9f, -1.0f}, Case{-1.2f, 1.0f}, Case{1.3f, -1.0f}}) {
        for (float offset : {0.0f, 0.2f}) {
            const S_RAY ray{{offset, c.originY, 0, 0}, {0, c.dirY, 0, 0}};
            Vector4 p, n;
            ASSERT_TRUE(CastRayCapsule(&p, &n, UnitCapsule(), ray, nullptr)) << c.originY << " " << c.dirY;
            // Height of the end sphere above the ray's offset: for 0.2 it is 1 + sqrt(0.25 -
            // 0.04), about 1.458. The normal's y part there is about 0.917, just above the 0.9
            // bound below.
            const float tipY = c.dirY * (1.0f + std::sqrt(0.25f - offset * offset));
            ExpectNearV(p, Vector4{offset, tipY, 0, 1}, 1e-5f);
            EXPECT_GT(n.y * c.dirY, 0.9f) << c.originY << " " << c.dirY;
            // Beyond its caps an origin is outside the cylinder, so the exit rule applies only up
            // to height 1.
            if (std::fabs(c.originY) <= 1.0f) {
                ASSERT_TRUE(CastRayCylinder(&p, &n, UnitCylinder(), ray, nullptr)) << c.originY << " " << c.dirY;
                ExpectNearV(p, Vector4{offset, c.dirY, 0, 1}, 1e-6f);
                ExpectNearV(n, Vector4{0, c.dirY, 0, 0}, 0.0f);
            }
        }
    }
}

TEST(RayCastEdges, RaysBeyondAnEndWithinTheRadius) {
    // Pointing away from the shape: no hit, from the full and the hit-only forms.
    const S_RAY away{{0.1f, 3, 0, 0}, {0, 1, 0, 0}}, toward{{0.1f, 3, 0, 0}, {0, -1, 0, 0}};
    // Followed backwards, this line crosses the cap plane at t = -0.25, x = -0.05, within the
    // radius. Only the sign of the parameter turns that crossing into a miss.
    const S_RAY slantAway{{0.1f, 1.2f, 0, 0}, {0.6f, 0.8f, 0, 0}};
    Vector4 p, n;
    EXPECT_FALSE(RayHitsCapsule(UnitCapsule(), away));
    EXPECT_FALSE(RayHitsCylinder(UnitCylinder(), away));
    EXPECT_FALSE(RayHitsCylinder(UnitCylinder(), slantAway));
    EXPECT_FALSE(CastRayCylinder(&p, &n, UnitCylinder(), slantAway, nullptr));
    EXPECT_FALSE(CastRayCapsule(&p, &n, UnitCapsule(), away, nullptr));
    // The same origin with the direction reversed hits, so the misses above come from the
    // direction and not from the position.
    EXPECT_TRUE(RayHitsCapsule(UnitCapsule(), toward));
    EXPECT_TRUE(RayHitsCylinder(UnitCylinder(), toward));
    ASSERT_TRUE(CastRayCylinder(&p, &n, UnitCylinder(), toward, nullptr));
    ExpectNearV(p, Vector4{0.1f, 1, 0, 1}, 1e-6f);
    ExpectNearV(n, kY, 0.0f);
    // Missing the side between the end planes: the capsule's end sphere still catches
    // the ray, the cylinder does not.
    const S_RAY grazeEnd{{-2, 1.3f, 0, 0}, kX};
    // At y = 1.3 the ray passes 0.3 from the end sphere's centre, inside its radius of 0.5.
    EXPECT_TRUE(CastRayCapsule(&p, &n, UnitCapsule(), grazeEnd, nullptr));
    EXPECT_FALSE(CastRayCylinder(&p, &n, UnitCylinder(), grazeEnd, nullptr));
}

TEST(RayCastEdges, BoxesPlanesSpheresTriangles) {
    S_ORIENTED_BOX box;
    SetOrientedBox(&box, Vector4{}, kX, kY, kZ, Vector4{1, 1, 1, 0});
    Vector4 p, n;
    // Parallel to a face outside its slab: a miss even on the edge line.
    EXPECT_FALSE(CastRayOrientedBox(&p, &n, box, S_RAY{{-5, 1.0f + 2 * COLLISION_EPSILON, 0, 0}, kX}, nullptr));
    ASSERT_TRUE(CastRayOrientedBox(&p, &n, box, S_RAY{{-5, 0.5f, 0, 0}, kX}, nullptr));
    ExpectNearV(p, Vector4{-1, 0.5f, 0, 0}, 1e-6f);
    ExpectNearV(n, Vector4{-1, 0, 0, 0}, 0.0f);
    // From inside, the box also reports the exit face, with its outward normal.
    ASSERT_TRUE(CastRayOrientedBox(&p, &n, box, S_RAY{{0, 0, 0, 0}, kZ}, nullptr));
    ExpectNearV(p, kZ, 1e-6f);
    ExpectNearV(n, kZ, 0.0f);

    const S_PLANE plane{{0, 1, 0, -2}};
    // The plane is y = 2, and this ray runs within it. That counts as a hit at the ray's origin
    // rather than a parallel miss.
    ASSERT_TRUE(CastRayPlane(&p, &n, plane, S_RAY{{3, 2, 1, 0}, kX}));
    ExpectNearV(p, Vector4{3, 2, 1, 0}, 0.0f);
    ExpectNearV(n, kY, 0.0f);
    ASSERT_TRUE(CastRayPlane(&p, &n, plane, S_RAY{{0, 5, 0, 0}, {0, -1, 0, 0}}));
    ExpectNearV(p, Vector4{0, 2, 0, 0}, 0.0f);
    EXPECT_FALSE(RayHitsPlane(plane, S_RAY{{0, 5, 0, 0}, kY}));

    const S_SPHERE sphere{{0, 0, 0, 0}, 1.0f};
    EXPECT_FALSE(CastRaySphere(&p, &n, sphere, S_RAY{{3, 0, 0, 0}, kX}, nullptr));
    // An origin inside the sphere gives the far crossing at x = 1.
    ASSERT_TRUE(CastRaySphere(&p, &n, sphere, S_RAY{{0.5f, 0, 0, 0}, kX}, nullptr));
    ExpectNearV(p, kX, 1e-6f);

    S_TRIANGLE tri{{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}}, {}};
    UpdateTrianglePlane(&tri);
    EXPECT_TRUE(RayHitsTriangle(tri, S_RAY{{0.2f, 0.2f, 1, 0}, {0, 0, -1, 0}}));
    EXPECT_TRUE(RayHitsTriangle(tri, S_RAY{{0.2f, 0.2f, -1, 0}, {0, 0, 1, 0}}));
    EXPECT_FALSE(RayHitsTriangle(tri, S_RAY{{-1, 0.2f, 0, 0}, kX}));  // in the plane
    ASSERT_TRUE(CastRayTriangle(&p, &n, tri, S_RAY{{0.2f, 0.2f, -1, 0}, {0, 0, 1, 0}}, nullptr));
    ExpectNearV(n, kZ, 0.0f);  // the plane's normal from either side
}

TEST(RayClosestEdges, ParallelLinesAndInsideBoxes) {
    float s = -1, t = -1;
    // Parallel lines have no unique closest pair, so the first parameter is set to 0 and the
    // second finds the point opposite: from x = -3 to 0 is 3.
    ClosestLinesParameters(&s, &t, S_RAY{{0, 0, 0, 0}, kX}, S_RAY{{-3, 1, 0, 0}, kX});
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 3.0f);
    // These lines cross at a distance of 1, above x = 2 and z = 0, which gives the parameters 2
    // and 3.
    ClosestLinesParameters(&s, &t, S_RAY{{0, 0, 0, 0}, kX}, S_RAY{{2, 1, -3, 0}, kZ});
    EXPECT_FLOAT_EQ(s, 2.0f);
    EXPECT_FLOAT_EQ(t, 3.0f);

    S_ORIENTED_BOX box;
    SetOrientedBox(&box, Vector4{}, kX, kY, kZ, Vector4{1, 2, 3, 0});
    Vector4 p;
    // The origin is inside the box, so many answers are valid. Only membership of the surface and
    // a parameter that is not negative are checked.
    ClosestPointOnOrientedBoxToRay(&p, &t, box, S_RAY{{0.2f, 0.1f, 0, 0}, kZ});
    EXPECT_NEAR(SignedDistance(AnyShape{Prim::Box, box, {}, {}, {}, {}, {}}, p), 0.0, 1e-5);
    EXPECT_GE(t, 0.0f);

    // A ray through a segment hits it; one beside it does not.
    const S_SEGMENT seg{{0, -1, 0, 0}, {0, 1, 0, 0}};
    Vector4 n;
    // A segment has no face, so the expected normal points back against the ray.
    EXPECT_TRUE(CastRaySegment(&p, &n, seg, S_RAY{{-2, 0.5f, 0, 0}, kX}));
    ExpectNearV(p, Vector4{0, 0.5f, 0, 1}, 1e-6f);
    ExpectNearV(n, Vector4{-1, 0, 0, 0}, 1e-6f);
    EXPECT_FALSE(RayHitsSegment(seg, S_RAY{{-2, 0.5f, 0.1f, 0}, kX}));
    EXPECT_FALSE(RayHitsSegment(seg, S_RAY{{-2, 1.5f, 0, 0}, kX}));
}

// Zero lengths, zero radii, flat boxes and rays along axes or starting on surfaces:
// every query stays finite.
TEST(DegenerateTable, EveryQueryStaysFinite) {
    std::vector<AnyShape> shapes;
    // Stores a copy, so s can be reused. Its kind has to change together with the member being
    // filled, because the other members keep old values.
    auto add = [&](AnyShape s) { shapes.push_back(s); };
    AnyShape s{};
    s.kind = Prim::Capsule;
    // Must stay first in the list: the exact checks after the loops read shapes[0].
    SetCapsule(&s.capsule, Vector4{1, 2, 3, 0}, kY, 0.0f, 0.5f);
    add(s);
    s.kind = Prim::Cylinder;
    SetCylinder(&s.cylinder, Vector4{1, 2, 3, 0}, kY, 0.0f, 0.5f);
    add(s);
    s.kind = Prim::Sphere;
    SetSphere(&s.sphere, Vector4{1, 2, 3, 0}, 0.0f);
    add(s);
    s.kind = Prim::Box;
    SetOrientedBox(&s.box, Vector4{1, 2, 3, 0}, kX, kY, kZ, Vector4{0.5f, 0.5f, 0, 0});
    add(s);
    s.kind = Prim::Aabb;
    s.aabb = S_AABB{{1, 2, 3, 0}, {1, 2, 3, 0}};
    add(s);
    s.kind = Prim::Triangle;
    s.triangle = S_TRIANGLE{{{1, 2, 3, 0}, {2, 2, 3, 0}, {3, 2, 3, 0}}, {}};  // collinear
    UpdateTrianglePlane(&s.triangle);
    add(s);
    s.kind = Prim::Capsule;
    SetCapsule(&s.capsule, Vector4{1, 2, 3, 0}, kY, 1.0f, 0.0f);  // a bare segment
    add(s);

    // Relative to the shared centre (1, 2, 3): the centre itself, a point on the capsule's
    // surface, one beyond it on the axis, one to the side, one far off, and one just 0.0005 out of
    // the flat box's plane.
    const Vector4 origins[] = {{1, 2, 3, 0}, {1, 2.5f, 3, 0}, {1, 4, 3, 0}, {1.5f, 2, 3, 0}, {-3, 2, 3, 0}, {1, 2, 3.0005f, 0}};
    const Vector4 dirs[] = {kX, kY, kZ, -kX, -kY, -kZ, {0.6f, 0.8f, 0, 0}};
    for (const AnyShape& shape : shapes) {
        for (const Vector4& o : origins) {
            ASSERT_TRUE(Finite(ClosestPoint(shape, o))) << Describe(shape) << " " << Describe(o);
            for (const Vector4& d : dirs) {
                ASSERT_TRUE(Finite(Support(shape, d))) << Describe(shape);
                const S_RAY ray{o, d};
                Vector4 p{}, n{};
                // The point and normal are checked only after a hit, whereas ClosestToRay has to
                // give finite results for every ray.
                if (CastRay(shape, ray, &p, &n)) {
                    ASSERT_TRUE(Finite(p) && Finite(n)) << Describe(shape) << " " << Describe(ray);
                }
                (void)RayHits(shape, ray);
                float t = 0;
                ClosestToRay(shape, ray, &p, &t);
                ASSERT_TRUE(Finite(p) && std::isfinite(t)) << Describe(shape) << " " << Describe(ray);
            }
        }
        const S_AABB b = Bounds(shape);
        // The w of the bounds is replaced because Finite tests all four components.
        ASSERT_TRUE(Finite(WithW(b.maximum, 0)) && Finite(WithW(b.minimum, 0)));
    }
    // The zero-length capsule is its end sphere.
    Vector4 p{}, n{};
    ASSERT_TRUE(CastRayCapsule(&p, &n, shapes[0].capsule, S_RAY{{1, 5, 3, 0}, {0, -1, 0, 0}}, nullptr));
    ExpectNearV(p, Vector4{1, 2.5f, 3, 1}, 1e-6f);
    ExpectNearV(*GetClosestPointOnCapsule(shapes[0].capsule, &p, Vector4{1, 5, 3, 0}), Vector4{1, 2.5f, 3, 0}, 1e-6f);
    // A zero-length segment is a point.
    S_SEGMENT point{{1, 1, 1, 0}, {1, 1, 1, 0}};
    // Dividing by the squared length would be 0 / 0 here, so the parameter has to be fixed at 0.
    EXPECT_EQ(GetSegmentParameter(point, Vector4{5, 5, 5, 0}), 0.0f);
    float f = -1, t = -1;
    ClosestSegmentRayParameters(&f, &t, point, S_RAY{{0, 1, 1, 0}, kX});
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(t, 1.0f);
}

}  // namespace
}  // namespace collisiontest
