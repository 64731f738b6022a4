// Feature words of contacts: the box numbering, the rules that name the feature of a
// contact point, feature geometry and the record operations.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/ContactFeatures.h"
#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"

namespace collisiontest {
namespace {

using namespace fzgl;

// The box spans x 0 to 2, y 0 to 4 and z 0 to 6, so vertex 7 (the three minus faces) is the origin
// and vertex 56 (the three plus faces) is (2, 4, 6). Because the extents differ, swapped axes show
// up as wrong coordinates.
S_ORIENTED_BOX UnitBox() {
    S_ORIENTED_BOX b{};
    b.centre = Vector4{1.0f, 2.0f, 3.0f, 0.0f};
    b.axis[0] = Vector4{1.0f, 0.0f, 0.0f, 0.0f};
    b.axis[1] = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    b.axis[2] = Vector4{0.0f, 0.0f, 1.0f, 0.0f};
    b.halfExtents = Vector4{1.0f, 2.0f, 3.0f, 0.0f};
    return b;
}

Vector4 Dir(float x, float y, float z) {
    const Vector4 v{x, y, z, 0.0f};
    return Vector3NormalizeSafe(&v);
}

TEST(ContactFeature, BoxDirectionsNameFacesEdgesAndVertices) {
    const S_ORIENTED_BOX box = UnitBox();
    const float tilt = 0.5f * mathconst::kPi / 180.0f;
    // A code has one bit per face: 1, 2, 4 for -X, -Y, -Z and 8, 16, 32 for +X, +Y, +Z. An edge is
    // named by its end vertices: +X and +Y give 8 + 16 = 24, and adding -Z or +Z gives 28 and 56.
    // The point can narrow what the direction says: at z = 0 a +Y direction yields 16 + 4 = 20, an
    // edge with ends 21 and 28.
    struct Case {
        const char* what;
        Vector4 point, direction;
        uint64_t expected;
    } cases[] = {
        {"+Y face", Vector4{1.0f, 4.0f, 3.0f, 0.0f}, Dir(0, 1, 0), MakeFeature(FEATURE_FACE, 16)},
        {"half a degree off +Y", Vector4{1.0f, 4.0f, 3.0f, 0.0f}, Dir(std::sin(tilt), std::cos(tilt), 0),
         MakeFeature(FEATURE_FACE, 16)},
        {"between +X and +Y", Vector4{2.0f, 4.0f, 3.0f, 0.0f}, Dir(1, 1, 0), MakeEdgeFeature(28, 56)},
        {"between -Z and -X", Vector4{0.0f, 2.0f, 0.0f, 0.0f}, Dir(-1, 0, -1), MakeEdgeFeature(7, 21)},
        {"corner direction", Vector4{0.0f, 0.0f, 0.0f, 0.0f}, Dir(-1, -1, -1), MakeFeature(FEATURE_VERTEX, 7)},
        {"face point on a face edge", Vector4{1.0f, 4.0f, 0.0f, 0.0f}, Dir(0, 1, 0), MakeEdgeFeature(21, 28)},
        {"face point on a corner", Vector4{2.0f, 4.0f, 6.0f, 0.0f}, Dir(0, 1, 0), MakeFeature(FEATURE_VERTEX, 56)},
        {"no direction", Vector4{1.0f, 4.0f, 3.0f, 0.0f}, Dir(0, 0, 0), MakeFeature(FEATURE_NONE, 0)},
    };
    for (const Case& c : cases) {
        // The starting word matches no expected value, so a call that wrote nothing would fail,
        // even in the case without a direction.
        uint64_t f = 0xDEAD;
        GetBoxContactFeature(&f, box, c.point, c.direction);
        EXPECT_EQ(f, c.expected) << c.what;
    }
}

TEST(ContactFeature, BoxFeatureGeometryMatchesTheNumbering) {
    const S_ORIENTED_BOX box = UnitBox();
    Vector4 v[4], n;
    uint16_t ids[4];
    float r;
    ASSERT_EQ(GetFeatureGeometry(v, ids, &n, &r, box, MakeEdgeFeature(28, 56)), 2);
    ExpectNearV(v[0], Vector4{2.0f, 4.0f, 0.0f, 1.0f}, 1e-6f);
    ExpectNearV(v[1], Vector4{2.0f, 4.0f, 6.0f, 1.0f}, 1e-6f);
    ASSERT_EQ(GetFeatureGeometry(v, ids, &n, &r, box, MakeFeature(FEATURE_FACE, 1)), 4);
    // The codes go round the face, neighbours sharing an edge: (0,0,0), (0,0,6), (0,4,6), (0,4,0).
    // Seen from outside this runs counter-clockwise, in line with the -X normal checked below.
    const uint16_t minusX[4] = {7, 35, 49, 21};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ids[i], minusX[i]);
        EXPECT_FLOAT_EQ(v[i].x, 0.0f);
    }
    ExpectNearV(n, Vector4{-1.0f, 0.0f, 0.0f, 0.0f}, 1e-6f);
    EXPECT_EQ(GetFeatureGeometry(v, ids, &n, &r, box, MakeFeature(FEATURE_NONE, 0)), 0);
}

// Every face, edge and vertex of a rotated box, turned into geometry and back: the
// point in the middle of the feature and the sum of its face normals name it again.
TEST(ContactFeature, EveryBoxFeatureSurvivesARoundTripThroughItsGeometry) {
    ShapeRng rng(77);
    for (int trial = 0; trial < 20; ++trial) {
        S_ORIENTED_BOX box{};
        box.centre = rng.Point(10.0f);
        rng.Frame(box.axis);
        box.halfExtents = Vector4{rng.Uniform(0.1f, 5.0f), rng.Uniform(0.1f, 5.0f), rng.Uniform(0.1f, 5.0f), 0.0f};
        int faces = 0, edges = 0, vertices = 0;
        // An axis contributes its minus face, its plus face or neither, so codes with both faces
        // of one axis are skipped. That leaves 3 * 3 * 3 - 1 = 26 codes: 6 faces, 12 edges and 8
        // vertices, the total asserted at the end.
        for (uint8_t bits = 1; bits < 64; ++bits) {
            bool valid = true;
            int set = 0;
            for (int k = 0; k < 3; ++k) {
                valid &= !((bits >> k) & 1 && (bits >> (k + 3)) & 1);
                set += ((bits >> k) & 1) + ((bits >> (k + 3)) & 1);
            }
            if (!valid) continue;
            uint64_t word = set == 1 ? MakeFeature(FEATURE_FACE, bits) : MakeFeature(FEATURE_VERTEX, bits);
            if (set == 2) {
                uint8_t p, q;
                GetBoxEdgeVertexCodes(bits, &p, &q);
                word = MakeEdgeFeature(p, q);
            }
            Vector4 v[4], n;
            uint16_t ids[4];
            float r;
            const int count = GetFeatureGeometry(v, ids, &n, &r, box, word);
            ASSERT_EQ(count, set == 1 ? 4 : (set == 2 ? 2 : 1));
            Vector4 mid{0, 0, 0, 0}, d{0, 0, 0, 0};
            for (int i = 0; i < count; ++i) mid = mid + v[i] * (1.0f / float(count));
            for (int k = 0; k < 6; ++k) {
                // Bits 0 to 2 are the minus sides of axes 0 to 2, bits 3 to 5 the plus sides. The
                // sum leans equally towards each face of the feature, so for two or three bits it
                // points at the edge or vertex and not at one face.
                if (bits & (1 << k)) d = d + box.axis[k % 3] * (k < 3 ? -1.0f : 1.0f);
            }
            uint64_t back = 0;
            GetBoxContactFeature(&back, box, WithW(mid, 0.0f), Vector3NormalizeSafe(&d));
            EXPECT_EQ(back, word) << int(bits);
            Vector4 pos[4];
            uint8_t codes[4];
            // The direction alone must lead to the same vertices, in the same order, as the
            // feature word did.
            ASSERT_EQ(GetBoxFeatureVertices(pos, codes, box, Vector3NormalizeSafe(&d)), count);
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(codes[i], ids[i]);
                ExpectNearV(pos[i], v[i], 1e-4f);
            }
            (set == 1 ? faces : set == 2 ? edges : vertices) += 1;
        }
        ASSERT_EQ(faces + edges + vertices, 26);
    }
}

TEST(ContactFeature, CapsuleAndCylinderNameEndsAndSides) {
    // Both shapes run along y with end 0 at -2 and end 1 at 2. The contact point is the origin in
    // each naming call, so the direction is what makes the answers differ.
    const S_CAPSULE cap{Vector4{0, 0, 0, 0}, Vector4{0, 1, 0, 0}, 2.0f, 0.5f};
    const S_CYLINDER cyl{Vector4{0, 0, 0, 0}, Vector4{0, 1, 0, 0}, 2.0f, 0.5f};
    uint64_t f = 0;
    GetCapsuleContactFeature(&f, cap, Vector4{}, Dir(0, 1, 0));
    EXPECT_EQ(f, MakeFeature(FEATURE_VERTEX, 1));
    GetCapsuleContactFeature(&f, cap, Vector4{}, Dir(0.3f, -1, 0));
    EXPECT_EQ(f, MakeFeature(FEATURE_VERTEX, 0));
    GetCapsuleContactFeature(&f, cap, Vector4{}, Dir(1, 0, 0));
    EXPECT_EQ(f, MakeEdgeFeature(0, 1));
    GetCylinderContactFeature(&f, cyl, Vector4{}, Dir(0, -1, 0));
    EXPECT_EQ(f, MakeFeature(FEATURE_CAP, 0));
    GetCylinderContactFeature(&f, cyl, Vector4{}, Dir(0, 0, 1));
    EXPECT_EQ(f, MakeEdgeFeature(0, 1));

    Vector4 v[4], n;
    uint16_t ids[4];
    float r;
    // A cap yields a single vertex, the centre of its disc, and the disc's radius in r.
    ASSERT_EQ(GetFeatureGeometry(v, ids, &n, &r, cyl, MakeFeature(FEATURE_CAP, 1)), 1);
    ExpectNearV(v[0], Vector4{0, 2, 0, 1}, 1e-6f);
    EXPECT_EQ(r, 0.5f);
    ASSERT_EQ(GetFeatureGeometry(v, ids, &n, &r, cap, MakeEdgeFeature(0, 1)), 2);
    ExpectNearV(v[0], Vector4{0, -2, 0, 1}, 1e-6f);
}

TEST(ContactFeature, ContactsCarryBothFeaturesAndClearVertexDetail) {
    const S_SPHERE a{Vector4{0, 0, 0, 0}, 1.0f}, b{Vector4{1.5f, 0, 0, 0}, 1.0f};
    S_CONTACT c{};
    ASSERT_TRUE(ContactWithFeatures(&c, a, b));
    EXPECT_EQ(c.featureA, MakeFeature(FEATURE_VERTEX, 0));
    EXPECT_EQ(c.featureB, MakeFeature(FEATURE_VERTEX, 0));
    EXPECT_EQ(c.pointA.w, 1.0f);
    EXPECT_EQ(c.normal.w, 0.0f);

    // A sphere resting on the +Y face near the +X edge: the box names the face.
    S_ORIENTED_BOX box = UnitBox();
    // The centre is 0.9 above the top face at y = 4, so the sphere sinks in by 0.1, and x = 1.5 is
    // still within the box's 0 to 2.
    const S_SPHERE onTop{Vector4{1.5f, 4.9f, 3.0f, 0.0f}, 1.0f};
    ASSERT_TRUE(ContactWithFeatures(&c, box, onTop));
    EXPECT_EQ(c.featureA, MakeFeature(FEATURE_FACE, 16));
    EXPECT_GT(c.normal.y, 0.99f);
    // On the corner the vertex word keeps only its id.
    const S_SPHERE corner{Vector4{2.5f, 4.5f, 6.5f, 0.0f}, 1.0f};
    // The centre is (0.5, 0.5, 0.5) away from the corner (2, 4, 6), a distance of about 0.87,
    // which is less than the radius of 1.
    ASSERT_TRUE(ContactWithFeatures(&c, box, corner));
    EXPECT_EQ(c.featureA, MakeFeature(FEATURE_VERTEX, 56));

    // A miss returns false and keeps the earlier features, so the return value has to be checked
    // before the record is read.
    const S_CONTACT before = c;
    const S_SPHERE far{Vector4{50, 0, 0, 0}, 1.0f};
    EXPECT_FALSE(ContactWithFeatures(&c, box, far));
    EXPECT_EQ(c.featureA, before.featureA);
}

TEST(ContactRecord, SwapEdgeOrderAndHullFaceOrder) {
    S_CONTACT c{Vector4{1, 2, 3, 1}, Vector4{4, 5, 6, 1}, Vector4{0, 1, 0, 0}, 11, 22};
    SwapContactSides(&c);
    ExpectNearV(c.pointA, Vector4{4, 5, 6, 1}, 0.0f);
    ExpectNearV(c.pointB, Vector4{1, 2, 3, 1}, 0.0f);
    ExpectNearV(c.normal, Vector4{0, -1, 0, 0}, 0.0f);
    EXPECT_EQ(c.featureA, 22u);
    EXPECT_EQ(c.featureB, 11u);

    EXPECT_EQ(CanonicaliseEdgeFeature(MakeEdgeFeature(12, 10)), MakeEdgeFeature(10, 12));
    EXPECT_EQ(CanonicaliseEdgeFeature(MakeEdgeFeature(10, 12)), MakeEdgeFeature(10, 12));
    // Other types are left alone even when their fields look reversed.
    const uint64_t vertex = MakeFeature(FEATURE_VERTEX, 12) | (uint64_t(10) << 22);
    // The second id starts at bit 22 and is 10 here, below the first id 12. Only an edge word
    // would be reordered for that; reducing a vertex word clears the second id.
    EXPECT_EQ(CanonicaliseEdgeFeature(vertex), vertex);
    EXPECT_EQ(ReduceVertexFeature(vertex), MakeFeature(FEATURE_VERTEX, 12));

    auto hull = [](uint64_t a, uint64_t b, uint64_t c2) { return 5u | a << 8 | b << 24 | c2 << 40; };
    // The smallest id is rotated to the front with the cyclic order kept, so the winding survives:
    // 7, 3, 5 becomes 3, 5, 7 and 7, 5, 3 becomes 3, 7, 5. Sorting would give both faces the same
    // word.
    EXPECT_EQ(MakeHullFaceFeature(7, 3, 5), hull(3, 5, 7));
    EXPECT_EQ(MakeHullFaceFeature(7, 5, 3), hull(3, 7, 5));
}

TEST(ContactRecord, TrianglePointsNameVertexEdgeFaceOrNone) {
    S_TRIANGLE t{};
    t.vertex[0] = Vector4{0, 0, 0, 0};
    t.vertex[1] = Vector4{4, 0, 0, 0};
    t.vertex[2] = Vector4{0, 4, 0, 0};
    t.plane.nd = Vector4{0, 0, 1, 0};
    // These ids go into the words in place of the corner numbers 0 to 2. A vertex word also
    // carries the next corner's id from bit 22, and an edge word puts the smaller id first.
    // Distance from the plane counts too: 0.0005 off still names the edge, while 0.002 off above
    // the interior names no feature.
    const uint64_t ids[3] = {10, 11, 12};
    struct Case {
        Vector4 p;
        uint64_t expected;
    } cases[] = {
        {Vector4{4, 0, 0, 0}, MakeFeature(FEATURE_VERTEX, 11) | (uint64_t(12) << 22)},
        {Vector4{0, 2, 0, 0}, MakeEdgeFeature(10, 12)},
        {Vector4{2, 2, 0.0005f, 0}, MakeEdgeFeature(11, 12)},
        {Vector4{1, 1, 0, 0}, MakeTriangleFeature(FEATURE_FACE, 99)},
        {Vector4{1, 1, 0.002f, 0}, MakeTriangleFeature(FEATURE_NONE, 99)},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyTrianglePoint(t, ids, 99, c.p), c.expected);
}

}  // namespace
}  // namespace collisiontest
