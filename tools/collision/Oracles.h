#pragma once
// Brute-force references for the collision queries, written independently of the
// library: signed distances in double precision, dense surface samples, a marching
// ray oracle and the clip-space view-volume test.

#include <vector>

#include "tools/collision/ShapeGenerators.h"

struct Matrix44;

namespace collisiontest {

struct DVec {
    double x, y, z;
};
DVec ToD(const Vector4& v);

// Negative inside (solids); the triangle has no inside and gives the unsigned distance.
double SignedDistance(const AnyShape& s, const DVec& p);
double SignedDistance(const AnyShape& s, const Vector4& p);
// Central-difference gradient of the signed distance, normalised.
DVec DistanceGradient(const AnyShape& s, const DVec& p, double step);

void SampleSurface(const AnyShape& s, ShapeRng& rng, int count, std::vector<Vector4>* out);

struct RayOracle {
    bool hit;
    double t;        // entry for an outside origin, exit for an inside one
    double closest;  // smallest signed distance met along the ray (grazing measure)
};
RayOracle MarchRay(const AnyShape& s, const S_RAY& ray, double tolerance);

// Smallest signed distance of the shape along the ray and the parameter there.
double MinDistanceAlongRay(const AnyShape& s, const S_RAY& ray, double* tAtMin);

// Clip-space test: p * M inside -w <= x, y <= w, near (z >= -w, or z >= 0) and z <= w.
// margin > 0 reports how far inside (in clip units / w); negative when outside.
double ClipSpaceMargin(const Matrix44& m, const Vector4& p, bool nearZeroIsZero);

}  // namespace collisiontest

namespace collisiontest {
// Distance between two convex shapes: sampled both ways, then refined by alternating
// projections from the best pair. Zero or negative when they overlap (negative only
// where a sample lies inside a solid).
double PairGap(const AnyShape& a, const AnyShape& b, ShapeRng& rng);
}  // namespace collisiontest
