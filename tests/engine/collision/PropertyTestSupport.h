#pragma once
// Shared pieces of the seeded property tests: the case count and the tolerance band.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/MathTypes.h"
#include "engine/math/VectorOperators.h"
#include "tools/collision/Oracles.h"
#include "tools/collision/ShapeGenerators.h"

namespace collisiontest {

inline constexpr int kPropertyCases = 10000;
// The world axes, shared so that unity batches never see two definitions.
inline const Vector4 kX{1, 0, 0, 0}, kY{0, 1, 0, 0}, kZ{0, 0, 1, 0};

inline double MaxAbs(const Vector4& p) { return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))); }

// Single-precision work on values of this magnitude loses a few ulps per operation.
// Shapes with a near-zero part are treated as their limit (a capsule core shorter
// than COLLISION_FINE_EPSILON is a point), which moves answers by up to that much.
inline double Tolerance(const AnyShape& s, const Vector4& p) {
    return 4e-6 * (2.0 * ShapeScale(s) + MaxAbs(p)) + 3.0 * COLLISION_FINE_EPSILON;
}

inline bool Finite(const Vector4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

inline std::string PrimParamName(const testing::TestParamInfo<Prim>& info) { return PrimName(info.param); }

inline void ExpectNearV(const Vector4& a, const Vector4& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline bool DegenerateAllowed(Prim p) { return p != Prim::Box && p != Prim::Aabb; }

}  // namespace collisiontest
