// Seeded property tests of the single-shape queries over every primitive kind, each
// against an independent brute-force oracle.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/collision/PropertyTestSupport.h"
#include "tools/collision/ShapeDispatch.h"

namespace collisiontest {
namespace {

class PrimitiveProperty : public testing::TestWithParam<Prim> {};

// Thinnest dimension: below the float error of a hit point the side it lies on, and so
// the oracle's gradient, is not defined.
double MinFeature(const AnyShape& s) {
    switch (s.kind) {
        case Prim::Box: return std::fmin(s.box.halfExtents.x, std::fmin(s.box.halfExtents.y, s.box.halfExtents.z));
        case Prim::Sphere: return s.sphere.radius;
        case Prim::Cylinder: return std::fmin(s.cylinder.radius, s.cylinder.halfHeight);
        case Prim::Capsule: return s.capsule.radius;
        case Prim::Triangle: return 0.0;
        case Prim::Aabb: {
            const Vector4 h = s.aabb.maximum - s.aabb.minimum;
            return 0.5 * std::fmin(h.x, std::fmin(h.y, h.z));
        }
        case Prim::Segment: return 0.0;
    }
    return 0.0;
}

double Dist(const Vector4& a, const Vector4& b) { return std::sqrt(double(Dot3V(a - b, a - b))); }

TEST_P(PrimitiveProperty, ClosestPointIsOnTheSurfaceAndNoFartherThanTheTrueDistance) {
    ShapeRng rng(100 + static_cast<int>(GetParam()));
    for (int i = 0; i < kPropertyCases; ++i) {
        const AnyShape s = MakeShape(rng, GetParam(), DegenerateAllowed(GetParam()));
        const Vector4 p = WithW(ShapeCentre(s) + rng.UnitVector() * (ShapeScale(s) * rng.Uniform(0.0f, 3.0f)), 0.0f);
        const Vector4 q = ClosestPoint(s, p);
        double tol = Tolerance(s, p);
        if (s.kind == Prim::Cylinder) {
            // Within COLLISION_EPSILON of the axis the radial direction is a fixed
            // perpendicular: the answer may be off by that much.
            const Vector4 rel = p - s.cylinder.centre;
            const Vector4 radial = rel - s.cylinder.axis * Dot3V(rel, s.cylinder.axis);
            if (std::sqrt(Dot3V(radial, radial)) < 2.0f * COLLISION_EPSILON) tol += 4.0 * COLLISION_EPSILON;
        }
        ASSERT_TRUE(Finite(q)) << i;
        const double sdf = SignedDistance(s, p);
        ASSERT_NEAR(SignedDistance(s, q), 0.0, tol) << i;
        ASSERT_LE(Dist(p, q), std::fabs(sdf) + tol) << i;
        // Containment agrees with the sign away from the boundary band (boxes are
        // widened by COLLISION_EPSILON on purpose).
        if (s.kind != Prim::Triangle && std::fabs(sdf) > tol + 2.0 * COLLISION_EPSILON) {
            ASSERT_EQ(Contains(s, p), sdf < 0.0) << i << " sdf " << sdf;
        }
    }
}

TEST_P(PrimitiveProperty, SupportReachesTheSampledMaximumAndLiesOnTheShape) {
    ShapeRng rng(200 + static_cast<int>(GetParam()));
    std::vector<Vector4> samples;
    for (int i = 0; i < kPropertyCases / 40; ++i) {
        const AnyShape s = MakeShape(rng, GetParam(), DegenerateAllowed(GetParam()));
        SampleSurface(s, rng, 512, &samples);
        const double tol = Tolerance(s, ShapeCentre(s));
        for (int k = 0; k < 40; ++k) {
            const Vector4 d = rng.UnitVector();
            const Vector4 p = Support(s, d);
            ASSERT_TRUE(Finite(p));
            double best = -1e30;
            for (const Vector4& q : samples) best = std::fmax(best, Dot3V(q, d));
            ASSERT_GE(Dot3V(p, d), best - tol) << i << "," << k;
            ASSERT_LE(SignedDistance(s, p), tol) << i << "," << k;
        }
        // Bounds hold every surface sample.
        const S_AABB b = Bounds(s);
        for (const Vector4& q : samples) {
            ASSERT_TRUE(q.x <= b.maximum.x + tol && q.y <= b.maximum.y + tol && q.z <= b.maximum.z + tol) << i;
            ASSERT_TRUE(q.x >= b.minimum.x - tol && q.y >= b.minimum.y - tol && q.z >= b.minimum.z - tol) << i;
        }
    }
}

TEST_P(PrimitiveProperty, RayCastMatchesTheMarchingOracle) {
    // A segment has no surface: its cast is a COLLISION_EPSILON proximity test, covered
    // with the fixed cases.
    if (GetParam() == Prim::Segment) GTEST_SKIP();
    ShapeRng rng(300 + static_cast<int>(GetParam()));
    int hits = 0;
    for (int i = 0; i < kPropertyCases; ++i) {
        const AnyShape s = MakeShape(rng, GetParam(), DegenerateAllowed(GetParam()));
        const S_RAY ray = MakeRayToward(rng, s, 0.5f);
        const double tol = Tolerance(s, ray.origin);
        const RayOracle want = MarchRay(s, ray, tol * 0.01);
        Vector4 point{}, normal{};
        const bool hit = CastRay(s, ray, &point, &normal);
        const bool hitOnly = RayHits(s, ray);
        if (s.kind == Prim::Triangle) {
            // Rays within the triangle's plane tolerance are misses by definition.
            const Vector4 n = Cross3V(s.triangle.vertex[1] - s.triangle.vertex[0], s.triangle.vertex[2] - s.triangle.vertex[0]);
            if (std::fabs(Dot3V(n, ray.direction)) <= 2.0f * COLLISION_FINE_EPSILON) continue;
        }
        // A ray that only grazes the surface may go either way.
        const bool grazing = std::fabs(want.closest) <= 20.0 * tol;
        if (!grazing) {
            ASSERT_EQ(hit, want.hit) << i << " t " << want.t << " closest " << want.closest << " " << Describe(s) << " " << Describe(ray);
            ASSERT_EQ(hitOnly, want.hit) << i;
        }
        if (!hit) continue;
        ++hits;
        ASSERT_TRUE(Finite(point) && Finite(normal)) << i;
        EXPECT_EQ(point.w, 1.0f);
        ASSERT_NEAR(std::sqrt(Dot3V(normal, normal)), 1.0, 1e-4) << i;
        double hitTol = 10.0 * tol;
        if (s.kind == Prim::Cylinder && std::fabs(Dot3V(ray.direction, s.cylinder.axis)) <= COLLISION_EPSILON) {
            // Nearly across the axis a cap hit keeps the side crossing's parameter.
            hitTol += 2.0 * COLLISION_EPSILON * s.cylinder.radius;
        }
        // Within COLLISION_EPSILON of parallel to the axis (about 2 degrees) the ray is
        // taken as parallel and only the end decides: it may drift that far sideways.
        const float along = s.kind == Prim::Cylinder ? Dot3V(ray.direction, s.cylinder.axis)
                                                     : Dot3V(ray.direction, s.capsule.axis);
        const bool nearlyParallel =
            (s.kind == Prim::Cylinder || s.kind == Prim::Capsule) && 1.0f - along * along <= COLLISION_EPSILON;
        if (nearlyParallel) {
            const float length = s.kind == Prim::Cylinder ? 2.0f * (s.cylinder.halfHeight + s.cylinder.radius)
                                                          : 2.0f * (s.capsule.halfLength + s.capsule.radius);
            hitTol += std::sqrt(COLLISION_EPSILON) * length;
        }
        ASSERT_NEAR(SignedDistance(s, point), 0.0, hitTol) << i << " " << Describe(s) << " " << Describe(ray) << " " << Describe(point);
        if (want.hit && !grazing && !nearlyParallel) {
            ASSERT_NEAR(Dot3V(point - ray.origin, ray.direction), want.t, hitTol) << i;
        }
        if (s.kind != Prim::Triangle && MinFeature(s) > hitTol && !nearlyParallel) {
            // Outward surface normal (creases and rims blend the gradient).
            const DVec g = DistanceGradient(s, ToD(point), std::fmax(1e-4 * ShapeScale(s), 1e-6));
            ASSERT_GT(g.x * normal.x + g.y * normal.y + g.z * normal.z, 0.5)
                << i << " " << Describe(s) << " " << Describe(ray) << " " << Describe(point) << " n " << Describe(normal);
        }
    }
    // The generator aims at roughly half hits; both outcomes must be well exercised.
    EXPECT_GT(hits, kPropertyCases / 10);
    EXPECT_LT(hits, kPropertyCases * 9 / 10);
}

TEST_P(PrimitiveProperty, ClosestPointToARayIsOnTheSurfaceAndAsNearAsTheOracle) {
    ShapeRng rng(400 + static_cast<int>(GetParam()));
    for (int i = 0; i < kPropertyCases; ++i) {
        const AnyShape s = MakeShape(rng, GetParam(), DegenerateAllowed(GetParam()));
        const S_RAY ray = MakeRayToward(rng, s, 0.3f);
        const double tol = Tolerance(s, ray.origin);
        Vector4 point{};
        float t = -1.0f;
        ClosestToRay(s, ray, &point, &t);
        ASSERT_TRUE(Finite(point) && std::isfinite(t)) << i;
        ASSERT_GE(t, 0.0f) << i << " " << Describe(s) << " " << Describe(ray);
        // The triangle form accepts a plane point within COLLISION_EPSILON.
        const double surfaceTol = 10.0 * tol + (s.kind == Prim::Triangle ? COLLISION_EPSILON : 0.0);
        ASSERT_NEAR(SignedDistance(s, point), 0.0, surfaceTol) << i << " " << Describe(s) << " " << Describe(ray) << " " << Describe(point);
        double tMin;
        const double gap = MinDistanceAlongRay(s, ray, &tMin);
        if (gap <= 10.0 * tol) continue;  // the ray meets the shape: no unique pair
        const double got = Dist(point, WithW(ray.origin + ray.direction * t, 0.0f));
        ASSERT_GE(got, gap - surfaceTol) << i;
        // The cylinder form pairs the ray with the core: there it is only an upper bound.
        if (s.kind != Prim::Cylinder) {
            ASSERT_NEAR(got, gap, 100.0 * tol + 1e-3 * gap) << i << " " << Describe(s) << " " << Describe(ray) << " " << Describe(point) << " t " << t << " tmin " << tMin;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrimitiveProperty, testing::ValuesIn(kAllPrims), PrimParamName);

}  // namespace
}  // namespace collisiontest
