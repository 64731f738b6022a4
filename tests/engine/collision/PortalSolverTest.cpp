#include <gtest/gtest.h>

#include <cstring>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"
#include "engine/collision/ThickTriangle.h"
#include "tests/engine/collision/PropertyTestSupport.h"

namespace collisiontest {
namespace {

// A sphere seen through a support mapping, counting the calls the solver makes.
class CountingSphere final : public ISupportMapping {
public:
    explicit CountingSphere(const S_SPHERE& s) : s_(s) {}
    void Center(Vector4* out) const override { *out = s_.centre; }
    void Support(Vector4* out, const Vector4& d, uint32_t*) const override {
        ++supports;
        GetSphereSupport(s_, out, d);
    }
    void ClosestPoint(Vector4* out, const Vector4& p) const override {
        ++closest;
        GetClosestPointOnSphere(s_, out, p);
    }
    mutable int supports = 0, closest = 0;

private:
    const S_SPHERE& s_;
};

S_PORTAL_STATE Cleared() {
    S_PORTAL_STATE s;
    std::memset(&s, 0, sizeof s);
    return s;
}

TEST(PortalSolver, TwoUnitSpheres) {
    const S_SPHERE a{{0, 0, 0, 0}, 1.0f}, b{{1.5f, 0, 0, 0}, 1.0f};
    CountingSphere ma(a), mb(b);
    S_PORTAL_STATE s = Cleared();
    InitPortalState(&s, ma, mb);
    Vector4 n;
    ASSERT_TRUE(ConvexPenetration(&s, &n));
    ExpectNearV(s.pointA, Vector4{1, 0, 0, 0}, 1e-3f);
    ExpectNearV(s.pointB, Vector4{0.5f, 0, 0, 0}, 1e-3f);
    ExpectNearV(n, Vector4{1, 0, 0, 0}, 1e-3f);
    ExpectNearV(s.pointA - s.pointB, n * 0.5f, 1e-3f);
    // No adapter here numbers its points: the feature ids keep their initial value.
    for (uint32_t id : s.featureA) EXPECT_EQ(id, 0xFFFFFFFFu);
}

TEST(PortalSolver, ApartShapesAndTheClosestPointCallCount) {
    const S_SPHERE a{{0, 0, 0, 0}, 1.0f}, b{{3, 0.5f, 0, 0}, 1.0f};
    CountingSphere ma(a), mb(b);
    S_PORTAL_STATE s = Cleared();
    InitPortalState(&s, ma, mb);
    EXPECT_FALSE(ConvexIntersect(&s));
    s = Cleared();
    InitPortalState(&s, ma, mb);
    Vector4 n;
    EXPECT_FALSE(ConvexPenetration(&s, &n));
    s = Cleared();
    InitPortalState(&s, ma, mb);
    ma.closest = mb.closest = 0;
    ma.supports = mb.supports = 0;
    S_PORTAL_STATE probe = Cleared();
    InitPortalState(&probe, ma, mb);
    ConvexIntersect(&probe);
    const int supportsOfTheTest = mb.supports;
    mb.supports = 0;
    ASSERT_TRUE(ConvexClosestPoints(&s));
    EXPECT_EQ(mb.supports, supportsOfTheTest + 1);  // the overlap test, then one more on B
    EXPECT_EQ(ma.closest, 4);
    EXPECT_EQ(mb.closest, 3);
    const float gap = std::sqrt(3.0f * 3.0f + 0.25f) - 2.0f;
    EXPECT_NEAR(Length3(s.pointA - s.pointB), gap, 1e-3f);
}

TEST(PortalSolver, CoincidentCentresAndFlatPortals) {
    // Coincident centres: the interior point is nudged along x and the answer stands.
    S_CYLINDER c1, c2;
    SetCylinder(&c1, Vector4{1, 2, 3, 0}, Vector4{0, 1, 0, 0}, 1.0f, 0.5f);
    SetCylinder(&c2, Vector4{1, 2, 3, 0}, Vector4{1, 0, 0, 0}, 2.0f, 0.25f);
    CCylinderSupport m1(c1), m2(c2);
    S_PORTAL_STATE s = Cleared();
    InitPortalState(&s, m1, m2);
    ExpectNearV(s.p[0], Vector4{0.00001f, 0, 0, 0}, 0.0f);
    Vector4 n;
    ASSERT_TRUE(ConvexPenetration(&s, &n));
    EXPECT_TRUE(Finite(n) && Finite(s.pointA) && Finite(s.pointB));
    // Two coplanar triangles make flat portals: the solver ends with finite answers.
    S_TRIANGLE t1{{{0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 2, 0}}, {}}, t2{{{0.5f, 0, 0.5f, 0}, {3, 0, 0.5f, 0}, {0.5f, 0, 3, 0}}, {}};
    UpdateTrianglePlane(&t1);
    UpdateTrianglePlane(&t2);
    CTriangleSupport m3(t1), m4(t2);
    s = Cleared();
    InitPortalState(&s, m3, m4);
    const bool hit = ConvexPenetration(&s, &n);
    if (hit) {
        EXPECT_TRUE(Finite(n) && Finite(s.pointA) && Finite(s.pointB));
    }
}

TEST(ThickTriangle, ExtrudesBehindTheFaceOnly) {
    S_THICK_TRIANGLE t;
    MakeThickTriangle(&t, Vector4{0, 0, 0, 1}, Vector4{3, 0, 0, 1}, Vector4{0, 3, 0, 1}, 0.5f);
    EXPECT_EQ(t.vertex[1].w, 0.0f);
    CThickTriangleSupport m(t);
    Vector4 p;
    m.Center(&p);
    ExpectNearV(p, Vector4{1, 1, -0.5f, 0}, 1e-6f);
    m.Support(&p, Vector4{0, 0, -1, 0}, nullptr);  // behind: 2t back
    EXPECT_NEAR(p.z, -1.0f, 1e-6f);
    m.Support(&p, Vector4{1, 0, 0, 0}, nullptr);  // along the face: no extrusion
    ExpectNearV(p, Vector4{3, 0, 0, 0}, 0.0f);
    m.ClosestPoint(&p, Vector4{1, 1, -3, 0});  // the front face's point
    ExpectNearV(p, Vector4{1, 1, 0, 0}, 1e-6f);
    // A sphere sunk into the face meets the prism with depth behind it.
    const S_SPHERE ball{{1, 1, 0.2f, 0}, 0.5f};
    CountingSphere mb(ball);
    S_PORTAL_STATE s = Cleared();
    InitPortalState(&s, m, mb);
    Vector4 n;
    ASSERT_TRUE(ConvexPenetration(&s, &n));
    ExpectNearV(n, Vector4{0, 0, 1, 0}, 1e-3f);
    EXPECT_NEAR(Dot3V(s.pointA - s.pointB, n), 0.3f, 1e-3f);
    // Zero thickness: the prism is the triangle and the centre its centroid.
    MakeThickTriangle(&t, Vector4{0, 0, 0, 0}, Vector4{3, 0, 0, 0}, Vector4{0, 3, 0, 0}, 0.0f);
    m.Center(&p);
    ExpectNearV(p, Vector4{1, 1, 0, 0}, 1e-6f);
}

}  // namespace
}  // namespace collisiontest
