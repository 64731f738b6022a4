/*
 * Builds view frustums from known matrices and holds their planes, corners, bounds and shape tests
 * against answers worked out independently. The fixed cases use the identity matrix, whose frustum
 * is the cube from -1 to 1, so the expected values can be read off directly. The parameterised
 * case joins random camera poses with projections from MakeProjection, builds a frustum from each
 * product and compares its answers with clip-space margins taken from the same matrix. The two
 * sides have opposite signs: plane normals point outward, so a plane value of zero or less is
 * inside, while a positive margin is inside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collision/Frustum.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"
#include "tools/collision/ShapeDispatch.h"

namespace collisiontest {
namespace {

Matrix44 Identity() {
    Matrix44 m;
    return *Matrix44Identity(&m);
}

// The expected planes fix the order -x, +x, -y, +y, +z, -z. FlatVolumeBoundsAreSeparated depends
// on it when it overwrites planes 2 and 3, and the near-plane check below reads plane 5.
TEST(Frustum, IdentityMatrixGivesTheUnitCube) {
    S_FRUSTUM f;
    BuildFrustum(&f, Identity(), true, 0);
    const Vector4 want[6] = {{-1, 0, 0, -1}, {1, 0, 0, -1}, {0, -1, 0, -1}, {0, 1, 0, -1}, {0, 0, 1, -1}, {0, 0, -1, -1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Vector4Equal(&f.planes[i].nd, &want[i])) << i << " " << Describe(f.planes[i].nd);
    }
    // A sign entry is 1 where that component of the plane normal is negative: plane 0 has x = -1,
    // plane 1 has x = +1 and plane 5 has z = -1.
    EXPECT_EQ(f.signs[0][0], 1);
    EXPECT_EQ(f.signs[1][0], 0);
    EXPECT_EQ(f.signs[5][2], 1);
    Vector4 corners[8];
    GetFrustumCorners(f, corners);
    // The four corners at the top come first and the four at the bottom follow in the same
    // circuit, so corner i + 4 lies straight below corner i.
    const Vector4 cube[8] = {{-1, 1, 1, 1},  {1, 1, 1, 1},  {1, 1, -1, 1},  {-1, 1, -1, 1},
                             {-1, -1, 1, 1}, {1, -1, 1, 1}, {1, -1, -1, 1}, {-1, -1, -1, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(corners[i].x, cube[i].x, 1e-6f) << i;
        EXPECT_NEAR(corners[i].y, cube[i].y, 1e-6f) << i;
        EXPECT_NEAR(corners[i].z, cube[i].z, 1e-6f) << i;
    }
    // With the near plane at z = 0 the cube is cut in half.
    BuildFrustum(&f, Identity(), true, FRUSTUM_NEAR_Z_ZERO);
    const Vector4 nearZero{0, 0, -1, 0};
    EXPECT_TRUE(Vector4Equal(&f.planes[5].nd, &nearZero));
}

TEST(Frustum, BoundaryContacts) {
    S_FRUSTUM f;
    BuildFrustum(&f, Identity(), true, 0);
    // The right plane gives 1 * 1 - 1 = 0 here, and zero still counts as inside. The point's w is
    // 0, so the plane offset must be added apart from the dot product.
    EXPECT_TRUE(IsPointInFrustum(f, Vector4{1, 0, 0, 0}));  // on the right plane
    EXPECT_FALSE(IsPointInFrustum(f, Vector4{1.001f, 0, 0, 0}));
    // Touching the right plane from outside: the box is rejected, the sphere accepted.
    const S_AABB box{{3, 0.5f, 0.5f, 0}, {1, -0.5f, -0.5f, 0}};
    EXPECT_FALSE(IsAabbInFrustum(box, f));
    // The centre is 1 outside the right plane, exactly the radius. At 2.01 the distance exceeds
    // the radius and the sphere is out.
    const S_SPHERE sphere{{2, 0, 0, 0}, 1.0f};
    EXPECT_TRUE(IsSphereInFrustum(sphere, f));
    EXPECT_FALSE(IsSphereInFrustum(S_SPHERE{{2.01f, 0, 0, 0}, 1.0f}, f));
    // A plane through the middle cuts; one beside the cube does not.
    EXPECT_TRUE(DoesPlaneCutFrustum(S_PLANE{{0, 1, 0, -0.5f}}, f));
    EXPECT_FALSE(DoesPlaneCutFrustum(S_PLANE{{0, 1, 0, -1.0f}}, f));  // corners on it, none beyond
}

TEST(Frustum, FlatVolumeBoundsAreSeparated) {
    S_FRUSTUM f;
    BuildFrustum(&f, Identity(), true, 0);
    // Planes 2 and 3 now meet at y = 0, so all eight corners share one height and the box would
    // have no thickness in y.
    f.planes[2].nd = Vector4{0, -1, 0, 0};  // y >= 0
    f.planes[3].nd = Vector4{0, 1, 0, 0};   // y <= 0
    S_AABB b;
    Vector4 corners[8];
    GetFrustumAabb(f, &b, corners);
    EXPECT_EQ(b.maximum.y, 0.0f);
    // The minimum is lowered by the epsilon while the maximum stays at 0. The x bounds already
    // differ, so they come out unchanged.
    EXPECT_EQ(b.minimum.y, -COLLISION_EPSILON);
    EXPECT_EQ(b.maximum.x, 1.0f);
    EXPECT_EQ(b.minimum.x, -1.0f);
    EXPECT_EQ(corners[7].x, -1.0f);
}

// View-projection matrices of both handedness, perspective and orthographic, with
// depth ranges [0, 1] (near plane z >= 0) and [-1, 1].
struct Projection {
    const char* name;
    bool perspective, rightHanded, depthZeroToOne;
};

// Matrices are for row vectors, with translation in row 3. Left-handed perspective with depth from
// 0 shows the scaling: at view z = n clip z is n * f / (f - n) - n * f / (f - n) = 0, and at view
// z = f it is f, which equals clip w.
Matrix44 MakeProjection(const Projection& p) {
    const float n = 0.5f, f = 80.0f, xs = 1.3f, ys = 1.7f, W = 30.0f, H = 20.0f;
    const float s = p.rightHanded ? -1.0f : 1.0f;  // view z of points in front
    // Starting from zero matters for perspective: m[3][3] stays 0, so clip w is the distance in
    // front of the camera and nothing else.
    Matrix44 m{};
    if (p.perspective) {
        m.m[0][0] = xs;
        m.m[1][1] = ys;
        m.m[2][3] = s;
        if (p.depthZeroToOne) {
            m.m[2][2] = s * f / (f - n);
            m.m[3][2] = -n * f / (f - n);
        } else {
            m.m[2][2] = s * (f + n) / (f - n);
            m.m[3][2] = -2.0f * f * n / (f - n);
        }
    } else {
        m.m[0][0] = 2.0f / W;
        m.m[1][1] = 2.0f / H;
        m.m[3][3] = 1.0f;
        if (p.depthZeroToOne) {
            m.m[2][2] = s / (f - n);
            m.m[3][2] = -n / (f - n);
        } else {
            m.m[2][2] = s * 2.0f / (f - n);
            m.m[3][2] = -(f + n) / (f - n);
        }
    }
    return m;
}

class FrustumClipSpace : public testing::TestWithParam<Projection> {};

// Evaluates the point in double as if its w were 1, whatever p.w holds. The margins run left,
// right, bottom, top, near, far and are not divided by clip w, so under perspective they grow with
// distance. The return value is the smallest one, which is positive when the point is inside all
// six.
double PlaneMargins(const Matrix44& m, const Vector4& p, bool zeroNear, double out[6]) {
    double c[4];
    for (int j = 0; j < 4; ++j) c[j] = double(p.x) * m.m[0][j] + double(p.y) * m.m[1][j] + double(p.z) * m.m[2][j] + m.m[3][j];
    const double w = c[3];
    const double v[6] = {c[0] + w, w - c[0], c[1] + w, w - c[1], zeroNear ? c[2] : c[2] + w, w - c[2]};
    double worst = 1e300;
    for (int i = 0; i < 6; ++i) worst = std::fmin(worst, out[i] = v[i]);
    return worst;
}

TEST_P(FrustumClipSpace, AgreesWithClipSpaceForPointsAndShapes) {
    const Projection proj = GetParam();
    ShapeRng rng(77);
    std::vector<Vector4> samples;
    int inside = 0, rejected = 0;
    for (int view = 0; view < 20; ++view) {
        Quaternion q{rng.Uniform(-1, 1), rng.Uniform(-1, 1), rng.Uniform(-1, 1), rng.Uniform(-1, 1)};
        QuaternionNormalize(&q, &q);
        const Vector4 eye = rng.Point(20.0f);
        Matrix44 pose, viewM, vp;
        Matrix44FromQuaternionTranslation(&pose, &q, &eye);
        Matrix44InverseOrthonormal(&viewM, &pose);
        const Matrix44 pm = MakeProjection(proj);
        // View comes before projection because points are multiplied from the left as row vectors.
        Matrix44Product(&vp, &viewM, &pm);
        S_FRUSTUM f;
        // The option must match the depth range of the matrix. Without it the near plane would sit
        // at clip z = -w, and points closer than the near distance could pass.
        const uint8_t options = proj.depthZeroToOne ? FRUSTUM_NEAR_Z_ZERO : 0;
        BuildFrustumFromMatrix(&f, vp, options);

        // Points around the camera: inside exactly when clip space says so.
        for (int i = 0; i < kPropertyCases / 20; ++i) {
            // Distances reach 90 while the far plane is at 80, so points also fall beyond the far
            // end.
            const Vector4 p = WithW(eye + rng.UnitVector() * rng.Uniform(0.0f, 90.0f), 0.0f);
            const double margin = ClipSpaceMargin(vp, p, proj.depthZeroToOne);
            // This close to the boundary, rounding alone can decide the answer, so the point is
            // left out.
            if (std::fabs(margin) < 1e-3) continue;
            ASSERT_EQ(IsPointInFrustum(f, p), margin > 0.0) << proj.name << " " << view << "," << i;
            inside += margin > 0.0 ? 1 : 0;
        }
        // Corners lie on the clip-space boundary.
        Vector4 corners[8];
        GetFrustumCorners(f, corners);
        // A corner lies on three planes and inside the others, so its smallest margin is about 0.
        for (const Vector4& c : corners) ASSERT_NEAR(ClipSpaceMargin(vp, c, proj.depthZeroToOne), 0.0, 1e-3) << proj.name;

        // Shapes: a rejected shape has no surface sample inside; a box whose corners are
        // all beyond one clip plane is rejected.
        for (int i = 0; i < 100; ++i) {
            for (Prim kind : kAllPrims) {
                AnyShape s = MakeShape(rng, kind, false);
                const Vector4 at = eye + rng.UnitVector() * rng.Uniform(0.0f, 90.0f);
                switch (kind) {
                    case Prim::Box: s.box.centre = WithW(at, 0.0f); break;
                    case Prim::Sphere: s.sphere.centre = WithW(at, 0.0f); break;
                    case Prim::Cylinder: s.cylinder.centre = WithW(at, 0.0f); break;
                    case Prim::Capsule: s.capsule.centre = WithW(at, 0.0f); break;
                    case Prim::Triangle: {
                        const Vector4 shift = at - s.triangle.vertex[0];
                        for (Vector4& v : s.triangle.vertex) v = WithW(v + shift, 0.0f);
                        // Moving the vertices changes the plane offset, so the stored plane has to
                        // be computed again.
                        UpdateTrianglePlane(&s.triangle);
                        break;
                    }
                    case Prim::Segment: {
                        const Vector4 shift = at - s.segment.p0;
                        s.segment.p0 = WithW(s.segment.p0 + shift, 0.0f);
                        s.segment.p1 = WithW(s.segment.p1 + shift, 0.0f);
                        break;
                    }
                    case Prim::Aabb: {
                        const Vector4 h = (s.aabb.maximum - s.aabb.minimum) * 0.5f;
                        s.aabb.maximum = WithW(at + h, 0.0f);
                        s.aabb.minimum = WithW(at - h, 0.0f);
                        break;
                    }
                }
                const bool accepted = InFrustum(s, f);
                // Only rejection is checked here: accepting a shape that is really outside is
                // allowed, but rejecting one with a sample inside is not.
                if (!accepted) {
                    ++rejected;
                    SampleSurface(s, rng, 64, &samples);
                    for (const Vector4& p : samples) {
                        ASSERT_LT(ClipSpaceMargin(vp, p, proj.depthZeroToOne), 1e-3)
                            << proj.name << " " << PrimName(kind) << " " << Describe(s);
                    }
                }
                if (kind == Prim::Aabb) {
                    // An entry stays true only while every corner is beyond that one plane.
                    // Corners outside different planes do not separate the box, so such a box may
                    // be accepted.
                    bool allBeyond[6] = {true, true, true, true, true, true};
                    for (int c = 0; c < 8; ++c) {
                        // The bits of c pick the corner: c = 5 takes maximum x, minimum y and
                        // maximum z.
                        const Vector4 p{c & 1 ? s.aabb.maximum.x : s.aabb.minimum.x,
                                        c & 2 ? s.aabb.maximum.y : s.aabb.minimum.y,
                                        c & 4 ? s.aabb.maximum.z : s.aabb.minimum.z, 0.0f};
                        double m[6];
                        PlaneMargins(vp, p, proj.depthZeroToOne, m);
                        for (int k = 0; k < 6; ++k) allBeyond[k] = allBeyond[k] && m[k] < -1e-3;
                    }
                    bool separated = false;
                    for (bool b : allBeyond) separated = separated || b;
                    if (separated) {
                        ASSERT_FALSE(accepted) << proj.name << " " << Describe(s);
                    }
                }
            }
        }
    }
    // Both answers must be well represented for the agreement to mean anything.
    EXPECT_GT(inside, 200) << proj.name;
    EXPECT_GT(rejected, 2000) << proj.name;
}

// All eight combinations of the three flags, in the order perspective, right-handed, depth from
// zero.
const Projection kProjections[] = {
    {"PerspectiveLeftZeroToOne", true, false, true},  {"PerspectiveRightZeroToOne", true, true, true},
    {"PerspectiveLeftMinusOne", true, false, false},  {"PerspectiveRightMinusOne", true, true, false},
    {"OrthographicLeftZeroToOne", false, false, true}, {"OrthographicRightZeroToOne", false, true, true},
    {"OrthographicLeftMinusOne", false, false, false}, {"OrthographicRightMinusOne", false, true, false},
};

INSTANTIATE_TEST_SUITE_P(Projections, FrustumClipSpace, testing::ValuesIn(kProjections),
                         [](const testing::TestParamInfo<Projection>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace collisiontest
