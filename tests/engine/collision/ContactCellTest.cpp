// Contact cells with features over the pair table: the record holds the pair's
// penetration answer, points and normal, and each feature word names real geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/collision/BoxBox.h"
#include "engine/collision/ContactCells.h"
#include "engine/collision/ContactFeatures.h"
#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"
#include "tools/collision/PairDispatch.h"

namespace collisiontest {
namespace {

using namespace fzgl;

struct FeaturePair {
    Prim a, b;
};

const FeaturePair kFeaturePairs[] = {
    {Prim::Box, Prim::Sphere},         {Prim::Sphere, Prim::Sphere},     {Prim::Capsule, Prim::Sphere},
    {Prim::Cylinder, Prim::Sphere},    {Prim::Capsule, Prim::Triangle},  {Prim::Cylinder, Prim::Triangle},
    {Prim::Sphere, Prim::Triangle},    {Prim::Triangle, Prim::Triangle}, {Prim::Box, Prim::Capsule},
    {Prim::Box, Prim::Cylinder},       {Prim::Capsule, Prim::Capsule},   {Prim::Cylinder, Prim::Cylinder},
    {Prim::Cylinder, Prim::Capsule},   {Prim::Box, Prim::Box},           {Prim::Box, Prim::Triangle},
};

bool TypeFits(Prim kind, uint64_t f) {
    const uint8_t t = GetFeatureType(f);
    switch (kind) {
        case Prim::Box: return t <= FEATURE_VERTEX && GetFeatureId(f) != 0;
        case Prim::Sphere: return f == MakeFeature(FEATURE_VERTEX, 0);
        case Prim::Triangle: return f == MakeFeature(FEATURE_FACE, 0);
        case Prim::Capsule: return f == MakeEdgeFeature(0, 1) || f == 2u || f == MakeFeature(FEATURE_VERTEX, 1);
        case Prim::Cylinder: return f == MakeEdgeFeature(0, 1) || f == 4u || f == MakeFeature(FEATURE_CAP, 1);
        default: return false;
    }
}

bool InBox(const S_ORIENTED_BOX& box, const Vector4& p, float tol) {
    const Vector4 offset = WithW(p - box.centre, 0.0f);
    return std::fabs(Dot3V(offset, box.axis[0])) <= box.halfExtents.x + tol &&
           std::fabs(Dot3V(offset, box.axis[1])) <= box.halfExtents.y + tol &&
           std::fabs(Dot3V(offset, box.axis[2])) <= box.halfExtents.z + tol;
}

TEST(ContactCells, RecordsMatchPenetrationAndNameRealFeatures) {
    ShapeRng rng(91);
    for (const FeaturePair& k : kFeaturePairs) {
        int hits = 0;
        for (int i = 0; i < 1500; ++i) {
            AnyShape a = MakeShape(rng, k.a, false), b = MakeShape(rng, k.b, false);
            const float reach = ShapeScale(a) + ShapeScale(b);
            TranslateShape(&b, ShapeCentre(a) + rng.UnitVector() * (reach * rng.Uniform(0.0f, 1.0f)) - ShapeCentre(b));
            const std::string what = std::string(PrimName(k.a)) + PrimName(k.b) + " " + std::to_string(i) + " " +
                                     Describe(a) + " | " + Describe(b);
            S_CONTACT c;
            const float nan = std::numeric_limits<float>::quiet_NaN();
            c.pointA = c.pointB = c.normal = Vector4{nan, nan, nan, nan};
            c.featureA = c.featureB = 0xFFFFFFFFFFFFFFFFull;
            bool answer = false;
            ASSERT_TRUE(RunContactWithFeatures(a, b, &c, &answer)) << what;
            PairResult p;
            ASSERT_TRUE(RunPair(PairOp::Penetration, a, b, &p)) << what;
            ASSERT_EQ(answer, p.answer) << what;
            if (!answer) {
                EXPECT_EQ(c.featureA, 0xFFFFFFFFFFFFFFFFull) << "untouched when apart " << what;
                continue;
            }
            ++hits;
            ASSERT_TRUE(Finite(c.pointA) && Finite(c.pointB) && Finite(c.normal)) << what;
            EXPECT_EQ(c.pointA.w, 1.0f);
            EXPECT_EQ(c.pointB.w, 1.0f);
            EXPECT_EQ(c.normal.w, 0.0f);
            if (k.a == Prim::Box && k.b == Prim::Box) {
                // A face against an edge or a vertex takes its points from that feature,
                // not from the single contact.
                EXPECT_TRUE(InBox(a.box, c.pointA, float(Tolerance(a, c.pointA)))) << what;
                EXPECT_TRUE(InBox(b.box, c.pointB, float(Tolerance(b, c.pointB)))) << what;
            } else {
                ExpectNearV(WithW(c.pointA, 0.0f), WithW(p.pA, 0.0f), 0.0f);
                ExpectNearV(WithW(c.pointB, 0.0f), WithW(p.pB, 0.0f), 0.0f);
            }
            // Box pairs turn the normal to agree with pA - pB; the others pass it on.
            const float sign = Dot3V(c.normal, p.normal) < 0.0f && k.a == Prim::Box && k.b == Prim::Box ? -1.0f : 1.0f;
            ExpectNearV(WithW(c.normal, 0.0f), WithW(p.normal * sign, 0.0f), 0.0f);
            for (uint64_t f : {c.featureA, c.featureB}) {
                if (GetFeatureType(f) == FEATURE_VERTEX) {
                    EXPECT_EQ(f & ~kFeatureLow22, 0u) << what;
                }
            }
            EXPECT_TRUE(TypeFits(k.a, c.featureA)) << std::hex << c.featureA << " " << what;
            EXPECT_TRUE(TypeFits(k.b, c.featureB)) << std::hex << c.featureB << " " << what;
            EXPECT_GT(FeatureVertexCount(a, c.featureA), 0) << what;
            EXPECT_GT(FeatureVertexCount(b, c.featureB), 0) << what;
        }
        EXPECT_GT(hits, 50) << PrimName(k.a) << PrimName(k.b);
    }
}

S_ORIENTED_BOX Cube(const Vector4& centre, float half) {
    S_ORIENTED_BOX b{};
    b.centre = centre;
    b.axis[0] = Vector4{1, 0, 0, 0};
    b.axis[1] = Vector4{0, 1, 0, 0};
    b.axis[2] = Vector4{0, 0, 1, 0};
    b.halfExtents = Vector4{half, half, half, 0};
    return b;
}

TEST(ContactCells, BoxesRestingFlatOrOnACornerNameTheirFeatures) {
    const S_ORIENTED_BOX floor = Cube(Vector4{0, 0, 0, 0}, 2.0f);
    S_CONTACT c{};
    // Flat on the top face: a face pair is reported with both type bytes 0.
    ASSERT_TRUE(BoxBoxContact(&c, floor, Cube(Vector4{0.3f, 2.9f, -0.2f, 0}, 1.0f)));
    EXPECT_EQ(c.featureA, MakeFeature(FEATURE_FACE, 16));
    EXPECT_EQ(c.featureB, MakeFeature(FEATURE_FACE, 2));
    EXPECT_GT(c.normal.y, 0.99f);

    // A cube turned to stand on a corner, its lowest corner just inside the top face.
    S_ORIENTED_BOX corner = Cube(Vector4{0, 0, 0, 0}, 1.0f);
    const float s = 1.0f / std::sqrt(3.0f);
    const Vector4 up{s, s, s, 0};  // the cube's (+,+,+) diagonal
    // An orthonormal frame whose (1,1,1) direction points along +Y.
    Vector4 e0{1, -1, 0, 0}, e1{1, 1, -2, 0};
    e0 = Vector3NormalizeSafe(&e0);
    e1 = Vector3NormalizeSafe(&e1);
    const Vector4 rows[3] = {e0, up, e1};  // world axis j -> frame coordinates
    auto lane = [](const Vector4& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); };
    for (int i = 0; i < 3; ++i) corner.axis[i] = Vector4{lane(rows[0], i), lane(rows[1], i), lane(rows[2], i), 0};
    corner.centre = Vector4{0.1f, 2.0f + std::sqrt(3.0f) - 0.05f, 0.2f, 0};
    ASSERT_TRUE(BoxBoxContact(&c, floor, corner));
    EXPECT_EQ(c.featureA, MakeFeature(FEATURE_FACE, 16));
    EXPECT_EQ(c.featureB, MakeFeature(FEATURE_VERTEX, 7));
    ASSERT_TRUE(BoxBoxContact(&c, corner, floor));
    EXPECT_EQ(c.featureA, MakeFeature(FEATURE_VERTEX, 7));
    EXPECT_EQ(c.featureB, MakeFeature(FEATURE_FACE, 16));
    EXPECT_LT(c.normal.y, -0.99f);
}

// A cube turned 45 degrees about Z rests on its lowest edge across the floor's top face,
// that edge tipped a little so its +Z end is lower. Both ends inside the face: the
// deeper end and its foot on the face. The edge running out past the face's +Z rim:
// the place where it passes under that rim, which lies deeper than the inside end,
// whether the rim's edge axis wins or (tipped too little to beat it) the face axis does.
//
// Feature words by the box numbering (bit 0 -X, 1 -Y, 2 -Z, 3 +X, 4 +Y, 5 +Z): the
// floor's top face is bit 4 (code 16); its rim along X on the +Z side joins the vertices
// -x+y+z (bits 0, 4, 5: 1 + 16 + 32 = 49) and +x+y+z (bits 3, 4, 5: 8 + 16 + 32 = 56). The upper cube's lowest edge lies on its -X and -Y faces and runs from
// vertex 7 (-x-y-z) to vertex 35 (-x-y+z); its +Z end is vertex 35.
TEST(ContactCells, BoxRestingOnAnEdgeTouchesAtItsDeepestEndOrUnderTheRim) {
    const S_ORIENTED_BOX floor = Cube(Vector4{0, 0, 0, 0}, 2.0f);
    const float h = std::sqrt(0.5f);
    const uint64_t topFace = 0x00 | (16u << 8);                       // face, code 16
    const uint64_t endVertex = 0x02 | (35u << 8);                     // vertex, code 35
    const uint64_t rimEdge = 0x01 | (49u << 8) | (uint64_t(56) << 22);  // edge 49-56
    const uint64_t lowEdge = 0x01 | (7u << 8) | (uint64_t(35) << 22);   // edge 7-35
    struct Case {
        const char* what;
        float tilt, depth, centreZ;
        bool underRim;
        uint64_t floorFeature, upperFeature;
    } cases[] = {{"both ends inside", 0.005f, 0.05f, 0.0f, false, topFace, endVertex},
                 {"past the rim, edge axis", 0.005f, 0.05f, 1.5f, true, rimEdge, lowEdge},
                 {"past the rim, face axis", 0.0001f, 0.2f, 1.5f, true, rimEdge, lowEdge}};
    for (const Case& k : cases) {
        const float c = std::cos(k.tilt), s = std::sin(k.tilt);
        auto tipped = [&](float x, float y, float z) { return Vector4{x, y * c - z * s, y * s + z * c, 0}; };
        S_ORIENTED_BOX upper = Cube(Vector4{0.3f, 2.0f + std::sqrt(2.0f) - k.depth, k.centreZ, 0}, 1.0f);
        upper.axis[0] = tipped(h, h, 0);
        upper.axis[1] = tipped(-h, h, 0);
        upper.axis[2] = tipped(0, 0, 1);
        const Vector4 edgeMid = upper.centre - upper.axis[0] - upper.axis[1];
        const Vector4 lowEnd = WithW(edgeMid + upper.axis[2], 1.0f);
        Vector4 onFloor{lowEnd.x, 2.0f, lowEnd.z, 1.0f}, onUpper = lowEnd;
        if (k.underRim) {
            // The common perpendicular of the rim (along X) and the edge.
            const Vector4 across{0, c, s, 0};
            onFloor = Vector4{edgeMid.x, 2.0f, 2.0f, 1.0f};
            onUpper = onFloor + across * Dot3V(edgeMid - onFloor, across);
        }

        S_CONTACT c1{}, c2{};
        ASSERT_TRUE(BoxBoxContact(&c1, floor, upper)) << k.what;
        ExpectNearV(c1.pointA, onFloor, 5e-6f);
        ExpectNearV(c1.pointB, onUpper, 5e-6f);
        EXPECT_EQ(c1.featureA, k.floorFeature) << k.what;
        EXPECT_EQ(c1.featureB, k.upperFeature) << k.what;
        EXPECT_GT(c1.normal.y, 0.99f) << k.what;
        EXPECT_TRUE(InBox(floor, c1.pointA, 1e-4f)) << k.what;
        EXPECT_TRUE(InBox(upper, c1.pointB, 1e-4f)) << k.what;

        ASSERT_TRUE(BoxBoxContact(&c2, upper, floor)) << k.what;
        ExpectNearV(c2.pointA, c1.pointB, 1e-5f);
        ExpectNearV(c2.pointB, c1.pointA, 1e-5f);
        ExpectNearV(c2.normal, c1.normal * -1.0f, 1e-5f);
        EXPECT_EQ(c2.featureA, k.upperFeature) << k.what;
        EXPECT_EQ(c2.featureB, k.floorFeature) << k.what;
    }
}

// Two unit cubes, B turned 45 degrees about Z and then 45 degrees about its new X axis,
// B's centre moved by t along L = (-h, h, 0) (h = sqrt(1/2)), the cross product of A's
// Z axis and B's X axis (index 6 + 2 * 3 + 0 = 12, already unit length). By hand, the
// overlap along A's X and Y and B's Y and Z is 2 + h - t h, along L it is 2 sqrt(2) - t,
// and every other axis overlaps more. An edge depth 0.01 % below the face depth still
// loses to face axis 0; 0.1 % below, it wins.
TEST(ContactCells, EdgeAxisMustBeMoreThanTheMarginShallowerThanAFace) {
    const float h = std::sqrt(0.5f);
    S_ORIENTED_BOX a = Cube(Vector4{0, 0, 0, 0}, 1.0f), b = a;
    b.axis[0] = Vector4{h, h, 0, 0};
    b.axis[1] = Vector4{-0.5f, 0.5f, h, 0};
    b.axis[2] = Vector4{0.5f, -0.5f, h, 0};
    const struct {
        double ratio;  // edge depth / face depth
        uint64_t axis;
    } cases[] = {{0.9999, 0}, {0.999, 12}};
    for (const auto& k : cases) {
        // 2 sqrt(2) - t = r (2 + h - t h)
        const double hd = std::sqrt(0.5);
        const double t = (2.0 * std::sqrt(2.0) - k.ratio * (2.0 + hd)) / (1.0 - k.ratio * hd);
        b.centre = Vector4{float(-t * hd), float(t * hd), 0, 0};
        S_BOX_SAT_STATE pair;
        InitBoxPair(&pair, a, b);
        ASSERT_TRUE(OverlapBoxBox(&pair, WithW(b.centre - a.centre, 0.0f))) << k.ratio;
        SelectLeastPenetrationAxis(&pair);
        EXPECT_EQ(pair.axis, k.axis) << k.ratio;
    }
}

}  // namespace
}  // namespace collisiontest
