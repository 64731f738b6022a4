// One suite over the pair table: every implemented (kind A, kind B) cell for overlap,
// closest points and penetration, against a brute-force distance oracle.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"
#include "tools/collision/PairDispatch.h"

namespace collisiontest {
namespace {

struct PairKinds {
    Prim a, b;
};

const PairKinds kPairs[] = {
    {Prim::Aabb, Prim::Capsule},      {Prim::Aabb, Prim::Cylinder},     {Prim::Aabb, Prim::Segment},
    {Prim::Box, Prim::Capsule},       {Prim::Box, Prim::Cylinder},      {Prim::Box, Prim::Segment},
    {Prim::Capsule, Prim::Capsule},   {Prim::Capsule, Prim::Aabb},      {Prim::Capsule, Prim::Box},
    {Prim::Capsule, Prim::Segment},   {Prim::Capsule, Prim::Triangle},  {Prim::Cylinder, Prim::Aabb},
    {Prim::Cylinder, Prim::Box},      {Prim::Segment, Prim::Segment},   {Prim::Segment, Prim::Aabb},
    {Prim::Segment, Prim::Box},       {Prim::Segment, Prim::Capsule},   {Prim::Segment, Prim::Triangle},
    {Prim::Triangle, Prim::Segment},  {Prim::Triangle, Prim::Capsule},  {Prim::Aabb, Prim::Sphere},
    {Prim::Box, Prim::Sphere},        {Prim::Capsule, Prim::Sphere},    {Prim::Cylinder, Prim::Sphere},
    {Prim::Segment, Prim::Sphere},    {Prim::Triangle, Prim::Sphere},   {Prim::Sphere, Prim::Sphere},
    {Prim::Sphere, Prim::Aabb},       {Prim::Sphere, Prim::Box},        {Prim::Sphere, Prim::Capsule},
    {Prim::Sphere, Prim::Cylinder},   {Prim::Sphere, Prim::Segment},    {Prim::Sphere, Prim::Triangle},
    {Prim::Cylinder, Prim::Cylinder}, {Prim::Cylinder, Prim::Capsule},  {Prim::Capsule, Prim::Cylinder},
    {Prim::Cylinder, Prim::Segment},  {Prim::Segment, Prim::Cylinder},  {Prim::Triangle, Prim::Cylinder},
    {Prim::Cylinder, Prim::Triangle}, {Prim::Box, Prim::Box},         {Prim::Aabb, Prim::Aabb},
    {Prim::Box, Prim::Aabb},          {Prim::Aabb, Prim::Box},          {Prim::Triangle, Prim::Triangle},
    {Prim::Box, Prim::Triangle},      {Prim::Triangle, Prim::Box},      {Prim::Aabb, Prim::Triangle},
    {Prim::Triangle, Prim::Aabb},
};

std::string PairName(const testing::TestParamInfo<PairKinds>& info) {
    return std::string(PrimName(info.param.a)) + PrimName(info.param.b);
}

// Two shapes of the given kinds placed so that about half the pairs overlap.
void MakePair(ShapeRng& rng, const PairKinds& k, AnyShape* a, AnyShape* b) {
    *a = MakeShape(rng, k.a, false);
    *b = MakeShape(rng, k.b, false);
    const float reach = ShapeScale(*a) + ShapeScale(*b);
    const Vector4 at = ShapeCentre(*a) + rng.UnitVector() * (reach * rng.Uniform(0.0f, 1.2f));
    TranslateShape(b, at - ShapeCentre(*b));
}

double PairDist(const Vector4& p, const Vector4& q) { return std::sqrt(double(Dot3V(p - q, p - q))); }

bool Involves(const PairKinds& k, Prim p) { return k.a == p || k.b == p; }

// Pairs whose penetration points and normal give the least separating translation.
bool SeparatesExactly(const PairKinds& k) {
    auto is = [&](Prim a, Prim b) { return (k.a == a && k.b == b) || (k.a == b && k.b == a); };
    return is(Prim::Capsule, Prim::Capsule) || is(Prim::Capsule, Prim::Segment) || is(Prim::Segment, Prim::Segment) ||
           Involves(k, Prim::Sphere) || is(Prim::Box, Prim::Box) || is(Prim::Box, Prim::Aabb) || is(Prim::Aabb, Prim::Aabb);
}

// Segments and triangles enclose no volume: two of them meet only where they cross,
// which random placement almost never produces (the crossing cases are built below).
bool BothFlat(const PairKinds& k) {
    auto flat = [](Prim p) { return p == Prim::Segment || p == Prim::Triangle; };
    return flat(k.a) && flat(k.b);
}

class PairProperty : public testing::TestWithParam<PairKinds> {};

TEST_P(PairProperty, CellsAgreeWithTheDistanceOracle) {
    const PairKinds k = GetParam();
    ShapeRng rng(1000 + static_cast<int>(k.a) * 16 + static_cast<int>(k.b));
    int apart = 0, overlapping = 0;
    for (int i = 0; i < kPropertyCases / 4; ++i) {
        AnyShape a, b;
        MakePair(rng, k, &a, &b);
        const double tol = Tolerance(a, ShapeCentre(a)) + Tolerance(b, ShapeCentre(b));
        const double gap = PairGap(a, b, rng);
        // Sampling and refinement leave the oracle a little above the true distance.
        const double band = 2e-3 * (ShapeScale(a) + ShapeScale(b)) + 10.0 * tol;
        const bool decided = std::fabs(gap) > band;
        const std::string what = std::to_string(i) + " gap " + std::to_string(gap) + " " + Describe(a) + " | " + Describe(b);

        PairResult r;
        ASSERT_TRUE(RunPair(PairOp::Overlap, a, b, &r));
        // Box against cylinder tests five axes only: it may call a near pair overlapping
        // (never the reverse).
        // Two triangles skip edge axes whose cross product is within COLLISION_EPSILON:
        // small triangles then have too few axes and may be called overlapping too.
        const bool conservative = (Involves(k, Prim::Cylinder) && !Involves(k, Prim::Sphere)) ||
                                  (k.a == Prim::Triangle && k.b == Prim::Triangle);
        if (decided && !(conservative && gap > 0.0)) {
            ASSERT_EQ(r.answer, gap <= 0.0) << "overlap " << what;
        }
        (gap > 0.0 ? apart : overlapping) += decided ? 1 : 0;

        // Some pairs have no closest-point cell (two triangles).
        r.answer = false;
        const bool hasClosest = RunPair(PairOp::ClosestPoints, a, b, &r);
        if (hasClosest && decided && !(conservative && gap > 0.0)) {
            ASSERT_EQ(r.answer, gap > 0.0) << "closest " << what;
        }
        if (r.answer) {
            ASSERT_TRUE(Finite(r.pA) && Finite(r.pB)) << what;
            ASSERT_NEAR(SignedDistance(a, r.pA), 0.0, 10.0 * tol) << what << " pA " << Describe(r.pA);
            ASSERT_NEAR(SignedDistance(b, r.pB), 0.0, 10.0 * tol) << what << " pB " << Describe(r.pB);
            // Box against cylinder stops its refinement after 8 alternations and two boxes
            // after two, which long shapes need many more of: their pair is only an upper
            // bound.
            // A box and a triangle alternate twice too.
            auto boxOrTriangle = [](Prim p) { return p == Prim::Box || p == Prim::Aabb || p == Prim::Triangle; };
            const bool boxes = (Involves(k, Prim::Box) || Involves(k, Prim::Aabb)) && boxOrTriangle(k.a) &&
                               boxOrTriangle(k.b);
            if (!conservative && !boxes) {
                ASSERT_LE(PairDist(r.pA, r.pB), std::fmax(gap, 0.0) + band) << what;
            }
        }

        ASSERT_TRUE(RunPair(PairOp::Penetration, a, b, &r));
        if (decided && !(conservative && gap > 0.0)) {
            ASSERT_EQ(r.answer, gap <= 0.0) << "penetration " << what;
        }
        if (r.answer) {
            ASSERT_TRUE(Finite(r.pA) && Finite(r.pB) && Finite(r.normal)) << what;
            ASSERT_NEAR(std::sqrt(Dot3V(r.normal, r.normal)), 1.0, 1e-4) << what;
            // Box contacts come from the separating axis of least depth: their points
            // follow that axis and may lie off the box when the deepest end is outside.
            // The portal solver stops within a small gap of D's surface and places its
            // points by weights over the portal: within the oracle's band, not exact.
            const bool portal = Involves(k, Prim::Cylinder) && !Involves(k, Prim::Sphere);
            const double inside = portal ? band : 10.0 * tol;
            // Two triangles place the face point at the foot on the face's plane, which
            // may lie beyond the face.
            if (!Involves(k, Prim::Box) && !Involves(k, Prim::Aabb) && !(k.a == Prim::Triangle && k.b == Prim::Triangle)) {
                ASSERT_LE(SignedDistance(a, r.pA), inside) << what << " pA " << Describe(r.pA);
                ASSERT_LE(SignedDistance(b, r.pB), inside) << what << " pB " << Describe(r.pB);
            }
            // pA - pB runs along the normal (A toward B), except where a segment or a
            // triangle crosses a triangle: the points are an edge pair, not the crossing.
            const bool crossing = Involves(k, Prim::Triangle) && (Involves(k, Prim::Segment) || k.a == k.b);
            if (!crossing) {
                ASSERT_GE(Dot3V(r.pA - r.pB, r.normal), -10.0 * tol) << what << " n " << Describe(r.normal);
            }
            // A sphere centre within COLLISION_EPSILON of the other surface takes the
            // direction toward that shape's middle instead: no least translation then.
            bool centreOnSurface = false;
            if (k.a == Prim::Sphere) centreOnSurface = std::fabs(SignedDistance(b, a.sphere.centre)) <= 2.0 * COLLISION_EPSILON;
            if (k.b == Prim::Sphere) centreOnSurface = std::fabs(SignedDistance(a, b.sphere.centre)) <= 2.0 * COLLISION_EPSILON;
            if (SeparatesExactly(k) && !centreOnSurface) {
                // pA - pB = depth * n: moving B by depth + 2 * epsilon along n separates.
                const float depth = Dot3V(r.pA - r.pB, r.normal);
                ASSERT_GE(depth, -10.0 * tol) << what;
                AnyShape moved = b;
                TranslateShape(&moved, r.normal * (depth + 2.0f * COLLISION_EPSILON));
                ASSERT_GT(PairGap(a, moved, rng), 0.0) << what << " n " << Describe(r.normal);
            }
        }
    }
    EXPECT_GT(apart, kPropertyCases / 100);
    if (!BothFlat(k)) {
        EXPECT_GT(overlapping, kPropertyCases / 100);
    }
}

TEST_P(PairProperty, RigidMotionKeepsAnswersAndDistances) {
    const PairKinds k = GetParam();
    const bool translateOnly = Involves(k, Prim::Aabb);  // an axis-aligned box does not rotate
    ShapeRng rng(2000 + static_cast<int>(k.a) * 16 + static_cast<int>(k.b));
    for (int i = 0; i < kPropertyCases / 10; ++i) {
        AnyShape a, b;
        MakePair(rng, k, &a, &b);
        Quaternion q{rng.Uniform(-1, 1), rng.Uniform(-1, 1), rng.Uniform(-1, 1), rng.Uniform(-1, 1)};
        QuaternionNormalize(&q, &q);
        if (translateOnly) q = Quaternion{0, 0, 0, 1};
        const Vector4 t = rng.Point(10.0f);
        Matrix44 m;
        Matrix44FromQuaternionTranslation(&m, &q, &t);
        AnyShape a2 = a, b2 = b;
        MoveShapeRigidly(&a2, m);
        MoveShapeRigidly(&b2, m);
        const double gap = PairGap(a, b, rng);
        const double tol = Tolerance(a2, ShapeCentre(a2)) + Tolerance(b2, ShapeCentre(b2));
        const double band = 2e-3 * (ShapeScale(a) + ShapeScale(b)) + 10.0 * tol;
        if (std::fabs(gap) <= band) continue;
        for (PairOp op : {PairOp::Overlap, PairOp::ClosestPoints, PairOp::Penetration}) {
            PairResult r1, r2;
            RunPair(op, a, b, &r1);
            RunPair(op, a2, b2, &r2);
            ASSERT_EQ(r1.answer, r2.answer) << i << " op " << static_cast<int>(op) << " " << Describe(a) << " | " << Describe(b);
            // Box against cylinder refines its closest pair by at most 8 alternations, so
            // its distance is frame-dependent; the others are exact.
            if (op == PairOp::ClosestPoints && r1.answer && !Involves(k, Prim::Cylinder)) {
                ASSERT_NEAR(PairDist(r1.pA, r1.pB), PairDist(r2.pA, r2.pB), band)
                    << i << " gap " << gap << " " << Describe(a) << " | " << Describe(b) << " moved " << Describe(a2) << " | "
                    << Describe(b2);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, PairProperty, testing::ValuesIn(kPairs), PairName);

// Flat pairs built to cross: they overlap, are not apart, and penetrate at the crossing.
TEST(PairCrossing, SegmentsThroughATriangleOrEachOther) {
    ShapeRng rng(4);
    for (int i = 0; i < 2000; ++i) {
        AnyShape tri = MakeShape(rng, Prim::Triangle, false);
        float u = rng.Uniform(0.05f, 0.9f), v = rng.Uniform(0.05f, 0.9f);
        if (u + v > 0.95f) u = 0.95f - u, v = 0.95f - v;
        const Vector4* t = tri.triangle.vertex;
        const Vector4 at = t[0] + (t[1] - t[0]) * u + (t[2] - t[0]) * v;
        Vector4 d = rng.UnitVector();
        if (std::fabs(Dot3V(d, tri.triangle.plane.nd)) < 0.2f) d = WithW(tri.triangle.plane.nd, 0.0f);
        // The crossing test takes |(B - A) x (C - A) . d| <= 1.2e-5 as parallel: tiny
        // triangles are parallel to everything.
        const Vector4 n = Cross3V(t[1] - t[0], t[2] - t[0]);
        if (std::fabs(Dot3V(n, d)) <= 4.0f * COLLISION_FINE_EPSILON) continue;
        AnyShape seg{};
        seg.kind = Prim::Segment;
        const float len = ShapeScale(tri) * rng.Uniform(0.1f, 2.0f);
        seg.segment = S_SEGMENT{WithW(at - d * (len * rng.Uniform(0.2f, 0.8f)), 0.0f), WithW(at + d * len, 0.0f)};
        PairResult r;
        ASSERT_TRUE(RunPair(PairOp::Overlap, tri, seg, &r));
        EXPECT_TRUE(r.answer) << i << " " << Describe(tri) << " | " << Describe(seg);
        ASSERT_TRUE(RunPair(PairOp::ClosestPoints, seg, tri, &r));
        EXPECT_FALSE(r.answer) << i;
        ASSERT_TRUE(RunPair(PairOp::Penetration, tri, seg, &r));
        ASSERT_TRUE(r.answer) << i;
        // The normal turns from the triangle toward the segment's middle.
        EXPECT_GE(Dot3V(r.normal, (seg.segment.p0 + seg.segment.p1) * 0.5f - ShapeCentre(tri)), 0.0f) << i;

        // Two segments through one point. Their touching tolerance is relative to the
        // length (1.2e-5 of it), so they are built near the origin at unit size.
        const Vector4 x = rng.Point(1.0f), e1 = rng.UnitVector(), e2 = rng.UnitVector();
        AnyShape s1{}, s2{};
        s1.kind = s2.kind = Prim::Segment;
        s1.segment = S_SEGMENT{WithW(x - e1 * rng.Uniform(0.5f, 1.0f), 0.0f), WithW(x + e1 * rng.Uniform(0.5f, 1.0f), 0.0f)};
        s2.segment = S_SEGMENT{WithW(x - e2 * rng.Uniform(0.5f, 1.0f), 0.0f), WithW(x + e2 * rng.Uniform(0.5f, 1.0f), 0.0f)};
        ASSERT_TRUE(RunPair(PairOp::Penetration, s1, s2, &r));
        EXPECT_TRUE(r.answer) << i << " " << Describe(s1) << " | " << Describe(s2);
        EXPECT_LT(PairDist(r.pA, r.pB), 2e-5);
        EXPECT_NEAR(Dot3V(r.normal, e1), 0.0, 1e-3);
        EXPECT_NEAR(Dot3V(r.normal, e2), 0.0, 1e-3);
    }
}

// Reversed cells answer the same with the points exchanged and the normal negated.
TEST(PairSwap, ReversedCellsMirrorTheirPartners) {
    ShapeRng rng(3);
    for (const PairKinds& k : kPairs) {
        if (k.a == k.b) continue;
        for (int i = 0; i < 300; ++i) {
            AnyShape a, b;
            MakePair(rng, k, &a, &b);
            for (PairOp op : {PairOp::Overlap, PairOp::ClosestPoints, PairOp::Penetration}) {
                PairResult ab, ba;
                ASSERT_TRUE(RunPair(op, a, b, &ab));
                if (!RunPair(op, b, a, &ba)) continue;
                ASSERT_EQ(ab.answer, ba.answer) << PrimName(k.a) << PrimName(k.b) << " op " << static_cast<int>(op);
                if (!ab.answer || op == PairOp::Overlap) continue;
                ExpectNearV(ab.pA, ba.pB, 0.0f);
                ExpectNearV(ab.pB, ba.pA, 0.0f);
                if (op == PairOp::Penetration) ExpectNearV(ab.normal, -ba.normal, 0.0f);
            }
        }
    }
}

}  // namespace
}  // namespace collisiontest
