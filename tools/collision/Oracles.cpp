/*
 * Computes reference answers about shapes in double precision, by slow and simple means.
 * Everything rests on one signed distance function per shape: ray marching, the closest pass of a
 * ray and the gradient evaluate it repeatedly. The pair gap combines it with random surface
 * samples and then refines the result by projecting back and forth. The answers from these
 * searches are numerical, so compare them with a tolerance. Sampling advances the caller's
 * generator, so results depend on its state and on the order of calls.
 */
#include "tools/collision/Oracles.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathTypes.h"
#include "engine/math/VectorOperators.h"

namespace collisiontest {

namespace {

DVec operator+(DVec a, DVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
DVec operator-(DVec a, DVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
DVec operator*(DVec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(DVec a, DVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(DVec a) { return std::sqrt(Dot(a, a)); }
DVec Cross(DVec a, DVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// q is the signed excess over each half extent. Outside, the positive parts form the distance;
// inside, the least negative one is the depth. With h = (1, 1, 1), the point (3, 0, 0) gives 2 and
// (0.5, 0, 0) gives -0.5.
double BoxDistance(DVec local, DVec h) {
    const DVec q{std::fabs(local.x) - h.x, std::fabs(local.y) - h.y, std::fabs(local.z) - h.z};
    const DVec outside{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
    return Len(outside) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0);
}

double SegmentDistance(DVec p, DVec a, DVec b) {
    const DVec ab = b - a;
    const double len2 = Dot(ab, ab);
    // Clamping moves a projection beyond an end onto that end. A segment of zero length is treated
    // as the point a.
    const double t = len2 > 0.0 ? std::clamp(Dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return Len(p - (a + ab * t));
}

// The result is unsigned, as a triangle has no inside. With zero area the weights become NaN, the
// comparisons below fail, and the edges decide.
double TriangleDistance(DVec p, DVec a, DVec b, DVec c) {
    const DVec n = Cross(b - a, c - a);
    const double n2 = Dot(n, n);
    // Barycentric weights of the projection decide between the face and the edges.
    const double l1 = Dot(Cross(b - p, c - p), n) / n2;  // weight of a
    const double l2 = Dot(Cross(c - p, a - p), n) / n2;  // weight of b
    const double l3 = 1.0 - l1 - l2;
    if (l1 >= 0 && l2 >= 0 && l3 >= 0) return std::fabs(Dot(p - a, n)) / std::sqrt(n2);
    return std::min(SegmentDistance(p, a, b), std::min(SegmentDistance(p, b, c), SegmentDistance(p, c, a)));
}

}  // namespace

DVec ToD(const Vector4& v) { return {v.x, v.y, v.z}; }

// Negative inside the solids and zero on the surface; triangles and segments do not go below zero.
// Shape axes must have unit length, and those of a box must be perpendicular, or the projections
// would not be distances.
double SignedDistance(const AnyShape& s, const DVec& p) {
    switch (s.kind) {
        case Prim::Box: {
            const DVec d = p - ToD(s.box.centre);
            const DVec local{Dot(d, ToD(s.box.axis[0])), Dot(d, ToD(s.box.axis[1])), Dot(d, ToD(s.box.axis[2]))};
            return BoxDistance(local, ToD(s.box.halfExtents));
        }
        case Prim::Aabb: {
            const DVec c = (ToD(s.aabb.maximum) + ToD(s.aabb.minimum)) * 0.5;
            return BoxDistance(p - c, ToD(s.aabb.maximum) - c);
        }
        case Prim::Sphere: return Len(p - ToD(s.sphere.centre)) - s.sphere.radius;
        case Prim::Capsule: {
            const DVec c = ToD(s.capsule.centre), a = ToD(s.capsule.axis);
            const double h = s.capsule.halfLength;
            // A capsule is the set of points within its radius of a segment, so the caps need no
            // separate case.
            return SegmentDistance(p, c - a * h, c + a * h) - s.capsule.radius;
        }
        case Prim::Cylinder: {
            const DVec d = p - ToD(s.cylinder.centre);
            const DVec a = ToD(s.cylinder.axis);
            const double h = Dot(d, a);
            const double radial = Len(d - a * h);
            // Reduces the problem to a rectangle in radius and height. For radius 1 and half
            // height 2, a point at radius 4 and height 6 has dx = 3, dy = 4 and distance 5.
            const double dx = radial - s.cylinder.radius, dy = std::fabs(h) - s.cylinder.halfHeight;
            return std::min(std::max(dx, dy), 0.0) + std::sqrt(std::pow(std::max(dx, 0.0), 2) + std::pow(std::max(dy, 0.0), 2));
        }
        case Prim::Triangle:
            return TriangleDistance(p, ToD(s.triangle.vertex[0]), ToD(s.triangle.vertex[1]), ToD(s.triangle.vertex[2]));
        case Prim::Segment: return SegmentDistance(p, ToD(s.segment.p0), ToD(s.segment.p1));
    }
    return 0.0;
}

double SignedDistance(const AnyShape& s, const Vector4& p) { return SignedDistance(s, ToD(p)); }

// Uses central differences. The division by 2 * step is left out because the result is normalised
// anyway. Where the differences cancel, as at the centre of a sphere, the zero vector comes back.
DVec DistanceGradient(const AnyShape& s, const DVec& p, double step) {
    const DVec g{SignedDistance(s, p + DVec{step, 0, 0}) - SignedDistance(s, p - DVec{step, 0, 0}),
                 SignedDistance(s, p + DVec{0, step, 0}) - SignedDistance(s, p - DVec{0, step, 0}),
                 SignedDistance(s, p + DVec{0, 0, step}) - SignedDistance(s, p - DVec{0, 0, step})};
    const double len = Len(g);
    return len > 0.0 ? g * (1.0 / len) : DVec{0, 0, 0};
}

// Replaces the contents of out. It may deliver fewer than count points, because a sample whose
// radial direction is too short to normalise is dropped.
void SampleSurface(const AnyShape& s, ShapeRng& rng, int count, std::vector<Vector4>* out) {
    out->clear();
    auto emit = [&](const Vector4& p) { out->push_back(WithW(p, 0.0f)); };
    for (int i = 0; i < count; ++i) {
        switch (s.kind) {
            case Prim::Box:
            case Prim::Aabb: {
                Vector4 centre, axes[3];
                float h[3];
                if (s.kind == Prim::Box) {
                    centre = s.box.centre;
                    for (int k = 0; k < 3; ++k) axes[k] = s.box.axis[k];
                    h[0] = s.box.halfExtents.x, h[1] = s.box.halfExtents.y, h[2] = s.box.halfExtents.z;
                } else {
                    centre = (s.aabb.maximum + s.aabb.minimum) * 0.5f;
                    axes[0] = {1, 0, 0, 0}, axes[1] = {0, 1, 0, 0}, axes[2] = {0, 0, 1, 0};
                    const Vector4 he = s.aabb.maximum - centre;
                    h[0] = he.x, h[1] = he.y, h[2] = he.z;
                }
                // Faces, with every eighth sample snapped to a corner.
                float c[3] = {rng.Uniform(-1, 1), rng.Uniform(-1, 1), rng.Uniform(-1, 1)};
                // Forcing one coordinate to an end of its range moves a random interior point onto
                // a face.
                c[rng.Int(0, 2)] = rng.Chance(0.5f) ? 1.0f : -1.0f;
                if (i % 8 == 0)
                    for (float& v : c) v = v < 0 ? -1.0f : 1.0f;
                emit(centre + axes[0] * (c[0] * h[0]) + axes[1] * (c[1] * h[1]) + axes[2] * (c[2] * h[2]));
                break;
            }
            case Prim::Sphere: emit(s.sphere.centre + rng.UnitVector() * s.sphere.radius); break;
            case Prim::Capsule: {
                const Vector4 u = rng.UnitVector();
                // Picks the cap on the side u points to, so that u lies on the outer hemisphere of
                // that cap.
                const float side = Dot3V(u, s.capsule.axis) >= 0 ? 1.0f : -1.0f;
                if (rng.Chance(0.5f)) {
                    emit(s.capsule.centre + s.capsule.axis * (side * s.capsule.halfLength) + u * s.capsule.radius);
                } else {
                    const Vector4 radial = WithW(u - s.capsule.axis * Dot3V(u, s.capsule.axis), 0.0f);
                    const float len = std::sqrt(Dot3V(radial, radial));
                    // This leaves the switch, not the loop: u is nearly parallel to the axis, and
                    // dividing by len would magnify rounding errors.
                    if (len < 1e-4f) break;
                    emit(s.capsule.centre + s.capsule.axis * (rng.Uniform(-1, 1) * s.capsule.halfLength) +
                         radial * (s.capsule.radius / len));
                }
                break;
            }
            case Prim::Cylinder: {
                const Vector4 u = rng.UnitVector();
                Vector4 radial = WithW(u - s.cylinder.axis * Dot3V(u, s.cylinder.axis), 0.0f);
                const float len = std::sqrt(Dot3V(radial, radial));
                if (len < 1e-4f) break;
                radial = radial * (1.0f / len);
                // Cycles through side wall, +axis end, -axis end and rim, so that each part gets
                // samples even with a small count.
                const int part = i % 4;
                float along = rng.Uniform(-1, 1), across = 1.0f;
                if (part == 1 || part == 2) {
                    along = part == 1 ? 1.0f : -1.0f;
                    // The square root spreads points evenly over the disc; a plain uniform radius
                    // would crowd them near the centre.
                    across = std::sqrt(rng.Uniform(0, 1));
                } else if (part == 3) {
                    along = rng.Chance(0.5f) ? 1.0f : -1.0f;  // rim
                }
                emit(s.cylinder.centre + s.cylinder.axis * (along * s.cylinder.halfHeight) +
                     radial * (across * s.cylinder.radius));
                break;
            }
            case Prim::Segment: {
                // Every tenth sample is an end point, alternating: i = 0 gives p0, i = 10 gives
                // p1.
                const float t = i % 10 == 0 ? float((i / 10) % 2) : rng.Uniform(0, 1);
                emit(s.segment.p0 + (s.segment.p1 - s.segment.p0) * t);
                break;
            }
            case Prim::Triangle: {
                float a = rng.Uniform(0, 1), b = rng.Uniform(0, 1);
                // Folds the outer half of the unit square back into the triangle: (0.7, 0.6)
                // becomes (0.3, 0.4).
                if (a + b > 1) a = 1 - a, b = 1 - b;
                // Samples 0, 10 and 20 hit corners 0, 1 and 2, and the cycle then repeats.
                if (i % 10 == 0) a = (i / 10) % 3 == 1 ? 1.0f : 0.0f, b = (i / 10) % 3 == 2 ? 1.0f : 0.0f;
                const Vector4* v = s.triangle.vertex;
                emit(v[0] + (v[1] - v[0]) * a + (v[2] - v[0]) * b);
                break;
            }
        }
    }
}

// Steps along the ray by the current distance to the shape, which cannot jump across the surface.
// The direction is normalised first, so t is a true length whatever the length of ray.direction. A
// start inside a solid reports the exit point and leaves closest at the negative starting
// distance.
RayOracle MarchRay(const AnyShape& s, const S_RAY& ray, double tolerance) {
    const DVec o = ToD(ray.origin);
    DVec d = ToD(ray.direction);
    d = d * (1.0 / Len(d));
    RayOracle r{false, 0.0, SignedDistance(s, o)};
    const double start = r.closest;
    const double far = Len(o) + 4000.0;  // generated shapes lie well within this
    double t = 0.0;
    if (start < 0.0 && s.kind != Prim::Triangle) {
        // Inside: step by the distance to the surface until it is reached: the exit.
        for (int i = 0; i < 100000; ++i) {
            const double dist = SignedDistance(s, o + d * t);
            if (dist > -tolerance) {
                r.hit = true;
                r.t = t;
                return r;
            }
            t += -dist;
        }
        // When the step limit runs out, the point reached so far is taken as the exit.
        r.hit = true;
        r.t = t;
        return r;
    }
    for (int i = 0; i < 200000 && t < far; ++i) {
        const double dist = SignedDistance(s, o + d * t);
        r.closest = std::min(r.closest, dist);
        if (dist < tolerance) {
            r.hit = true;
            r.t = t;
            return r;
        }
        t += std::max(dist, tolerance * 0.5);
    }
    // Rays that pass close by are reported as grazing through `closest`.
    double tm;
    // Marching sees the distance just where it stops, so a near miss could fall between two steps.
    // The search refines the minimum.
    r.closest = std::min(r.closest, MinDistanceAlongRay(s, ray, &tm));
    return r;
}

// Uses the direction as given, so tAtMin counts in multiples of it, and the scan range assumes
// roughly unit length. On a miss, MarchRay uses the result to tell how near the ray came.
double MinDistanceAlongRay(const AnyShape& s, const S_RAY& ray, double* tAtMin) {
    const DVec o = ToD(ray.origin), d = ToD(ray.direction);
    // The distance to a convex set is convex along a line: coarse scan, then golden
    // section around the best sample.
    double scale = 1.0;
    switch (s.kind) {
        case Prim::Box: scale = Len(ToD(s.box.halfExtents)) + Len(o - ToD(s.box.centre)); break;
        case Prim::Sphere: scale = s.sphere.radius + Len(o - ToD(s.sphere.centre)); break;
        case Prim::Cylinder: scale = s.cylinder.radius + s.cylinder.halfHeight + Len(o - ToD(s.cylinder.centre)); break;
        case Prim::Capsule: scale = s.capsule.radius + s.capsule.halfLength + Len(o - ToD(s.capsule.centre)); break;
        case Prim::Triangle: scale = Len(o - ToD(s.triangle.vertex[0])) + 2.0 * Len(ToD(s.triangle.vertex[1]) - ToD(s.triangle.vertex[0])) + Len(ToD(s.triangle.vertex[2]) - ToD(s.triangle.vertex[0])); break;
        case Prim::Aabb: scale = Len(ToD(s.aabb.maximum) - ToD(s.aabb.minimum)) + Len(o - ToD(s.aabb.minimum)); break;
        case Prim::Segment: scale = Len(ToD(s.segment.p1) - ToD(s.segment.p0)) + Len(o - ToD(s.segment.p0)); break;
    }
    // The nearest pass lies no further along than the distance to the shape plus its size;
    // doubling leaves room.
    const double range = 2.0 * scale;
    const int n = 400;
    double best = 1e300, bestT = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double t = range * i / n;
        const double v = SignedDistance(s, o + d * t);
        if (v < best) best = v, bestT = t;
    }
    // With a single minimum, it must lie within one scan step of the best sample. The lower end is
    // held at 0, so points behind the origin do not count.
    double lo = std::max(0.0, bestT - range / n), hi = bestT + range / n;
    for (int i = 0; i < 100; ++i) {
        // Each round keeps 61.8% of the interval, so after 100 rounds it is down to the resolution
        // of a double.
        const double m1 = lo + (hi - lo) * 0.382, m2 = lo + (hi - lo) * 0.618;
        if (SignedDistance(s, o + d * m1) < SignedDistance(s, o + d * m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    *tAtMin = 0.5 * (lo + hi);
    return std::min(best, SignedDistance(s, o + d * *tAtMin));
}

// Transforms p as a row vector and returns the smallest distance to the six clip planes, divided
// by |w|. Positive means inside all of them. Clip coordinates (0.5, 0, 1, 2) give 1 / 2 = 0.5.
// With negative w the result is negative, since c[0] + w and w - c[0] add up to 2w.
double ClipSpaceMargin(const Matrix44& m, const Vector4& p, bool nearZeroIsZero) {
    double c[4];
    for (int j = 0; j < 4; ++j) c[j] = double(p.x) * m.m[0][j] + double(p.y) * m.m[1][j] + double(p.z) * m.m[2][j] + double(m.m[3][j]);
    const double w = c[3];
    // The near plane is z = 0 in one convention and z = -w in the other.
    const double nearSide = nearZeroIsZero ? c[2] : c[2] + w;
    const double margins[6] = {c[0] + w, w - c[0], c[1] + w, w - c[1], nearSide, w - c[2]};
    double worst = 1e300;
    for (double v : margins) worst = std::min(worst, v);
    return worst / std::fabs(w);
}

}  // namespace collisiontest

#include "tools/collision/ShapeDispatch.h"

namespace collisiontest {

// Returns zero or less as soon as a sample of one shape touches or enters the other; that value is
// a sampled depth, not the exact penetration. Otherwise it returns the smallest separation found.
double PairGap(const AnyShape& a, const AnyShape& b, ShapeRng& rng) {
    std::vector<Vector4> sa, sb;
    SampleSurface(a, rng, 300, &sa);
    SampleSurface(b, rng, 300, &sb);
    // Centres too: a solid inside another has no surface sample inside it otherwise.
    sa.push_back(WithW(ShapeCentre(a), 0.0f));
    sb.push_back(WithW(ShapeCentre(b), 0.0f));
    double best = 1e300;
    Vector4 start{};
    bool fromA = true;
    for (const Vector4& p : sa) {
        const double d = SignedDistance(b, p);
        if (d < best) best = d, start = p, fromA = true;
    }
    for (const Vector4& p : sb) {
        const double d = SignedDistance(a, p);
        if (d < best) best = d, start = p, fromA = false;
    }
    if (best <= 0.0) return best;
    // Refinement needs a first point on a. A sample of a already is one, while a sample of b is
    // projected onto a first.
    Vector4 x = fromA ? start : ClosestPoint(a, start);
    Vector4 y = ClosestPoint(b, x);
    double d = std::sqrt(double(Dot3V(x - y, x - y)));
    // Projecting back and forth between two convex shapes closes in on their nearest pair of
    // points. Keeping the minimum means a later round cannot worsen the result.
    for (int i = 0; i < 400; ++i) {
        x = ClosestPoint(a, y);
        y = ClosestPoint(b, x);
        d = std::min(d, std::sqrt(double(Dot3V(x - y, x - y))));
    }
    return std::min(best, d);
}

}  // namespace collisiontest
