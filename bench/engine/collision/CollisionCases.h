#pragma once
// Seeded case arrays for the collision benchmarks: 4096 cases, half hits and half
// misses, ray origins outside the shapes (so every peer answers the same question).

#include <vector>

#include "engine/collision/Frustum.h"
#include "tools/collision/ShapeGenerators.h"

namespace collisionbench {

using namespace collisiontest;

inline constexpr int kCaseCount = 4096;

struct RayCases {
    std::vector<AnyShape> shapes;
    std::vector<S_RAY> rays;
    std::vector<bool> hits;  // our answers, kept for the agreement check
};

// Cases of one kind, alternating hit and miss.
RayCases MakeRayCases(Prim kind, uint32_t seed);

struct PointCases {
    std::vector<AnyShape> shapes;
    std::vector<Vector4> points;
};
PointCases MakePointCases(Prim kind, uint32_t seed);

struct PairCases {
    std::vector<AnyShape> a, b;
};
// Pairs placed so that about half overlap (by our overlap answer).
PairCases MakePairCases(Prim kindA, Prim kindB, uint32_t seed);

struct FrustumCases {
    S_FRUSTUM frustum;
    std::vector<S_AABB> boxes;  // half inside
};
FrustumCases MakeFrustumCases(uint32_t seed);

}  // namespace collisionbench
